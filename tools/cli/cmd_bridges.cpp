// corvane-cli bridges: the jump bridges kept in the program folder's
// custom.db, imported from the text forms players share, listed, cleared.
#include "cliuniverse.h"
#include "db/connection.h"
#include "db/userstore.h"
#include "library/programlock.h"
#include "map/galaxy.h"
#include "model/bridges.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// The same text goes to io.Out for --help and follows every usage error through BadUsage below, so
// the forms it lists must match the checks in RunBridges.
const char* const BridgesUsage =
    "usage: corvane-cli bridges import FILE [--home DIR]\n"
    "       corvane-cli bridges list [--json] [--home DIR]\n"
    "       corvane-cli bridges clear [--home DIR]\n"
    "\n"
    "import reads one bridge a line (FILE - reads standard input):\n"
    "  FROM --> TO          one way\n"
    "  FROM <-> TO          both ways\n"
    "  FROM \u00BB TO - NAME    as the game's structure browser lists it\n"
    "Nothing is imported when a system name is unknown or a line is not in\n"
    "one of these forms.  route --bridges lets routes take the bridges.\n";

// Passes this command's usage text to the shared ::BadUsage and returns its status; an empty Why,
// given when no verb or no FILE is present, names no particular problem.
int BadUsage(TCliStreams io, const QString& Why)
{
    return ::BadUsage(io, Why, BridgesUsage);
}

} // namespace

int RunBridges(const QStringList& Args, TCliStreams io)
{
    // --help or -h anywhere among the arguments wins over every other check: the usage goes to
    // io.Out and the status is 0.
    if (Args.contains(QStringLiteral("--help")) || Args.contains(QStringLiteral("-h"))) {
        io.Out << BridgesUsage;
        return 0;
    }
    QStringList args = Args;
    bool ok = false;
    const QString home = TakeHomeOption(args, &ok);
    if (!ok)
        return BadUsage(io, QStringLiteral("--home needs a folder"));
    // Every verb accepts --json, but only list reads it; removeAll also drops repeats.
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    if (args.isEmpty())
        return BadUsage(io, QString());
    const QString verb = args.takeFirst();
    // --home and --json are already gone here, so any argument still starting with "--" is
    // unknown.
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--")))
            return BadUsage(io, QStringLiteral("unknown option: %1").arg(a));
    // import needs exactly one argument, FILE; list and clear need none. The count is checked
    // before the verb is checked, so "foo a b" reports "unexpected argument: b" and not an unknown
    // command.
    if (verb == QLatin1String("import") ? args.size() != 1 : !args.isEmpty())
        return BadUsage(io, args.isEmpty()
                                ? QString()
                                : QStringLiteral("unexpected argument: %1").arg(args.last()));
    if (verb != QLatin1String("import") && verb != QLatin1String("list") &&
        verb != QLatin1String("clear"))
        return BadUsage(io, QStringLiteral("unknown bridges command: %1").arg(verb));

    QByteArray bytes;
    // Only import reads input, capped at MaxBridgeTextBytes, and a read failure gives status 2.
    // For list and clear, bytes stays empty and so does text.
    if (verb == QLatin1String("import") && !ReadInput(args.first(), MaxBridgeTextBytes, bytes, io))
        return 2;
    const QString text = QString::fromUtf8(bytes);
    TProgramLock lock;
    // list only reads, so only import and clear take the folder lock. The lock is held before the
    // store is opened and lasts until the function returns.
    if (verb != QLatin1String("list") &&
        !HoldFolderForChange(home, lock, QStringLiteral("Jump Bridges"), io))
        return 1;
    std::unique_ptr<TUserStore> store = OpenStore(home, io);
    if (!store)
        return 1;
    TCliUniverse universe;
    if (!universe.Open(home, io))
        return 1;
    TUniverse& u = universe.App.Galaxy().Universe();
    try {
        // The stored bridges are resolved against the loaded universe once. list prints them,
        // clear reports their count, and import passes them to the parser as the bridges already
        // known.
        const std::vector<TJumpBridge> known = ResolveBridges(store->Bridges(), u);
        if (verb == QLatin1String("list")) {
            if (json) {
                QJsonArray rows;
                for (const TJumpBridge& b : known)
                    rows.append(QJsonObject{{"from", b.From->Name},
                                            {"fromID", b.From->SystemID},
                                            {"to", b.To->Name},
                                            {"toID", b.To->SystemID},
                                            {"twoWay", b.TwoWay},
                                            {"name", b.Name}});
                io.Out << QJsonDocument(rows).toJson(QJsonDocument::Indented);
            } else {
                for (const TJumpBridge& b : known)
                    io.Out << BridgeLine(b) << "\n";
            }
            return 0;
        }
        if (verb == QLatin1String("clear")) {
            store->ClearBridges();
            // The count printed is the resolved list taken before the clear.
            io.Out << "jump bridges deleted: " << known.size() << "\n";
            return 0;
        }
        const TBridgeText parsed = ParseBridgeText(text, SystemNameLookup(u), known);
        // A refusal stops the whole import with status 2, before unknown names or bad lines are
        // looked at.
        if (!parsed.Refused.isEmpty()) {
            io.Err << "nothing imported: " << parsed.Refused << "\n";
            return 2;
        }
        // A single unknown system or bad line rejects every line. All of them are reported so that
        // one run shows every problem.
        if (!parsed.Ok()) {
            io.Err << "nothing imported\n";
            for (const QString& name : parsed.UnknownNames)
                io.Err << "unknown system: " << name << "\n";
            for (const QString& line : parsed.BadLines)
                io.Err << "line not understood: " << line << "\n";
            return 2;
        }
        // The store is written only when there are new or updated bridges; the summary is printed
        // either way.
        if (!parsed.Bridges.empty() || !parsed.Updated.empty())
            store->AddBridges(StoredBridges(parsed.Bridges), StoredUpdates(parsed));
        io.Out << ImportSummary(parsed) << "\n";
    } catch (const std::exception& e) {
        io.Err << e.what() << "\n";
        return 1;
    }
    return 0;
}
