#pragma once
// Routes over the universe's jump graph: the path engine, the entry cost of
// each system, the cheapest route between two systems, routes through stops,
// and the waypoint order optimiser.
//
// A search's result (the predecessor of every vertex) is kept per source and
// security preference for the current thresholds (which also decide
// passability).  A change of thresholds drops what was kept; the answers are
// those of a fresh search.  Main thread only, except BuildPathGraph (the jump
// loader's thread, while the engine is Busy) and a copy made by CopyForJob,
// which belongs to the thread that runs the job.
//
// Two paths are kept apart: FoundPath, the scratch of every search, and
// RoutePath with Unreachable, the route the map shows, which only ShowRoute
// and ClearRoute change.  A search made for a distance column never touches
// what the map shows.
#include "model/bridges.h"
#include "model/route.h"
#include "model/stringlist.h"
#include "model/universe.h"
#include "model/wormholes.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TDijkstra;

// Which systems a route prefers; stored in corvane.cfg by these numbers.
enum class TSecurityPreference : uint8_t { High = 0, Low = 1, Shortest = 2, Safest = 3 };

class TRouter : public QObject {
    Q_OBJECT
public:
    // Universe is not owned and outlives the router's use of it.
    explicit TRouter(TUniverse& Universe, QObject* Parent = nullptr);
    ~TRouter() override;

    std::unique_ptr<TDijkstra> PathFinder;
    TSecurityPreference SecurityPreference = TSecurityPreference::Shortest;
    // The route shown on the maps: finish first, start last (ShowRoute).
    TObjectList<TSystem> RoutePath;
    bool Unreachable = false; // the shown route stops short of its finish
    // The last path FindRoute found: destination first, source last; only
    // the destination when it failed (nothing when no vertex stands for it).
    TObjectList<TSystem> FoundPath;
    // The jump bridges in the graph (ApplyBridges puts them there); the map
    // draws them.  Emptied with the graph when the universe is reloaded.
    std::vector<TJumpBridge> Bridges;
    // The wormhole connections in the graph (ApplyTravelEdges), likewise.
    std::vector<TWormholeLink> Wormholes;
    // Called with the jump count of the best order found so far.
    std::function<void(int32_t)> OnOptimizeProgress;
    // Asked between optimiser candidates: true ends the run, the order as
    // it was.
    std::function<bool()> OptimiseCancelled;
    // Kept searches: each search's predecessors are kept per source for the
    // current costs, so a repeated query reads them instead of searching.
    // Off only for measuring against fresh searches.
    bool KeepSearches = true;
    int64_t SearchesRun = 0; // searches actually executed

    TUniverse& Universe() const { return FUniverse; }

    // The cost of entering System: its threshold when not 1, else 1 or 5
    // by security preference and the system's security band.  Under
    // Safest every cost is SaferCost, times the threshold of an
    // avoided system.
    int32_t EntryCost(const TSystem* System) const;
    static int SecurityBand(double Security);
    // The game's safer rule in whole units: security 0.45 or more costs
    // 0.90, above 0.0 e^(0.15*50), 0.0 or less twice that, scaled so that
    // 0.90 is one unit (SaferHighCost, SaferLowCost, SaferNullCost).
    static int32_t SaferCost(double Security);
    static constexpr int32_t SaferHighCost = 1;
    static constexpr int32_t SaferLowCost = 2009;
    static constexpr int32_t SaferNullCost = 2 * SaferLowCost;
    // Systems avoided for a while besides the user's own choice (fresh
    // intel): each costs at least AvoidedThreshold.  A change drops the
    // kept searches.
    void SetTemporarilyAvoided(const QSet<const TSystem*>& Systems);
    const QSet<const TSystem*>& TemporarilyAvoided() const { return FTemporarilyAvoided; }
    // The cheapest route into FoundPath; false when none.
    bool FindRoute(TSystem* From, TSystem* To);
    // Systems on the cheapest route, both ends included; -1 when none.
    int32_t RouteLength(TSystem* From, TSystem* To);
    // RouteLength from From to each of To (Lengths[k] for To[k]), from one
    // search that stops once it has reached all of them; the search is not
    // kept.
    void RouteLengths(TSystem* From, const QList<TSystem*>& To, std::vector<int32_t>& Lengths);
    // The route through Stops in their order, each system once; false
    // when a leg has no route (Path keeps the legs before it).
    bool BuildRoute(const TRoute& Stops, TRoute& Path);
    // Reorders the free stops of Segment (see model/permute.h); false when it has
    // fewer than two stops.  Cancelled (OptimiseCancelled), Segment stays.
    bool OptimiseSegment(TRoute& Segment);
    // The plan with its free stops reordered segment by segment between
    // fixed stops.
    TRoute OptimiseStops(const TRoute& Plan);

