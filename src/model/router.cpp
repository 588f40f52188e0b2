// Routes over the jump graph: entry costs, the cheapest route between two
// systems, routes through stops, and the waypoint order optimiser.
#include "model/router.h"

#include "db/userstore.h"
#include "dijkstra/dijkstra.h"
#include "library/functions.h"
#include "model/permute.h"
#include "model/routeinfo.h"
#include "model/universe.h"

#include <algorithm>
#include <optional>

namespace {

// Sources kept at once: the optimiser cycles through a dozen stops, the
// tools walk one source at a time.
constexpr size_t KeptSearchLimit = 64;

// Vertices of the graph stand for systems.  The search asks for the cost of
// every edge it relaxes: it reads the cost the router worked out for the
// system before the search began.
int32_t SystemEntryCost(void*, void* data)
{
    return static_cast<const TSystem*>(data)->CachedEntryCost;
}

// The graph stores a weight per edge that the search never reads.
float UnitCost(TCustomVertex*, int32_t)
{
    return 1.0f;
}

} // namespace

TRouter::TRouter(TUniverse& Source, QObject* Parent) : QObject(Parent), FUniverse(Source)
{
    NewEngine();
}

TRouter::~TRouter() = default;

void TRouter::NewEngine()
{
    PathFinder = std::make_unique<TDijkstra>();
    PathFinder->Busy = true;
    PathFinder->OnEdgeCost = TEdgeCost{&SystemEntryCost, this};
}

void TRouter::Reset()
{
    // The graph's vertices point at systems about to be freed; the jump
    // loader builds a new one.
    Q_EMIT AboutToReset();
    RoutePath.Clear();
    FoundPath.Clear();
    Bridges.clear();
    Wormholes.clear();
    NewEngine();
}

void TRouter::SetReady()
{
    PathFinder->Busy = false;
}

bool TRouter::BuildPathGraph(const std::function<bool()>& Stop)
{
    TDijkstra& graph = *PathFinder;
    for (const auto& line : FUniverse.Systems) {
        if (Stop())
            return false;
        auto* vertex = new TWeightedVertex;
        vertex->OnCost = &UnitCost;
        vertex->Data = line.Object;
        vertex->SetLabel(line.Object->Name);
        // Rebuilt with the same systems (bridges applied), the indices stay:
        // unchanged, they are not written, as a job's copy may read them.
        const int32_t index = graph.AddVertex(vertex);
        if (line.Object->VertexIndex != index)
            line.Object->VertexIndex = index;
    }
    for (const auto& line : FUniverse.Systems) {
        if (Stop())
            return false;
        TCustomVertex* from = graph.GetVertex(uint32_t(line.Object->VertexIndex));
        for (const auto& jump : line.Object->Jumps)
            from->AddWeightedNeighbour(graph.GetVertex(uint32_t(jump->ToSystem->VertexIndex)),
                                       float(jump->ToSystem->Threshold()));
    }
    return true;
}

int TRouter::SecurityBand(double Security)
{
    // The product is formed in extended precision, where it is exact: a
    // stored 0.45 lies slightly above 0.45 and must land in band 5.
    return int(RoundHalfEven(static_cast<long double>(Security) * 10.0L));
}

// The safer rule prices a high-security system at 0.90 and a low-security
// one at e^7.5 = 1808.04, 2008.94 times as much.  The search adds integers,
// so 0.90 becomes one unit and e^7.5 the nearest whole number of units,
// 2009.  Two routes then compare as under the real-valued rule unless their
// high-security counts differ by 2009 or more per low-security system
// traded: the universe has far fewer high-security systems than that.  The
// largest sums stay well inside the range where the engine's 32-bit float
// distances hold integers exactly (2^24).
int32_t TRouter::SaferCost(double Security)
{
    switch (SecurityClass(Security)) {
    case TSecurityClass::High: return SaferHighCost;
    case TSecurityClass::Low: return SaferLowCost;
    default: return SaferNullCost;
    }
}

void TRouter::SetTemporarilyAvoided(const QSet<const TSystem*>& Systems)
{
    if (Systems == FTemporarilyAvoided)
        return;
    FTemporarilyAvoided = Systems;
    ++FUniverse.CostsVersion; // the entry costs are prepared again
}

