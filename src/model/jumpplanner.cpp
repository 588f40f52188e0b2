/*
 * Plans capital-ship jump routes over a light-year graph. TJumpGrid sorts systems into cubes so a
 * range query looks only at nearby systems; the planner marks the systems a jump may end in,
 * builds a compressed edge list for one range at a time in UseRange, and searches it for each leg
 * between stops, breadth first for fewest jumps or layered by jump count for least fatigue. The
 * search vectors are reused across searches, with Generation telling current marks from old ones.
 * PlanSegment then replays the path found through JumpTimers for each leg's figures, and Sum
 * totals them.
 */
#include "model/jumpplanner.h"

#include "model/universe.h"

#include <limits>
#include <numeric>
#include <queue>
#include <tuple>

namespace {

// Figures closer than this (minutes) count as equal.
constexpr double Same = 1e-9;
// The grid's cubes: a ten light-year range looks at 11 x 11 rows of 11 cubes,
// a box not four times the sphere's volume.
constexpr double GridCell = 2;

// Wormhole systems have ids from 31000000 (Thera among them).
constexpr int32_t FirstWormholeID = 31000000;

// Below ten minutes fatigue counts as ten: what is left before a jump
// changes nothing further once it is under ten.
double Effective(double Fatigue)
{
    return std::max(Fatigue, 10.0);
}

// a before b: the first figure, then the second, then the third.
bool Before(double A1, int A2, double A3, double B1, int B2, double B3)
{
    // Ties within Same on a double fall through to the next figure; equal fatigue and jumps are
    // decided by travel minutes, and three equal figures give false.
    if (A1 < B1 - Same)
        return true;
    if (A1 > B1 + Same)
        return false;
    if (A2 != B2)
        return A2 < B2;
    return A3 < B3 - Same;
}

} // namespace

double LightYears(const TSystem* A, const TSystem* B)
{
    // Coordinates are in metres; long double keeps the difference of two large values before
    // dividing to light years.
    const long double dx = A->X - B->X, dy = A->Y - B->Y, dz = A->Z - B->Z;
    return double(std::sqrt(dx * dx + dy * dy + dz * dz) / MetresPerLightYear);
}

// Order lists system indices stably sorted by cube key, and OrderKeys the keys in that order, so
// the systems of one cube lie together.
void TJumpGrid::Build(const TUniverse& Universe, double CellLy)
{
    Cell = CellLy;
    const int n = Universe.Systems.Count();
    X.resize(size_t(n));
    Y.resize(size_t(n));
    Z.resize(size_t(n));
    CellOf.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const TSystem* s = Universe.Systems.Objects(i);
        X[size_t(i)] = double(s->X / MetresPerLightYear);
        Y[size_t(i)] = double(s->Y / MetresPerLightYear);
        Z[size_t(i)] = double(s->Z / MetresPerLightYear);
        CellOf[size_t(i)] =
            Key(int64_t(std::floor(X[size_t(i)] / Cell)), int64_t(std::floor(Y[size_t(i)] / Cell)),
                int64_t(std::floor(Z[size_t(i)] / Cell)));
    }
    Order.resize(size_t(n));
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(),
                     [&](int a, int b) { return CellOf[size_t(a)] < CellOf[size_t(b)]; });
    OrderKeys.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        OrderKeys[size_t(i)] = CellOf[size_t(Order[size_t(i)])];
}

// Open is fixed by the rules at construction; Systems holds the universe's systems in list order,
// which ListIndex must match.
TJumpPlanner::TJumpPlanner(const TUniverse& UniverseModel, const TJumpRules& JumpRules)
    : Universe(UniverseModel), FRules(JumpRules)
{
    const int n = Universe.Systems.Count();
    Systems.resize(size_t(n));
    Open.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        Systems[size_t(i)] = Universe.Systems.Objects(i);
        Open[size_t(i)] = ClosedReason(Systems[size_t(i)]).isEmpty();
    }
    Grid.Build(Universe, GridCell);
}

