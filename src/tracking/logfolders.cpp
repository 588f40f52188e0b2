/*
 * Finds the game client's log folders below a home folder and turns each into a TLogFolder with
 * its Chatlogs and Gamelogs subfolders. FindLogFolders walks fixed places under the home and hands
 * each candidate logs folder to a TCollector. The collector drops any folder whose canonical path
 * it has already taken, so one folder reached by two routes counts once. Steam roots are expanded
 * into their libraries through SteamLibraries, and each library's Proton prefixes go through the
 * same Windows-user walk as Wine and Lutris prefixes. ConfiguredLogFolders starts instead from
 * folders the user named and pairs each game log folder with the chat log folder beside it.
 */
#include "tracking/logfolders.h"

#include "tracking/charactertracker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A real libraryfolders.vdf is a few kilobytes.
constexpr qint64 MaxVdfSize = 1 << 20;

// Resolves links and dot segments, so two spellings of one folder give the same string; a missing
// path or a plain file gives an empty string.
QString ExistingDir(const QString& Path)
{
    const QFileInfo info(Path);
    return info.isDir() ? TCharacterTracker::WithSeparator(info.canonicalFilePath()) : QString();
}

// Finds a child folder by name ignoring letter case: a Windows file system
// seen from Linux keeps the case the client chose.
QString ChildDir(const QString& Folder, const QString& Name)
{
    const QDir dir(Folder);
    // The exact spelling costs one lookup and is tried first; only when it fails is the folder
    // listed and each entry compared without regard to case.
    if (QFileInfo(dir.filePath(Name)).isDir())
        return ExistingDir(dir.filePath(Name));
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.compare(Name, Qt::CaseInsensitive) == 0)
            return ExistingDir(dir.filePath(entry));
    return {};
}

// Logs already ends with a separator; a missing Chatlogs or Gamelogs child leaves that field
// empty, but the entry is still made.
TLogFolder MakeFolder(const QString& Logs, const QString& Kind)
{
    return {Logs, Kind, ChildDir(Logs, QStringLiteral("Chatlogs")),
            ChildDir(Logs, QStringLiteral("Gamelogs"))};
}

class TCollector {
public:
    QList<TLogFolder> Found;

    void AddLogs(const QString& Logs, const QString& Kind)
    {
        const QFileInfo info(Logs);
        if (!info.isDir())
            return;
        const QString real = info.canonicalFilePath();
        // Seen holds canonical paths, so when ~/.steam/steam links to ~/.local/share/Steam both
        // roots yield a single entry.
        if (Seen.contains(real))
            return;
        Seen << real;
        Found << MakeFolder(TCharacterTracker::WithSeparator(real), Kind);
    }
    // Windows users' documents inside a prefix: "Documents" or "My Documents".
    void AddPrefix(const QString& Prefix, const QString& Kind)
    {
        // Each folder below drive_c/users is a Windows user; both spellings of the documents
        // folder are tried, and the one that does not exist is dropped by the directory test in
        // AddLogs.
        const QDir users(QDir(Prefix).filePath(QStringLiteral("drive_c/users")));
        for (const QString& user : users.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& documents :
                 {QStringLiteral("Documents"), QStringLiteral("My Documents")})
                AddLogs(users.filePath(user + u'/' + documents + QStringLiteral("/EVE/logs")),
                        Kind);
    }
    // Every library of a Steam installation: its own folder and those its
    // libraryfolders.vdf lists; the game's prefix first, then any other
    // (the launcher added as a non-Steam game gets a number of its own).
    void AddSteam(const QString& Root, const QString& Kind)
    {
        if (!QFileInfo(Root).isDir())
            return;
        // The root itself counts as a library; a vdf list may repeat it, which only means a second
        // visit that Seen turns into no new entry.
        QStringList libraries{Root};
        libraries << SteamLibraries(
            QDir(Root).filePath(QStringLiteral("config/libraryfolders.vdf")));
        libraries << SteamLibraries(
            QDir(Root).filePath(QStringLiteral("steamapps/libraryfolders.vdf")));
        for (const QString& library : libraries) {
            const QDir compat(QDir(library).filePath(QStringLiteral("steamapps/compatdata")));
            // The game's own prefix is added before the listing; when the listing reaches 8500
            // again, AddLogs finds its path in Seen and adds nothing.
            AddPrefix(compat.filePath(QStringLiteral("8500/pfx")), Kind);
            for (const QString& game : compat.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                AddPrefix(compat.filePath(game + QStringLiteral("/pfx")), Kind);
        }
    }

private:
    QStringList Seen;
};

} // namespace

