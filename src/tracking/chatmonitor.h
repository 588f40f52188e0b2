#pragma once
// Watches one chat log folder on its own thread: the Local channel's logs
// tell where each listener is, the intel channels' logs give new messages.
// Each file is read forwards from where the last read ended (see TChatTail),
// so a long log costs only what was added.  What is found is handed to the
// thread that created the monitor (the main thread) once per scan, waiting
// until it has been handled.
//
// Configure before start(); afterwards only Stop() (or deleting the object)
// may be called from outside.
#include "library/handover.h"
#include "tracking/chatlog.h"
#include "tracking/chattail.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <map>

// A message of an intel channel, with the channel (as in the file name) and
// the listener whose log held it.
struct TChannelMessage {
    QString Channel;
    QString Listener;
    TChatMessage Message;
};

// A line of a followed character's game log worth an alert.
struct TGameEvent {
    QString Character;
    QString Kind; // "decloak" or "combat"
    QString Text; // plain text
};

class TChatMonitor : public QThread {
    Q_OBJECT
public:
    explicit TChatMonitor(QObject* Parent = nullptr);
    ~TChatMonitor() override; // stops and waits

    QString Folder; // the Chatlogs folder (a Gamelogs folder with GameLogs)
    // Watches game logs instead: decloak and combat lines written after the
    // first scan become game events.
    bool GameLogs = false;
    QStringList IntelChannels; // channel names as in the file names, letter case ignored
    // Exact system name for a name (letter case ignored), empty for none.
    // Called on the monitor's thread: a copy of the names, not the model.
    std::function<QString(const QString&)> SystemNamed;
    int ScanInterval = 250;    // milliseconds between reads of the files followed
    int ListInterval = 3000;   // milliseconds between listings of the folder
    int LimitHours = 24;       // logs last written earlier than this are not followed
    qint64 Backlog = 64 << 10; // bytes of an intel log read back at the first scan

    // Run on the creating thread, once per scan with anything new.  The bool
    // tells whether the data comes from the first scan.
    std::function<void(const QList<TCharacterPlace>&, bool)> OnPlaces;
    std::function<void(const QList<TChannelMessage>&, bool)> OnMessages;
    std::function<void(const QList<TGameEvent>&)> OnGameEvents;

    void Stop();
    bool StopRequested() const { return FHandOver.Stopping(); }

    // The scans the thread runs; callable directly while it does not run.
    void ListFolder(bool Initial);
    void ReadFiles(bool Initial);

    // For tests and benchmarks; safe to read from any thread.
    qint64 BytesRead() const { return FBytesRead.load(); }
    int FilesFollowed() const { return FFollowed.load(); }

protected:
    void run() override;

private:
    enum class TKind { Unknown, Local, Intel, Game, Other };
    struct TFile {
        TKind Kind = TKind::Unknown;
        QString Channel;
        QString Listener;
        QString CharacterId;
        qint64 Size = -1;
        qint64 Time = 0;
        TChatTail Tail;
    };
    struct TFound {
        QList<TCharacterPlace> Places;
        QList<TChannelMessage> Messages;
        QList<TGameEvent> Events;
    };
    void Read(const QString& Path, TFile& File, TFound& Found);
    void Deliver(TFound& Found, bool Initial);

    std::map<QString, TFile> FFiles; // by path
    THandOver FHandOver;
    std::atomic<qint64> FBytesRead{0};
    std::atomic<int> FFollowed{0};
};

Q_DECLARE_METATYPE(TChannelMessage)
