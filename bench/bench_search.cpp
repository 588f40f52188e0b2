// The agent and station searches on the real universe, relative to Jita:
//   a. an agent search that returns most agents (level above 0): the whole
//      search with its jump cells against a fresh RouteLength per row (on an
//      even sample of the rows), and against the bare statement with its
//      rows and lookups;
//   b. a station search with a service criterion ("Market") likewise.
// The jump cells of the sample are compared with the fresh ones.
#include "common.h"

#include "model/recordsearch.h"

#include <vector>

namespace {

// Benchmarks agent and station searches that count jumps from Jita against per-row fresh route
// searches and against the bare statements. main opens the universe, finds Jita, and builds two
// statements: agents with level above 0, and stations offering every facility named Market. Then
// it runs the benchmarks and prints ratios from the recorded figures. The WithJumps benchmarks
// fill AgentRows and StationRows, which the FreshPerRow benchmarks registered after them sample,
// so registration order matters. The sample comparison sets SampleCompared and SampleDiffers,
// which decide the exit code.
TGalaxy* G = nullptr;
TSystem* Jita = nullptr;
TSearchStatement AgentQuery, StationQuery;
QList<int32_t> Market;
std::vector<TAgentRow> AgentRows;
std::vector<TStationRow> StationRows;
// Target sample size: the step is the row count divided by this, at least 1. For example, 9000
// rows gives step 30 and 300 sampled rows, while 120 rows gives step 1 and every row.
constexpr size_t FreshSample = 300;
bool SampleCompared = false, SampleDiffers = false;

void ForgetSearches()
{
    ++G->Universe().CostsVersion; // a search from nothing kept, as after any change of costs
}

template <class Rows>
int32_t RowJumps(const Rows& R, size_t i);
template <>
int32_t RowJumps(const std::vector<TAgentRow>& R, size_t i)
{
    return R[i].Jumps;
}
template <>
int32_t RowJumps(const std::vector<TStationRow>& R, size_t i)
{
    return R[i].Jumps;
}
TSystem* RowSystem(const std::vector<TAgentRow>& R, size_t i)
{
    return R[i].Agent->System;
}
TSystem* RowSystem(const std::vector<TStationRow>& R, size_t i)
{
    return R[i].Station->System;
}

void BM_AgentsBare(benchmark::State& state)
{
    // A null origin means no jump cells are computed, so this times only the statement with its
    // rows and lookups.
    G->Router().KeepSearches = true;
    const bench::TStopwatch watch;
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchAgents(G->Universe(), G->Router(), AgentQuery, nullptr));
    bench::Record("agents_bare", watch, double(state.iterations()));
}

void BM_AgentsWithJumps(benchmark::State& state)
{
    G->Router().KeepSearches = true;
    const bench::TStopwatch watch;
    for (auto _ : state) {
        // Without this, every iteration after the first would reuse the searches kept by the
        // previous one and time only lookups.
        ForgetSearches();
        AgentRows = SearchAgents(G->Universe(), G->Router(), AgentQuery, Jita);
    }
    bench::Record("agents_jumps", watch, double(state.iterations()));
    // The rows kept are those of the last iteration, and they stay in AgentRows for
    // BM_AgentsFreshPerRow.
    state.counters["rows"] = double(AgentRows.size());
}

void BM_StationsBare(benchmark::State& state)
{
    G->Router().KeepSearches = true;
    const bench::TStopwatch watch;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SearchStations(G->Universe(), G->Router(), StationQuery, Market, nullptr));
    bench::Record("stations_bare", watch, double(state.iterations()));
}

void BM_StationsWithJumps(benchmark::State& state)
{
    G->Router().KeepSearches = true;
    const bench::TStopwatch watch;
    for (auto _ : state) {
        ForgetSearches();
        StationRows = SearchStations(G->Universe(), G->Router(), StationQuery, Market, Jita);
    }
    bench::Record("stations_jumps", watch, double(state.iterations()));
    state.counters["rows"] = double(StationRows.size());
}

