// corvane-cli jump and jump-range: the jump planner's answers, scriptable.
// The ship classes come from jumpships.cfg in the program folder when it is
// there and sound, else from the built-in table.
#include "cliuniverse.h"
#include "library/functions.h"
#include "map/galaxy.h"
#include "model/jumpplanner.h"
#include "net/gameaccount.h"
#include "net/gamecalls.h"
#include "net/tokenstore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Printed for --help and -h, and after every argument error in Run.
const char* const JumpUsage =
    "usage: corvane-cli jump FROM TO [--via SYSTEM]... [--avoid SYSTEM]... --ship CLASS\n"
    "                        [--jdc N] [--jfc N] [--jf N]\n"
    "                        [--fatigue MINUTES | --fatigue-from CHARACTER]\n"
    "                        [--stations-only] [--prefer-fatigue] [--json]\n"
    "       corvane-cli jump-range SYSTEM --ship CLASS [--jdc N] [--all] [--json]\n"
    "\n"
    "jump plans a trip by jump drive: the fewest jumps (ties: the least fatigue at\n"
    "arrival; --prefer-fatigue: the least fatigue first), through the --via systems\n"
    "in their order, never ending a jump in an --avoid system, high security,\n"
    "Pochven, Zarzakh or wormhole space.  jump-range lists the systems a jump from\n"
    "SYSTEM reaches, nearest first (--all: closed ones too).\n"
    "\n"
    "  --ship CLASS        jump-freighter, rorqual, black-ops, carrier, dreadnought,\n"
    "                      force-auxiliary, supercarrier, titan (see jumpships.cfg)\n"
    "  --jdc N             Jump Drive Calibration, 0-5 (default 5)\n"
    "  --jfc N             Jump Fuel Conservation, 0-5 (default 5)\n"
    "  --jf N              Jump Freighters, 0-5 (default 5)\n"
    "  --fatigue MINUTES   jump fatigue before the first jump (default 0)\n"
    "  --fatigue-from CHARACTER\n"
    "                      the fatigue a character signed in with corvane-cli esi\n"
    "                      login has now, read from the game's web API\n"
    "  --stations-only     midpoints only in systems with a station\n"
    "  --home DIR          the program folder holding map.db\n";

// Systems holds the positional names. Skills start at 5 each, matching the usage defaults, and
// Fatigue is in minutes.
struct TJumpArgs {
    QStringList Systems, Via, Avoid;
    QString Ship;
    TJumpSkills Skills{5, 5, 5};
    double Fatigue = 0;
    QString FatigueFrom; // a signed-in character
    bool StationsOnly = false, PreferFatigue = false, Json = false, All = false;
    QString Home;
};

// Accepts only an integer from 0 to 5; on a bad value Error is set and Level is left unchanged.
bool ParseSkill(const QString& Name, const QString& Text, int& Level, QString& Error)
{
    bool ok = false;
    const int v = Text.toInt(&ok);
    if (!ok || v < 0 || v > 5) {
        Error = QStringLiteral("bad %1 level: %2 (0 to 5)").arg(Name, Text);
        return false;
    }
    Level = v;
    return true;
}

// The arguments after --home was taken out.
bool ParseJumpArgs(bool Range, const QStringList& args, TJumpArgs& r, QString& Error)
{
    bool ok = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--json")) {
            r.Json = true;
        } else if (a == QLatin1String("--ship") && hasValue) {
            r.Ship = args[++i];
        } else if (a == QLatin1String("--jdc") && hasValue) {
            if (!ParseSkill(QStringLiteral("--jdc"), args[++i], r.Skills.Calibration, Error))
                return false;
        } else if (a == QLatin1String("--jfc") && hasValue && !Range) {
            if (!ParseSkill(QStringLiteral("--jfc"), args[++i], r.Skills.Conservation, Error))
                return false;
        } else if (a == QLatin1String("--jf") && hasValue && !Range) {
            if (!ParseSkill(QStringLiteral("--jf"), args[++i], r.Skills.Freighters, Error))
                return false;
        } else if (a == QLatin1String("--fatigue") && hasValue && !Range) {
            const QString v = args[++i];
            r.Fatigue = v.toDouble(&ok);
            // The negated range test also refuses NaN, which fails both comparisons.
            if (!ok || !(r.Fatigue >= 0 && r.Fatigue <= MaxJumpFatigue)) {
                Error = QStringLiteral("bad fatigue: %1 (0 to 300 minutes)").arg(v);
                return false;
            }
        } else if (a == QLatin1String("--fatigue-from") && hasValue && !Range) {
            r.FatigueFrom = args[++i];
            if (r.FatigueFrom.trimmed().isEmpty()) {
                Error = QStringLiteral("--fatigue-from needs a character");
                return false;
            }
        } else if (a == QLatin1String("--via") && hasValue && !Range) {
            r.Via << args[++i];
        } else if (a == QLatin1String("--avoid") && hasValue && !Range) {
            r.Avoid << args[++i];
        } else if (a == QLatin1String("--stations-only") && !Range) {
            r.StationsOnly = true;
        } else if (a == QLatin1String("--prefer-fatigue") && !Range) {
            r.PreferFatigue = true;
        } else if (a == QLatin1String("--all") && Range) {
            r.All = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            Error = hasValue || a == QLatin1String("--json")
                        ? QStringLiteral("unknown option: %1").arg(a)
                        : QStringLiteral("%1 needs a value or is unknown").arg(a);
            return false;
        } else {
            r.Systems << a;
        }
    }
    // jump-range needs exactly one positional name and jump exactly two; a third name is an error
    // too.
    if (r.Systems.size() != (Range ? 1 : 2)) {
        Error = Range ? QStringLiteral("jump-range needs one SYSTEM")
                      : QStringLiteral("jump needs FROM and TO");
        return false;
    }
    if (r.Ship.isEmpty()) {
        Error = QStringLiteral("--ship CLASS is required");
        return false;
    }
    // Looks at the raw arguments, because r.Fatigue alone cannot tell an explicit "--fatigue 0"
    // from the default.
    if (!r.FatigueFrom.isEmpty() && args.contains(QStringLiteral("--fatigue"))) {
        Error =
            QStringLiteral("--fatigue and --fatigue-from %1: give one of them").arg(r.FatigueFrom);
        return false;
    }
    return true;
}

