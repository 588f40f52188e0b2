// corvane-cli route, length and optimise: the planner's answers, scriptable.
// Nothing is written to the databases; --avoid and --block apply to this
// run only, on top of the exclusions kept in custom.db.
#include "cliuniverse.h"
#include "map/galaxy.h"
#include "model/bridges.h"
#include "model/routeinfo.h"
#include "model/wormholes.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Each command prints its own usage line, followed by the shared RouteUsageText.
const char* const RouteUsageLine =
    "usage: corvane-cli route FROM TO [VIA ...] [OPTIONS] [--format text|links|json] [--json]\n";
const char* const LengthUsageLine = "usage: corvane-cli length FROM TO [OPTIONS]\n";
const char* const OptimiseUsageLine =
    "usage: corvane-cli optimise STOP STOP ... [--fixed I,J,...] [OPTIONS] [--json]\n";

const char* const RouteUsageText =
    "\n"
    "A system is its exact name or its solar system id.  route goes from FROM\n"
    "through the VIA systems, in their order, to TO.  length gives the number of\n"
    "jumps from FROM to TO.  optimise keeps the stops at the 0-based positions\n"
    "given by --fixed in place and reorders the rest.\n"
    "route --format text lists one system a line with its security, as the\n"
    "planner copies it; links gives the game's chat links; json is --json.\n"
    "\n"
    "options:\n"
    "  --prefer shortest|high|low|safest\n"
    "                               security preference (default shortest)\n"
    "  --avoid SYSTEM               avoid a system (repeatable)\n"
    "  --block SYSTEM               never enter a system (repeatable)\n"
    "  --bridges                    let routes take the jump bridges in custom.db\n"
    "  --wormholes                  let routes take the wormhole connections in custom.db\n"
    "  --ship-size SIZE             with --wormholes: only connections that let SIZE\n"
    "                               through (small, medium, large, xlarge, capital;\n"
    "                               default large)\n"
    "  --now ISO                    with --wormholes: the time that decides which\n"
    "                               connections have expired (default now)\n"
    "  --home DIR                   the program folder holding map.db\n";

// Picks which of the three commands Run serves. It also gates the command-specific options in
// ParseRequest.
enum class TCommand { Route, Length, Optimise };

// Everything the arguments ask for, with defaults for what they leave out. Now is taken at
// construction as the current UTC time.
struct TRequest {
    QStringList Stops;
    QStringList Avoid, Block;
    QList<int> Fixed;
    TSecurityPreference Preference = TSecurityPreference::Shortest;
    bool Json = false;
    bool Bridges = false;
    bool Wormholes = false;
    TShipSize ShipSize = TShipSize::Large;
    QDateTime Now = QDateTime::currentDateTimeUtc();
    // Plain is the tab-separated listing. --format json sets Json instead of a Format value.
    enum { Plain, Text, Links } Format = Plain;
    QString Home;
};

