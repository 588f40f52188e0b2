#pragma once
// Following the player's characters: the game client folders, one log
// folder monitor per folder, the hidden characters, and the location events
// that move the characters on the map.  Lives on the main thread, where the
// monitors deliver their events.
#include "tracking/uLogparser.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class TFolderMonitor;
class TGalaxy;

class TCharacterTracker : public QObject {
    Q_OBJECT
public:
    // Log receives the lines for the application log.
    TCharacterTracker(TGalaxy* Galaxy, std::function<void(const QString&)> Log,
                      QObject* Parent = nullptr);
    ~TCharacterTracker() override; // stops the monitors and waits for them

    QStringList ClientFolders;     // each ending with a separator
    QStringList IgnoredCharacters; // hidden characters, compared ignoring case
    int ScanLimitDays = 30;
    int ScanIntervalMs = 5000;

    // eveclient.cfg and ignorechar.cfg in Folder; missing files give empty lists.
    void LoadFiles(const QString& Folder);
    // Writes both files, replacing them.  Raises ECorvaneError on failure.
    void SaveFiles(const QString& Folder) const;

    // Empties the character list and starts one monitor per client folder
    // that has a game-log folder; logs what it did.
    void StartMonitors();
    void StopMonitors();
    int RunningMonitors() const;

    // A location event of a monitor.
    void OnCharacterEvent(TLogLineKind Kind, const QString& Name, const QString& Target,
                          bool InitialScan);
    bool IsIgnored(const QString& Name) const;

    // The folder a client folder's logs are in: "capture/gamelogs" below it
    // (older clients), "logs/Gamelogs" below it (today's, as in the user's
    // documents folder), or the folder itself when it holds game logs.
    // Empty when there is none.
    static QString GamelogsFolder(const QString& ClientFolder);
    // The game log folders on this machine below Home: the documents
    // folder's EVE/logs/Gamelogs, also inside Wine prefixes and Steam's
    // Proton prefixes; only those that exist, each once.
    static QStringList FoundGamelogsFolders(const QString& Home);
    // The folder with exactly one trailing separator.
    static QString WithSeparator(const QString& Folder);

private:
    TGalaxy* Galaxy;
    std::function<void(const QString&)> LogLine;
    QList<QPointer<TFolderMonitor>> Monitors; // running, one per started folder
    QList<QPointer<TFolderMonitor>> Stopping; // asked to end, not yet ended
};