// Two decimals, so 7.5 prints as "7.50".
QString Minutes(double Value)
{
    return QString::number(Value, 'f', 2);
}

// The fatigue of a signed-in character, read from the game's web API into
// Minutes; exit status 2 when the name is not one, 1 when the API gave no
// fatigue, with the message on io.Err.
int FatigueOf(const QString& Home, const QString& Name, double& Minutes, TJumpFatigue& Read,
              QString& Character, TCliStreams io)
{
    TTokenStore store;
    TGameAccount account(QDir(Home).filePath(QStringLiteral("corvane.cfg")), store);
    if (account.Settings().ClientId.isEmpty())
        return NoClientId(account, io);
    QList<TEsiCharacter> characters;
    if (const int status = PickCharacters(account, Name, io, characters))
        return status;
    Character = characters.first().Name;
    // Set beforehand, so an answer that never comes within 60 s still ends as a failure.
    Read.Error = QStringLiteral("no answer from the game's web API");
    WaitFor(60000, [&](auto Done) {
        FetchJumpFatigue(account, characters.first().Id, [&, Done](const TJumpFatigue& F) {
            Read = F;
            Done();
        });
    });
    if (!Read.Error.isEmpty()) {
        io.Err << "the jump fatigue of " << Character << " was not read: " << Read.Error << "\n";
        return 1;
    }
    // The fatigue is taken at the current time and capped at MaxJumpFatigue, the same limit
    // --fatigue accepts.
    Minutes = std::min(Read.MinutesAt(QDateTime::currentDateTimeUtc()), MaxJumpFatigue);
    return 0;
}

