// Routing on the real universe: one fresh search against Boost's Dijkstra on
// the same graph and costs, and the kept searches against a fresh search per
// query for the tools that ask many routes from few sources.
#include "common.h"

#include "dijkstra/dijkstra.h"
#include "model/bridges.h"
#include "model/route.h"
#include "model/wormholes.h"

#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Set by main before any helper or benchmark runs.
TGalaxy* G = nullptr;

// ---------------------------------------------------------------- helpers

TCustomVertex* VertexOf(const TSystem* System)
{
    // Callers must check VertexIndex >= 0 first, as SpreadSystems does.
    return G->Router().PathFinder->GetVertex(uint32_t(System->VertexIndex));
}

// With KeepSearches off, FindRoute(Source, Source) runs a full search from Source. The count is
// the vertices left at a finite distance. KeepSearches stays false afterwards, and main sets it
// back before the benchmarks.
int ReachableFrom(TSystem* Source)
{
    G->Router().KeepSearches = false;
    G->Router().FindRoute(Source, Source);
    int n = 0;
    for (uint32_t i = 0; i < G->Router().PathFinder->VertexCount; ++i)
        n += std::isfinite(G->Router().PathFinder->DistanceOf(i)) ? 1 : 0;
    return n;
}

// Count systems spread over the list order, each in the connected part of
// the universe (a search from it reaches most systems).
std::vector<TSystem*> SpreadSystems(int Count)
{
    std::vector<TSystem*> result;
    const int n = G->Universe().Systems.Count();
    for (int k = 0; k < Count; ++k) {
        // Starts at the midpoint of the k-th of Count equal slices and walks forward to the first
        // system that qualifies. With n = 8000 and Count = 8, starts are 500, 1500, … 7500. A
        // slice with no match before n adds nothing, so the result can hold fewer than Count.
        for (int i = (2 * k + 1) * n / (2 * Count); i < n; ++i) {
            TSystem* s = G->Universe().Systems.Objects(i);
            // The order of the tests matters: VertexOf only runs for a system that has a vertex,
            // and the costly search only for one with neighbours.
            if (s->VertexIndex >= 0 && VertexOf(s)->NeighbourCount > 0 &&
                ReachableFrom(s) > n / 2) {
                result.push_back(s);
                break;
            }
        }
    }
    return result;
}

// A trade hub when the universe has it, else the first spread system.
TSystem* Hub()
{
    if (TSystem* s = G->Universe().FindSystemByName(QStringLiteral("Jita")))
        return s;
    // Relies on SpreadSystems finding at least one system.
    return SpreadSystems(1).front();
}

const char* PreferenceName(int Preference)
{
    return Preference == 0   ? "prefer high security"
           : Preference == 1 ? "prefer low security"
                             : "shortest";
}

// Drops every kept search, so that a measured pass pays for its searches.
void ForgetSearches()
{
    // Bumping CostsVersion marks every kept search as stale.
    ++G->Universe().CostsVersion;
}

std::vector<TSystem*> Sources;

// ----------------------------------------- a. one search against Boost

struct TEdgeWeight {
    // The bundled edge property; Search reads it through get(&TEdgeWeight::Weight).
    int32_t Weight = 0;
};
using TBoostGraph =
    boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, TEdgeWeight>;

// The jump graph as the path engine holds it, weighted with the entry cost
// of each edge's target under Preference.
struct TReference {
    std::unique_ptr<TBoostGraph> Graph;
    std::vector<int32_t> Distance;
    std::vector<TBoostGraph::vertex_descriptor> Previous;

    // Each edge u → target is weighted with the target's entry cost under Preference, and edges
    // into impassable systems are left out. The router's preference is swapped in only while costs
    // are read, then restored.
    void Build(int Preference)
    {
        const TSecurityPreference saved = G->Router().SecurityPreference;
        G->Router().SecurityPreference = TSecurityPreference(Preference);
        std::vector<std::pair<uint32_t, uint32_t>> edges;
        std::vector<TEdgeWeight> weights;
        const uint32_t n = G->Router().PathFinder->VertexCount;
        // Visiting u in increasing order emits edges already sorted by source, which the
        // edges_are_sorted constructor requires.
        for (uint32_t u = 0; u < n; ++u) {
            const TCustomVertex* vertex = G->Router().PathFinder->Vertices[u];
            for (uint32_t i = 0; i < vertex->NeighbourCount; ++i) {
                const TCustomVertex* target = vertex->Neighbours[i];
                const auto* system = static_cast<const TSystem*>(target->Data);
                if (!system->IsPassable())
                    continue;
                edges.emplace_back(u, uint32_t(target->Index));
                weights.push_back({G->Router().EntryCost(system)});
            }
        }
        G->Router().SecurityPreference = saved;
        // Passing n keeps vertices without edges in the graph, so vertex indices match the
        // engine's.
        Graph = std::make_unique<TBoostGraph>(boost::edges_are_sorted, edges.begin(), edges.end(),
                                              weights.begin(), n);
        // Sized once here; every Search overwrites them.
        Distance.assign(n, 0);
        Previous.assign(n, 0);
    }