// Parses the arguments; false on bad usage, with Error naming the value
// at fault when there is one.
bool ParseRequest(TCommand command, QStringList args, TRequest& r, QString& Error)
{
    // --home is taken out first, so its folder never becomes a stop. Failing here leaves Error
    // empty, so Run prints the usage alone.
    bool ok = false;
    r.Home = TakeHomeOption(args, &ok);
    if (!ok)
        return false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that needs a value matches only when a word follows it; otherwise it falls to
        // the unknown-option branch, for example "--prefer" as the last word.
        const bool hasValue = i + 1 < args.size();
        // length does not take --json, only route takes --format, and only optimise takes --fixed.
        // Elsewhere these are unknown options.
        if (a == QLatin1String("--json") && command != TCommand::Length) {
            r.Json = true;
        } else if (a == QLatin1String("--prefer") && hasValue) {
            const QString v = args[++i];
            const std::optional<TSecurityPreference> preference = ParsePreference(v);
            if (!preference) {
                Error = QStringLiteral("unknown preference: %1").arg(v);
                return false;
            }
            r.Preference = *preference;
        } else if (a == QLatin1String("--format") && hasValue && command == TCommand::Route) {
            const QString v = args[++i];
            if (v == QLatin1String("text"))
                r.Format = TRequest::Text;
            else if (v == QLatin1String("links"))
                r.Format = TRequest::Links;
            else if (v == QLatin1String("json"))
                r.Json = true;
            else {
                Error = QStringLiteral("unknown format: %1").arg(v);
                return false;
            }
        } else if (a == QLatin1String("--bridges")) {
            r.Bridges = true;
        } else if (a == QLatin1String("--wormholes")) {
            r.Wormholes = true;
        } else if (a == QLatin1String("--ship-size") && hasValue) {
            const QString v = args[++i];
            const std::optional<TShipSize> size = ShipSizeFromName(v);
            if (!size) {
                Error = QStringLiteral("unknown ship size: %1 (%2)").arg(v, ShipSizeNames());
                return false;
            }
            r.ShipSize = *size;
        } else if (a == QLatin1String("--now") && hasValue) {
            const QString v = args[++i];
            r.Now = ParseUtcTime(v);
            if (!r.Now.isValid()) {
                Error = QStringLiteral("bad time: %1 (ISO 8601, e.g. 2026-05-01T12:00:00Z)").arg(v);
                return false;
            }
        } else if (a == QLatin1String("--avoid") && hasValue) {
            // Avoided and blocked systems stay names here and are resolved only after the universe
            // is open.
            r.Avoid << args[++i];
        } else if (a == QLatin1String("--block") && hasValue) {
            r.Block << args[++i];
        } else if (a == QLatin1String("--fixed") && hasValue && command == TCommand::Optimise) {
            // "0,2" gives positions 0 and 2, and empty parts are skipped, so "0,,2" is the same.
            // "-1" or "x" is rejected.
            for (const QString& part : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const int index = part.trimmed().toInt(&ok);
                if (!ok || index < 0) {
                    Error = QStringLiteral("bad stop position: %1").arg(part);
                    return false;
                }
                r.Fixed << index;
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            Error = QStringLiteral("unknown option: %1").arg(a);
            return false;
        } else {
            // Any other word is a stop, kept in the order typed.
            r.Stops << a;
        }
    }
    // Checked before the general count, so length gets its own message for both too few and too
    // many systems.
    if (command == TCommand::Length && r.Stops.size() != 2) {
        Error = QStringLiteral("length needs two systems, FROM and TO");
        return false;
    }
    if (r.Stops.size() < 2) {
        Error = command == TCommand::Optimise ? QStringLiteral("optimise needs at least two stops")
                                              : QStringLiteral("route needs FROM and TO");
        return false;
    }
    // Checked after every word is read, so --fixed may come before the stops. With three stops,
    // "--fixed 3" fails with "(there are 3 stops)".
    for (int index : r.Fixed)
        if (index >= r.Stops.size()) {
            Error = QStringLiteral("bad stop position: %1 (there are %2 stops)")
                        .arg(index)
                        .arg(r.Stops.size());
            return false;
        }
    return true;
}

// One object per stop of the route. The first stop has a null kind and counts as reached by gate,
// so bridge is false. For later stops HopKind judges the hop from the previous stop and sets link
// when a wormhole is taken, which adds the wormhole fields.
QJsonArray SystemsJson(const TRouter& Router, const TRoute& route, const QDateTime& Now)
{
    QJsonArray systems;
    for (int i = 0; i < route.Count(); ++i) {
        const TSystem* s = route.Stop(i).System;
        // link starts as nullptr for each stop, so one hop's wormhole fields never carry over to
        // the next.
        const TWormholeLink* link = nullptr;
        const THopKind kind =
            i > 0 ? HopKind(Router, route.Stop(i - 1).System, s, &link) : THopKind::Gate;
        QJsonObject system{{"id", s->SystemID},
                           {"name", s->Name},
                           {"security", s->Security},
                           {"bridge", kind == THopKind::Bridge},
                           {"kind", i > 0 ? QJsonValue(HopKindName(kind)) : QJsonValue()}};
        if (link) {
            system.insert("signature", SignatureAt(*link, route.Stop(i - 1).System));
            system.insert("expires_at", link->ExpiresAt.toString(Qt::ISODate));
            system.insert("time_left", TimeLeft(*link, Now));
        }
        systems.append(system);
    }
    return systems;
}

