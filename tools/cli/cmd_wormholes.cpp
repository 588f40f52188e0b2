// corvane-cli wormholes: the wormhole connections kept in the program
// folder's custom.db, imported from the public service's answer (a file or
// a fetch), listed, cleared.
#include "cliuniverse.h"
#include "db/userstore.h"
#include "library/functions.h"
#include "library/inifile.h"
#include "library/programlock.h"
#include "map/galaxy.h"
#include "model/wormholes.h"
#include "net/wormholeservice.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Keeps the wormhole connections stored in the program folder's user store, with four verbs:
// import reads the service's answer from a file or standard input, fetch asks the service over
// HTTP, list prints the stored links still usable at a given time, and clear deletes them all.
// RunWormholes first takes --home, --json, --now and --server from anywhere on the command line,
// checks the verb and its arguments, and only then touches the folder. Changing verbs take the
// folder lock before opening the store, and the universe is opened so that stored system IDs
// resolve to systems. Fetch waits on a local event loop for the worker's callback.
const char* const WormholesUsage =
    "usage: corvane-cli wormholes import FILE [--now ISO] [--home DIR]\n"
    "       corvane-cli wormholes fetch [--server URL] [--now ISO] [--home DIR]\n"
    "       corvane-cli wormholes list [--json] [--now ISO] [--home DIR]\n"
    "       corvane-cli wormholes clear [--home DIR]\n"
    "\n"
    "import reads the wormhole service's answer, a JSON array of signatures\n"
    "(FILE - reads standard input); fetch asks the service (--server, else\n"
    "WormholeServer in section [online] of corvane.cfg).  Either replaces the\n"
    "connections fetched before and keeps those typed by hand; entries that\n"
    "cannot be used are named on standard error and left out, and an answer\n"
    "that is not such a list changes nothing.  Connections expired by --now\n"
    "(default: the present time, UTC) are removed.  route --wormholes lets\n"
    "routes take them.\n";

// Passes this command's usage text to the shared BadUsage; its result is returned as the exit
// status.
int BadUsage(TCliStreams io, const QString& Why)
{
    return ::BadUsage(io, Why, WormholesUsage);
}

// Expects From and To to be set; the source field tells links typed by hand from fetched ones.
QJsonObject LinkJson(const TWormholeLink& Link)
{
    return QJsonObject{{"from", Link.From->Name},
                       {"from_id", Link.From->SystemID},
                       {"to", Link.To->Name},
                       {"to_id", Link.To->SystemID},
                       {"signature", Link.FromSignature},
                       {"to_signature", Link.ToSignature},
                       {"type", Link.Type},
                       {"max_ship_size", ShipSizeName(Link.MaxShipSize)},
                       {"expires_at", Link.ExpiresAt.toString(Qt::ISODate)},
                       {"source", Link.Typed ? "typed" : "fetched"}};
}

// The service's answer from Server, or an empty array with Error set.
bool Fetch(const QString& Server, QByteArray& Answer, QString& Error)
{
    // The status starts as a failure, so a callback that never sets it still counts as a failed
    // fetch.
    int32_t status = HTTPFailed;
    QString result;
    QEventLoop loop;
    // The request list holds the worker for the fetch and must stay alive until loop.exec returns.
    TMyThreadList requests;
    // The callback writes into these local variables by reference and then quits the loop, so they
    // are read only after exec returns.
    if (!FetchWormholeList(requests, Server,
                           [&](int32_t, const QString& Result, const QString& Why, const QString&,
                               int32_t Status) {
                               status = Status;
                               result = Result;
                               Error = Why;
                               loop.quit();
                           })) {
        // A false return means no request was started, so the loop is never entered.
        Error = QStringLiteral("not an http or https address: %1").arg(Server);
        return false;
    }
    loop.exec();
    // On an HTTP failure, Error keeps the reason the worker passed to the callback.
    if (status != HTTPOk)
        return false;
    // The worker hands over text: bytes that were not UTF-8 became
    // replacement characters, which the service never sends.
    if (result.contains(QChar::ReplacementCharacter)) {
        Error = QStringLiteral("the answer is not valid UTF-8 text");
        return false;
    }
    Answer = result.toUtf8();
    return true;
}

} // namespace

