/*
 * Polls one log folder on the monitor thread and turns new lines into places, intel messages or
 * game events. run does a first listing and read with Initial set. After that it pauses
 * ScanInterval between reads and lists the folder again every ListInterval. FFiles, keyed by path
 * and touched only on this thread, holds each file's kind, listener, last size, modification time
 * and TChatTail. Read classifies a file from its header on first sight, and everything one scan
 * finds goes to Deliver together.
 */
#include "tracking/chatmonitor.h"

#include "tracking/logparser.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <sys/stat.h>

TChatMonitor::TChatMonitor(QObject* Parent) : QThread(Parent)
{}

TChatMonitor::~TChatMonitor()
{
    // Stop comes first, so the loop sees StopRequested after its pause and ends, and wait can
    // return.
    Stop();
    wait();
}

void TChatMonitor::Stop()
{
    FHandOver.Stop();
    requestInterruption();
}

void TChatMonitor::run()
{
    ListFolder(true);
    ReadFiles(true);
    QElapsedTimer listed;
    listed.start();
    while (!StopRequested()) {
        FHandOver.Pause(ScanInterval);
        if (StopRequested())
            break;
        if (listed.elapsed() >= ListInterval) {
            ListFolder(false);
            listed.restart();
        }
        ReadFiles(false);
    }
}

void TChatMonitor::ListFolder(bool Initial)
{
    if (Folder.isEmpty())
        return;
    // With LimitHours 24, files last written more than 86,400,000 ms ago are left out; a later
    // listing takes them if they are written again.
    const qint64 oldest = QDateTime::currentMSecsSinceEpoch() - qint64(LimitHours) * 3600 * 1000;
    QDirIterator it(Folder, {QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden);
    int followed = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (FFiles.count(path)) {
            // Known files count toward FilesFollowed only when Local or Intel.
            followed += FFiles[path].Kind == TKind::Local || FFiles[path].Kind == TKind::Intel;
            continue;
        }
        struct stat status {};
        // Files that vanish or are not regular files get no entry.
        if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        const qint64 time = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
        if (time < oldest)
            continue;
        TFile& file = FFiles[path];
        const std::optional<TChatFileName> name = ParseChatFileName(path);
        file.Channel = name ? name->Channel : QString();
        file.CharacterId = name ? name->CharacterId : QString();
        // A log that appears while the program runs is read whole; one
        // there before gives only its latest part.
        file.Tail.Backlog = Initial ? (GameLogs ? 0 : Backlog) : -1;
        ++followed;
    }
    FFollowed = followed;
}

void TChatMonitor::ReadFiles(bool Initial)
{
    TFound found;
    for (auto& [path, file] : FFiles) {
        // Returning here drops what this scan found, undelivered.
        if (StopRequested())
            return;
        // Other files are never read again; Unknown ones are, since their header may still be
        // incomplete.
        if (file.Kind == TKind::Other)
            continue;
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        const qint64 time = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
        if (status.st_size == file.Size && time == file.Time)
            continue;
        file.Size = status.st_size;
        file.Time = time;
        Read(path, file, found);
        file.Tail.Backlog = -1; // a file read again from its start is read whole
    }
    Deliver(found, Initial);
}

void TChatMonitor::Read(const QString& Path, TFile& File, TFound& Found)
{
    QList<TCharacterPlace>& Places = Found.Places;
    const qint64 before = File.Tail.BytesRead();
    const int restarts = File.Tail.Restarts();
    QStringList lines = File.Tail.Read(Path);
    // The tail counts across calls, so only this call's difference is added.
    FBytesRead += File.Tail.BytesRead() - before;
    if (File.Tail.Restarts() != restarts)
        File.Kind = TKind::Unknown;
    if (File.Kind == TKind::Unknown) {
        TChatHeader header;
        for (const QString& line : File.Tail.Header())
            header.Take(line);
        // Classification waits for a later change while the header has no listener and is still
        // being written.
        if (header.Listener.isEmpty() && !File.Tail.HeaderComplete())
            return; // the header is still being written
        File.Listener = header.Listener;
        const bool intel = IntelChannels.contains(File.Channel, Qt::CaseInsensitive) ||
                           (!header.ChannelName.isEmpty() &&
                            IntelChannels.contains(header.ChannelName, Qt::CaseInsensitive));
        // GameLogs decides first, then a local channel id, then an intel channel named by the file
        // or the header; anything else becomes Other.
        File.Kind = GameLogs           ? TKind::Game
                    : header.IsLocal() ? TKind::Local
                    : intel            ? TKind::Intel
                                       : TKind::Other;
        // Local's latest place may lie far before what the first read took
        // of a long log: looked for backwards once.
        if (File.Kind == TKind::Local)
            if (const auto place = LocalPlaceOf(Path, SystemNamed))
                Places << *place;
    }
    if (File.Kind == TKind::Game) {
        for (const QString& line : lines) {
            // Lines are matched lower-cased, and 'cloak deactivates' takes precedence over
            // '(combat)'. A line without a valid timestamp gives no event.
            const QString lower = line.toLower();
            const char* kind = lower.contains(QLatin1String("cloak deactivates")) ? "decloak"
                               : lower.contains(QLatin1String("(combat)"))        ? "combat"
                                                                                  : nullptr;
            if (kind && LogLineTime(line).isValid())
                Found.Events << TGameEvent{File.Listener, QString::fromLatin1(kind),
                                           TrimLogText(PlainChatText(line))};
        }
        return;
    }
    for (const QString& line : lines) {
        const std::optional<TChatMessage> message = ParseChatMessage(line);
        if (!message)
            continue;
        if (File.Kind == TKind::Intel) {
            Found.Messages << TChannelMessage{File.Channel, File.Listener, *message};
        } else if (File.Kind == TKind::Local) {
            const QString system = LocalSystemOf(*message, SystemNamed);
            if (!system.isEmpty())
                Places << TCharacterPlace{File.Listener, File.CharacterId,       system,
                                          message->Time, QStringLiteral("chat"), Path};
        }
    }
}

void TChatMonitor::Deliver(TFound& Found, bool Initial)
{
    if (Found.Places.isEmpty() && Found.Messages.isEmpty() && Found.Events.isEmpty())
        return;
    // Found is captured by reference, and the hand-over waits until the callbacks have run, so it
    // outlives them. Each callback runs only when set and its list is not empty.
    FHandOver.Run(this, [this, &Found, Initial] {
        if (OnPlaces && !Found.Places.isEmpty())
            OnPlaces(Found.Places, Initial);
        if (OnMessages && !Found.Messages.isEmpty())
            OnMessages(Found.Messages, Initial);
        if (OnGameEvents && !Found.Events.isEmpty())
            OnGameEvents(Found.Events);
    });
}