    void Search(uint32_t Source)
    {
        const auto index = get(boost::vertex_index, *Graph);
        // Boost leaves unreached vertices at the int32 maximum and as their own predecessor.
        // VerifyAgainstBoost and PathLength both rely on this.
        boost::dijkstra_shortest_paths(
            *Graph, Source,
            boost::weight_map(get(&TEdgeWeight::Weight, *Graph))
                .distance_map(boost::make_iterator_property_map(Distance.begin(), index))
                .predecessor_map(boost::make_iterator_property_map(Previous.begin(), index)));
    }

    // Vertices on the route to Target, both ends included.
    int PathLength(uint32_t Source, uint32_t Target) const
    {
        // Counts back from Target along predecessors. For S→A→T: T gives 2, A gives 3, then S
        // stops the walk, so the result is 3.
        int count = 1;
        for (uint32_t v = Target; v != Source; v = uint32_t(Previous[v])) {
            // A vertex that is its own predecessor, other than Source, was not reached, so the
            // length is 0.
            if (Previous[v] == v)
                return 0;
            ++count;
        }
        return count;
    }
};

// Indexed by preference. main builds entries 2 and 0, the arguments the Boost benchmarks take.
TReference References[3];

// Both searches must give every vertex the same distance.
void VerifyAgainstBoost(int Preference)
{
    // For each source, one full model search and one Boost search, then every vertex compared.
    // Unreached means the int32 maximum in Boost and infinity in the model; reached vertices must
    // match exactly as float.
    TReference& reference = References[Preference];
    G->Router().SecurityPreference = TSecurityPreference(Preference);
    G->Router().KeepSearches = false;
    for (TSystem* source : Sources) {
        G->Router().FindRoute(source, source);
        reference.Search(uint32_t(source->VertexIndex));
        for (uint32_t i = 0; i < G->Router().PathFinder->VertexCount; ++i) {
            const float model = G->Router().PathFinder->DistanceOf(i);
            const int32_t boost = reference.Distance[i];
            const bool same = boost == std::numeric_limits<int32_t>::max() ? std::isinf(model)
                                                                           : model == float(boost);
            if (!same) {
                std::fprintf(
                    stderr, "distance from %s to vertex %u differs (%s): model %g, Boost %d\n",
                    qPrintable(source->Name), i, PreferenceName(Preference), double(model), boost);
                // The first difference ends the run with status 1, before any benchmark.
                std::exit(1);
            }
        }
    }
    // Leaves the preference at Shortest, while KeepSearches stays false until main sets it.
    G->Router().SecurityPreference = TSecurityPreference::Shortest;
}

// Each source routes to the next one, so the route is walked as well.
// Routes from each source to the next, in a ring, recorded under Key.
void RouteRound(benchmark::State& state, const std::string& Key)
{
    // The last source routes back to the first. The summed hops feed DoNotOptimize so the walked
    // routes are not dropped.
    int64_t hops = 0;
    const bench::TStopwatch watch;
    for (auto _ : state)
        for (size_t k = 0; k < Sources.size(); ++k) {
            G->Router().FindRoute(Sources[k], Sources[(k + 1) % Sources.size()]);
            hops += G->Router().FoundPath.Count();
        }
    benchmark::DoNotOptimize(hops);
    // Divided by the number of searches: 10 iterations over 8 sources gives figures per 80.
    bench::Record(Key, watch, double(state.iterations() * Sources.size()));
}