QStringList SteamLibraries(const QString& VdfPath)
{
    const QFileInfo info(VdfPath);
    // Both the size test and the capped read bound the text, so a file that grows between the two
    // is still read only up to MaxVdfSize.
    if (!info.isFile() || info.size() > MaxVdfSize)
        return {};
    QFile file(VdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.read(MaxVdfSize));
    // Matches a "path" key, whitespace and a quoted value in which a backslash escapes the next
    // character, so an escaped quote does not end the value early.
    static const QRegularExpression path(QStringLiteral(R"re("path"\s+"((?:[^"\\]|\\.)*)")re"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList libraries;
    for (auto it = path.globalMatch(text); it.hasNext();) {
        QString folder = it.next().captured(1);
        // A Windows path is written in the file with each backslash doubled; each pair is turned
        // back into one, and any other escape is left as it stands.
        folder.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        if (!folder.isEmpty() && !libraries.contains(folder))
            libraries << folder;
    }
    return libraries;
}

QList<TLogFolder> FindLogFolders(const QString& Home)
{
    const QDir home(Home);
    TCollector found;
    found.AddLogs(home.filePath(QStringLiteral("Documents/EVE/logs")), QStringLiteral("documents"));
    found.AddPrefix(home.filePath(QStringLiteral(".wine")), QStringLiteral("wine"));
    const QDir games(home.filePath(QStringLiteral("Games")));
    // Each subfolder of ~/Games is tried as a Lutris prefix; one without drive_c/users adds
    // nothing.
    for (const QString& game : games.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        found.AddPrefix(games.filePath(game), QStringLiteral("lutris"));
    for (const QString& steam : {QStringLiteral(".local/share/Steam"),
                                 QStringLiteral(".steam/steam"), QStringLiteral(".steam/root")})
        found.AddSteam(home.filePath(steam), QStringLiteral("proton"));
    for (const QString& steam :
         {QStringLiteral(".var/app/com.valvesoftware.Steam/.local/share/Steam"),
          QStringLiteral(".var/app/com.valvesoftware.Steam/data/Steam")})
        found.AddSteam(home.filePath(steam), QStringLiteral("flatpak"));
    return found.Found;
}

QString ChatlogsBeside(const QString& GamelogsFolder)
{
    if (GamelogsFolder.isEmpty())
        return {};
    QDir parent(GamelogsFolder);
    if (!parent.cdUp())
        return {};
    // chopped(1) drops the trailing separator so fileName gives the folder's own name:
    // ".../capture/gamelogs/" gives "gamelogs", an exact lower-case match, so "chatlogs" is looked
    // for, while "Gamelogs" leads to "Chatlogs". ChildDir ignores case anyway, so the choice only
    // decides which spelling is tried first.
    const bool old = QFileInfo(TCharacterTracker::WithSeparator(GamelogsFolder).chopped(1))
                         .fileName()
                         .compare(QLatin1String("gamelogs"), Qt::CaseSensitive) == 0;
    return ChildDir(parent.path(), old ? QStringLiteral("chatlogs") : QStringLiteral("Chatlogs"));
}

QList<TLogFolder> ConfiguredLogFolders(const QStringList& ClientFolders)
{
    QList<TLogFolder> folders;
    for (const QString& client : ClientFolders) {
        const QString gamelogs = TCharacterTracker::GamelogsFolder(client);
        // The chat log folder beside the game logs is preferred; only when there is none is
        // logs/Chatlogs below the client folder tried.
        QString chatlogs = ChatlogsBeside(gamelogs);
        if (chatlogs.isEmpty())
            chatlogs = ChildDir(client, QStringLiteral("logs/Chatlogs"));
        if (gamelogs.isEmpty() && chatlogs.isEmpty())
            continue;
        folders << TLogFolder{TCharacterTracker::WithSeparator(client),
                              QStringLiteral("configured"), chatlogs, gamelogs};
    }
    return folders;
}