// The first match wins: wormhole ids, security at or above HighSecurity, a closed region, then a
// closed system, names compared without case. Plan shows this text in its error.
QString TJumpPlanner::ClosedReason(const TSystem* System) const
{
    if (System->SystemID >= FirstWormholeID)
        return QStringLiteral("wormhole space");
    if (System->Security >= FRules.HighSecurity())
        return QStringLiteral("high security %1").arg(FormatSecurity(System->Security));
    if (System->Region &&
        FRules.ClosedRegions().contains(System->Region->Name, Qt::CaseInsensitive))
        return System->Region->Name;
    if (FRules.ClosedSystems().contains(System->Name, Qt::CaseInsensitive))
        return System->Name;
    return {};
}

bool TJumpPlanner::Allowed(const TSystem* System) const
{
    const int i = System->ListIndex;
    // A system whose ListIndex does not point back to itself counts as closed.
    return i >= 0 && size_t(i) < Open.size() && Systems[size_t(i)] == System ? Open[size_t(i)] != 0
                                                                             : false;
}

// When the double distance is farther than Margin from Ly, the test d <= Ly cannot flip, so the
// cheaper figure is used and also stored in Lengths.
double TJumpPlanner::Measure(int I, int J, double Ly) const
{
    // Doubles decide where the exact measure cannot differ; near the edge
    // of the range the exact measure does.
    const double d = std::sqrt(Grid.Distance2(I, J));
    if (std::fabs(d - Ly) > TJumpGrid::Margin)
        return d;
    return LightYears(Systems[size_t(I)], Systems[size_t(J)]);
}

// The graph is rebuilt only for a new range. The edges of i are Targets[Offsets[i]] up to
// Offsets[i+1]: if system 0 has three neighbours, Offsets[0] is 0 and Offsets[1] is 3. Only open
// systems are targets, while a closed system still has edges out of it, so a route may start
// there.
void TJumpPlanner::UseRange(double Ly)
{
    if (Ly == GraphRange)
        return;
    GraphRange = Ly;
    const int n = int(Systems.size());
    Offsets.assign(size_t(n) + 1, 0);
    Targets.clear();
    Lengths.clear();
    for (int i = 0; i < n; ++i) {
        Offsets[size_t(i)] = int(Targets.size());
        Grid.ForCandidates(i, Ly, [&](int j) {
            if (j == i || !Open[size_t(j)])
                return;
            const double d = Measure(i, j, Ly);
            if (d <= Ly) {
                Targets.push_back(j);
                Lengths.push_back(d);
            }
        });
    }
    Offsets[size_t(n)] = int(Targets.size());
}

// Unlike UseRange this lists closed systems too, flagged by Open; nearest first, then by name. A
// centre not of this universe gives an empty list.
std::vector<TJumpReach> TJumpPlanner::InRange(const TSystem* Centre, double Ly) const
{
    std::vector<TJumpReach> found;
    const int c = Centre->ListIndex;
    if (c < 0 || size_t(c) >= Systems.size() || Systems[size_t(c)] != Centre)
        return found;
    Grid.ForCandidates(c, Ly, [&](int j) {
        if (j == c)
            return;
        const double d = Measure(c, j, Ly);
        if (d <= Ly)
            found.push_back({Systems[size_t(j)], d, Open[size_t(j)] != 0});
    });
    std::sort(found.begin(), found.end(), [](const TJumpReach& a, const TJumpReach& b) {
        return a.Ly != b.Ly ? a.Ly < b.Ly : a.System->Name < b.System->Name;
    });
    return found;
}

bool TJumpPlanner::Midpoint(const TJumpRequest& Request, int Index, int Target) const
{
    if (Index == Target)
        return true;
    const TSystem* s = Systems[size_t(Index)];
    if (Request.Avoid.contains(s))
        return false;
    // The segment's target is always allowed; any other system is refused when avoided or, with
    // StationsOnly, when it has no station.
    return !Request.StationsOnly || !s->Stations.isEmpty();
}