int32_t TRouter::EntryCost(const TSystem* System) const
{
    int32_t threshold = System->Threshold();
    if (threshold < AvoidedThreshold && FTemporarilyAvoided.contains(System))
        threshold = AvoidedThreshold;
    // Wormhole space has no security of its own to speak of: it costs as
    // null security does.
    const double security = System->IsWormholeSpace() ? -1.0 : System->Security;
    if (SecurityPreference == TSecurityPreference::Safest) {
        // An avoided system counts its threshold times, as an ordinary
        // system does under the other preferences: avoiding a low-security
        // system must not make it cheaper.  A blocked one is never entered.
        if (threshold >= BlockedThreshold)
            return threshold;
        const int64_t cost = int64_t(threshold) * SaferCost(security);
        return int32_t(std::min<int64_t>(cost, BlockedThreshold - 1));
    }
    if (threshold != 1)
        return threshold;
    const int band = SecurityBand(security);
    switch (SecurityPreference) {
    case TSecurityPreference::High: return band <= 4 ? 5 : 1;
    case TSecurityPreference::Low: return band >= 6 ? 5 : 1;
    default: return 1;
    }
    return 1;
}

void TRouter::PrepareCosts()
{
    if (PreparedCostsVersion == FUniverse.CostsVersion &&
        PreparedPreference == int(SecurityPreference) && PathFinder->HasPreparedCosts())
        return;
    for (const auto& line : FUniverse.Systems) {
        TSystem* system = line.Object;
        system->CachedEntryCost = EntryCost(system);
        if (TCustomVertex* v = PathFinder->GetVertex(uint32_t(system->VertexIndex)))
            v->Enabled = system->IsPassable();
    }
    PathFinder->PrepareCosts();
    PreparedCostsVersion = FUniverse.CostsVersion;
    PreparedPreference = int(SecurityPreference);
}

int32_t TRouter::FrozenEntryCost(void* Router, void* System)
{
    return static_cast<const TRouter*>(Router)
        ->FrozenCosts[size_t(static_cast<const TSystem*>(System)->VertexIndex)];
}

std::unique_ptr<TRouter> TRouter::CopyForJob()
{
    if (!PathFinder || PathFinder->Busy)
        return nullptr;
    PrepareCosts();
    auto copy = std::make_unique<TRouter>(FUniverse);
    copy->Copy = true;
    copy->SecurityPreference = SecurityPreference;
    copy->KeepSearches = KeepSearches;
    copy->Bridges = Bridges;
    copy->Wormholes = Wormholes;
    TDijkstra& from = *PathFinder;
    TDijkstra& to = *copy->PathFinder;
    copy->FrozenCosts.resize(from.VertexCount);
    for (uint32_t i = 0; i < from.VertexCount; ++i) {
        const TCustomVertex* v = from.Vertices[i];
        auto* vertex = new TWeightedVertex;
        vertex->OnCost = &UnitCost;
        vertex->Data = v->Data;
        vertex->Label = v->Label;
        vertex->Enabled = v->Enabled;
        to.AddVertex(vertex);
        copy->FrozenCosts[i] = static_cast<const TSystem*>(v->Data)->CachedEntryCost;
    }
    // Edges in the same order: ties between equal routes fall the same way.
    for (uint32_t i = 0; i < from.VertexCount; ++i) {
        TCustomVertex* v = from.Vertices[i];
        for (uint32_t k = 0; k < v->NeighbourCount; ++k)
            to.Vertices[i]->AddWeightedNeighbour(to.Vertices[uint32_t(v->Neighbours[k]->Index)],
                                                 v->GetWeight(int32_t(k)));
    }
    to.OnEdgeCost = TEdgeCost{&FrozenEntryCost, copy.get()};
    to.Busy = false;
    return copy;
}

const TRouter::TKeptSearch* TRouter::Search(TSystem* From)
{
    // A copy's costs never change.
    if (!Copy && KeptCostsVersion != FUniverse.CostsVersion) {
        KeptSearches.clear();
        KeptCostsVersion = FUniverse.CostsVersion;
    }
    const int preference = int(SecurityPreference);
    for (TKeptSearch& kept : KeptSearches) {
        if (kept.Source == From->VertexIndex && kept.Preference == preference) {
            kept.LastUse = ++SearchClock;
            return &kept;
        }
    }
    RunSearch(From);

    TKeptSearch* slot = nullptr;
    if (KeptSearches.size() < KeptSearchLimit) {
        slot = &KeptSearches.emplace_back();
    } else {
        slot = &*std::min_element(
            KeptSearches.begin(), KeptSearches.end(),
            [](const TKeptSearch& a, const TKeptSearch& b) { return a.LastUse < b.LastUse; });
    }
    slot->Source = From->VertexIndex;
    slot->Preference = preference;
    slot->LastUse = ++SearchClock;
    slot->Previous = PathFinder->Predecessors();
    return slot;
}

void TRouter::RunSearch(TSystem* From, std::span<const uint32_t> Until)
{
    // A copy's costs were frozen when it was made: the engine asks them of
    // FrozenEntryCost, and nothing of the shared systems is written.
    if (!Copy)
        PrepareCosts();
    if (From->VertexIndex < 0)
        throw EAssertionFailed("no vertex stands for " + From->Name.toStdString());
    // Throws when From is out of the graph; no Until: the whole search.
    PathFinder->SearchUntil(uint32_t(From->VertexIndex), Until);
    ++SearchesRun;
}

