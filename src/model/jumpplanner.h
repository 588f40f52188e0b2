#pragma once
// Capital jumps through the universe: light-year distances, the systems in
// range of a system (through a grid of cubes, not all pairs), and the plan of
// a trip by jump drive with its fuel, reactivation and fatigue.
//
// The planner keeps the range graph of the last range it was asked for (the
// systems a jump may end in, each with its neighbours within range), so the
// plans and the range marks of one ship and skill share one graph.
// Main thread; the universe must outlive the planner and not be reloaded
// under it (the owner makes a new planner after a reload).
#include "model/jumpships.h"

#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class TSystem;
class TUniverse;

// The straight-line distance between two systems, in light years.
double LightYears(const TSystem* A, const TSystem* B);

// Systems near a point, found through cubes of a fixed size.
class TJumpGrid {
public:
    // Every system of Universe by list index, in cubes of Cell light years.
    void Build(const TUniverse& Universe, double Cell);
    // The list indices of the systems that may lie within Ly light years of
    // system Index: those of every cube the sphere reaches (the caller
    // measures each).
    template <typename F>
    void ForCandidates(int Index, double Ly, F Visit) const;
    int Count() const { return int(X.size()); }
    // The square of the light years between systems I and J in doubles:
    // off the exact measure by far less than Margin.
    double Distance2(int I, int J) const
    {
        const double dx = X[size_t(I)] - X[size_t(J)], dy = Y[size_t(I)] - Y[size_t(J)],
                     dz = Z[size_t(I)] - Z[size_t(J)];
        return dx * dx + dy * dy + dz * dz;
    }
    static constexpr double Margin = 1e-6;

private:
    static int64_t Key(int64_t I, int64_t J, int64_t K)
    {
        constexpr int64_t Side = int64_t(1) << 20, Half = Side / 2;
        return ((I + Half) * Side + (J + Half)) * Side + (K + Half);
    }
    double Cell = 1;
    std::vector<double> X, Y, Z;    // light years, by list index
    std::vector<int64_t> CellOf;    // by list index
    std::vector<int> Order;         // list indices sorted by cube
    std::vector<int64_t> OrderKeys; // the cube of each entry of Order
};

template <typename F>
void TJumpGrid::ForCandidates(int Index, double Ly, F Visit) const
{
    const int64_t span = int64_t(std::ceil(Ly / Cell));
    const double x = X[size_t(Index)], y = Y[size_t(Index)], z = Z[size_t(Index)];
    const int64_t i = int64_t(std::floor(x / Cell)), j = int64_t(std::floor(y / Cell)),
                  k = int64_t(std::floor(z / Cell));
    // The cubes of one (i, j) row are consecutive keys: one search a row.
    for (int64_t di = -span; di <= span; ++di)
        for (int64_t dj = -span; dj <= span; ++dj) {
            const int64_t first = Key(i + di, j + dj, k - span);
            const int64_t last = Key(i + di, j + dj, k + span);
            auto it = std::lower_bound(OrderKeys.begin(), OrderKeys.end(), first);
            for (; it != OrderKeys.end() && *it <= last; ++it)
                Visit(Order[size_t(it - OrderKeys.begin())]);
        }
}

struct TJumpRequest {
    const TJumpShipClass* Ship = nullptr;
    TJumpSkills Skills;
    double Fatigue = 0;             // minutes of fatigue before the first jump
    QList<TSystem*> Stops;          // start, waypoints, destination
    QSet<const TSystem*> Avoid;     // never a midpoint (a stop may be one)
    bool StationsOnly = false;      // midpoints only where a station is
    bool PreferLessFatigue = false; // least fatigue at arrival before fewest jumps
};

struct TJumpLeg {
    TSystem* From = nullptr;
    TSystem* To = nullptr;
    double Ly = 0;
    long long Fuel = 0;
    double Wait = 0;         // minutes waited at From before this jump
    double Reactivation = 0; // minutes until the drive may jump again
    double Fatigue = 0;      // minutes of fatigue right after the jump
};

