#pragma once
// Following the player's characters: the game client folders, one log
// folder monitor per folder, the hidden characters, and the location events
// that move the characters.  Lives on the main thread, where the monitors
// deliver their events; what it finds goes to a sink (the model's list of
// character locations, which the map shows).
#include "tracking/logparser.h"

#include "tracking/chatmonitor.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class TFolderMonitor;

// Where the tracker puts the characters it finds.  Names ignore letter case.
class TCharacterSink {
public:
    virtual ~TCharacterSink() = default;
    // Forgets every character: the monitors are about to report them anew.
    virtual void ClearCharacters() = 0;
    virtual bool KnowsCharacter(const QString& Name) const = 0;
    // Puts the character at the system named Target (at none when no system
    // has that name), shown on the map or hidden.
    virtual void PlaceCharacter(const QString& Name, const QString& Target, bool Hidden) = 0;
    // Every system's name, for the log parser.
    virtual QSet<QString> SystemNames() const = 0;
};

class TCharacterTracker : public QObject {
    Q_OBJECT
public:
    // Sink (not owned, may be null) receives the characters; Log the lines
    // for the application log.
    TCharacterTracker(TCharacterSink* Sink, std::function<void(const QString&)> Log,
                      QObject* Parent = nullptr);
    ~TCharacterTracker() override; // stops the monitors and waits for them

    QStringList ClientFolders;     // each ending with a separator
    QStringList IgnoredCharacters; // hidden characters, compared ignoring case
    QStringList IntelChannels;     // chat channels read for intel, as in the file names
    int ScanLimitDays = 30;
    int ScanIntervalMs = 5000;

    // eveclient.cfg and ignorechar.cfg in Folder; missing files give empty
    // lists.  Without eveclient.cfg (a first start) the client folders are
    // the game log folders found below Home (when Home is given).
    void LoadFiles(const QString& Folder, const QString& Home = {});
    // Writes both files, replacing them.  Raises ECorvaneError on failure.
    void SaveFiles(const QString& Folder) const;

    // Empties the character list and starts one monitor per client folder
    // that has a game-log folder; logs what it did.
    void StartMonitors();
    void StopMonitors();
    int RunningMonitors() const;

    // A location event of a monitor.  With a Time (UTC), the newest place
    // of a character stands, whichever log tells it; without, the first
    // place of the initial scan stands.
    void OnCharacterEvent(TLogLineKind Kind, const QString& Name, const QString& Target,
                          bool InitialScan, const QDateTime& Time = {},
                          const QString& Source = QStringLiteral("game"));
    // Where each followed character is and which log said so, by name.
    struct TPlaceSeen {
        QDateTime Time;
        QString Source; // "chat" or "game"
    };
    TPlaceSeen PlaceSeen(const QString& Name) const { return Seen.value(Name.toCaseFolded()); }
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

Q_SIGNALS:
    // New messages of the intel channels (Initial: from the first scan, the
    // latest part of the logs there before).
    void IntelMessages(const QList<TChannelMessage>& Messages, bool Initial);
    // A decloak or combat line of a character's game log (Kind "decloak" or
    // "combat"), written while the program runs.
    void GameAlert(const QString& Character, const QString& Kind, const QString& Text);

private:
    void StartChatMonitor(const QString& Folder, bool GameLogs,
                          const std::shared_ptr<const QSet<QString>>& Names);
    QHash<QString, TPlaceSeen> Seen; // by case-folded name
    QList<QPointer<TChatMonitor>> ChatMonitors;
    TCharacterSink* Sink;
    std::function<void(const QString&)> LogLine;
    QList<QPointer<TFolderMonitor>> Monitors; // running, one per started folder
    QList<QPointer<TFolderMonitor>> Stopping; // asked to end, not yet ended
};