bool TRouter::FindRoute(TSystem* From, TSystem* To)
{
    if (PathFinder->Busy) {
        // The graph is still being built on the loader's thread: no route
        // yet, and nothing of the graph is touched.
        FoundPath.Clear();
        FoundPath.Add(To->Name, To);
        return false;
    }
    try {
        if (KeepSearches && From->VertexIndex >= 0) {
            const TKeptSearch* kept = Search(From);
            FoundPath.Clear();
            for (int32_t i = To->VertexIndex; i >= 0; i = kept->Previous[size_t(i)]) {
                auto* system = static_cast<TSystem*>(PathFinder->Vertices[size_t(i)]->Data);
                FoundPath.Add(system->Name, system);
            }
        } else {
            // A search of its own, walked back at once.  Passability and entry
            // costs are prepared only when they changed (any change of a
            // threshold or of the preference moves the costs version); a
            // copy's were fixed when it was made.
            RunSearch(From);
            FoundPath.Clear();
            if (To->VertexIndex >= 0 && uint32_t(To->VertexIndex) < PathFinder->VertexCount)
                for (int32_t i = To->VertexIndex; i >= 0; i = PathFinder->PreviousOf(uint32_t(i))) {
                    auto* system = static_cast<TSystem*>(PathFinder->Vertices[size_t(i)]->Data);
                    FoundPath.Add(system->Name, system);
                }
        }
    } catch (const std::exception&) {
        return false;
    }
    return FoundPath.Count() > 1;
}

int32_t TRouter::RouteLength(TSystem* From, TSystem* To)
{
    if (!FindRoute(From, To))
        return -1;
    const int32_t n = FoundPath.Count();
    FoundPath.Clear();
    return n;
}

void TRouter::RouteLengths(TSystem* From, const QList<TSystem*>& To, std::vector<int32_t>& Lengths)
{
    Lengths.assign(size_t(To.size()), -1);
    if (PathFinder->Busy || To.isEmpty())
        return;
    std::vector<uint32_t> targets;
    targets.reserve(size_t(To.size()));
    for (const TSystem* s : To)
        if (s->VertexIndex >= 0 && uint32_t(s->VertexIndex) < PathFinder->VertexCount)
            targets.push_back(uint32_t(s->VertexIndex));
    if (targets.empty())
        return;
    try {
        RunSearch(From, targets);
    } catch (const std::exception&) {
        return;
    }
    // Systems on each route, counted back from its end as FindRoute walks it.
    for (qsizetype k = 0; k < To.size(); ++k) {
        const int32_t end = To[k]->VertexIndex;
        if (end < 0 || uint32_t(end) >= PathFinder->VertexCount)
            continue;
        int32_t n = 0;
        for (int32_t i = end; i >= 0; i = PathFinder->PreviousOf(uint32_t(i)))
            ++n;
        if (n > 1)
            Lengths[size_t(k)] = n;
    }
}

bool TRouter::BuildRoute(const TRoute& Stops, TRoute& Path)
{
    Path.Clear();
    const TSystem* prev = nullptr;
    for (int k = 0; k + 1 < Stops.Count(); ++k) {
        if (!FindRoute(Stops.Stop(k).System, Stops.Stop(k + 1).System))
            return false;
        for (int i = FoundPath.Count() - 1; i >= 0; --i) {
            TSystem* s = FoundPath.Objects(i);
            if (s == prev)
                continue;
            Path.Add(s->Name, TRouteSystem{s, rkWaypoint, true});
            prev = s;
        }
    }
    return true;
}

