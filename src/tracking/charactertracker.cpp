/*
 * Turns the client folders of eveclient.cfg into running log monitors, and their location events
 * into calls on the sink. StartMonitors resolves each client folder to a game log folder. For each
 * distinct chat log folder beside one it starts a chat monitor, and for each distinct game log
 * folder it starts a game-log-mode chat monitor plus one TFolderMonitor. Their callbacks call
 * OnCharacterEvent or emit IntelMessages and GameAlert. OnCharacterEvent keeps each character's
 * newest timed place in Seen, so an older report cannot move a character back. Folder monitors
 * asked to stop end on their own threads; any still alive when the tracker is destroyed are waited
 * for and deleted there.
 */
#include "tracking/charactertracker.h"

#include "library/errors.h"
#include "library/textlines.h"
#include "tracking/foldermonitor.h"
#include "tracking/intel.h"
#include "tracking/logfolders.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// Any *.txt file directly in the folder counts; subfolders are not searched.
bool HoldsGameLogs(const QString& Folder)
{
    return !QDir(Folder).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty();
}

} // namespace

TCharacterTracker::TCharacterTracker(TCharacterSink* sink, std::function<void(const QString&)> log,
                                     QObject* parent)
    : QObject(parent), Sink(sink), LogLine(std::move(log))
{}

TCharacterTracker::~TCharacterTracker()
{
    StopMonitors();
    // A monitor that already freed itself shows as a null QPointer and is skipped. The rest are
    // waited for before deletion, so no thread outlives the callbacks that capture this object.
    for (const QPointer<TFolderMonitor>& monitor : Stopping) {
        if (monitor) {
            monitor->wait();
            delete monitor.data();
        }
    }
}

QString TCharacterTracker::WithSeparator(const QString& Folder)
{
    QString folder = QDir::fromNativeSeparators(Folder.trimmed());
    // The size check keeps a lone "/" as the root: "/" stays "/", and "/home/a/logs//" becomes
    // "/home/a/logs/".
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return folder + QLatin1Char('/');
}

QString TCharacterTracker::GamelogsFolder(const QString& ClientFolder)
{
    const QDir client(ClientFolder);
    // Subfolders are tried in this order, so a client folder holding both uses capture/gamelogs.
    for (const QString& below :
         {QStringLiteral("capture/gamelogs"), QStringLiteral("logs/Gamelogs")})
        if (QFileInfo(client.filePath(below)).isDir())
            return WithSeparator(client.filePath(below));
    // A game log folder itself; that of a client not played yet is empty.
    const QFileInfo folder(ClientFolder.endsWith(u'/') && ClientFolder.size() > 1
                               ? ClientFolder.chopped(1)
                               : ClientFolder);
    if (folder.isDir() &&
        (HoldsGameLogs(ClientFolder) ||
         folder.fileName().compare(QLatin1String("Gamelogs"), Qt::CaseInsensitive) == 0))
        return WithSeparator(ClientFolder);
    return {};
}

QStringList TCharacterTracker::FoundGamelogsFolders(const QString& Home)
{
    QStringList found;
    for (const TLogFolder& folder : FindLogFolders(Home))
        if (!folder.Gamelogs.isEmpty())
            found << folder.Gamelogs;
    return found;
}

void TCharacterTracker::LoadFiles(const QString& Folder, const QString& Home)
{
    ClientFolders.clear();
    const QString clients = QDir(Folder).filePath(QStringLiteral("eveclient.cfg"));
    // The search runs only when eveclient.cfg is missing; an existing but empty file means no
    // folders and no search.
    if (!Home.isEmpty() && !QFileInfo::exists(clients)) {
        ClientFolders = FoundGamelogsFolders(Home);
        for (const QString& folder : ClientFolders)
            LogLine(QStringLiteral("first start: following the logs found in %1").arg(folder));
    }
    // Each folder and name once: the same folder twice would be watched twice.
    for (const QString& folder : ReadTextList(clients, &WithSeparator))
        ClientFolders << WithSeparator(folder);
    // Names are case-folded as read, to match the case-insensitive compare of IsIgnored.
    IgnoredCharacters = ReadTextList(QDir(Folder).filePath(QStringLiteral("ignorechar.cfg")),
                                     [](const QString& name) { return name.toCaseFolded(); });
}

void TCharacterTracker::SaveFiles(const QString& Folder) const
{
    WriteTextList(QDir(Folder).filePath(QStringLiteral("eveclient.cfg")), ClientFolders);
    WriteTextList(QDir(Folder).filePath(QStringLiteral("ignorechar.cfg")), IgnoredCharacters);
}

bool TCharacterTracker::IsIgnored(const QString& Name) const
{
    return IgnoredCharacters.contains(Name, Qt::CaseInsensitive);
}

int TCharacterTracker::RunningMonitors() const
{
    int n = 0;
    for (const QPointer<TFolderMonitor>& monitor : Monitors)
        n += monitor && monitor->isRunning();
    return n;
}

void TCharacterTracker::StopMonitors()
{
    // A chat monitor ends at once when asked: it is waited for here.
    for (const QPointer<TChatMonitor>& monitor : ChatMonitors)
        if (monitor)
            monitor->Stop();
    for (const QPointer<TChatMonitor>& monitor : ChatMonitors)
        delete monitor.data();
    ChatMonitors.clear();
    // Stopping only asks; a monitor frees itself once its thread has ended.
    for (const QPointer<TFolderMonitor>& monitor : Monitors) {
        if (!monitor)
            continue;
        monitor->Stop();
        // Kept in Stopping so the destructor can still wait for it; the QPointer turns null once
        // the monitor has freed itself.
        Stopping << monitor;
    }
    Monitors.clear();
}