int RunWormholes(const QStringList& Args, TCliStreams io)
{
    if (Args.contains(QStringLiteral("--help")) || Args.contains(QStringLiteral("-h"))) {
        io.Out << WormholesUsage;
        return 0;
    }
    QStringList args = Args;
    bool ok = false;
    const QString home = TakeHomeOption(args, &ok);
    if (!ok)
        return BadUsage(io, QStringLiteral("--home needs a folder"));
    // --json is accepted with every verb but is used only by list.
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    QString nowText, server;
    if (!TakeValue(args, "--now", nowText))
        return BadUsage(io, QStringLiteral("--now needs a time (ISO 8601, UTC)"));
    if (!TakeValue(args, "--server", server))
        return BadUsage(io, QStringLiteral("--server needs an address"));
    // Without --now, the present UTC time is used for parsing expiries and for deciding what is
    // still open.
    QDateTime now = QDateTime::currentDateTimeUtc();
    if (!nowText.isNull()) {
        now = ParseUtcTime(nowText);
        if (!now.isValid())
            return BadUsage(
                io,
                QStringLiteral("bad time: %1 (ISO 8601, e.g. 2026-05-01T12:00:00Z)").arg(nowText));
    }
    // An empty reason prints the usage alone, for a command line that is empty once the options
    // are removed.
    if (args.isEmpty())
        return BadUsage(io, QString());
    const QString verb = args.takeFirst();
    // The recognised options are already gone, so any remaining word starting with "--" is
    // unknown.
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--")))
            return BadUsage(io, QStringLiteral("unknown option: %1").arg(a));
    static const QStringList verbs = {QStringLiteral("import"), QStringLiteral("fetch"),
                                      QStringLiteral("list"), QStringLiteral("clear")};
    if (!verbs.contains(verb))
        return BadUsage(io, QStringLiteral("unknown wormholes command: %1").arg(verb));
    // Import takes exactly one FILE; the other verbs take no arguments at all.
    if (verb == QLatin1String("import") ? args.size() != 1 : !args.isEmpty())
        return BadUsage(io, args.isEmpty()
                                ? QStringLiteral("import needs a FILE")
                                : QStringLiteral("unexpected argument: %1").arg(args.last()));
    if (!server.isNull() && verb != QLatin1String("fetch"))
        return BadUsage(io, QStringLiteral("--server goes with fetch only"));

    QByteArray answer;
    // The input is read before the lock is taken, so a missing file or one over the size limit
    // fails with status 2 without touching the folder.
    if (verb == QLatin1String("import") &&
        !ReadInput(args.first(), MaxWormholeAnswerBytes, answer, io))
        return 2;
    // Only list runs without the lock, since it only reads the store.
    TProgramLock lock;
    if (verb != QLatin1String("list") &&
        !HoldFolderForChange(home, lock, QStringLiteral("Wormhole Connections"), io))
        return 1;
    std::unique_ptr<TUserStore> store = OpenStore(home, io);
    if (!store)
        return 1;
    TCliUniverse universe;
    if (!universe.Open(home, io))
        return 1;
    TUniverse& u = universe.App.Galaxy().Universe();
    try {
        if (verb == QLatin1String("clear")) {
            // The count is taken before clearing, so it reports how many connections were deleted.
            const size_t count = store->Wormholes().size();
            store->ClearWormholes();
            io.Out << "wormhole connections deleted: " << count << "\n";
            return 0;
        }
        if (verb == QLatin1String("fetch")) {
            // A --server given on the command line wins over the WormholeServer entry in
            // corvane.cfg.
            if (server.isNull())
                server = ReadWormholeSettings(
                             TIniFile(QDir(home).filePath(QStringLiteral("corvane.cfg"))))
                             .Server;
            // The address is checked trimmed here, before any request is made; a bad address
            // counts as bad usage.
            if (!IsWebAddress(server.trimmed()))
                return BadUsage(io, QStringLiteral("not an http or https address: %1").arg(server));
            QString error;
            if (!Fetch(server, answer, error)) {
                io.Err << "nothing fetched from " << server << ": " << error << "\n";
                return 1;
            }
        }
        if (verb == QLatin1String("import") || verb == QLatin1String("fetch")) {
            const TWormholeAnswer parsed = ParseWormholeAnswer(
                answer, [&u](int32_t ID) { return u.FoundSystem(ID); }, now);
            if (!parsed.Refused.isEmpty()) {
                io.Err << "nothing imported: " << parsed.Refused << "\n";
                // A refused answer stores nothing. A fetch ends with 1 because the service's
                // answer was unusable, and an import ends with 2 because the given input was bad.
                return verb == QLatin1String("fetch") ? 1 : 2;
            }
            for (const QString& line : parsed.Skipped)
                io.Err << "skipped " << line << "\n";
            std::vector<TUserWormhole> rows;
            for (const TWormholeLink& link : parsed.Links)
                rows.push_back(StoredWormhole(link));
            // Only fetched connections are replaced, and typed ones stay. Expired ones are removed
            // afterwards, so the count printed is the number of parsed rows, some of which the
            // removal may already have deleted.
            store->ReplaceFetchedWormholes(rows);
            store->RemoveExpiredWormholes(now.toSecsSinceEpoch());
            io.Out << "wormhole connections imported: " << rows.size() << ", skipped "
                   << parsed.Skipped.size() << "\n";
            return 0;
        }
        // list: the connections still open at now.
        const std::vector<TWormholeLink> links =
            UsableWormholes(ResolveWormholes(store->Wormholes(), u), now, TShipSize::Small);
        if (json) {
            QJsonArray rows;
            for (const TWormholeLink& link : links)
                rows.append(LinkJson(link));
            io.Out << QJsonDocument(rows).toJson(QJsonDocument::Indented);
        } else {
            // Each text line reads "From signature <-> To signature", then the type, the largest
            // ship size, the ISO expiry time and the source, separated by tabs.
            for (const TWormholeLink& link : links)
                io.Out << link.From->Name << " " << link.FromSignature << " <-> " << link.To->Name
                       << " " << link.ToSignature << "\t" << link.Type << "\t"
                       << ShipSizeName(link.MaxShipSize) << "\t"
                       << link.ExpiresAt.toString(Qt::ISODate) << "\t"
                       << (link.Typed ? "typed" : "fetched") << "\n";
        }
    } catch (const std::exception& e) {
        io.Err << e.what() << "\n";
        return 1;
    }
    return 0;
}
