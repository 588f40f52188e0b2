#pragma once
// "Route ▸ Wormhole Shortcuts": whether routes take the wormhole connections
// stored in custom.db, the ship size that decides which ones fit, and the
// opt-in fetch of the public list (now, or every N minutes).  It keeps the
// actions and their settings, fetches through the HTTP worker's bounds,
// stores what it fetched, and says Changed when the connections a route may
// take are different; the main window then puts them into the graph.  A
// connection that expires is dropped at its expiry.  Main thread only.
#include "model/wormholes.h"
#include "net/httpworker.h"
#include "net/wormholeservice.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;
class QTimer;
class QWidget;
class TIniFile;
class TUniverse;
class TUserStore;

class TWormholeShortcuts : public QObject {
    Q_OBJECT
public:
    // Store is not owned and outlives this object.
    TWormholeShortcuts(TUserStore& Store, QWidget* Parent);

    // The universe whose systems the connections join; not owned.  Until it
    // is set (and after it is cleared) there are no connections.
    TUniverse* Universe = nullptr;
    ~TWormholeShortcuts() override;

    // "Use Wormhole Shortcuts", checkable.
    QAction* UseAction() const { return acUseWormholes; }
    // Fills the "Wormhole Shortcuts" menu: ship size, fetch now, fetch
    // every N minutes, the connections window.
    void AddToMenu(QMenu* Menu);

    // [buttons] UseWormholes, [route] ShipSize, [online] WormholeServer and
    // WormholeFetchMinutes; a fetch every N minutes starts here.
    void Load(const TIniFile& Ini);
    void Save(TIniFile& Ini) const;

    TShipSize ShipSize() const { return FShipSize; }
    void SetShipSize(TShipSize Size);
    const TWormholeSettings& Settings() const { return FSettings; }
    // 0 stops the fetching.
    void SetFetchMinutes(int Minutes);

    // The stored connections a route may take now (none while "Use
    // Wormhole Shortcuts" is off); expired ones are removed from the store
    // first.  Errors reading the store go to OnError.
    std::vector<TWormholeLink> Usable();
    // Every stored connection, for the connections window.
    std::vector<TWormholeLink> Stored();

    // Asks the service now; the answer replaces the fetched connections.
    void FetchNow();
    // Takes the service's answer as a fetch does (tests hand it over).
    void TakeAnswer(const QByteArray& Answer);

    // The clock (tests fix it) and where failures are shown.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); };
    std::function<void(const QString&)> OnError;
    // Lines for the application log (each entry a fetch left out).
    std::function<void(const QString&)> OnLog;
    // Asks the minutes between fetches (null: cancelled); tests replace it.
    std::function<std::optional<int>(int Current)> AskMinutes;
    // Opens the connections window.
    std::function<void()> OnEditConnections;

Q_SIGNALS:
    // The connections a route may take changed: the setting, the ship
    // size, a fetch, an expiry, or an edit (call NoteEdited).
    void Changed();
    // A status line for the user ("12 wormhole connections fetched").
    void Status(const QString& Text);
    // A setting changed: corvane.cfg should be written.
    void SettingsChanged();

public:
    void NoteEdited();

private:
    void Result(int32_t Status, const QString& Text, const QString& Error);
    void ScheduleExpiry(const std::vector<TWormholeLink>& Links);
    void Report(const QString& Text);

    TUserStore& Store;
    QWidget* ParentWidget;
    TWormholeSettings FSettings;
    TShipSize FShipSize = TShipSize::Large;
    QAction* acUseWormholes = nullptr;
    QAction* acFetchNow = nullptr;
    QAction* acFetchEvery = nullptr;
    QAction* acConnections = nullptr;
    QActionGroup* SizeGroup = nullptr;
    QTimer* FetchTimer = nullptr;
    QTimer* ExpiryTimer = nullptr;
    std::unique_ptr<TMyThreadList> Requests;
};