void BM_FindRouteFresh(benchmark::State& state)
{
    // Arg 2 or 0, cast to TSecurityPreference.
    const int preference = int(state.range(0));
    G->Router().SecurityPreference = TSecurityPreference(preference);
    G->Router().KeepSearches = false;
    const std::string key = "find/" + std::to_string(preference);
    RouteRound(state, key);
    // Seconds per search, shown in µs.
    state.counters["cpu_us_per_search"] = bench::Get(key).Cpu * 1e6;
    // Restores the defaults the next benchmark expects: kept searches and Shortest.
    G->Router().KeepSearches = true;
    G->Router().SecurityPreference = TSecurityPreference::Shortest;
}

void BM_BoostDijkstra(benchmark::State& state)
{
    const int preference = int(state.range(0));
    TReference& reference = References[preference];
    int64_t hops = 0;
    const bench::TStopwatch watch;
    for (auto _ : state)
        for (size_t k = 0; k < Sources.size(); ++k) {
            const auto source = uint32_t(Sources[k]->VertexIndex);
            reference.Search(source);
            // Walks to the next source in the ring, as RouteRound does, so both sides do
            // comparable work.
            hops += reference.PathLength(source,
                                         uint32_t(Sources[(k + 1) % Sources.size()]->VertexIndex));
        }
    benchmark::DoNotOptimize(hops);
    const std::string key = std::to_string(preference);
    bench::Record("boost/" + key, watch, double(state.iterations() * Sources.size()));
    state.counters["cpu_us_per_search"] = bench::Get("boost/" + key).Cpu * 1e6;
    // Present only when BM_FindRouteFresh already ran for this preference; it is registered before
    // this benchmark.
    if (bench::Has("find/" + key))
        state.counters["model_over_boost"] =
            bench::Get("find/" + key).Cpu / bench::Get("boost/" + key).Cpu;
}

// FindRoute and Boost in turn from each source, so that a change of the
// machine's load falls on both alike: the ratio the goal is judged on.
void BM_FindRouteBoostInTurn(benchmark::State& state)
{
    const int preference = int(state.range(0));
    TReference& reference = References[preference];
    G->Router().SecurityPreference = TSecurityPreference(preference);
    G->Router().KeepSearches = false;
    bench::TFigure model, boost;
    int64_t hops = 0;
    for (auto _ : state)
        for (size_t k = 0; k < Sources.size(); ++k) {
            TSystem* target = Sources[(k + 1) % Sources.size()];
            // Each stopwatch covers only its own side, so the two figures are separate though
            // interleaved.
            const bench::TStopwatch modelWatch;
            G->Router().FindRoute(Sources[k], target);
            hops += G->Router().FoundPath.Count();
            model.Add(modelWatch);
            const bench::TStopwatch boostWatch;
            const auto source = uint32_t(Sources[k]->VertexIndex);
            reference.Search(source);
            hops += reference.PathLength(source, uint32_t(target->VertexIndex));
            boost.Add(boostWatch);
        }
    benchmark::DoNotOptimize(hops);
    const double searches = double(state.iterations() * Sources.size());
    const std::string key = std::to_string(preference);
    bench::Measured()["find_in_turn/" + key] = model.Per(searches);
    bench::Measured()["boost_in_turn/" + key] = boost.Per(searches);
    // A ratio of summed CPU over the same searches.
    state.counters["model_over_boost"] = model.Cpu / boost.Cpu;
    G->Router().KeepSearches = true;
    G->Router().SecurityPreference = TSecurityPreference::Shortest;
}

// The path engine's search alone (costs prepared once, no route walked):
// how much of FindRoute is the search itself.
void BM_EngineSearch(benchmark::State& state)
{
    const int preference = int(state.range(0));
    G->Router().SecurityPreference = TSecurityPreference(preference);
    G->Router().KeepSearches = false;
    // Untimed; afterwards Search runs directly on the engine with those costs.
    G->Router().FindRoute(Sources[0], Sources[1]); // prepares the entry costs
    const bench::TStopwatch watch;
    for (auto _ : state)
        for (TSystem* source : Sources)
            G->Router().PathFinder->Search(uint32_t(source->VertexIndex));
    const std::string key = "engine/" + std::to_string(preference);
    bench::Record(key, watch, double(state.iterations() * Sources.size()));
    state.counters["cpu_us_per_search"] = bench::Get(key).Cpu * 1e6;
    G->Router().KeepSearches = true;
    G->Router().SecurityPreference = TSecurityPreference::Shortest;
}

