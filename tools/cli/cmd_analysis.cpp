// corvane-cli closest, central and region-central: the answers of the
// closest inter-region systems and region central windows, and the
// recalculation that writes regionCentral.xml.
#include "cliuniverse.h"
#include "library/compare.h"
#include "map/galaxy.h"
#include "model/closest.h"
#include "model/regioncentral.h"
#include "model/regioncentralreader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// The closest command's help, written to the error stream on bad arguments or an unknown sort
// column.
const char* const ClosestUsage =
    "usage: corvane-cli closest FROM [--any-station] [--sort COLUMN [--descending]] [--json]\n"
    "                           [--home DIR]\n"
    "\n"
    "The nearest system with a station in every other region, as seen from the\n"
    "system FROM (its exact name or id): one station a region, the first of its\n"
    "system, and with a market unless --any-station is given.  Routes follow the\n"
    "exclusions kept in custom.db.  COLUMN: region, system, jumps, sec, station.\n";

// The central command's help, written on bad arguments or an unknown formula name.
const char* const CentralUsage =
    "usage: corvane-cli central [REGION] [--markets-only] [--formula NAME] [--list-markets]\n"
    "                           [--json] [--home DIR]\n"
    "\n"
    "The most central system of every region, from the histograms of\n"
    "data/regionCentral.xml in the program folder.  --markets-only chooses among\n"
    "systems with a market; NAME is linear (default), progressive, lower30 or\n"
    "lower80.  With REGION: the jump counts from that region's central system to\n"
    "its other systems (only those with a market with --list-markets).\n";

// The region-central command's help, written on bad arguments.
const char* const RegionCentralUsage =
    "usage: corvane-cli region-central [REGION] [--write FILE] [--json] [--home DIR]\n"
    "\n"
    "Measures every system's jump histograms inside its region (no avoided or\n"
    "blocked systems, no security preference), as the region central window's\n"
    "recalculation does, with progress on standard error.  --write FILE writes\n"
    "them as regionCentral.xml (the whole file is replaced at once); otherwise\n"
    "they are printed.  REGION limits the work to one region.\n";

// The options a command accepts, taken out of the arguments.
struct TOptions {
    // The folder from --home, or TakeHomeOption's default when that option is absent.
    QString Home;
    // Every argument that does not start with "--" and is not the value of an option, in the order
    // given.
    QStringList Positional;
    QStringList Flags;            // flags without a value that were given
    // When an option with a value is repeated, insert replaces the earlier value, so the last one
    // wins.
    QHash<QString, QString> With; // options with a value
};

// False (after naming the offending argument) on an unknown option or a
// missing value.
bool ParseOptions(QStringList Args, const QStringList& Flags, const QStringList& Valued,
                  TOptions& Options, TCliStreams io)
{
    // --home is taken out first, so its folder is never seen as a positional argument below.
    bool ok = false;
    Options.Home = TakeHomeOption(Args, &ok);
    if (!ok) {
        io.Err << "--home needs a folder\n";
        return false;
    }
    for (qsizetype i = 0; i < Args.size(); ++i) {
        const QString& a = Args[i];
        if (Flags.contains(a)) {
            // A repeated flag is appended again; callers only test contains, so repeats have no
            // effect.
            Options.Flags << a;
        } else if (Valued.contains(a)) {
            if (i + 1 >= Args.size()) {
                io.Err << a << " needs a value\n";
                return false;
            }
            // ++i consumes the value, so a value that looks like a flag, such as "--sort --json",
            // is taken as the value.
            Options.With.insert(a, Args[++i]);
        } else if (a.startsWith(QLatin1String("--"))) {
            io.Err << "unknown option: " << a << "\n";
            return false;
        } else {
            Options.Positional << a;
        }
    }
    return true;
}