TJumpPlan TJumpPlanner::Plan(const TJumpRequest& Request)
{
    TJumpPlan plan;
    if (!Request.Ship || Request.Stops.size() < 2) {
        plan.Error = QStringLiteral("a plan needs a ship class, a start and a destination");
        return plan;
    }
    // Each stop must be a system of this universe, and every stop after the first must be open
    // unless it repeats the one before.
    for (const TSystem* s : Request.Stops)
        if (!s || s->ListIndex < 0 || size_t(s->ListIndex) >= Systems.size() ||
            Systems[size_t(s->ListIndex)] != s) {
            plan.Error = QStringLiteral("a stop is not a system of this universe");
            return plan;
        }
    plan.RangeLy = Request.Ship->Range(Request.Skills);
    for (qsizetype i = 1; i < Request.Stops.size(); ++i) {
        const TSystem* s = Request.Stops[i];
        if (s != Request.Stops[i - 1] && !Allowed(s)) {
            plan.Error = QStringLiteral("no jump may end in %1 (%2)").arg(s->Name, ClosedReason(s));
            return plan;
        }
    }
    // Preferring less fatigue looks at plans of up to twice the fewest jumps:
    // beyond that, hops of a light year or two shave minutes off the fatigue
    // at the price of dozens of jumps and their fuel.
    TJumpPlan fewest;
    if (Request.PreferLessFatigue) {
        TJumpRequest first = Request;
        first.PreferLessFatigue = false;
        fewest = Plan(first);
        if (!fewest.Found)
            return fewest;
        // The cap counts jumps over the whole plan: fewest with 4 legs gives 8, and LeastFatigue
        // subtracts the jumps made in earlier segments.
        JumpCap = std::max(2 * int(fewest.Legs.size()), 2);
    }
    UseRange(plan.RangeLy);
    TSegmentStart at;
    // Negative starting fatigue counts as 0.
    at.Fatigue = std::max(0.0, Request.Fatigue);
    for (qsizetype i = 1; i < Request.Stops.size(); ++i) {
        const int a = Request.Stops[i - 1]->ListIndex, b = Request.Stops[i]->ListIndex;
        if (!PlanSegment(Request, a, b, at, plan.Legs)) {
            plan.Legs.clear();
            plan.Error = QStringLiteral("no jump route from %1 to %2 within %3 ly")
                             .arg(Request.Stops[i - 1]->Name, Request.Stops[i]->Name)
                             .arg(plan.RangeLy);
            return plan;
        }
    }
    plan.Found = true;
    Sum(plan, at);
    // Past the 300-minute cap every way arrives with the same fatigue: a
    // plan with more jumps and no less fatigue is no better.
    if (Request.PreferLessFatigue &&
        !Before(plan.ArrivalFatigue, int(plan.Legs.size()), plan.TravelMinutes,
                fewest.ArrivalFatigue, int(fewest.Legs.size()), fewest.TravelMinutes))
        return fewest;
    return plan;
}

// With no legs (every stop the same system) arrival fatigue is the state End carries, the starting
// fatigue.
void TJumpPlanner::Sum(TJumpPlan& Plan, const TSegmentStart& End)
{
    for (const TJumpLeg& leg : Plan.Legs) {
        Plan.TotalLy += leg.Ly;
        Plan.Fuel += leg.Fuel;
        Plan.TravelMinutes += leg.Wait;
        Plan.ArrivalFatigue = leg.Fatigue;
    }
    if (Plan.Legs.empty())
        Plan.ArrivalFatigue = End.Fatigue;
}