// The engine's search and Boost's in turn from each source (costs prepared once):
// the ratio the engine's goal is judged on, as the machine's load falls on both.
void BM_EngineBoostInTurn(benchmark::State& state)
{
    const int preference = int(state.range(0));
    TReference& reference = References[preference];
    G->Router().SecurityPreference = TSecurityPreference(preference);
    G->Router().KeepSearches = false;
    G->Router().FindRoute(Sources[0], Sources[1]); // prepares the entry costs
    bench::TFigure engine, boost;
    for (auto _ : state)
        for (TSystem* source : Sources) {
            const bench::TStopwatch engineWatch;
            G->Router().PathFinder->Search(uint32_t(source->VertexIndex));
            engine.Add(engineWatch);
            const bench::TStopwatch boostWatch;
            reference.Search(uint32_t(source->VertexIndex));
            boost.Add(boostWatch);
        }
    const double searches = double(state.iterations() * Sources.size());
    const std::string key = std::to_string(preference);
    bench::Measured()["engine_in_turn/" + key] = engine.Per(searches);
    bench::Measured()["boost_engine_in_turn/" + key] = boost.Per(searches);
    state.counters["engine_over_boost"] = engine.Cpu / boost.Cpu;
    G->Router().KeepSearches = true;
    G->Router().SecurityPreference = TSecurityPreference::Shortest;
}

// --------------------------- b. one source to every station system elsewhere

TSystem* StationSource = nullptr;
std::vector<TSystem*> StationTargets;
std::vector<int32_t> StationLengths[2][3]; // [fresh][preference]

void FindStationTargets()
{
    // The source is the hub; targets are gathered relative to its region.
    StationSource = Hub();
    // Indexed by ListIndex, so a system with several stations is added once.
    std::vector<bool> seen(size_t(G->Universe().Systems.Count()), false);
    for (const auto& line : *G->Universe().Stations) {
        TSystem* system = line.Object->System;
        // Stations without a system and systems in the source's region are skipped.
        if (!system || system->Region == StationSource->Region || seen[size_t(system->ListIndex)])
            continue;
        seen[size_t(system->ListIndex)] = true;
        StationTargets.push_back(system);
    }
}

// Every pass forgets what was kept and routes the hub to every target.
void SweepStations(benchmark::State& state, std::vector<int32_t>& Lengths, const std::string& Key)
{
    // Overwritten each pass, so the last pass's lengths remain for PrintSummary to compare kept
    // with fresh.
    Lengths.assign(StationTargets.size(), 0);
    const bench::TStopwatch watch;
    for (auto _ : state) {
        // Forgetting at the start of every pass makes kept mode pay again for the searches it
        // keeps.
        ForgetSearches();
        for (size_t i = 0; i < StationTargets.size(); ++i)
            Lengths[i] = G->Router().RouteLength(StationSource, StationTargets[i]);
    }
    // Recorded per pass, not per target.
    bench::Record(Key, watch, double(state.iterations()));
}

void StationLengthsPass(benchmark::State& state, bool Fresh)
{
    const int preference = int(state.range(0));
    G->Router().SecurityPreference = TSecurityPreference(preference);
    G->Router().KeepSearches = !Fresh;
    // The difference after the sweep, over iterations, gives searches per pass: 240 searches in 3
    // passes gives 80.
    const int64_t searchesBefore = G->Router().SearchesRun;
    // A false Fresh selects index 0 (kept) and a true one index 1 (fresh).
    SweepStations(state, StationLengths[Fresh][preference],
                  std::string(Fresh ? "stations_fresh/" : "stations_kept/") +
                      std::to_string(preference));
    state.counters["targets"] = double(StationTargets.size());
    state.counters["searches_per_pass"] =
        double(G->Router().SearchesRun - searchesBefore) / double(state.iterations());
    G->Router().KeepSearches = true;
    G->Router().SecurityPreference = TSecurityPreference::Shortest;
}

// The same sweep with the newer rules in force: jump bridges spread over the
// universe and a whole region avoided (its systems' thresholds, as the
// planner's region exclusion leaves them).  Arg: the preference.
std::vector<int32_t> RuleLengths[2][4]; // [fresh][preference]