// Matches a region's name in any letter case, or its RegionID written as a decimal number exactly;
// the first match in Regions wins.
TRegion* FindRegion(TGalaxy& g, const QString& Text)
{
    for (const auto& line : g.Universe().Regions)
        if (line.Object->Name.compare(Text, Qt::CaseInsensitive) == 0 ||
            QString::number(line.Object->RegionID) == Text)
            return line.Object;
    return nullptr;
}

void Print(TCliStreams io, const QJsonValue& Value)
{
    // QJsonDocument needs either an array or an object; any other value is printed as an empty
    // object.
    io.Out << (Value.isArray() ? QJsonDocument(Value.toArray()) : QJsonDocument(Value.toObject()))
                  .toJson(QJsonDocument::Indented);
}

} // namespace

int RunClosest(const QStringList& Args, TCliStreams io)
{
    TOptions o;
    const QStringList columns = {QStringLiteral("region"), QStringLiteral("system"),
                                 QStringLiteral("jumps"), QStringLiteral("sec"),
                                 QStringLiteral("station")};
    // Exactly one positional argument, the starting system, is required.
    if (!ParseOptions(Args, {"--any-station", "--json", "--descending"}, {"--sort"}, o, io) ||
        o.Positional.size() != 1) {
        io.Err << ClosestUsage;
        return 2;
    }
    const QString sort = o.With.value(QStringLiteral("--sort"));
    // "--sort" given with an empty value is also rejected, since the empty string is not a column.
    if (o.With.contains(QStringLiteral("--sort")) && !columns.contains(sort)) {
        io.Err << "unknown column: " << sort << "\n" << ClosestUsage;
        return 2;
    }
    TCliUniverse universe;
    // Failing to open the folder gives status 1, apart from 2 for bad input.
    if (!universe.Open(o.Home, io))
        return 1;
    TGalaxy& g = universe.App.Galaxy();
    TSystem* from = ResolveSystem(g, o.Positional.first());
    if (!from) {
        io.Err << "unknown system: " << o.Positional.first() << "\n";
        return 2;
    }
    QList<TClosestStation> rows =
        FindClosestStations(g.Router(), from, !o.Flags.contains(QStringLiteral("--any-station")));
    if (!sort.isEmpty()) {
        // Multiplying the three-way comparison by -1 reverses the order for --descending.
        const int sign = o.Flags.contains(QStringLiteral("--descending")) ? -1 : 1;
        auto compare = [&](const TClosestStation& a, const TClosestStation& b) {
            if (sort == QLatin1String("region"))
                return CompareNames(a.Region->Name, b.Region->Name);
            if (sort == QLatin1String("system"))
                return CompareNames(a.System->Name, b.System->Name);
            if (sort == QLatin1String("station"))
                return CompareNames(a.Station->Name, b.Station->Name);
            if (sort == QLatin1String("sec"))
                return CompareNumbers(a.System->Security, b.System->Security);
            // The only column left after the checks above is "jumps".
            return CompareNumbers(a.Jumps, b.Jumps);
        };
        // stable_sort keeps FindClosestStations' own order among rows whose sort keys are equal.
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const auto& a, const auto& b) { return sign * compare(a, b) < 0; });
    }
    if (o.Flags.contains(QStringLiteral("--json"))) {
        QJsonArray array;
        for (const TClosestStation& r : rows)
            array.append(QJsonObject{{"region", r.Region->Name},
                                     {"system", r.System->Name},
                                     {"jumps", r.Jumps},
                                     {"security", r.System->Security},
                                     {"station", r.Station->Name}});
        Print(io, array);
        return 0;
    }
    // Tab-separated text with a header row; security is shown through FormatSecurity, while JSON
    // keeps the raw number.
    io.Out << "Region\tSystem\tJumps\tSec\tStation\n";
    for (const TClosestStation& r : rows)
        io.Out << r.Region->Name << "\t" << r.System->Name << "\t" << r.Jumps << "\t"
               << FormatSecurity(r.System->Security) << "\t" << r.Station->Name << "\n";
    return 0;
}

