// Loading the universe: the model (synchronous steps, then both background
// loaders to completion) against a bare scan of the same rows with the
// sqlite3 C API, plus the memory the load takes.
#include "common.h"
#include "model/loaders.h"

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

// The statements the load runs, in its order.
const char* const MapStatements[] = {
    "select factionID, factionName from factions",
    "select corporationID, corporationName from corporations",
    "select CorporationID, FactionID from factionCorporations order by rowid",
    "select DivisionID, DivisionName from divisions",
    "select serviceID, serviceName from stationServices",
    "select operationID, sum(serviceID) from stationOperationServices group by operationID",
    "select implantID, implantName, attribute, bonus from implants",
    "select corporationID, implantID, agentLevel from corporationimplants",
    "select regionID, regionName, color from regions",
    "select constellationID, constellationName, X, Y, Z, regionID, factionID from constellations",
    SystemExtentsSql,
    "select SYS.solarSystemID, SYS.constellationID, SYS.X, SYS.y, SYS.Z, REG.color, "
    "SYS.solarSystemName, REG.regionID, REG.regionName, SYS.security, SYS.factionID, "
    "SYS.luminosity from solarsystems SYS, regions REG where SYS.regionID = REG.regionID",
    "SELECT StationID, StationName, OperationID, CorporationID, SolarSystemID from stations",
    AgentsJoinSql,
    "select fromSolarSystemID, toSolarSystemID from jumps",
};
// Statements for the custom database, run by RawScan before MapStatements and against CustomPath
// instead of MapPath.
const char* const CustomStatements[] = {
    "select ID, name, description from groups order by id",
    "select ID, name, color from officeGroups order by id",
    "select systemID, groupID from systemGroups",
    "select systemID, noteText from systemNotes",
    "select systemID, tresHold from systemBlocks",
    "select agentID, agentNote, myAgent from agentNotes",
};

// Totals for one RawScan, accumulated across both databases and every statement in one object.
struct TScan {
    int64_t Rows = 0;
    int64_t Checksum = 0; // keeps the column reads from being dropped
};

// Opens with SQLITE_OPEN_READONLY and no create flag, so a missing file fails. Any failure prints
// SQLite's message and ends the process with status 2, so callers never receive a failed handle.
sqlite3* OpenReadOnly(const QString& Path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(Path), sqlite3_errmsg(db));
        std::exit(2);
    }
    return db;
}

// The length -1 makes SQLite read the statement up to its terminating NUL. A statement that does
// not prepare, such as one naming a table absent from the file, ends the process with status 2, so
// no partial scan is ever timed.
sqlite3_stmt* Prepare(sqlite3* Db, const char* Sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(Db, Sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot prepare \"%s\": %s\n", Sql, sqlite3_errmsg(Db));
        std::exit(2);
    }
    return stmt;
}

// Steps through every row reading every column in its stored type.
void StepAll(sqlite3_stmt* Stmt, TScan& Scan)
{
    // Read once before stepping: the result columns are fixed by the prepared statement.
    const int columns = sqlite3_column_count(Stmt);
    // Any result other than SQLITE_ROW ends the loop, SQLITE_DONE included.
    while (sqlite3_step(Stmt) == SQLITE_ROW) {
        ++Scan.Rows;
        for (int c = 0; c < columns; ++c) {
            // Switching on the stored type reads each value once, without conversion. NULL and
            // BLOB values fall to the default case and count only in Rows.
            switch (sqlite3_column_type(Stmt, c)) {
            case SQLITE_INTEGER: Scan.Checksum += sqlite3_column_int64(Stmt, c); break;
            // The conversion truncates toward zero, so 0.9 adds 0 and -0.4 adds 0.
            case SQLITE_FLOAT: Scan.Checksum += int64_t(sqlite3_column_double(Stmt, c)); break;
            case SQLITE_TEXT:
                // Adds the byte length plus the first byte, which forces the text itself to be
                // fetched: "Jita" adds 4 + 74 = 78.
                Scan.Checksum += sqlite3_column_bytes(Stmt, c) + sqlite3_column_text(Stmt, c)[0];
                break;
            default: break;
            }
        }
    }
}