bool TRouter::OptimiseSegment(TRoute& Segment)
{
    if (Segment.Count() < 2)
        return false;
    TRoute original;
    original.Assign(Segment);
    std::optional<TRoute::TEntry> start, end;
    if (Segment.Stop(0).Fixed)
        start = Segment.Entries.takeFirst();
    if (!Segment.IsEmpty() && Segment.Entries.last().Stop.Fixed)
        end = Segment.Entries.takeLast();
    try {
        if (Segment.Count() > 1) {
            TPermuter permuter;
            permuter.Init(Segment);
            int32_t best = -1;
            bool bestComplete = false;
            TRoute bestOrder, candidate, path;
            bool improved = true;
            while (improved) {
                improved = false;
                while (permuter.Next(candidate)) {
                    if (OptimiseCancelled && OptimiseCancelled()) {
                        Segment.Assign(original);
                        return true;
                    }
                    if (start)
                        candidate.Entries.prepend(*start);
                    if (end)
                        candidate.Entries.append(*end);
                    const bool complete = BuildRoute(candidate, path);
                    if (start)
                        candidate.Entries.removeFirst();
                    if (end)
                        candidate.Entries.removeLast();
                    // An order with a leg that has no route (a stop twice in
                    // a row among them) never beats one that can be routed:
                    // its short partial path would otherwise win, and a round
                    // trip would lose its return.  The unchanged order is the
                    // first best either way.
                    const int32_t length = path.Count();
                    if (best < 0 || (complete && (!bestComplete || length < best))) {
                        improved = true;
                        best = length;
                        bestComplete = complete;
                        bestOrder.Assign(candidate);
                        if (complete && OnOptimizeProgress)
                            OnOptimizeProgress(length - 1);
                    }
                }
                permuter.Init(bestOrder);
            }
            Segment.Assign(bestOrder);
        }
    } catch (const std::exception& e) {
        Q_EMIT ErrorReported(
            QStringLiteral("route optimization failed: %1").arg(QString::fromUtf8(e.what())));
        Segment.Assign(original);
        return true;
    }
    if (start)
        Segment.Insert(0, QStringLiteral("start"), start->Stop);
    if (end)
        Segment.Add(QStringLiteral("end"), end->Stop);
    return true;
}

TRoute TRouter::OptimiseStops(const TRoute& Plan)
{
    TRoute result, segment;
    std::optional<TRouteSystem> anchor;
    auto closeSegment = [&] {
        if (anchor)
            segment.Insert(0, anchor->System->Name, *anchor);
        OptimiseSegment(segment);
        AppendStops(result, segment);
        segment.Clear();
    };
    for (const TRoute::TEntry& p : Plan.Entries) {
        if (p.Stop.Fixed) {
            if (segment.IsEmpty()) {
                result.Add(p.Stop.System->Name, p.Stop);
            } else {
                segment.Add(p.Stop.System->Name, p.Stop);
                closeSegment();
            }
            anchor = p.Stop;
        } else {
            segment.Add(p.Stop.System->Name, p.Stop);
        }
    }
    if (!segment.IsEmpty())
        closeSegment();
    return result;
}

void TRouter::WriteExclusion(const std::function<void(TUserStore&)>& Write)
{
    if (!FUniverse.UserStore)
        throw EAssertionFailed("no user store for the exclusions");
    Write(*FUniverse.UserStore);
    ReloadExclusions();
}

void TRouter::StoreExclusion(TSystem* System, int32_t Threshold, const QString& Reason)
{
    WriteExclusion(
        [&](TUserStore& Store) { Store.StoreExclusion(System->SystemID, Threshold, Reason); });
}

void TRouter::RemoveExclusion(TSystem* System)
{
    WriteExclusion([&](TUserStore& Store) { Store.RemoveExclusion(System->SystemID); });
}

void TRouter::StoreRegionExclusion(TRegion* Region, int32_t Threshold, const QString& Reason)
{
    WriteExclusion([&](TUserStore& Store) {
        Store.StoreRegionExclusion(Region->RegionID, Threshold, Reason);
    });
}

void TRouter::RemoveRegionExclusion(TRegion* Region)
{
    WriteExclusion([&](TUserStore& Store) { Store.RemoveRegionExclusion(Region->RegionID); });
}

void TRouter::ReloadExclusions()
{
    FUniverse.LoadThresholds();
    Q_EMIT ExclusionsChanged();
}

TIntRect TRouter::RouteRect() const
{
    if (RoutePath.Count() < 2)
        return FUniverse.MapExtent;
    TIntRect r{2147483647, 2147483647, -2147483647, -2147483647};
    for (const auto& line : RoutePath) {
        r.Left = std::min(r.Left, line.Object->MapX);
        r.Right = std::max(r.Right, line.Object->MapX);
        r.Top = std::min(r.Top, line.Object->MapY);
        r.Bottom = std::max(r.Bottom, line.Object->MapY);
    }
    return r;
}

void TRouter::ShowRoute(const TRoute& Path, bool NotReachable)
{
    for (const auto& line : FUniverse.Systems)
        for (const auto& jump : line.Object->Jumps)
            jump->OnRoute = false;
    // A neighbour without a gate jump was reached by a jump bridge: no
    // jump to mark.
    TSystem* prev = nullptr;
    for (const TRoute::TEntry& e : Path.Entries) {
        TSystem* s = e.Stop.System;
        if (prev)
            if (TJump* jump = prev->FindJump(s))
                jump->OnRoute = true;
        prev = s;
    }
    RoutePath.Clear();
    for (int i = Path.Count() - 1; i >= 0; --i)
        RoutePath.Add(Path.Stop(i).System->Name, Path.Stop(i).System);
    Unreachable = NotReachable;
    Q_EMIT RouteShown();
}