// The search finds the path; the legs are then recomputed with exact distances, and At carries
// fatigue, wait, travel and jump count into the next segment.
bool TJumpPlanner::PlanSegment(const TJumpRequest& Request, int A, int B, TSegmentStart& At,
                               std::vector<TJumpLeg>& Legs)
{
    if (A == B)
        return true;
    const TLabel start{-1, At.Jumps, At.Fatigue, At.Fatigue, At.Wait, At.Travel};
    const std::vector<int> path = Request.PreferLessFatigue ? LeastFatigue(Request, A, B, start)
                                                            : FewestJumps(Request, A, B, start);
    if (path.empty())
        return false;
    // The legs' figures from the formulas, along the path found.
    const double bonus = Request.Ship->FatigueBonus;
    for (size_t k = 1; k < path.size(); ++k) {
        TJumpLeg leg;
        leg.From = Systems[size_t(path[k - 1])];
        leg.To = Systems[size_t(path[k])];
        leg.Ly = LightYears(leg.From, leg.To);
        leg.Fuel = Request.Ship->Fuel(leg.Ly, Request.Skills);
        // A leg's Wait is the reactivation left by the jump before it, as carried in At.
        leg.Wait = At.Wait;
        const TJumpTimers t = JumpTimers(At.Fatigue, leg.Ly, bonus);
        leg.Reactivation = t.Reactivation;
        leg.Fatigue = t.Fatigue;
        Legs.push_back(leg);
        At.Travel += At.Wait;
        At.Wait = t.Reactivation;
        // The fatigue left once reactivation is waited out, at least 0: fatigue 30 with
        // reactivation 5 leaves 25 for the next jump.
        At.Fatigue = std::max(0.0, t.Fatigue - t.Reactivation);
        ++At.Jumps;
    }
    return true;
}

// Mirrors the replay in PlanSegment: the next jump starts from Next, and travel adds the wait
// before this jump, so searched and replayed figures agree.
TJumpPlanner::TLabel TJumpPlanner::Jump(const TLabel& From, int Parent, double Ly, double Bonus)
{
    const TJumpTimers t = JumpTimers(From.Next, Ly, Bonus);
    return TLabel{Parent,         From.Jumps + 1,
                  t.Fatigue,      std::max(0.0, t.Fatigue - t.Reactivation),
                  t.Reactivation, From.Travel + From.Reactivation};
}

bool TJumpPlanner::Better(const TLabel& New, const TLabel& Old, bool Destination)
{
    // At the destination the fatigue on arrival counts; at a midpoint what
    // is left of it when the drive may jump again.
    return Destination
               ? Before(New.Fatigue, New.Jumps, New.Travel, Old.Fatigue, Old.Jumps, Old.Travel)
               : Before(Effective(New.Next), New.Jumps, New.Travel, Effective(Old.Next), Old.Jumps,
                        Old.Travel);
}

// Bumping Generation voids every Seen mark without clearing; when it wraps to 0 all marks are
// cleared and it restarts at 1, so no old mark can match.
void TJumpPlanner::NextGeneration(size_t Layers)
{
    if (Layer.size() < Layers) {
        Layer.resize(Layers);
        for (auto& l : Layer)
            l.Labels.resize(Systems.size());
        for (auto& l : Layer)
            l.Seen.resize(Systems.size(), 0);
    }
    if (++Generation == 0) {
        for (auto& l : Layer)
            std::fill(l.Seen.begin(), l.Seen.end(), 0);
        Generation = 1;
    }
}