// Installs the rules when constructed and removes them when destroyed, so a pass leaves the router
// as it found it.
struct TRulesInForce {
    std::vector<TSystem*> Avoided;
    TRulesInForce()
    {
        std::vector<TJumpBridge> bridges;
        const int n = G->Universe().Systems.Count();
        // Spreads endpoints with fixed strides modulo n; i = 0 pairs index 7 with index 3001 % n.
        // Pairs whose two ends coincide are skipped, so at most 40 bridges are made.
        for (int i = 0; i < 40; ++i) {
            TSystem* a = G->Universe().Systems.Objects((i * 131 + 7) % n);
            TSystem* b = G->Universe().Systems.Objects((i * 977 + 3001) % n);
            if (a != b)
                bridges.push_back({a, b, i % 2 == 0, QString()});
        }
        ApplyBridges(G->Router(), bridges);
        // Amarr's region when the system exists; otherwise the region of the middle system in the
        // list.
        TSystem* amarr = G->Universe().FindSystemByName(QStringLiteral("Amarr"));
        const TRegion* region =
            amarr ? amarr->Region : G->Universe().Systems.Objects(n / 2)->Region;
        for (TSystem* s : region->Systems)
            if (s->Threshold() == 1) {
                s->SetThreshold(AvoidedThreshold);
                Avoided.push_back(s);
            }
    }
    ~TRulesInForce()
    {
        for (TSystem* s : Avoided)
            s->SetThreshold(1);
        // An empty list removes the bridges added above.
        ApplyBridges(G->Router(), {});
    }
};

void StationRulesPass(benchmark::State& state, bool Fresh)
{
    // Constructed before anything else and destroyed at return, after the router's defaults are
    // restored.
    const TRulesInForce rules;
    const int preference = int(state.range(0));
    G->Router().SecurityPreference = TSecurityPreference(preference);
    G->Router().KeepSearches = !Fresh;
    // Preference 3 uses the fourth slot of RuleLengths.
    SweepStations(state, RuleLengths[Fresh][preference],
                  std::string(Fresh ? "rules_fresh/" : "rules_kept/") + std::to_string(preference));
    G->Router().KeepSearches = true;
    G->Router().SecurityPreference = TSecurityPreference::Shortest;
}

void BM_StationRulesKept(benchmark::State& state)
{
    StationRulesPass(state, false);
}

void BM_StationRulesFresh(benchmark::State& state)
{
    StationRulesPass(state, true);
}

void BM_StationLengthsKept(benchmark::State& state)
{
    StationLengthsPass(state, false);
}

void BM_StationLengthsFresh(benchmark::State& state)
{
    StationLengthsPass(state, true);
    // The ratio appears only when the kept pass for the same Arg ran first, as registration orders
    // it.
    const std::string key = std::to_string(state.range(0));
    if (bench::Has("stations_kept/" + key))
        state.counters["fresh_over_kept"] =
            bench::Get("stations_fresh/" + key).Cpu / bench::Get("stations_kept/" + key).Cpu;
}

// --------------------------- c. every ordered pair inside each region

struct TPair {
    TSystem* From;
    TSystem* To;
};
std::vector<TPair> RegionPairs;
std::vector<int32_t> RegionPairLengths;
// The target size of the fresh sample.
constexpr size_t FreshPairSample = 400;
// Set by BM_RegionPairsFreshSample for PrintSummary.
bool PairsDiffer = false;
bool PairsCompared = false;

// Both directions of every pair inside each region: a region of k systems gives k(k − 1) pairs, so
// 100 systems give 9900.
void FindRegionPairs()
{
    for (const auto& line : G->Universe().Regions)
        for (TSystem* from : line.Object->Systems)
            for (TSystem* to : line.Object->Systems)
                if (from != to)
                    RegionPairs.push_back({from, to});
}

void BM_RegionPairsKept(benchmark::State& state)
{
    G->Router().KeepSearches = true;
    // Kept whole for BM_RegionPairsFreshSample to compare its sample against.
    RegionPairLengths.assign(RegionPairs.size(), 0);
    const int64_t searchesBefore = G->Router().SearchesRun;
    const bench::TStopwatch watch;
    for (auto _ : state) {
        ForgetSearches();
        for (size_t i = 0; i < RegionPairs.size(); ++i)
            RegionPairLengths[i] = G->Router().RouteLength(RegionPairs[i].From, RegionPairs[i].To);
    }
    // Recorded twice: per pair for the ratio, and per pass for the whole-universe goal.
    bench::Record("pairs_kept", watch, double(state.iterations() * RegionPairs.size()));
    bench::Record("pairs_kept_total", watch, double(state.iterations()));
    state.counters["pairs"] = double(RegionPairs.size());
    state.counters["searches_per_pass"] =
        double(G->Router().SearchesRun - searchesBefore) / double(state.iterations());
}