    // The box of the route's systems in map coordinates; the universe's
    // extent while the route has fewer than two systems.
    TIntRect RouteRect() const;

    // Shows Path as the route: RoutePath (finish first), OnRoute on the
    // gate jump from each of its systems to the next, and Unreachable.
    // RouteShown follows.
    void ShowRoute(const TRoute& Path, bool NotReachable);
    // No route: RoutePath empty, no jump OnRoute, no banner.
    void ClearRoute() { ShowRoute(TRoute(), false); }

    // --- systems kept out of routes (systemBlocks and regionBlocks of
    // custom.db, through the universe's user store): each change is written
    // there, the thresholds are read back and ExclusionsChanged follows.
    // A write the file does not take throws (EUserStoreError) and changes
    // nothing. ---
    // Threshold AvoidedThreshold avoids System, BlockedThreshold blocks it.
    void StoreExclusion(TSystem* System, int32_t Threshold, const QString& Reason);
    void RemoveExclusion(TSystem* System);
    // A whole region, each of its systems at least at Threshold.
    void StoreRegionExclusion(TRegion* Region, int32_t Threshold, const QString& Reason);
    void RemoveRegionExclusion(TRegion* Region);
    // Reads the thresholds from custom.db again; throws when it cannot be
    // read (the thresholds stay as they were).
    void ReloadExclusions();

    // A router of its own for a job on another thread: the same graph
    // (bridges included), preference and entry costs as of now, frozen, so
    // that the job reads nothing the main thread changes meanwhile.  Null
    // while the graph is being built.  The universe must keep its systems
    // until the copy is gone (see AboutToReset).
    std::unique_ptr<TRouter> CopyForJob();
    bool IsCopy() const { return Copy; }

    // One vertex per system and one edge per jump, in list order; false
    // when Stop said so first.  Run while the path engine is busy.
    bool BuildPathGraph(const std::function<bool()>& Stop);
    // Drops the graph and the route (the universe is about to free its
    // systems); searches wait for the next BuildPathGraph and SetReady.
    void Reset();
    // The graph is complete: searches may run.
    void SetReady();

Q_SIGNALS:
    // Reset is about to drop the graph: jobs on a copy must end first.
    void AboutToReset();
    // The optimiser failed; Text says why (the user should see it).
    void ErrorReported(const QString& Text);
    // ShowRoute or ClearRoute changed the shown route.
    void RouteShown();
    // The avoided or blocked systems changed (or were read again): the map
    // marks them, the windows list them.
    void ExclusionsChanged();

private:
    struct TKeptSearch {
        int32_t Source = -1;
        int Preference = -1;
        uint64_t LastUse = 0;
        std::vector<int32_t> Previous; // vertex index of the predecessor, -1 none
    };
    const TKeptSearch* Search(TSystem* From);
    // One search from From with the current costs; throws when no vertex stands for From.
    // A whole search, or one that ends when every vertex of Until is final.
    void RunSearch(TSystem* From, std::span<const uint32_t> Until = {});
    void PrepareCosts();
    void NewEngine();
    // Write into custom.db, then the thresholds follow.
    void WriteExclusion(const std::function<void(TUserStore&)>& Write);

    TUniverse& FUniverse;
    QSet<const TSystem*> FTemporarilyAvoided;
    static int32_t FrozenEntryCost(void* Router, void* System);
    std::vector<TKeptSearch> KeptSearches;
    uint64_t KeptCostsVersion = ~uint64_t(0);
    // A copy's entry cost per vertex, fixed when it was made.
    std::vector<int32_t> FrozenCosts;
    bool Copy = false;
    uint64_t SearchClock = 0;
    uint64_t PreparedCostsVersion = ~uint64_t(0);
    int PreparedPreference = -1;
};