std::vector<int> TJumpPlanner::FewestJumps(const TJumpRequest& Request, int A, int B,
                                           const TLabel& Start)
{
    // Breadth first: all systems one jump out, then two ..., each keeping
    // the best of the ways of that many jumps (layers of the previous jump
    // count are complete before a system of the next one is expanded).
    NextGeneration(1);
    std::vector<TLabel>& labels = Layer[0].Labels;
    std::vector<uint32_t>& seen = Layer[0].Seen;
    labels[size_t(A)] = Start;
    seen[size_t(A)] = Generation;
    const double bonus = Request.Ship->FatigueBonus;
    std::vector<int> frontier{A}, next;
    // The loop ends at the first layer that reaches B, which therefore has the fewest jumps.
    while (!frontier.empty() && seen[size_t(B)] != Generation) {
        next.clear();
        for (int u : frontier) {
            const TLabel from = labels[size_t(u)];
            for (int e = Offsets[size_t(u)]; e < Offsets[size_t(u) + 1]; ++e) {
                const int v = Targets[size_t(e)];
                if (!Midpoint(Request, v, B))
                    continue;
                const TLabel label = Jump(from, u, Lengths[size_t(e)], bonus);
                TLabel& old = labels[size_t(v)];
                if (seen[size_t(v)] != Generation) {
                    seen[size_t(v)] = Generation;
                    old = label;
                    next.push_back(v);
                } else if (old.Jumps == label.Jumps && Better(label, old, v == B)) {
                    old = label;
                }
            }
        }
        frontier.swap(next);
    }
    std::vector<int> path;
    if (seen[size_t(B)] != Generation)
        return path;
    for (int v = B; v != -1; v = labels[size_t(v)].Parent)
        path.push_back(v);
    std::reverse(path.begin(), path.end());
    return path;
}

bool TJumpPlanner::Passes(int K, int U, int V) const
{
    // Follows parents back from U through layers K down to 0; true when V lies on the way already
    // taken to U.
    for (int k = K, w = U; k >= 0; w = Layer[size_t(k)].Labels[size_t(w)].Parent, --k)
        if (w == V)
            return true;
    return false;
}

std::vector<int> TJumpPlanner::LeastFatigue(const TJumpRequest& Request, int A, int B,
                                            const TLabel& Start)
{
    // Layer k holds, for every system, the best way there in k jumps; the
    // destination's best over all layers wins.
    const int most = JumpCap - Start.Jumps;
    if (most < 1)
        return {};
    NextGeneration(size_t(most) + 1);
    Layer[0].Labels[size_t(A)] = Start;
    Layer[0].Seen[size_t(A)] = Generation;
    const double bonus = Request.Ship->FatigueBonus;
    std::vector<int> frontier{A}, next;
    int bestLayer = -1;
    for (int k = 0; k < most && !frontier.empty(); ++k) {
        std::vector<TLabel>& labels = Layer[size_t(k) + 1].Labels;
        std::vector<uint32_t>& seen = Layer[size_t(k) + 1].Seen;
        next.clear();
        for (int u : frontier) {
            const TLabel from = Layer[size_t(k)].Labels[size_t(u)];
            for (int e = Offsets[size_t(u)]; e < Offsets[size_t(u) + 1]; ++e) {
                const int v = Targets[size_t(e)];
                if (!Midpoint(Request, v, B))
                    continue;
                const TLabel label = Jump(from, u, Lengths[size_t(e)], bonus);
                const bool first = seen[size_t(v)] != Generation;
                // Back and forth between two systems only waits out fatigue:
                // a way never passes a system twice.
                if ((!first && !Better(label, labels[size_t(v)], v == B)) || Passes(k, u, v))
                    continue;
                labels[size_t(v)] = label;
                if (first) {
                    seen[size_t(v)] = Generation;
                    // The destination is never expanded, so no way passes through it to return
                    // later.
                    if (v != B)
                        next.push_back(v);
                }
            }
        }
        // Each layer's way to B is compared with the best of earlier layers by arrival fatigue,
        // then jumps, then travel.
        if (seen[size_t(B)] == Generation &&
            (bestLayer < 0 ||
             Better(labels[size_t(B)], Layer[size_t(bestLayer)].Labels[size_t(B)], true)))
            bestLayer = k + 1;
        frontier.swap(next);
    }
    std::vector<int> path;
    if (bestLayer < 0)
        return path;
    // The parent of a system in layer k lies in layer k - 1, so the walk steps down one layer per
    // system.
    for (int k = bestLayer, v = B; k >= 0; v = Layer[size_t(k)].Labels[size_t(v)].Parent, --k)
        path.push_back(v);
    std::reverse(path.begin(), path.end());
    return path;
}
