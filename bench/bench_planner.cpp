// The route planner on the real universe: recomputing a route of 5 stops
// and redrawing the map, and optimising the order of 12 free waypoints,
// with kept searches against a fresh search for every leg.
#include "common.h"

#include "forms/route/routeplanner.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

// Set by main before any benchmark runs.
TGalaxy* G = nullptr;
TRouteForm* Planner = nullptr;

// Start, three waypoints, finish.
const char* const FiveStops[] = {"Jita", "Amarr", "Dodixie", "Rens", "Hek"};
// A fixed start, twelve free waypoints spread over high-security space, a fixed finish.
const char* const OptimiserStops[] = {
    "Jita",    "Amarr",     "Rens",     "Dodixie", "Hek",     "Tash-Murkon Prime", "Oursulaert",
    "Stacmon", "Perimeter", "Sobaseki", "Ashab",   "Hagilur", "Vittenyn",          "Uedama"};

// Looks the name up as Latin-1. A name missing from the loaded universe ends the process with
// status 2, so every name in both lists must exist.
TSystem* Sys(const char* Name)
{
    TSystem* s = G->Universe().FindSystemByName(QString::fromLatin1(Name));
    if (!s) {
        std::fprintf(stderr, "no system %s in this universe\n", Name);
        std::exit(2);
    }
    return s;
}

// The first entry becomes rkStart, the last rkFinish and the rest rkWaypoint. With FixEnds, only
// the two ends are fixed. Count 14 gives a start, waypoints 1 to 12 and a finish at index 13.
TRoute Plan(const char* const* Names, int Count, bool FixEnds)
{
    TRoute plan;
    for (int i = 0; i < Count; ++i) {
        const bool end = i == 0 || i == Count - 1;
        const uint8_t kind = i == 0 ? rkStart : (i == Count - 1 ? rkFinish : rkWaypoint);
        plan.Add(QString::fromLatin1(Names[i]), TRouteSystem{Sys(Names[i]), kind, FixEnds && end});
    }
    return plan;
}

// Drops what was kept, as any change of exclusions or preference does.
void DropKept()
{
    // Changing a threshold drops what was kept. Setting 2 and then 1 leaves Jita at threshold 1,
    // whatever it held before.
    TSystem* s = Sys("Jita");
    s->SetThreshold(2);
    s->SetThreshold(1);
}

void Recalculate(benchmark::State& State, bool Keep, bool Cold, const char* Name)
{
    // Applies only for this benchmark; the value is set back to true at the end.
    G->Router().KeepSearches = Keep;
    Planner->SetPlan(Plan(FiveStops, 5, true));
    // The untimed call comes before the stopwatch is created, so the first draw's setup is left
    // out.
    Planner->Recalculate(true); // warm up the drawing
    double n = 0;
    bench::TStopwatch watch;
    for (auto _ : State) {
        // Dropping happens inside the timed loop, so its cost and the searches it forces are both
        // measured.
        if (Cold)
            DropKept();
        Planner->Recalculate(true);
        ++n;
    }
    // Divides the stopwatch's totals by n, giving a figure per recompute.
    bench::Record(Name, watch, n);
    G->Router().KeepSearches = true;
}

void BM_RecalculateKeptRepeat(benchmark::State& State)
{
    Recalculate(State, true, false, "kept repeat");
}
void BM_RecalculateKeptCold(benchmark::State& State)
{
    Recalculate(State, true, true, "kept cold");
}
void BM_RecalculateFresh(benchmark::State& State)
{
    Recalculate(State, false, false, "fresh");
}

QStringList OrderAfterOptimising(bool Keep)
{
    G->Router().KeepSearches = Keep;
    // Dropped before the plan is set, so even with Keep the optimiser starts with nothing kept
    // from earlier passes.
    DropKept();
    Planner->SetPlan(Plan(OptimiserStops, 14, true));
    Planner->OptimiseWaypoints();
    // Blocks until the optimisation finishes, so the time and the order read below are those of
    // the finished result.
    G->Planner().WaitForOptimise();
    QStringList order;
    for (const auto& e : Planner->PlanAsRoute().Entries)
        order << e.Stop.System->Name;
    G->Router().KeepSearches = true;
    return order;
}

QStringList KeptOrder, FreshOrder;

// Order is overwritten each iteration; main compares the last order of each mode.
void Optimise(benchmark::State& State, bool Keep, QStringList& Order, const char* Name)
{
    double n = 0;
    bench::TStopwatch watch;
    for (auto _ : State) {
        Order = OrderAfterOptimising(Keep);
        ++n;
    }
    bench::Record(Name, watch, n);
}

void BM_OptimiseKept(benchmark::State& State)
{
    Optimise(State, true, KeptOrder, "optimise kept");
}
void BM_OptimiseFresh(benchmark::State& State)
{
    Optimise(State, false, FreshOrder, "optimise fresh");
}

BENCHMARK(BM_RecalculateKeptRepeat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecalculateKeptCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecalculateFresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OptimiseKept)->Unit(benchmark::kMillisecond)->UseRealTime();
// Iterations(1) limits the fresh optimiser to one pass.
BENCHMARK(BM_OptimiseFresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Without a platform from the environment, Qt uses offscreen, so the widgets need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Ends with status 1 when bench::Initialize reports failure.
    if (!bench::Initialize(&argc, argv))
        return 1;

    bench::TUniverse universe;
    universe.Open();
    G = &universe.Galaxy();
    // The canvas is created before the planner, so Recalculate(true) has something to draw on.
    universe.App.MapSurface().CreateCanvas();
    auto planner = std::make_unique<TRouteForm>(G, &universe.App.UserStore(), nullptr);
    Planner = planner.get();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    using bench::Get;
    if (bench::Has("kept repeat") && bench::Has("kept cold") && bench::Has("fresh")) {
        std::printf("\nroute of 5 stops recomputed and the map redrawn, per recompute (cpu): kept, "
                    "repeated %.2f ms; "
                    "kept, after a change of costs %.2f ms; fresh %.2f ms\n",
                    Get("kept repeat").Cpu * 1e3, Get("kept cold").Cpu * 1e3,
                    Get("fresh").Cpu * 1e3);
        bench::PrintRatio("recompute fresh / kept (repeated)", Get("fresh"), Get("kept repeat"), 1,
                          false, true);
    }
    if (bench::Has("optimise kept") && bench::Has("optimise fresh")) {
        std::printf("optimiser, 12 free waypoints between fixed ends: kept %.1f ms, fresh %.1f ms "
                    "cpu; orders %s\n",
                    Get("optimise kept").Cpu * 1e3, Get("optimise fresh").Cpu * 1e3,
                    KeptOrder == FreshOrder ? "identical" : "DIFFERENT");
        bench::PrintRatio("optimiser fresh / kept", Get("optimise fresh"), Get("optimise kept"), 1,
                          false, true);
    }
    // Fails only when both orders exist and differ. FreshOrder stays empty if BM_OptimiseFresh was
    // filtered out.
    return KeptOrder == FreshOrder || FreshOrder.isEmpty() ? 0 : 1;
}
