// Capital jumps on the real universe, each against the literal algorithm
// measured in the same run:
//   a. a plan across the universe (1DQ1-A to M-VACR, about 97 light years)
//      for a jump freighter at Jump Drive Calibration 4: the planner (its
//      range graph built once, then reused; and built afresh in every
//      query) against the distances of all pairs worked out per query and a
//      breadth-first search over them with the same tie rule;
//   b. jump-range from 1DQ1-A (null security) for the same ship: the grid
//      against the distance to every system.
// The answers must agree (jumps and fatigue at arrival; the same systems in
// range, in the same order); the program exits with status 3 when they differ.
#include "common.h"

#include "model/jumpplanner.h"

#include <cmath>
#include <deque>
#include <vector>

namespace {

TGalaxy* G = nullptr;
TSystem* From = nullptr;
TSystem* To = nullptr;
const TJumpRules Rules;
const TJumpShipClass* Ship = nullptr;
constexpr TJumpSkills Skills{4, 5, 5};
double Range = 0;
bool Differ = false;

struct TAnswer {
    int Jumps = -1;
    double Fatigue = 0;
};
TAnswer Answers[3];                    // kept graph, fresh graph, literal
std::vector<TSystem*> RangeAnswers[2]; // grid, literal

TJumpRequest Request()
{
    TJumpRequest r;
    r.Ship = Ship;
    r.Skills = Skills;
    r.Stops = {From, To};
    return r;
}

TAnswer Answer(const TJumpPlan& Plan)
{
    return Plan.Found ? TAnswer{int(Plan.Legs.size()), Plan.ArrivalFatigue} : TAnswer{};
}

// All pairs of distances, then the fewest jumps, ties to the least fatigue
// left for the next jump (at the destination: on arrival), as the rules say.
TAnswer Literal(const TJumpPlanner& Planner)
{
    const TUniverse& u = G->Universe();
    const int n = u.Systems.Count();
    std::vector<double> ly(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j)
            ly[size_t(i) * size_t(n) + size_t(j)] = ly[size_t(j) * size_t(n) + size_t(i)] =
                LightYears(u.Systems.Objects(i), u.Systems.Objects(j));
    struct TState {
        int Jumps = -1;
        double Fatigue = 0, Next = 0;
    };
    std::vector<TState> state(static_cast<size_t>(n));
    const int a = From->ListIndex, b = To->ListIndex;
    state[size_t(a)] = {0, 0, 0};
    std::vector<int> frontier{a}, next;
    while (!frontier.empty() && state[size_t(b)].Jumps < 0) {
        next.clear();
        for (int i : frontier)
            for (int j = 0; j < n; ++j) {
                const double d = ly[size_t(i) * size_t(n) + size_t(j)];
                if (j == i || d > Range || !Planner.Allowed(u.Systems.Objects(j)))
                    continue;
                const TJumpTimers t = JumpTimers(state[size_t(i)].Next, d, Ship->FatigueBonus);
                const TState s{state[size_t(i)].Jumps + 1, t.Fatigue,
                               std::max(0.0, t.Fatigue - t.Reactivation)};
                TState& old = state[size_t(j)];
                if (old.Jumps < 0) {
                    old = s;
                    next.push_back(j);
                } else if (old.Jumps == s.Jumps &&
                           (j == b ? s.Fatigue < old.Fatigue - 1e-9
                                   : std::max(s.Next, 10.0) < std::max(old.Next, 10.0) - 1e-9)) {
                    old = s;
                }
            }
        frontier.swap(next);
    }
    return {state[size_t(b)].Jumps, state[size_t(b)].Fatigue};
}

void BM_PlanKeptGraph(benchmark::State& state)
{
    TJumpPlanner planner(G->Universe(), Rules);
    planner.Plan(Request()); // builds the range graph
    const bench::TStopwatch watch;
    TJumpPlan plan;
    for (auto _ : state)
        plan = planner.Plan(Request());
    bench::Record("plan_kept", watch, double(state.iterations()));
    Answers[0] = Answer(plan);
    state.counters["jumps"] = Answers[0].Jumps;
}

void BM_PlanFreshGraph(benchmark::State& state)
{
    const bench::TStopwatch watch;
    TJumpPlan plan;
    for (auto _ : state) {
        TJumpPlanner planner(G->Universe(), Rules);
        plan = planner.Plan(Request());
    }
    bench::Record("plan_fresh", watch, double(state.iterations()));
    Answers[1] = Answer(plan);
}

void BM_PlanLiteral(benchmark::State& state)
{
    const TJumpPlanner planner(G->Universe(), Rules);
    const bench::TStopwatch watch;
    for (auto _ : state)
        Answers[2] = Literal(planner);
    bench::Record("plan_literal", watch, double(state.iterations()));
}

void BM_RangeGrid(benchmark::State& state)
{
    const TJumpPlanner planner(G->Universe(), Rules);
    std::vector<TJumpReach> found;
    const bench::TStopwatch watch;
    for (auto _ : state)
        found = planner.InRange(From, Range);
    bench::Record("range_grid", watch, double(state.iterations()));
    RangeAnswers[0].clear();
    for (const TJumpReach& r : found)
        RangeAnswers[0].push_back(r.System);
    state.counters["systems"] = double(found.size());
}

void BM_RangeLiteral(benchmark::State& state)
{
    std::vector<TJumpReach> found;
    const bench::TStopwatch watch;
    for (auto _ : state) {
        found.clear();
        for (const auto& line : G->Universe().Systems) {
            const double d = LightYears(From, line.Object);
            if (line.Object != From && d <= Range)
                found.push_back({line.Object, d, true});
        }
        std::sort(found.begin(), found.end(), [](const TJumpReach& a, const TJumpReach& b) {
            return a.Ly != b.Ly ? a.Ly < b.Ly : a.System->Name < b.System->Name;
        });
    }
    bench::Record("range_literal", watch, double(state.iterations()));
    RangeAnswers[1].clear();
    for (const TJumpReach& r : found)
        RangeAnswers[1].push_back(r.System);
}

BENCHMARK(BM_PlanKeptGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanFreshGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanLiteral)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RangeGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RangeLiteral)->Unit(benchmark::kMicrosecond);

