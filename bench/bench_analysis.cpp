// The analysis tools on the real universe, each against the literal
// algorithm measured in the same run:
//   a. the closest stations from Jita: kept searches against a fresh search
//      per candidate system;
//   b. the region central recalculation of every region: one search from
//      each system that stops when its region is reached, against a fresh
//      search per pair (on an even sample of the pairs), and against the
//      route length of every pair from whole searches kept per source;
//   c. reading regionCentral.xml into the model against a bare read of the
//      same file with the same XML reader.
#include "common.h"

#include "model/closest.h"
#include "model/regioncentral.h"
#include "model/regioncentralreader.h"

#include <QFileInfo>
#include <QXmlStreamReader>

#include <vector>

namespace {

// Set once in main before any benchmark runs; every benchmark reads G, Jita and XmlPath.
TGalaxy* G = nullptr;
TSystem* Jita = nullptr;
QString XmlPath;

// BM_ClosestKept fills slot 0 and BM_ClosestFresh fills slot 1. The fresh benchmark compares the
// two, so ClosestSame only means something when the kept benchmark ran first, as the registration
// order has it.
QList<TClosestStation> Closest[2]; // kept, fresh
bool ClosestSame = false;

struct TPair {
    TSystem* From;
    TSystem* To;
};
// Every ordered pair of distinct systems that share a region, built once in main. Only the fresh
// sample indexes into it.
std::vector<TPair> Pairs;
// The sample size aimed at. With 120000 pairs the step is 300, so about 400 pairs are timed. With
// fewer than 400 pairs the step is 1 and every pair is taken.
constexpr size_t FreshPairSample = 400;
int64_t RecalculatedPairs = 0;
bool SampleCompared = false, SampleDiffers = false;
// Per-system results of the last kept recalculation. BM_RecalculatePairByPair compares its
// histograms against their Jumps1, in the same order.
QList<TRegionCentralCalculator::TResult> Recalculated;
bool PairByPairCompared = false, PairByPairDiffers = false;

void ForgetSearches()
{
    // Each kept benchmark calls this at the top of every iteration, so no iteration runs under the
    // CostsVersion the previous one used.
    ++G->Universe().CostsVersion;
}

void BM_ClosestKept(benchmark::State& state)
{
    G->Router().KeepSearches = true;
    const bench::TStopwatch watch;
    for (auto _ : state) {
        // Inside the loop, so every timed iteration runs its own searches instead of finding the
        // last iteration's.
        ForgetSearches();
        Closest[0] = FindClosestStations(G->Router(), Jita, true);
    }
    bench::Record("closest_kept", watch, double(state.iterations()));
    state.counters["regions"] = double(Closest[0].size());
}

void BM_ClosestFresh(benchmark::State& state)
{
    G->Router().KeepSearches = false;
    // The difference in SearchesRun over the run, divided by the iterations, gives the searches
    // one query needs.
    const int64_t before = G->Router().SearchesRun;
    const bench::TStopwatch watch;
    for (auto _ : state)
        Closest[1] = FindClosestStations(G->Router(), Jita, true);
    bench::Record("closest_fresh", watch, double(state.iterations()));
    state.counters["searches"] =
        double(G->Router().SearchesRun - before) / double(state.iterations());
    // Put back so the benchmarks that follow start in kept mode, as they assume.
    G->Router().KeepSearches = true;
    ClosestSame = Closest[0].size() == Closest[1].size();
    // Compares in order, station and jumps together. A size mismatch leaves ClosestSame false and
    // skips the loop.
    for (qsizetype i = 0; ClosestSame && i < Closest[0].size(); ++i)
        ClosestSame = Closest[0][i].Station == Closest[1][i].Station &&
                      Closest[0][i].Jumps == Closest[1][i].Jumps;
}

void BM_RecalculateKept(benchmark::State& state)
{
    G->Router().KeepSearches = true;
    const int64_t before = G->Router().SearchesRun;
    const bench::TStopwatch watch;
    for (auto _ : state) {
        ForgetSearches();
        TRegionCentralCalculator calc(G->Router());
        calc.Run();
        RecalculatedPairs = calc.Pairs;
        Recalculated = calc.Results;
        QString error;
        // The file written here is the one BM_ReadModel and BM_ReadBare load, so they rely on this
        // benchmark running before them.
        if (!calc.WriteFile(XmlPath, &error))
            state.SkipWithError(qPrintable(error));
    }
    // Two figures from one stopwatch. recalc_kept is per pair, for the per-pair ratio against the
    // fresh sample. recalc_total is per whole run, for the 1.5 s goal.
    bench::Record("recalc_kept", watch, double(state.iterations() * RecalculatedPairs));
    bench::Record("recalc_total", watch, double(state.iterations()));
    state.counters["pairs"] = double(RecalculatedPairs);
    state.counters["searches"] =
        double(G->Router().SearchesRun - before) / double(state.iterations());
}

// The literal recalculation: RouteLength with a fresh search per pair, on
// an even sample of the pairs (all of them would take minutes).
void BM_RecalculateFreshSample(benchmark::State& state)
{
    G->Router().KeepSearches = false;
    // For example, 1000 pairs give a step of 2; 300 pairs give max(1, 0) = 1.
    const size_t step = std::max<size_t>(1, Pairs.size() / FreshPairSample);
    std::vector<std::pair<size_t, int32_t>> sample;
    const bench::TStopwatch watch;
    for (auto _ : state) {
        sample.clear();
        // Starting at step / 2 centres each sample in its stride. With a step of 300 the indices
        // are 150, 450, 750 and so on.
        for (size_t i = step / 2; i < Pairs.size(); i += step)
            sample.emplace_back(i, G->Router().RouteLength(Pairs[i].From, Pairs[i].To));
    }
    G->Router().KeepSearches = true;
    bench::Record("recalc_fresh", watch, double(state.iterations() * sample.size()));
    // The recalculation's searches (from a system until its region is
    // reached) answer every sampled pair alike.
    SampleCompared = !sample.empty();
    std::vector<int32_t> lengths;
    for (const auto& [i, n] : sample) {
        const QList<TSystem*>& region = Pairs[i].From->Region->Systems;
        // Fills lengths by position in the From system's region. To is found there because every
        // pair in Pairs lies inside one region.
        G->Router().RouteLengths(Pairs[i].From, region, lengths);
        SampleDiffers = SampleDiffers || lengths[size_t(region.indexOf(Pairs[i].To))] != n;
    }
}

// The recalculation as it was first written: the route length of every
// pair, each source searched once over the whole universe and kept.  Its
// histograms must be the recalculation's.
void BM_RecalculatePairByPair(benchmark::State& state)
{
    G->Router().KeepSearches = true;
    QList<TRegionJumpArray> histograms;
    const bench::TStopwatch watch;
    for (auto _ : state) {
        ForgetSearches();
        histograms.clear();
        for (const auto& line : G->Universe().Regions)
            for (TSystem* from : line.Object->Systems) {
                std::array<int32_t, RegionJumpBuckets> h{};
                int32_t max = 0;
                for (TSystem* to : line.Object->Systems) {
                    // A system paired with itself is set to -1 so the bucket test below drops it.
                    const int32_t n = from == to ? -1 : G->Router().RouteLength(from, to);
                    // Only lengths of 2 or more are counted, in bucket n - 1, so bucket 0 is never
                    // incremented. Lengths that would fall past the last bucket are dropped.
                    if (n >= 2 && n - 1 < RegionJumpBuckets) {
                        ++h[size_t(n - 1)];
                        max = std::max(max, n - 1);
                    }
                }
                // Trimmed to max + 1 entries. Lengths 2, 2 and 4 give h[1] = 2 and h[3] = 1, so
                // the histogram is {0, 2, 0, 1}. With no counted length it is {0}.
                histograms << TRegionJumpArray(h.begin(), h.begin() + max + 1);
            }
    }
    bench::Record("recalc_pairs", watch, double(state.iterations()));
    // Compared only when BM_RecalculateKept has left results. A count mismatch sets
    // PairByPairDiffers without comparing any entries.
    PairByPairCompared = !Recalculated.isEmpty();
    PairByPairDiffers = PairByPairCompared && histograms.size() != Recalculated.size();
    for (qsizetype k = 0; PairByPairCompared && !PairByPairDiffers && k < histograms.size(); ++k)
        PairByPairDiffers = histograms[k] != Recalculated[k].Jumps1;
}

void BM_ReadModel(benchmark::State& state)
{
    const bench::TStopwatch watch;
    int set = 0;
    for (auto _ : state) {
        // A new reader each iteration, pointed at the universe before LoadFile, so every load
        // starts from a fresh reader.
        TRCProcessor reader;
        reader.Universe = &G->Universe();
        if (!reader.LoadFile(XmlPath))
            state.SkipWithError(qPrintable(reader.Error));
        set = reader.SystemsSet;
    }
    bench::Record("read_model", watch, double(state.iterations()));
    state.counters["systems"] = set;
}

void BM_ReadBare(benchmark::State& state)
{
    const bench::TStopwatch watch;
    int64_t tokens = 0;
    for (auto _ : state) {
        QFile file(XmlPath);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("file missing");
        // The whole file is read into memory before parsing. Each token is counted, including the
        // final one that ends the document.
        QXmlStreamReader xml(file.readAll());
        tokens = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
    }
    bench::Record("read_bare", watch, double(state.iterations()));
    state.counters["tokens"] = double(tokens);
}

// Registration order is run order. The kept benchmarks precede the fresh ones that compare against
// them, and the recalculation writes the file before the two reads. The single-iteration ones are
// the slow ones or the ones whose results are compared.
BENCHMARK(BM_ClosestKept)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosestFresh)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RecalculateKept)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RecalculateFreshSample)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RecalculatePairByPair)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadModel)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBare)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each section prints only when its figures were recorded, so a run filtered to some benchmarks
// prints only theirs.
void PrintSummary()
{
    using bench::Get;
    using bench::Has;
    std::printf("\n");
    if (Has("closest_kept") && Has("closest_fresh")) {
        std::printf(
            "a. closest stations from Jita (%lld regions): kept %.2f ms, fresh %.0f ms cpu; "
            "results %s\n",
            static_cast<long long>(Closest[0].size()), Get("closest_kept").Cpu * 1e3,
            Get("closest_fresh").Cpu * 1e3, ClosestSame ? "identical" : "DIFFER");
        bench::PrintRatio("a. closest fresh / kept", Get("closest_fresh"), Get("closest_kept"),
                          100.0, false, true);
    }
    if (Has("recalc_kept")) {
        const bench::TFigure total = Get("recalc_total");
        std::printf("b. recalculation of every region (%lld pairs): %.2f s wall, %.2f s cpu "
                    "(goal <= 1.5 s on cpu: %s)\n",
                    static_cast<long long>(RecalculatedPairs), total.Wall, total.Cpu,
                    total.Cpu <= 1.5 ? "met" : "NOT met");
        if (Has("recalc_fresh")) {
            // The extrapolation is per-pair CPU times the pair count. For example, 500 us times
            // 120000 pairs gives 60 s.
            std::printf("b. fresh: %.0f us cpu per pair on a sample, extrapolated %.0f s for all; "
                        "sample %s\n",
                        Get("recalc_fresh").Cpu * 1e6,
                        Get("recalc_fresh").Cpu * double(RecalculatedPairs),
                        !SampleCompared ? "not compared"
                        : SampleDiffers ? "DIFFERS"
                                        : "identical");
            bench::PrintRatio("b. recalculation fresh / kept (per pair)", Get("recalc_fresh"),
                              Get("recalc_kept"), 50.0, false, true);
        }
        if (Has("recalc_pairs")) {
            std::printf("b. pair by pair from whole kept searches: %.2f s cpu; histograms %s\n",
                        Get("recalc_pairs").Cpu,
                        !PairByPairCompared ? "not compared"
                        : PairByPairDiffers ? "DIFFER"
                                            : "identical");
            bench::PrintRatio("b. recalculation / pair by pair", total, Get("recalc_pairs"), 1.0,
                              true, true);
        }
    }
    if (Has("read_model") && Has("read_bare")) {
        std::printf("c. regionCentral.xml (%lld bytes): into the model %.2f ms, bare read %.2f ms "
                    "cpu\n",
                    static_cast<long long>(QFileInfo(XmlPath).size()), Get("read_model").Cpu * 1e3,
                    Get("read_bare").Cpu * 1e3);
        bench::PrintRatio("c. read into the model / bare XML read", Get("read_model"),
                          Get("read_bare"), 2.0, true, true);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The application object is created first; Initialize may fail on the arguments, and the
    // program then exits with 1.
    if (!bench::Initialize(&argc, argv))
        return 1;
    bench::TUniverse universe;
    universe.Open();
    G = &universe.Galaxy();
    Jita = G->Universe().FindSystemByName(QStringLiteral("Jita"));
    // Exits with 2 when the universe has no Jita, before any benchmark runs.
    if (!Jita) {
        std::fprintf(stderr, "no system named Jita in this universe\n");
        return 2;
    }
    XmlPath = universe.Dir.filePath(QStringLiteral("regionCentral.xml"));
    // Both orders of each pair are kept, since a route length is asked from From to To.
    for (const auto& line : G->Universe().Regions)
        for (TSystem* from : line.Object->Systems)
            for (TSystem* to : line.Object->Systems)
                if (from != to)
                    Pairs.push_back({from, to});
    std::printf("universe: %d systems, %zu ordered pairs inside regions\n",
                G->Universe().SystemCount, Pairs.size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    // A wrong answer fails the run; a goal missed does not.
    const bool closestDiffers =
        bench::Has("closest_kept") && bench::Has("closest_fresh") && !ClosestSame;
    // A difference in any comparison makes the exit status 1. ClosestSame counts only when both
    // closest benchmarks ran, while the two Differs flags stay false unless their comparison ran.
    return closestDiffers || SampleDiffers || PairByPairDiffers ? 1 : 0;
}