int Run(bool Range, const QStringList& args, TCliStreams io)
{
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        io.Out << JumpUsage;
        return 0;
    }
    TJumpArgs r;
    QString error;
    QStringList rest = args;
    bool homeGiven = false;
    r.Home = TakeHomeOption(rest, &homeGiven);
    // An error here still goes through the same print-and-exit-2 path as parse errors.
    if (!homeGiven)
        error = QStringLiteral("--home needs a folder");
    if (!homeGiven || !ParseJumpArgs(Range, rest, r, error)) {
        io.Err << error << "\n" << JumpUsage;
        return 2;
    }
    TJumpRules rules;
    // A message from loading the rules is only printed; planning goes on with the ship classes
    // rules offers.
    rules.Load(QDir(r.Home).filePath(QStringLiteral("jumpships.cfg")));
    if (!rules.Message().isEmpty())
        io.Err << rules.Message() << "\n";
    // An unknown class gives status 2 and lists the names the rules know.
    const TJumpShipClass* ship = rules.Ship(r.Ship);
    if (!ship) {
        io.Err << "unknown ship class: " << r.Ship << " (" << rules.ShipNames().join(", ") << ")\n";
        return 2;
    }

    TCliUniverse universe;
    if (!universe.Open(r.Home, io))
        return 1;
    TGalaxy& g = universe.App.Galaxy();
    auto resolve = [&](const QStringList& Names, QList<TSystem*>& Out) {
        return ResolveSystems(g, Names, Out, io);
    };
    TJumpPlanner planner(g.Universe(), rules);
    // The range depends on the ship and the skills; the same value serves both jump-range and
    // jump.
    const double range = ship->Range(r.Skills);

    if (Range) {
        QList<TSystem*> centre;
        if (!resolve(r.Systems, centre))
            return 2;
        QJsonArray rows;
        for (const TJumpReach& reach : planner.InRange(centre[0], range)) {
            // Closed systems are listed only with --all, and then carry the planner's reason.
            if (!reach.Allowed && !r.All)
                continue;
            const TSystem* s = reach.System;
            const QString region = s->Region ? s->Region->Name : QString();
            if (r.Json)
                rows.append(QJsonObject{{"system", s->Name},
                                        {"region", region},
                                        {"ly", reach.Ly},
                                        {"security", s->Security},
                                        {"allowed", reach.Allowed}});
            else
                io.Out << s->Name << "\t" << region << "\t" << QString::number(reach.Ly, 'f', 3)
                       << "\t" << FormatSecurity(s->Security)
                       << (reach.Allowed ? "" : "\tclosed: " + planner.ClosedReason(s)) << "\n";
        }
        if (r.Json)
            io.Out << QJsonDocument(rows).toJson(QJsonDocument::Indented);
        return 0;
    }

    QList<TSystem*> ends, via, avoid;
    // Every FROM, TO, --via and --avoid name must resolve, or the status is 2.
    if (!resolve(r.Systems, ends) || !resolve(r.Via, via) || !resolve(r.Avoid, avoid))
        return 2;
    // Asked of the API once the rest of the input is known to be sound.
    TJumpFatigue fatigueRead;
    QString fatigueOf;
    if (!r.FatigueFrom.isEmpty())
        if (const int status =
                FatigueOf(r.Home, r.FatigueFrom, r.Fatigue, fatigueRead, fatigueOf, io))
            return status;

    TJumpRequest request;
    request.Ship = ship;
    request.Skills = r.Skills;
    request.Fatigue = r.Fatigue;
    request.StationsOnly = r.StationsOnly;
    request.PreferLessFatigue = r.PreferFatigue;
    // The stops are FROM, the --via systems in the order given, then TO.
    request.Stops << ends[0] << via << ends[1];
    for (TSystem* s : avoid)
        request.Avoid.insert(s);
    const TJumpPlan plan = planner.Plan(request);
    // A plan that is not found gives the planner's error and status 1.
    if (!plan.Found) {
        io.Err << plan.Error << "\n";
        return 1;
    }
    // An invalid time becomes null in JSON rather than an empty string.
    auto isoTime = [](const QDateTime& T) {
        return T.isValid() ? QJsonValue(T.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
    };
    // fatigue_from is null unless the fatigue came from --fatigue-from.
    const QJsonValue fatigueFrom =
        fatigueOf.isEmpty() ? QJsonValue(QJsonValue::Null)
                            : QJsonValue(QJsonObject{{"character", fatigueOf},
                                                     {"expires", isoTime(fatigueRead.Expires)},
                                                     {"last_jump", isoTime(fatigueRead.LastJump)}});
    if (r.Json) {
        QJsonArray legs;
        for (const TJumpLeg& leg : plan.Legs)
            legs.append(QJsonObject{{"from", leg.From->Name},
                                    {"to", leg.To->Name},
                                    {"ly", leg.Ly},
                                    {"fuel", double(leg.Fuel)},
                                    {"reactivation_minutes", leg.Reactivation},
                                    {"fatigue_minutes", leg.Fatigue},
                                    {"wait_minutes", leg.Wait}});
        io.Out << QJsonDocument(QJsonObject{{"ship", ship->Name},
                                            {"range_ly", plan.RangeLy},
                                            {"jumps", int(plan.Legs.size())},
                                            {"total_ly", plan.TotalLy},
                                            {"fuel", double(plan.Fuel)},
                                            {"fatigue_minutes", plan.ArrivalFatigue},
                                            {"travel_minutes", plan.TravelMinutes},
                                            {"start_fatigue_minutes", r.Fatigue},
                                            {"fatigue_from", fatigueFrom},
                                            {"legs", legs}})
                      .toJson(QJsonDocument::Indented);
        return 0;
    }
    // The text output is tab-separated with one header row, so it can be cut by column.
    io.Out << "from\tto\tly\tfuel\treactivation\tfatigue\twait\n";
    for (const TJumpLeg& leg : plan.Legs)
        io.Out << leg.From->Name << "\t" << leg.To->Name << "\t" << QString::number(leg.Ly, 'f', 3)
               << "\t" << leg.Fuel << "\t" << Minutes(leg.Reactivation) << "\t"
               << Minutes(leg.Fatigue) << "\t" << Minutes(leg.Wait) << "\n";
    io.Out << "ship: " << ship->Name << ", range " << QString::number(plan.RangeLy, 'f', 2)
           << " ly\n"
           << "jumps: " << plan.Legs.size() << ", " << QString::number(plan.TotalLy, 'f', 3)
           << " ly, fuel " << plan.Fuel << ", fatigue at arrival " << Minutes(plan.ArrivalFatigue)
           << " min, travel " << Minutes(plan.TravelMinutes) << " min\n";
    // Said only when the starting fatigue came from the API, so the reader knows where the number
    // came from.
    if (!fatigueOf.isEmpty())
        io.Out << "fatigue before the first jump: " << Minutes(r.Fatigue) << " min, of "
               << fatigueOf << " as the game's web API tells it\n";
    return 0;
}

} // namespace

// Plans a trip; shares parsing, rules and universe loading with jump-range through Run.
int RunJump(const QStringList& args, TCliStreams io)
{
    return Run(false, args, io);
}

// Lists the reachable systems through the same Run, with the range-only options.
int RunJumpRange(const QStringList& args, TCliStreams io)
{
    return Run(true, args, io);
}