void PrintSummary()
{
    using bench::Get;
    using bench::Has;
    std::printf("\n");
    if (Has("plan_kept") && Has("plan_fresh") && Has("plan_literal")) {
        for (int i = 0; i < 3; ++i)
            std::printf("a. %s: %d jumps, %.6f minutes of fatigue on arrival\n",
                        i == 0   ? "planner, kept graph"
                        : i == 1 ? "planner, fresh graph"
                                 : "literal",
                        Answers[i].Jumps, Answers[i].Fatigue);
        for (int i = 0; i < 2; ++i)
            if (Answers[i].Jumps != Answers[2].Jumps ||
                std::fabs(Answers[i].Fatigue - Answers[2].Fatigue) > 1e-6)
                Differ = true;
        std::printf("a. plan with the kept graph: %.3f ms cpu, %.3f ms wall (a frame: 16 ms)\n",
                    Get("plan_kept").Cpu * 1e3, Get("plan_kept").Wall * 1e3);
        bench::PrintRatio("a. literal / planner (kept graph)", Get("plan_literal"),
                          Get("plan_kept"), 20.0, false, true);
        // Once per ship class and skill, not per plan: no goal.
        std::printf("a. literal / planner with its range graph built in the query: %.2fx cpu "
                    "(%.1f ms)\n",
                    Get("plan_literal").Cpu / Get("plan_fresh").Cpu, Get("plan_fresh").Cpu * 1e3);
    }
    if (Has("range_grid") && Has("range_literal")) {
        std::printf("b. %zu systems within %.1f ly of %s\n", RangeAnswers[0].size(), Range,
                    qPrintable(From->Name));
        if (RangeAnswers[0] != RangeAnswers[1])
            Differ = true;
        bench::PrintRatio("b. literal / grid (jump-range)", Get("range_literal"), Get("range_grid"),
                          20.0, false, true);
    }
    if (Differ)
        std::printf("ANSWERS DIFFER\n");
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
    From = G->Universe().FindSystemByName(QStringLiteral("1DQ1-A"));
    To = G->Universe().FindSystemByName(QStringLiteral("M-VACR"));
    Ship = Rules.Ship(QStringLiteral("jump-freighter"));
    if (!From || !To || !Ship) {
        std::fprintf(stderr, "no 1DQ1-A or M-VACR in this universe\n");
        return 2;
    }
    Range = Ship->Range(Skills);
    std::printf("universe: %d systems; jump freighter, calibration 4: %.1f ly\n",
                G->Universe().SystemCount, Range);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return Differ ? 3 : 0;
}