// Scans the custom database, then the map, into one TScan. Each statement is finalized before the
// next is prepared, so each handle has no open statements when it is closed.
TScan RawScan(const QString& MapPath, const QString& CustomPath)
{
    TScan scan;
    sqlite3* custom = OpenReadOnly(CustomPath);
    for (const char* sql : CustomStatements) {
        sqlite3_stmt* stmt = Prepare(custom, sql);
        StepAll(stmt, scan);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(custom);

    sqlite3* map = OpenReadOnly(MapPath);
    for (const char* sql : MapStatements) {
        sqlite3_stmt* stmt = Prepare(map, sql);
        StepAll(stmt, scan);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(map);
    return scan;
}

// One custom.db for every load, created by the first.
QTemporaryDir* Scratch = nullptr;

// Needs Scratch set by main first. The custom and colour files live in the scratch directory, so
// the first Open, in MeasureMemory, creates custom.db and every later load reuses it.
TAppOptions LoadOptions()
{
    TAppOptions options;
    options.MapPath = bench::MapDbPath();
    options.CustomPath = Scratch->filePath(QStringLiteral("custom.db"));
    options.ColorsPath = Scratch->filePath(QStringLiteral("colors.cfg"));
    return options;
}

// Values in KiB as bench::StatusKiB reads them.
struct TMemory {
    long RssBefore = 0, RssAfter = 0, PeakAfter = 0;
};
TMemory Memory;
// Filled by MeasureMemory and printed by main after the benchmarks.
int SystemsLoaded = 0, JumpsLoaded = 0, StationsLoaded = 0;
QStringList StepLog; // the model's own timings of its load steps

// Measured before any benchmark so that the high-water mark is the load's.
void MeasureMemory()
{
    // Read before the app is constructed, so the difference afterwards includes the construction.
    Memory.RssBefore = bench::StatusKiB("VmRSS");
    auto app = std::make_unique<TCorvaneApp>();
    // A load that fails here ends the run with status 2, before any benchmark.
    if (!app->Open(LoadOptions())) {
        std::fprintf(stderr, "%s\n", qPrintable(app->Error()));
        std::exit(2);
    }
    Memory.RssAfter = bench::StatusKiB("VmRSS");
    // VmHWM is the process's highest RSS so far. Because nothing larger has run yet, PeakAfter
    // minus RssBefore is the first load's peak.
    Memory.PeakAfter = bench::StatusKiB("VmHWM");
    SystemsLoaded = app->Galaxy().Universe().SystemCount;
    JumpsLoaded = app->Galaxy().Universe().Loader().JumpCount;
    // Stations may be null, which reports 0 stations.
    StationsLoaded =
        app->Galaxy().Universe().Stations ? app->Galaxy().Universe().Stations->Count() : 0;
    // Copied out before the app is destroyed at the end of this function.
    StepLog = app->Host().LogLines;
}

// Wall time is what the user waits; CPU time is of the whole process, as
// the loaders run on threads of their own.
void BM_ModelLoad(benchmark::State& state)
{
    // Built once, outside the timed loop.
    const TAppOptions options = LoadOptions();
    bench::TFigure sum;
    double sync = 0, loaders = 0;
    for (auto _ : state) {
        // Constructed before the stopwatch starts, so only Open is timed.
        auto app = std::make_unique<TCorvaneApp>();
        // Process CPU time is used so that the loaders' own threads count.
        const bench::TStopwatch watch(CLOCK_PROCESS_CPUTIME_ID);
        const bool ok = app->Open(options);
        // Captured right after Open, before any check, so the failure path does not add to the
        // figure.
        const bench::TFigure took{watch.Wall(), watch.Cpu()};
        if (!ok) {
            state.SkipWithError(qPrintable(app->Error()));
            // After SkipWithError the loop must not go on to another iteration.
            break;
        }
        // With UseManualTime, the reported time is Open's wall time only.
        state.SetIterationTime(took.Wall);
        sum.Wall += took.Wall;
        sum.Cpu += took.Cpu;
        // The model's own timings of its synchronous part and of the whole load, averaged into
        // counters below.
        sync += double(app->SynchronousMs());
        loaders += double(app->TotalMs());
        // The stopwatch values were already taken, so destruction falls outside them. Resetting
        // here also means each Open starts with no earlier app alive.
        app.reset(); // not timed
    }
    const double n = double(state.iterations());
    state.counters["sync_ms"] = sync / n;
    state.counters["total_ms"] = loaders / n;
    // Summed CPU seconds over n iterations, shown in ms: 5 s over 10 iterations gives 500.
    state.counters["process_cpu_ms"] = sum.Cpu / n * 1e3;
    // Kept for BM_RawScan's ratio and for main's summary.
    bench::Measured()["model"] = {sum.Wall / n, sum.Cpu / n};
}

void BM_RawScan(benchmark::State& state)
{
    const TAppOptions options = LoadOptions();
    bench::TFigure sum;
    TScan scan;
    for (auto _ : state) {
        const bench::TStopwatch watch(CLOCK_PROCESS_CPUTIME_ID);
        scan = RawScan(options.MapPath, options.CustomPath);
        // Keeps the scan's reads from being optimised away.
        benchmark::DoNotOptimize(scan.Checksum);
        state.SetIterationTime(watch.Wall());
        sum.Wall += watch.Wall();
        sum.Cpu += watch.Cpu();
    }
    const double n = double(state.iterations());
    // Taken from the last iteration; every iteration scans the same rows.
    state.counters["rows"] = double(scan.Rows);
    state.counters["process_cpu_ms"] = sum.Cpu / n * 1e3;
    bench::Measured()["raw"] = {sum.Wall / n, sum.Cpu / n};
    // Present only when BM_ModelLoad ran earlier in this process. For example, 120 ms / 40 ms
    // gives 3.
    if (bench::Has("model"))
        state.counters["model_over_raw"] = bench::Get("model").Wall / bench::Get("raw").Wall;
}

// Both in turn in every iteration, so that a change of the machine's load
// during the run falls on both alike: the ratio the goal is judged on.
void BM_LoadInTurn(benchmark::State& state)
{
    const TAppOptions options = LoadOptions();
    bench::TFigure model, raw;
    for (auto _ : state) {
        // The raw scan runs first, then the model, inside each iteration.
        const bench::TStopwatch rawWatch(CLOCK_PROCESS_CPUTIME_ID);
        const TScan scan = RawScan(options.MapPath, options.CustomPath);
        benchmark::DoNotOptimize(scan.Checksum);
        // Stops the raw figure before the app is constructed.
        raw.Add(rawWatch);
        auto app = std::make_unique<TCorvaneApp>();
        const bench::TStopwatch modelWatch(CLOCK_PROCESS_CPUTIME_ID);
        if (!app->Open(options)) {
            state.SkipWithError(qPrintable(app->Error()));
            break;
        }
        model.Add(modelWatch);
        // The iteration time runs from the start of the scan through the app's construction and
        // Open, so it covers both.
        state.SetIterationTime(rawWatch.Wall()); // both, from the start of the scan
        app.reset();                             // not timed
    }
    const double n = double(state.iterations());
    bench::Measured()["model_in_turn"] = model.Per(n);
    bench::Measured()["raw_in_turn"] = raw.Per(n);
    // A ratio of the summed wall times, which equals the ratio of the per-iteration averages.
    state.counters["model_over_raw"] = model.Wall / raw.Wall;
}

// Registered in this order, so BM_ModelLoad runs before BM_RawScan reads its figure. Each runs for
// at least 2 s.
BENCHMARK(BM_ModelLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawScan)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadInTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Created first, as the model's Qt objects need a core application.
    QCoreApplication app(argc, argv);
    bench::RequireMapDb();
    // Lives on main's stack for the whole run; Scratch points at it for LoadOptions.
    QTemporaryDir scratch;
    Scratch = &scratch;
    // Runs before benchmark::Initialize and any benchmark, so the memory figures belong to the
    // first load alone.
    MeasureMemory();

    benchmark::Initialize(&argc, argv);
    // Unknown flags end the run with status 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nuniverse: %d systems, %d jumps, %d stations\n", SystemsLoaded, JumpsLoaded,
                StationsLoaded);
    // Kept memory is RssAfter − RssBefore and peak growth is PeakAfter − RssBefore. For example,
    // 40000 → 140000 KiB with a peak of 180000 prints +100000 and +140000.
    std::printf("memory of the first load: RSS %ld -> %ld KiB (+%ld KiB kept), peak (VmHWM) %ld "
                "KiB (+%ld KiB)\n",
                Memory.RssBefore, Memory.RssAfter, Memory.RssAfter - Memory.RssBefore,
                Memory.PeakAfter, Memory.PeakAfter - Memory.RssBefore);
    std::printf("steps of the first load, as the model logs them:\n");
    for (const QString& line : StepLog)
        std::printf("  %s\n", qPrintable(line));
    // A benchmark filter can leave out either figure.
    if (bench::Has("model") && bench::Has("raw")) {
        const bench::TFigure model = bench::Get("model"), raw = bench::Get("raw");
        std::printf("model load %.1f ms wall, %.1f ms cpu; raw scan %.1f ms wall, %.1f ms cpu\n",
                    model.Wall * 1e3, model.Cpu * 1e3, raw.Wall * 1e3, raw.Cpu * 1e3);
        bench::PrintRatio("model load / raw scan, separate runs", model, raw, 2.0, true, false);
    }
    // BM_LoadInTurn sets both in-turn figures together, so checking one is enough.
    if (bench::Has("model_in_turn")) {
        const bench::TFigure model = bench::Get("model_in_turn"), raw = bench::Get("raw_in_turn");
        std::printf(
            "in turn: model load %.1f ms wall, %.1f ms cpu; raw scan %.1f ms wall, %.1f ms cpu\n",
            model.Wall * 1e3, model.Cpu * 1e3, raw.Wall * 1e3, raw.Cpu * 1e3);
        bench::PrintRatio("model load / raw scan, in turn", model, raw, 2.0, true, false);
    }
    return 0;
}