// Exit 3 sets "no route" apart from bad usage (2) and failure to open the data (1).
int Unreachable(TCliStreams io)
{
    io.Err << "DESTINATION UNREACHABLE\n";
    return 3;
}

int Run(TCommand command, const QStringList& args, TCliStreams io)
{
    TRequest r;
    QString error;
    const char* const usage = command == TCommand::Route    ? RouteUsageLine
                              : command == TCommand::Length ? LengthUsageLine
                                                            : OptimiseUsageLine;
    // Handled before parsing, so help is printed with exit 0 even beside arguments that would
    // fail.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        io.Out << usage << RouteUsageText;
        return 0;
    }
    if (!ParseRequest(command, args, r, error)) {
        if (!error.isEmpty())
            io.Err << error << "\n";
        io.Err << usage << RouteUsageText;
        return 2;
    }
    TCliUniverse universe;
    if (!universe.Open(r.Home, io))
        return 1;
    TGalaxy& g = universe.App.Galaxy();

    auto resolveAll = [&](const QStringList& names, QList<TSystem*>& out) {
        return ResolveSystems(g, names, out, io);
    };
    QList<TSystem*> stops, avoid, block;
    // The || stops at the first list that fails: stops, then avoided, then blocked systems.
    if (!resolveAll(r.Stops, stops) || !resolveAll(r.Avoid, avoid) || !resolveAll(r.Block, block))
        return 2;
    // Blocked thresholds are set after avoided ones, so a system named by both options gets the
    // blocked threshold last.
    for (TSystem* s : avoid)
        s->SetThreshold(AvoidedThreshold);
    for (TSystem* s : block)
        s->SetThreshold(BlockedThreshold);
    g.Router().SecurityPreference = r.Preference;
    // Adds the bridges and wormholes from custom.db that the flags ask for. Wormholes are filtered
    // by ship size and by the time in Now.
    if (!ApplyStoredTravelEdges(g, r.Bridges, r.Wormholes, r.ShipSize, r.Now, io))
        return 1;

    if (command == TCommand::Length) {
        // The systems on the route, both ends included: one from a system to itself.
        const int32_t length =
            stops[0] == stops[1] ? 1 : g.Router().RouteLength(stops[0], stops[1]);
        // A negative length is how RouteLength reports that no route exists.
        if (length < 0)
            return Unreachable(io);
        io.Out << length << "\n";
        return 0;
    }

    // TO was typed second. Moving it to the end turns "route A B C D" into A, C, D, B: from A
    // through C and D to B.
    if (command == TCommand::Route) {
        // FROM, the VIA systems, then TO.
        stops.move(1, stops.size() - 1);
    }
    // The planner of the desktop program, without its windows.
    TRoutePlan& plan = g.Plan();
    TRoutePlanner& planner = g.Planner();
    TRoute stopsRoute;
    // Every stop is a waypoint. Its fixed flag comes from its 0-based position in stops, which is
    // how --fixed counts.
    for (int i = 0; i < stops.size(); ++i)
        stopsRoute.Add(stops[i]->Name, TRouteSystem{stops[i], rkWaypoint, r.Fixed.contains(i)});
    plan.Load(stopsRoute); // the planner computes the route
    // Stops that are all one system make a route of that system alone.
    const bool oneSystem = std::all_of(stops.begin(), stops.end(),
                                       [&](const TSystem* s) { return s == stops.first(); });
    TRoute path;
    // When every stop is the same system, the path is that one system. Otherwise the planner's
    // route is copied, and the result is false when the planner found it unreachable.
    auto buildPath = [&] {
        if (oneSystem) {
            path.Clear();
            path.Add(stops.first()->Name, TRouteSystem{stops.first(), rkWaypoint, false});
            return true;
        }
        path.Assign(planner.Route());
        return !planner.Unreachable();
    };
    // Waiting makes the optimisation finish before plan is read, so order lists the stops in their
    // new order.
    if (command == TCommand::Optimise) {
        planner.StartOptimise();
        planner.WaitForOptimise();
        QStringList order;
        for (int i = 0; i < plan.Count(); ++i)
            order << plan.System(i)->Name;
        // The JSON is printed even when no path exists, with jumps -1, and the exit status is
        // still 3.
        if (r.Json) {
            const bool found = buildPath();
            io.Out << QJsonDocument(QJsonObject{{"stops", QJsonArray::fromStringList(order)},
                                                {"jumps", found ? path.Count() - 1 : -1}})
                          .toJson(QJsonDocument::Indented);
            return found ? 0 : Unreachable(io);
        }
        for (const QString& name : order)
            io.Out << name << "\n";
    }
    // Reached by every command except JSON optimise. A one-system path always succeeds.
    if (!buildPath())
        return Unreachable(io);
    if (command == TCommand::Optimise) {
        // Jumps are the systems on the path minus one, so a one-system route gives 0.
        io.Out << "jumps: " << path.Count() - 1 << "\n";
    } else if (r.Json) {
        // Counts of entered systems by security class, plus the lowest security met.
        const TRouteSecurity security = RouteSecurity(path);
        const QJsonObject entered{{"high", security.High},
                                  {"low", security.Low},
                                  {"null", security.Null},
                                  {"lowest", security.Lowest}};
        // safer_alternative is null unless the planner offers a safer route. When it does, only
        // that route's jump count is given.
        const TSaferAlternative& safer = planner.SaferAlternative();
        io.Out << QJsonDocument(
                      QJsonObject{{"systems", SystemsJson(g.Router(), path, r.Now)},
                                  {"jumps", path.Count() - 1},
                                  {"saved_jumps", SavedJumps(g.Router(), stopsRoute, path)},
                                  {"entered", entered},
                                  {"safer_alternative",
                                   safer.Offered() ? QJsonValue(QJsonObject{{"jumps", safer.Jumps}})
                                                   : QJsonValue(QJsonValue::Null)}})
                      .toJson(QJsonDocument::Indented);
    } else if (r.Format == TRequest::Text) {
        // One system per line, each with how it was reached, in the planner's copy format.
        io.Out << RouteAsText(
            path, [&](int Index) { return HowReached(g.Router(), path, Index, r.Now); });
    } else if (r.Format == TRequest::Links) {
        io.Out << RouteAsLinks(path) << "\n";
    } else {
        // The first stop has no hop, so it is printed without a "how reached" column, and later
        // stops get one only when it is non-empty.
        for (int i = 0; i < path.Count(); ++i) {
            const TSystem* s = path.Stop(i).System;
            io.Out << s->Name << "\t" << FormatSecurity(s->Security);
            if (const QString how = i > 0 ? HowReached(g.Router(), path, i, r.Now) : QString();
                !how.isEmpty())
                io.Out << "\t" << how;
            io.Out << "\n";
        }
        io.Out << "jumps: " << path.Count() - 1 << "\n";
        // The comparison with gates only is printed just when wormhole connections are loaded into
        // the router.
        if (!g.Router().Wormholes.empty())
            io.Out << "saved against gates only: " << SavedJumps(g.Router(), stopsRoute, path)
                   << "\n";
    }
    return 0;
}

} // namespace

// route, length and optimise all share Run, which chooses behaviour by the TCommand value.
int RunRoute(const QStringList& args, TCliStreams io)
{
    return Run(TCommand::Route, args, io);
}

int RunLength(const QStringList& args, TCliStreams io)
{
    return Run(TCommand::Length, args, io);
}

int RunOptimise(const QStringList& args, TCliStreams io)
{
    return Run(TCommand::Optimise, args, io);
}