int RunCentral(const QStringList& Args, TCliStreams io)
{
    TOptions o;
    // The region is optional, so at most one positional argument is allowed.
    if (!ParseOptions(Args, {"--markets-only", "--list-markets", "--json"}, {"--formula"}, o, io) ||
        o.Positional.size() > 1) {
        io.Err << CentralUsage;
        return 2;
    }
    TCentralFormula formula = TCentralFormula::Linear;
    // Linear is the default; an unknown --formula name is status 2 before the folder is opened.
    if (o.With.contains(QStringLiteral("--formula")) &&
        !ParseCentralFormula(o.With.value(QStringLiteral("--formula")), formula)) {
        io.Err << "unknown formula: " << o.With.value(QStringLiteral("--formula")) << "\n"
               << CentralUsage;
        return 2;
    }
    TCliUniverse universe;
    if (!universe.Open(o.Home, io))
        return 1;
    TGalaxy& g = universe.App.Galaxy();
    TRegion* only = nullptr;
    // The assignment inside the condition sets only, so the region view below is chosen when a
    // region was named.
    if (!o.Positional.isEmpty() && !(only = FindRegion(g, o.Positional.first()))) {
        io.Err << "unknown region: " << o.Positional.first() << "\n";
        return 2;
    }
    const QString path = QDir(o.Home).filePath(QStringLiteral("data/regionCentral.xml"));
    TRCProcessor reader;
    reader.Universe = &g.Universe();
    // A missing or unreadable histogram file does not stop the command: the message goes to the
    // error stream and the central systems are still computed from what was loaded.
    if (!QFile::exists(path))
        io.Err << "error: regionCentral data not found (" << path << ")\n";
    else if (!reader.LoadFile(path))
        io.Err << reader.Error << "\n";
    // Notes the reader gathered while loading go to the error stream, so standard output keeps
    // only the answer.
    for (const QString& note : std::as_const(reader.Notes))
        io.Err << note << "\n";

    const bool marketsOnly = o.Flags.contains(QStringLiteral("--markets-only"));
    const bool json = o.Flags.contains(QStringLiteral("--json"));
    const QList<TCentralSystem> centrals = FindCentralSystems(g.Universe(), marketsOnly, formula);
    if (only) {
        const auto found =
            std::find_if(centrals.begin(), centrals.end(),
                         [only](const TCentralSystem& c) { return c.Region == only; });
        // A named region with no central system gets status 3, apart from bad input and open
        // failures.
        if (found == centrals.end()) {
            io.Err << "no central system in " << only->Name << "\n";
            return 3;
        }
        // --list-markets limits the listed systems to those with a market.
        const TJumpDistribution d = JumpDistribution(
            g.Router(), found->System, o.Flags.contains(QStringLiteral("--list-markets")));
        if (json) {
            QJsonArray rows, counts;
            for (const auto& r : d.Rows)
                rows.append(QJsonObject{{"system", r.System->Name}, {"jumps", r.Jumps}});
            // The counts start at index 1, so entry 0 of d.Systems is left out of the JSON.
            for (qsizetype j = 1; j < d.Systems.size(); ++j)
                counts.append(d.Systems[j]);
            Print(io, QJsonObject{{"region", only->Name},
                                  {"system", found->System->Name},
                                  {"systems", rows},
                                  {"counts", counts}});
            return 0;
        }
        // Text output for one region shows only the rows; the counts appear only in JSON.
        io.Out << "Jump Count from Central (" << found->System->Name << ")\n";
        io.Out << "Jump To\tJumps\n";
        for (const auto& r : d.Rows)
            io.Out << r.System->Name << "\t" << r.Jumps << "\n";
        return 0;
    }
    if (json) {
        QJsonArray array;
        for (const TCentralSystem& c : centrals)
            array.append(QJsonObject{{"region", c.Region->Name},
                                     {"system", c.System->Name},
                                     {"average", double(c.Average)},
                                     {"total", c.Total},
                                     {"score", double(c.Score)}});
        Print(io, array);
        return 0;
    }
    io.Out << "Region\tCentral System\tAvg.\tTotal\n";
    for (const TCentralSystem& c : centrals)
        io.Out << c.Region->Name << "\t" << c.System->Name << "\t"
               << QString::number(double(c.Average), 'f', 1) << "\t" << c.Total << "\n";
    return 0;
}

