#pragma once
// The most central system of every region, from per-system jump histograms
// (TSystem::RegionJumps1 over all systems of the region, RegionJumps2 over
// those with a market), and the recalculation that measures the histograms
// and writes them as regionCentral.xml.
//
// The desktop program and corvane-cli share everything here, so both give
// the same answers and write the same file.  Main thread only: every route
// is a RouteLength of the model (kept searches, one per source system).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <functional>

class TRouter;
class TUniverse;
class TRegion;
class TSystem;

// Index = jump count, value = number of other systems of the region at it.
using TRegionJumpArray = QVector<int32_t>;

inline constexpr int32_t NoCentralityScore = 2147483647;
// The histograms count jump counts 0 to 99; farther systems are not counted.
inline constexpr int RegionJumpBuckets = 100;

enum class TCentralFormula { Linear, Progressive, Lower30, Lower80 };

// The formula selector's items: "linear", "progressive", "lower 30%", "lower 80%".
QStringList CentralFormulaCaptions();
// "linear", "progressive", "lower30", "lower80" (the command line's words);
// false for anything else.
bool ParseCentralFormula(const QString& Word, TCentralFormula& Formula);

// How central System is among Candidates systems of its region: lower is
// more central.  Average receives the mean jump count to the others.
// NoCentralityScore when the histogram holds no jump count; also for a
// lower-percentage formula that counted no system (nothing to rank by).
long double CentralityScore(const TSystem* System, int Candidates, long double& Average,
                            bool MarketsOnly, TCentralFormula Formula);

struct TCentralSystem {
    TRegion* Region = nullptr;
    TSystem* System = nullptr;
    long double Average = 0;
    int32_t Total = 0; // the number of systems the central one was chosen among
    long double Score = 0;
};

// One entry per region that has a candidate, in the model's region order.
// Candidates are the region's systems (those with a market when
// MarketsOnly); the lowest score wins, ties keep the earlier system.
QList<TCentralSystem> FindCentralSystems(const TUniverse& Universe, bool MarketsOnly,
                                         TCentralFormula Formula);

struct TJumpDistribution {
    struct TRow {
        TSystem* System = nullptr;
        int32_t Jumps = 0;
    };
    QList<TRow> Rows;         // the region's other systems with a route, region order
    QVector<int32_t> Systems; // index j = number of rows at j jumps ([0] stays 0)
};

// Live routes (the current preference and exclusions) from Central to every
// other system of its region, only those with a market when MarketsOnly.
// Sets each listed system's CentralJumps.
TJumpDistribution JumpDistribution(TRouter& Router, TSystem* Central, bool MarketsOnly);

// "0,2,1": the items joined by commas.
QString JoinJumpArray(const TRegionJumpArray& Counts);

struct TRecalcProgress {
    int Region = 0; // 0-based index of the region in progress
    int RegionCount = 0;
    int System = 0; // 0-based index of the system in progress within its region
    int SystemCount = 0;
    int64_t Pairs = 0; // pairs of systems measured so far
};

// Measures every system's histograms with the model's current routes and
// produces the lines of regionCentral.xml.  Run() can be cancelled from a
// progress handler; the lines then hold what was measured, closed properly.
class TRegionCentralCalculator {
public:
    explicit TRegionCentralCalculator(TRouter& Router);

    // Called after every pair of systems; it may process window messages
    // and set Cancelled.  Optional.
    std::function<void(const TRecalcProgress&)> OnProgress;
    // Only this region when set (the file then holds just that region).
    TRegion* OnlyRegion = nullptr;
    std::atomic<bool> Cancelled{false};

    struct TResult {
        TSystem* System = nullptr;
        TRegionJumpArray Jumps1, Jumps2;
    };
    QList<TResult> Results; // every system measured, file order
    QStringList Lines;      // the file, one line each, without line ends
    int64_t Pairs = 0;

    // True when it ran to the end, false when cancelled.
    bool Run();
    // Lines joined with CR LF, every line ended.
    QByteArray FileText() const;
    // Writes the file through a temporary one renamed into place, so the
    // file at Path is always whole; false with Error set on failure.
    bool WriteFile(const QString& Path, QString* Error) const;

private:
    TRouter& Router;
};

// The comment closing every file we write; readers ignore it.
QString RegionCentralComment();
