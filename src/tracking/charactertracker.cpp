#include "tracking/charactertracker.h"

#include "library/errors.h"
#include "library/textlines.h"
#include "tracking/foldermonitor.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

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
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return folder + QLatin1Char('/');
}

QString TCharacterTracker::GamelogsFolder(const QString& ClientFolder)
{
    const QDir client(ClientFolder);
    for (const QString& below :
         {QStringLiteral("capture/gamelogs"), QStringLiteral("logs/Gamelogs")})
        if (QFileInfo(client.filePath(below)).isDir())
            return WithSeparator(client.filePath(below));
    if (QFileInfo(ClientFolder).isDir() && HoldsGameLogs(ClientFolder))
        return WithSeparator(ClientFolder);
    return {};
}

QStringList TCharacterTracker::FoundGamelogsFolders(const QString& Home)
{
    const QString logs = QStringLiteral("EVE/logs/Gamelogs");
    QStringList candidates{QDir(Home).filePath(QStringLiteral("Documents/") + logs)};
    // Windows users' documents inside a prefix: "Documents" or "My Documents".
    auto inPrefix = [&](const QString& Prefix) {
        const QDir users(QDir(Prefix).filePath(QStringLiteral("drive_c/users")));
        for (const QString& user : users.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& documents :
                 {QStringLiteral("Documents"), QStringLiteral("My Documents")})
                candidates << users.filePath(user + QLatin1Char('/') + documents +
                                             QLatin1Char('/') + logs);
    };
    inPrefix(QDir(Home).filePath(QStringLiteral(".wine")));
    for (const QString& steam :
         {QStringLiteral(".steam/steam"), QStringLiteral(".local/share/Steam"),
          QStringLiteral(".var/app/com.valvesoftware.Steam/data/Steam")}) {
        const QDir compat(QDir(Home).filePath(steam + QStringLiteral("/steamapps/compatdata")));
        for (const QString& game : compat.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            inPrefix(compat.filePath(game + QStringLiteral("/pfx")));
    }
    QStringList found;
    for (const QString& folder : candidates) {
        const QFileInfo info(folder);
        if (!info.isDir())
            continue;
        // The same folder through a link (~/.steam/steam is one) only once.
        const QString real = WithSeparator(info.canonicalFilePath());
        if (!found.contains(real))
            found << real;
    }
    return found;
}

void TCharacterTracker::LoadFiles(const QString& Folder)
{
    ClientFolders.clear();
    // Each folder and name once: the same folder twice would be watched twice.
    for (const QString& folder :
         ReadTextList(QDir(Folder).filePath(QStringLiteral("eveclient.cfg")), &WithSeparator))
        ClientFolders << WithSeparator(folder);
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
    // Stopping only asks; a monitor frees itself once its thread has ended.
    for (const QPointer<TFolderMonitor>& monitor : Monitors) {
        if (!monitor)
            continue;
        monitor->Stop();
        Stopping << monitor;
    }
    Monitors.clear();
}

void TCharacterTracker::StartMonitors()
{
    if (Sink)
        Sink->ClearCharacters();
    StopMonitors();
    // The parser runs on the monitors' threads: it gets its own copy of the
    // system names, to resolve station names that contain dashes and spaces.
    auto names =
        std::make_shared<const QSet<QString>>(Sink ? Sink->SystemNames() : QSet<QString>());
    // One monitor per log folder, however many client folders lead to it.
    QSet<QString> watched;
    for (int i = 0; i < ClientFolders.size(); ++i) {
        const QString& client = ClientFolders[i];
        const QString gamelogs = GamelogsFolder(client);
        if (gamelogs.isEmpty()) {
            LogLine(QStringLiteral("thread: unable to set workfolder to %1").arg(client));
            continue;
        }
        const QString canonical = QFileInfo(gamelogs).canonicalFilePath();
        if (watched.contains(canonical))
            continue;
        watched.insert(canonical);
        auto* monitor = new TFolderMonitor;
        monitor->LimitDays = ScanLimitDays;
        LogLine(QStringLiteral("thread%1: set scan limit to %2 days").arg(i).arg(ScanLimitDays));
        monitor->OnLogEvent = [this](TLogLineKind kind, const QString& name, const QString& target,
                                     bool initial, TFolderMonitor*) {
            OnCharacterEvent(kind, name, target, initial);
        };
        monitor->SetFolder(gamelogs);
        monitor->SetExtension(QStringLiteral("txt"));
        monitor->ScanInterval = ScanIntervalMs;
        monitor->Parser().IsSystemName = [names](const QString& name) {
            return names->contains(name);
        };
        LogLine(QStringLiteral("thread%1: set scan interval to %2 seconds")
                    .arg(i)
                    .arg(ScanIntervalMs / 1000));
        monitor->start();
        Monitors << monitor;
        LogLine(QStringLiteral("thread%1: start monitoring %2").arg(i).arg(client));
    }
}

void TCharacterTracker::OnCharacterEvent(TLogLineKind, const QString& Name, const QString& Target,
                                         bool InitialScan)
{
    if (!Sink || Name.isEmpty())
        return;
    // During the initial scan the newest logs come first: the first location
    // found for a character stands.
    if (InitialScan && Sink->KnowsCharacter(Name))
        return;
    Sink->PlaceCharacter(Name, Target, IsIgnored(Name));
}