void TCharacterTracker::StartMonitors()
{
    // Cleared first; the new monitors' initial scans then report every character again.
    if (Sink)
        Sink->ClearCharacters();
    StopMonitors();
    // Cleared with the sink, so times from the previous run cannot hold a character at an old
    // place.
    Seen.clear();
    // The parser runs on the monitors' threads: it gets its own copy of the
    // system names, to resolve station names that contain dashes and spaces.
    auto names =
        std::make_shared<const QSet<QString>>(Sink ? Sink->SystemNames() : QSet<QString>());
    // One monitor per log folder, however many client folders lead to it.
    QSet<QString> watched;
    QSet<QString> chatWatched;
    for (int i = 0; i < ClientFolders.size(); ++i) {
        const QString& client = ClientFolders[i];
        const QString gamelogs = GamelogsFolder(client);
        // A client folder without game logs is logged and skipped. Its index still counts, so
        // thread numbers in the log match positions in ClientFolders.
        if (gamelogs.isEmpty()) {
            LogLine(QStringLiteral("thread: unable to set workfolder to %1").arg(client));
            continue;
        }
        const QString chatlogs = ChatlogsBeside(gamelogs);
        if (!chatlogs.isEmpty() && !chatWatched.contains(chatlogs)) {
            chatWatched.insert(chatlogs);
            StartChatMonitor(chatlogs, false, names);
            LogLine(QStringLiteral("chat: start monitoring %1").arg(chatlogs));
        }
        // Chat folders are told apart by their path as given, game log folders by canonical path,
        // so two links to one folder start one folder monitor.
        const QString canonical = QFileInfo(gamelogs).canonicalFilePath();
        if (watched.contains(canonical))
            continue;
        watched.insert(canonical);
        StartChatMonitor(gamelogs, true, names);
        auto* monitor = new TFolderMonitor;
        monitor->LimitDays = ScanLimitDays;
        LogLine(QStringLiteral("thread%1: set scan limit to %2 days").arg(i).arg(ScanLimitDays));
        // The event time comes from the sending monitor, because the callback's arguments carry
        // none.
        monitor->OnLogEvent = [this](TLogLineKind kind, const QString& name, const QString& target,
                                     bool initial, TFolderMonitor* from) {
            OnCharacterEvent(kind, name, target, initial, from->EventTime());
        };
        monitor->SetFolder(gamelogs);
        monitor->SetExtension(QStringLiteral("txt"));
        monitor->ScanInterval = ScanIntervalMs;
        // The lambda holds its own reference to the shared set, which keeps the set alive as long
        // as the monitor.
        monitor->Parser().IsSystemName = [names](const QString& name) {
            return names->contains(name);
        };
        LogLine(QStringLiteral("thread%1: set scan interval to %2 seconds")
                    .arg(i)
                    .arg(ScanIntervalMs / 1000));
        monitor->start();
        // It has no parent; the tracker reaches it only through this QPointer.
        Monitors << monitor;
        LogLine(QStringLiteral("thread%1: start monitoring %2").arg(i).arg(client));
    }
}

void TCharacterTracker::StartChatMonitor(const QString& Folder, bool GameLogs,
                                         const std::shared_ptr<const QSet<QString>>& Names)
{
    auto* monitor = new TChatMonitor;
    monitor->Folder = Folder;
    monitor->GameLogs = GameLogs;
    if (GameLogs)
        monitor->ScanInterval = 1000; // alerts only: no need to be as quick as intel
    monitor->IntelChannels = IntelChannels;
    // The limit in hours, at least a day: ScanLimitDays 0 or below gives 24, and 30 gives 720.
    monitor->LimitHours = qMax(1, ScanLimitDays) * 24;
    auto named = std::make_shared<const TSystemNamer>(Names->values());
    monitor->SystemNamed = [named](const QString& Name) { return (*named)(Name); };
    monitor->OnPlaces = [this](const QList<TCharacterPlace>& Places, bool Initial) {
        // A chat place counts as a jump to the named system, with the chat's time and source, so
        // OnCharacterEvent can weigh it against the game log.
        for (const TCharacterPlace& place : Places)
            OnCharacterEvent(TLogLineKind::StargateJump, place.Character, place.System, Initial,
                             place.Time, place.Source);
    };
    monitor->OnMessages = [this](const QList<TChannelMessage>& Messages, bool Initial) {
        Q_EMIT IntelMessages(Messages, Initial);
    };
    monitor->OnGameEvents = [this](const QList<TGameEvent>& Events) {
        for (const TGameEvent& event : Events)
            if (!event.Character.isEmpty())
                Q_EMIT GameAlert(event.Character, event.Kind, event.Text);
    };
    monitor->start();
    ChatMonitors << monitor;
}

void TCharacterTracker::OnCharacterEvent(TLogLineKind, const QString& Name, const QString& Target,
                                         bool InitialScan, const QDateTime& Time,
                                         const QString& Source)
{
    if (!Sink || Name.isEmpty())
        return;
    // The first event of a name creates an entry with an invalid time.
    TPlaceSeen& seen = Seen[Name.toCaseFolded()];
    // Example: after a game-log place at 12:05, a chat place at 12:03 is dropped and one at 12:07
    // replaces it.
    if (Time.isValid() && seen.Time.isValid()) {
        // The newer of the chat and the game log tells the place.
        if (Time < seen.Time)
            return;
    } else if (InitialScan && Sink->KnowsCharacter(Name)) {
        // During the initial scan the newest logs come first: the first
        // location found for a character stands.
        return;
    }
    // An event without a time keeps the earlier time and source, so later timed events still
    // compare against them.
    if (Time.isValid()) {
        seen.Time = Time;
        seen.Source = Source;
    }
    // Ignored characters are still placed, only hidden.
    Sink->PlaceCharacter(Name, Target, IsIgnored(Name));
}