// A fresh search per pair on an even sample of the pairs: all of them
// would take minutes.  The per-pair figure is extrapolated in the summary.
void BM_RegionPairsFreshSample(benchmark::State& state)
{
    G->Router().KeepSearches = false;
    // At least 1, and the walk starts at step / 2. With 120000 pairs, step is 300 and the indices
    // are 150, 450 and so on, giving 400 pairs. Below 400 pairs every pair is taken.
    const size_t step = std::max<size_t>(1, RegionPairs.size() / FreshPairSample);
    std::vector<std::pair<size_t, int32_t>> sample;
    const bench::TStopwatch watch;
    for (auto _ : state) {
        // Cleared each iteration, so only the last pass is compared.
        sample.clear();
        for (size_t i = step / 2; i < RegionPairs.size(); i += step)
            sample.emplace_back(i, G->Router().RouteLength(RegionPairs[i].From, RegionPairs[i].To));
    }
    G->Router().KeepSearches = true;
    bench::Record("pairs_fresh", watch, double(state.iterations() * sample.size()));
    state.counters["sampled_pairs"] = double(sample.size());
    // Compared only if the kept pass ran and filled a length for every pair.
    if (RegionPairLengths.size() == RegionPairs.size()) {
        PairsCompared = true;
        for (const auto& [i, length] : sample)
            PairsDiffer = PairsDiffer || RegionPairLengths[i] != length;
    }
    if (bench::Has("pairs_kept"))
        state.counters["fresh_over_kept"] =
            bench::Get("pairs_fresh").Cpu / bench::Get("pairs_kept").Cpu;
}

// --------------------------- d. the waypoint optimiser

TRoute Plan;
// Index 0 holds the kept result and index 1 the fresh one.
TRoute Optimised[2]; // [fresh]
constexpr int FreeStops = 10;

// A fixed start at the hub, then up to FreeStops spread systems as free waypoints, with no finish.
void BuildPlan()
{
    TSystem* start = Hub();
    Plan.Add(start->Name, TRouteSystem{start, rkStart, true});
    for (TSystem* stop : SpreadSystems(FreeStops))
        Plan.Add(stop->Name, TRouteSystem{stop, rkWaypoint, false});
}

void OptimisePass(benchmark::State& state, bool Fresh)
{
    G->Router().KeepSearches = !Fresh;
    const int64_t searchesBefore = G->Router().SearchesRun;
    const bench::TStopwatch watch;
    for (auto _ : state) {
        // Forgotten every pass, so kept mode pays again for its searches.
        ForgetSearches();
        Optimised[Fresh] = G->Router().OptimiseStops(Plan);
    }
    G->Router().KeepSearches = true;
    bench::Record(Fresh ? "opt_fresh" : "opt_kept", watch, double(state.iterations()));
    // The count includes the start.
    state.counters["stops"] = double(Plan.Count());
    state.counters["searches_per_pass"] =
        double(G->Router().SearchesRun - searchesBefore) / double(state.iterations());
}

void BM_OptimiseKept(benchmark::State& state)
{
    OptimisePass(state, false);
}

void BM_OptimiseFresh(benchmark::State& state)
{
    OptimisePass(state, true);
    if (bench::Has("opt_kept"))
        state.counters["fresh_over_kept"] =
            bench::Get("opt_fresh").Cpu / bench::Get("opt_kept").Cpu;
}

