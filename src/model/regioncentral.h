#pragma once
// The most central system of every region, from per-system jump histograms
// (TSystem::RegionJumps1 over all systems of the region, RegionJumps2 over
// those with a market), and the recalculation that measures the histograms
// and writes them as regionCentral.xml.
//
// The desktop program and corvane-cli share everything here, so both give
// the same answers and write the same file.  Main thread only, except the
// recalculation job: its routes come from a copy of the router's graph.
#include "model/job.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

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
Q_DECLARE_METATYPE(TRecalcProgress)

// Measures every system's histograms with the model's current routes and
// produces the lines of regionCentral.xml.  Run() can be cancelled from a
// progress handler; the lines then hold what was measured, closed properly.
class TRegionCentralCalculator {
public:
    explicit TRegionCentralCalculator(TRouter& Router);
    ~TRegionCentralCalculator();

    // From now on routes come from a copy of the router
    // (TRouter::CopyForJob): its graph with the costs and passable systems
    // as they are now, so that Run may go on another thread while the main
    // thread uses the router.  The universe's records must stay while it
    // runs.
    void CopyGraph();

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
    void RouteLengths(TSystem* From, const QList<TSystem*>& To, std::vector<int32_t>& Lengths);

    TRouter& Router;
    std::unique_ptr<TRouter> JobRouter; // CopyGraph's copy
    bool OnCopy = false;                // routes from JobRouter (none when it is null)
};

// The recalculation off the main thread: measures on a copy of the router's
// graph and writes the file there.  Progress and Finished arrive on the
// thread that owns the job.  A reload of the universe, a new Start and the
// job's end cancel a running measurement and wait for it.
class TRegionCentralJob : public QObject {
    Q_OBJECT
public:
    explicit TRegionCentralJob(TRouter& Router, QObject* Parent = nullptr);
    ~TRegionCentralJob() override;

    // Measures every region (only OnlyRegion when set), then writes
    // OutputPath, also when cancelled: what was measured, closed properly.
    // False while a run has not finished.
    bool Start(const QString& OutputPath, TRegion* OnlyRegion = nullptr);
    void Cancel() { Job.Cancel(); }
    bool Cancelled() const { return Job.Cancelled(); }
    bool Running() const { return Job.Running(); }
    // Blocks until the measurement has stopped (Finished still follows).
    void Wait() { Job.Wait(); }
    // The last run's file and what it measured; valid after Finished.
    const TRegionCentralCalculator* Result() const { return Calc.get(); }

    // Called on the job's thread after every pair; it may Cancel.
    std::function<void(const TRecalcProgress&)> OnPairMeasured;

Q_SIGNALS:
    // The first pair, then at most one every ProgressIntervalMs.
    void Progress(const TRecalcProgress& Progress);
    // Complete: every pair measured and OutputPath written.  Error says why
    // the file was not written (empty when it was).
    void Finished(bool Complete, const QString& Error);

public:
    static constexpr int ProgressIntervalMs = 25;

private:
    TRouter& Router;
    TJob Job;
    std::unique_ptr<TRegionCentralCalculator> Calc;
    QString Error; // the file's, set on the job's thread
};

// The comment closing every file we write; readers ignore it.
QString RegionCentralComment();