struct TJumpPlan {
    bool Found = false;
    QString Error; // why there is no plan
    double RangeLy = 0;
    std::vector<TJumpLeg> Legs;
    double TotalLy = 0;
    long long Fuel = 0;
    double ArrivalFatigue = 0; // minutes, right after the last jump
    double TravelMinutes = 0;  // the waits between the jumps
};

// A system within range of a centre.
struct TJumpReach {
    TSystem* System = nullptr;
    double Ly = 0;
    bool Allowed = false; // a jump may end there
};

class TJumpPlanner {
public:
    TJumpPlanner(const TUniverse& Universe, const TJumpRules& Rules);

    const TJumpRules& Rules() const { return FRules; }
    // Whether a jump may end in System, and the reason when not ("high
    // security 0.9", "Pochven", "wormhole space").
    bool Allowed(const TSystem* System) const;
    QString ClosedReason(const TSystem* System) const;

    // The plan through Request's stops, or Found false with Error saying why.
    TJumpPlan Plan(const TJumpRequest& Request);
    // Every system within Ly light years of Centre (Centre itself left out),
    // nearest first; closed ones too, with Allowed false.
    std::vector<TJumpReach> InRange(const TSystem* Centre, double Ly) const;

private:
    struct TSegmentStart {
        double Fatigue = 0; // before the first jump of the segment
        double Travel = 0;  // minutes already spent
        double Wait = 0;    // to wait before the segment's first jump
        int Jumps = 0;
    };
    // The search's figures of one way to a system.
    struct TLabel {
        int Parent = -1;    // the system jumped from (list index)
        int Jumps = 0;      // since the plan's start
        double Fatigue = 0; // right after the jump that reached it
        double Next = 0;    // fatigue when the next jump may be made
        double Reactivation = 0;
        double Travel = 0; // minutes from the plan's start to the jump that reached it
    };
    // Appends the legs from A to B; false when there is no way.
    bool PlanSegment(const TJumpRequest& Request, int A, int B, TSegmentStart& At,
                     std::vector<TJumpLeg>& Legs);
    // The path from A to B (list indices, both ends), empty when none.
    std::vector<int> FewestJumps(const TJumpRequest& Request, int A, int B, const TLabel& Start);
    std::vector<int> LeastFatigue(const TJumpRequest& Request, int A, int B, const TLabel& Start);
    // Whether the way to U in K jumps (of the layers) passes V.
    bool Passes(int K, int U, int V) const;
    static TLabel Jump(const TLabel& From, int Parent, double Ly, double Bonus);
    static bool Better(const TLabel& New, const TLabel& Old, bool Destination);
    // The light years between systems I and J, exact near Ly.
    double Measure(int I, int J, double Ly) const;
    // The graph of jumps of at most Ly light years, built when Ly changes.
    void UseRange(double Ly);
    bool Midpoint(const TJumpRequest& Request, int Index, int Target) const;
    // The totals of the legs; End: where the last segment left the drive.
    static void Sum(TJumpPlan& Plan, const TSegmentStart& End);
    // Makes Layers layers of labels ready, none of them valid.
    void NextGeneration(size_t Layers);

    const TUniverse& Universe;
    TJumpRules FRules;
    std::vector<TSystem*> Systems; // by list index
    std::vector<uint8_t> Open;     // a jump may end there, by list index
    TJumpGrid Grid;

    int JumpCap = 0; // the most jumps a plan preferring less fatigue may take
    double GraphRange = -1;
    std::vector<int> Offsets;    // neighbours of i: Targets[Offsets[i] .. Offsets[i + 1])
    std::vector<int> Targets;    // open systems only
    std::vector<double> Lengths; // light years

    // The search's labels by jump count (one layer for the fewest jumps) and
    // list index; Seen[i] == Generation marks a label valid.
    struct TLayer {
        std::vector<TLabel> Labels;
        std::vector<uint32_t> Seen;
    };
    std::vector<TLayer> Layer;
    uint32_t Generation = 0;
};