int RunRegionCentral(const QStringList& Args, TCliStreams io)
{
    TOptions o;
    // --json only affects printed output; when --write is given, the file is written instead.
    if (!ParseOptions(Args, {"--json"}, {"--write"}, o, io) || o.Positional.size() > 1) {
        io.Err << RegionCentralUsage;
        return 2;
    }
    TCliUniverse universe;
    if (!universe.Open(o.Home, io))
        return 1;
    TGalaxy& g = universe.App.Galaxy();
    TRegionCentralCalculator calc(g.Router());
    // OnlyRegion is set by the assignment in the condition, so a named region that is not found
    // stops here before any work starts.
    if (!o.Positional.isEmpty() && !(calc.OnlyRegion = FindRegion(g, o.Positional.first()))) {
        io.Err << "unknown region: " << o.Positional.first() << "\n";
        return 2;
    }
    // The file describes the universe itself, not one player's routes.
    for (const auto& line : g.Universe().Systems)
        line.Object->SetThreshold(1);
    // The route preference is forced to Shortest for the same reason the thresholds are reset
    // above.
    g.Router().SecurityPreference = TSecurityPreference::Shortest;

    QElapsedTimer clock;
    clock.start();
    // Starts at -1 so the first progress call for region 0 is printed.
    int shown = -1;
    calc.OnProgress = [&](const TRecalcProgress& p) {
        // One line every ten regions: enough to see it move.
        if (p.Region == shown || (p.Region % 10 != 0 && p.Region + 1 != p.RegionCount))
            return;
        shown = p.Region;
        io.Err << "region " << p.Region + 1 << "/" << p.RegionCount << " (" << p.SystemCount
               << " systems), " << p.Pairs << " pairs, " << clock.elapsed() << " ms\n";
        // Flushing makes each progress line appear while the calculation is still running.
        io.Err.flush();
    };
    calc.Run();
    // The summary goes to the error stream, so standard output holds only the results when they
    // are printed.
    io.Err << "done: " << calc.Results.size() << " systems, " << calc.Pairs << " pairs in "
           << clock.elapsed() << " ms\n";

    const QString file = o.With.value(QStringLiteral("--write"));
    // An empty --write value counts as no file, and the results are printed instead.
    if (!file.isEmpty()) {
        QString error;
        if (!calc.WriteFile(file, &error)) {
            io.Err << error << "\n";
            // A failed write returns status 1 with the writer's reason.
            return 1;
        }
        return 0;
    }
    if (o.Flags.contains(QStringLiteral("--json"))) {
        QJsonArray array;
        // jumps1 and jumps2 are copied value by value into JSON arrays, one object per measured
        // system.
        for (const auto& r : std::as_const(calc.Results)) {
            QJsonArray j1, j2;
            for (int32_t v : r.Jumps1)
                j1.append(v);
            for (int32_t v : r.Jumps2)
                j2.append(v);
            array.append(QJsonObject{{"region", r.System->Region->Name},
                                     {"system", r.System->Name},
                                     {"jumps1", j1},
                                     {"jumps2", j2}});
        }
        Print(io, array);
        return 0;
    }
    io.Out << "Region\tSystem\tjumps1\tjumps2\n";
    for (const auto& r : std::as_const(calc.Results))
        io.Out << r.System->Region->Name << "\t" << r.System->Name << "\t"
               << JoinJumpArray(r.Jumps1) << "\t" << JoinJumpArray(r.Jumps2) << "\n";
    return 0;
}