// A fresh RouteLength per row, on an even sample of the rows found; the
// figure is per row.
template <class Rows>
void FreshPerRow(benchmark::State& state, const Rows& Found, const char* Key)
{
    // Turning keeping off makes each RouteLength below a search from nothing. It is restored at
    // the end so later benchmarks keep searches again.
    G->Router().KeepSearches = false;
    const size_t step = std::max<size_t>(1, Found.size() / FreshSample);
    size_t rows = 0;
    const bench::TStopwatch watch;
    for (auto _ : state) {
        for (size_t i = 0; i < Found.size(); i += step, ++rows) {
            TSystem* s = RowSystem(Found, i);
            // Jita itself is given length 1, which gives 0 jumps. A negative length means no route
            // and maps to NoRoute; otherwise jumps are length minus 1, so length 4 gives 3 jumps.
            const int32_t length = s == Jita ? 1 : G->Router().RouteLength(Jita, s);
            const int32_t jumps = length < 0 ? NoRoute : length - 1;
            SampleCompared = true;
            // The flag is sticky: one mismatch in any sampled row keeps it set for the rest of the
            // run.
            SampleDiffers = SampleDiffers || jumps != RowJumps(Found, i);
        }
    }
    // rows counts sampled rows over all iterations, so the recorded figure is per sampled row.
    bench::Record(Key, watch, double(rows));
    G->Router().KeepSearches = true;
}

void BM_AgentsFreshPerRow(benchmark::State& state)
{
    FreshPerRow(state, AgentRows, "agents_fresh_row");
}

void BM_StationsFreshPerRow(benchmark::State& state)
{
    FreshPerRow(state, StationRows, "stations_fresh_row");
}

BENCHMARK(BM_AgentsBare)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgentsWithJumps)->UseRealTime()->Unit(benchmark::kMillisecond);
// Only one pass is run, since each sampled row costs a full route search.
BENCHMARK(BM_AgentsFreshPerRow)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StationsBare)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StationsWithJumps)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StationsFreshPerRow)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintSummary()
{
    using bench::Get;
    std::printf("\nagents found: %zu, stations found: %zu\n", AgentRows.size(), StationRows.size());
    auto report = [](const char* Name, const char* Fresh, const char* Jumps, const char* Bare,
                     size_t Rows) {
        // Nothing is reported if a figure is absent, for example when a benchmark was filtered
        // out, or when the search found no rows.
        if (!bench::Has(Fresh) || !bench::Has(Jumps) || !bench::Has(Bare) || Rows == 0)
            return;
        const bench::TFigure perRow = Get(Fresh);
        // Scales the per-row cost to all rows found. For example, 2 ms per row times 5000 rows
        // gives an estimated 10 s for fresh searches on every row.
        const bench::TFigure allFresh{perRow.Wall * double(Rows), perRow.Cpu * double(Rows)};
        std::string label = std::string(Name) + " fresh per row / whole search";
        bench::PrintRatio(label.c_str(), allFresh, Get(Jumps), 50, false, true);
        label = std::string(Name) + " whole search / bare statement";
        bench::PrintRatio(label.c_str(), Get(Jumps), Get(Bare), 3, true, true);
    };
    report("a. agents:", "agents_fresh_row", "agents_jumps", "agents_bare", AgentRows.size());
    report("b. stations:", "stations_fresh_row", "stations_jumps", "stations_bare",
           StationRows.size());
    if (SampleCompared)
        std::printf("jump cells of the sample against fresh searches: %s\n",
                    SampleDiffers ? "DIFFERENT" : "identical");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::Initialize(&argc, argv))
        return 1;
    bench::TUniverse universe;
    universe.Open();
    G = &universe.Galaxy();
    Jita = G->Universe().FindSystemByName(QStringLiteral("Jita"));
    if (!Jita) {
        std::fprintf(stderr, "no system named Jita in this universe\n");
        return 2;
    }
    TAgentCriteria agents;
    agents.LevelOp = TCompareOp::Greater;
    agents.Level = 0;
    AgentQuery = *AgentStatement(agents);
    TStationCriteria stations;
    // Every facility named Market adds its ServiceID. The same list is kept in Market because
    // SearchStations takes it separately from the statement.
    for (const auto& line : G->Universe().Facilities)
        if (line.Object->Name == QLatin1String("Market"))
            stations.ServiceIDs << line.Object->ServiceID;
    Market = stations.ServiceIDs;
    StationQuery = *StationStatement(stations);
    std::printf("universe: %d systems, %d agents\n", G->Universe().SystemCount,
                G->Universe().Agents->Count());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    // The exit code is 1 when any sampled jump cell disagreed with its fresh search, the same code
    // as a failed initialization; a missing Jita gives 2.
    return SampleDiffers ? 1 : 0;
}
