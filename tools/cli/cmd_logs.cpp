// corvane-cli logs and locate: the game client's log folders on this machine, those the
// user configured and those found below $HOME.
#include "cliuniverse.h"
#include "commands.h"

#include "library/textlines.h"
#include "map/galaxy.h"
#include "tracking/charactertracker.h"
#include "tracking/chatlog.h"
#include "tracking/intel.h"
#include "tracking/logfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonValue PathOrNull(const QString& Path)
{
    return Path.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Path);
}

} // namespace

// Parses the options, lists the configured log folders first and then any found below the home
// folder that are not already listed, and prints them. Exit status is 2 for bad usage and 0
// otherwise, even when no folder turns up.
int RunLogs(const QStringList& Args, TCliStreams io)
{
    QStringList args = Args;
    bool ok = false;
    // Takes the --home option out of args and clears ok when that option is malformed. A bad
    // --home and a leftover word both lead to the usage message below.
    const QString home = TakeHomeOption(args, &ok);
    // removeAll returns how many copies it dropped, so --json given twice still counts. It also
    // leaves args holding only words that no option claimed.
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    if (!ok || !args.isEmpty()) {
        io.Err << "usage: corvane-cli logs [--json] [--home DIR]\n";
        // Only a stray word gets named; a bad --home gets the usage line alone.
        if (!args.isEmpty())
            io.Err << "logs: unknown argument: " << args.first() << "\n";
        return 2;
    }
    // The configured folders are those of the program folder's eveclient.cfg.
    const QStringList clients = ReadTextList(
        QDir(home).filePath(QStringLiteral("eveclient.cfg")),
        [](const QString& Folder) { return TCharacterTracker::WithSeparator(Folder); });
    // Configured folders go in first, so they lead the output and are the ones a found folder is
    // checked against.
    QList<TLogFolder> folders = ConfiguredLogFolders(clients);
    // A found folder is skipped only when its Gamelogs path is non-empty and equals a listed
    // folder's. For example, configured Gamelogs /a with found /a is dropped, while a found folder
    // with no game logs is always added.
    for (const TLogFolder& found : FindLogFolders(QDir::homePath())) {
        bool known = false;
        for (const TLogFolder& folder : folders)
            known |= !found.Gamelogs.isEmpty() && folder.Gamelogs == found.Gamelogs;
        if (!known)
            folders << found;
    }
    // JSON mode prints an array, which is empty when nothing was found; the "no log folders" line
    // exists only in text mode.
    if (json) {
        QJsonArray array;
        for (const TLogFolder& folder : folders)
            array.append(QJsonObject{{QStringLiteral("path"), folder.Path},
                                     {QStringLiteral("kind"), folder.Kind},
                                     {QStringLiteral("chatlogs"), PathOrNull(folder.Chatlogs)},
                                     {QStringLiteral("gamelogs"), PathOrNull(folder.Gamelogs)}});
        io.Out << QJsonDocument(array).toJson(QJsonDocument::Indented);
        return 0;
    }
    if (folders.isEmpty())
        io.Out << "no log folders found below " << QDir::homePath() << "\n";
    // One header line of kind and path per folder, then two indented lines, with "none" standing
    // for an empty path.
    for (const TLogFolder& folder : folders)
        io.Out << folder.Kind << '\t' << folder.Path << "\n  chat logs: "
               << (folder.Chatlogs.isEmpty() ? QStringLiteral("none") : folder.Chatlogs)
               << "\n  game logs: "
               << (folder.Gamelogs.isEmpty() ? QStringLiteral("none") : folder.Gamelogs) << "\n";
    return 0;
}

// corvane-cli locate FOLDER...: where each character is, as the newest of its
// chat logs (Local) and game logs tells.
int RunLocate(const QStringList& Args, TCliStreams io)
{
    QStringList args = Args;
    bool ok = false;
    const QString home = TakeHomeOption(args, &ok);
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    for (const QString& arg : args)
        if (arg.startsWith(QLatin1String("--"))) {
            io.Err << "locate: unknown option: " << arg << "\n";
            return 2;
        }
    if (!ok || args.isEmpty()) {
        io.Err << "usage: corvane-cli locate FOLDER... [--json] [--home DIR]\n";
        return 2;
    }
    for (const QString& folder : args)
        if (!QFileInfo(folder).isDir()) {
            io.Err << "locate: not a folder: " << folder << "\n";
            return 2;
        }
    TCliUniverse universe;
    if (!universe.Open(home, io))
        return 1;
    const TSystemNamer named(universe.App.Galaxy().Universe());
    const QList<TCharacterPlace> places =
        LocateCharacters(args, [&](const QString& Name) { return named(Name); });
    if (json) {
        QJsonArray array;
        for (const TCharacterPlace& place : places)
            array.append(QJsonObject{{QStringLiteral("character"), place.Character},
                                     {QStringLiteral("character_id"),
                                      place.CharacterId.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                  : QJsonValue(place.CharacterId)},
                                     {QStringLiteral("system"), place.System},
                                     {QStringLiteral("time"), place.Time.toString(Qt::ISODate)},
                                     {QStringLiteral("source"), place.Source}});
        io.Out << QJsonDocument(array).toJson(QJsonDocument::Indented);
        return 0;
    }
    for (const TCharacterPlace& place : places)
        io.Out << place.Character << '\t' << place.System << '\t'
               << place.Time.toString(Qt::ISODate) << '\t' << place.Source << '\n';
    return 0;
}