// Fresh searches between the spread sources with 50 wormhole connections
// through Thera in the graph (Arg 1) against the same searches on the plain
// graph (Arg 0), measured in turn in the same run.
void BM_RouteWormholes(benchmark::State& state)
{
    const bool wormholes = state.range(0) != 0;
    // Without Thera the loop never runs and the links stay empty, so both Args measure the plain
    // graph.
    TSystem* thera = G->Universe().FoundSystem(TheraID);
    std::vector<TWormholeLink> links;
    const int n = G->Universe().Systems.Count();
    // Endpoints stepped by 211 modulo n, skipping Thera itself, until 50 links exist.
    for (int i = 0; thera && links.size() < 50; ++i) {
        TSystem* other = G->Universe().Systems.Objects((i * 211 + 17) % n);
        if (other != thera)
            links.push_back({0, thera, other, QString(), QString(), QString(), TShipSize::Capital,
                             QDateTime::currentDateTimeUtc().addDays(1), false});
    }
    // Arg 0 applies an empty list, so links from an earlier Arg 1 are gone as well.
    ApplyTravelEdges(G->Router(), {}, wormholes ? links : std::vector<TWormholeLink>());
    G->Router().KeepSearches = false;
    RouteRound(state, wormholes ? "wormholes/50" : "wormholes/0");
    // Requires Arg 0 to have run first, as the registration order below gives.
    if (wormholes && bench::Has("wormholes/0"))
        state.counters["with_over_without"] =
            bench::Get("wormholes/50").Cpu / bench::Get("wormholes/0").Cpu;
    G->Router().KeepSearches = true;
    ApplyTravelEdges(G->Router(), {}, {});
}

// The registration order matters for the ratio counters: fresh FindRoute before Boost, kept before
// fresh, and wormholes Arg 0 before Arg 1.
BENCHMARK(BM_FindRouteFresh)->Arg(2)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteWormholes)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostDijkstra)->Arg(2)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindRouteBoostInTurn)->Arg(2)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSearch)->Arg(2)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineBoostInTurn)->Arg(2)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StationLengthsKept)->Arg(2)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StationLengthsFresh)
    ->Arg(2)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_StationRulesKept)->Arg(2)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StationRulesFresh)->Arg(2)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionPairsKept)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RegionPairsFreshSample)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OptimiseKept)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimiseFresh)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Routes match when they have the same count and the same system at every position.
bool SameOrder(const TRoute& a, const TRoute& b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a.Stop(i).System != b.Stop(i).System)
            return false;
    return true;
}

// Ratios of CPU time: every measured piece runs on this thread, and CPU time
// is what other users of the machine disturb least.  Wall time is shown too.
void PrintSummary()
{
    using bench::Get;
    using bench::Has;
    std::printf("\n");
    // Only preferences 2 and 0 have Boost references.
    for (int preference : {2, 0}) {
        const std::string key = std::to_string(preference);
        if (Has("find/" + key) && Has("boost/" + key)) {
            std::printf("a. %s, cpu per search over %zu sources: FindRoute %.0f us, engine search "
                        "alone %.0f us, "
                        "Boost %.0f us\n",
                        PreferenceName(preference), Sources.size(), Get("find/" + key).Cpu * 1e6,
                        Get("engine/" + key).Cpu * 1e6, Get("boost/" + key).Cpu * 1e6);
            const std::string label = std::string("a. FindRoute fresh / Boost, in turn (") +
                                      PreferenceName(preference) + ")";
            if (Has("find_in_turn/" + key))
                bench::PrintRatio(label.c_str(), Get("find_in_turn/" + key),
                                  Get("boost_in_turn/" + key), 1.0, true, true);
            if (Has("engine/" + key)) {
                const std::string engine =
                    std::string("a. engine search / Boost (") + PreferenceName(preference) + ")";
                bench::PrintRatio(engine.c_str(), Get("engine/" + key), Get("boost/" + key), 0.8,
                                  true, true);
            }
        }
        if (Has("engine_in_turn/" + key)) {
            const std::string engine = std::string("a. engine search / Boost, in turn (") +
                                       PreferenceName(preference) + ")";
            bench::PrintRatio(engine.c_str(), Get("engine_in_turn/" + key),
                              Get("boost_engine_in_turn/" + key), 0.8, true, true);
        }
    }
    for (int preference : {2, 0}) {
        const std::string key = std::to_string(preference);
        if (Has("stations_kept/" + key) && Has("stations_fresh/" + key)) {
            // Vector equality compares the length for every target, in target order.
            const bool same = StationLengths[0][preference] == StationLengths[1][preference];
            std::printf("b. %s, %s to %zu station systems in other regions: kept %.1f ms, fresh "
                        "%.1f ms cpu; "
                        "results %s\n",
                        PreferenceName(preference), qPrintable(StationSource->Name),
                        StationTargets.size(), Get("stations_kept/" + key).Cpu * 1e3,
                        Get("stations_fresh/" + key).Cpu * 1e3, same ? "identical" : "DIFFER");
            const std::string label =
                std::string("b. station lengths fresh / kept (") + PreferenceName(preference) + ")";
            bench::PrintRatio(label.c_str(), Get("stations_fresh/" + key),
                              Get("stations_kept/" + key), 100.0, false, true);
        }
    }
    for (int preference : {2, 3}) {
        const std::string key = std::to_string(preference);
        if (Has("rules_kept/" + key) && Has("rules_fresh/" + key)) {
            const bool same = RuleLengths[0][preference] == RuleLengths[1][preference];
            // PreferenceName would report 3 as "shortest", so 3 gets its own label.
            std::printf("b. with 40 jump bridges and a region avoided (%s): kept %.1f ms, fresh "
                        "%.1f ms cpu; results %s\n",
                        preference == 3 ? "safest" : PreferenceName(preference),
                        Get("rules_kept/" + key).Cpu * 1e3, Get("rules_fresh/" + key).Cpu * 1e3,
                        same ? "identical" : "DIFFER");
            const std::string label = std::string("b. bridges + region, fresh / kept (") +
                                      (preference == 3 ? "safest" : PreferenceName(preference)) +
                                      ")";
            bench::PrintRatio(label.c_str(), Get("rules_fresh/" + key), Get("rules_kept/" + key),
                              100.0, false, true);
        }
    }
    if (Has("pairs_kept")) {
        const bench::TFigure total = Get("pairs_kept_total");
        // Measured against the goal of one kept pass over the whole universe in at most 3 s of
        // CPU.
        std::printf("c. %zu ordered pairs inside regions, kept: %.2f s wall, %.2f s cpu for the "
                    "whole universe "
                    "(goal <= 3 s on cpu: %s)\n",
                    RegionPairs.size(), total.Wall, total.Cpu,
                    total.Cpu <= 3.0 ? "met" : "NOT met");
        if (Has("pairs_fresh")) {
            // The extrapolation multiplies CPU per sampled pair by the pair count: 200 µs × 120000
            // pairs gives 24 s.
            std::printf("c. fresh: %.0f us cpu per pair on a sample of %zu pairs, extrapolated "
                        "%.0f s for all "
                        "(not run: minutes); sampled results %s\n",
                        Get("pairs_fresh").Cpu * 1e6, std::min(FreshPairSample, RegionPairs.size()),
                        Get("pairs_fresh").Cpu * double(RegionPairs.size()),
                        !PairsCompared ? "not compared"
                        : PairsDiffer  ? "DIFFER"
                                       : "identical");
            bench::PrintRatio("c. region pairs fresh / kept (per pair)", Get("pairs_fresh"),
                              Get("pairs_kept"), 50.0, false, true);
        }
    }
    if (Has("wormholes/0") && Has("wormholes/50"))
        bench::PrintRatio("e. fresh route with 50 wormhole connections / without",
                          Get("wormholes/50"), Get("wormholes/0"), 1.2, true, true);
    if (Has("opt_kept") && Has("opt_fresh")) {
        std::printf("d. optimiser, fixed start + %d free stops: kept %.1f ms, fresh %.1f ms cpu; "
                    "orders %s\n",
                    FreeStops, Get("opt_kept").Cpu * 1e3, Get("opt_fresh").Cpu * 1e3,
                    SameOrder(Optimised[0], Optimised[1]) ? "identical" : "DIFFER");
        bench::PrintRatio("d. optimiser fresh / kept", Get("opt_fresh"), Get("opt_kept"), 50.0,
                          false, true);
    }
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

    // Eight sources, or fewer if some slices yield no qualifying system.
    Sources = SpreadSystems(8);
    // Builds and checks each Boost reference before any benchmark; any mismatch ends the run
    // there.
    for (int preference : {2, 0}) {
        References[preference].Build(preference);
        VerifyAgainstBoost(preference);
    }
    FindStationTargets();
    FindRegionPairs();
    BuildPlan();
    // The verification left KeepSearches false; the benchmarks expect it true at their start.
    G->Router().KeepSearches = true;
    // Printing agreement is justified because VerifyAgainstBoost would have exited on any
    // difference.
    std::printf("universe: %d systems, %u vertices; %zu sources; Boost agrees on every distance\n",
                G->Universe().SystemCount, G->Router().PathFinder->VertexCount, Sources.size());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
