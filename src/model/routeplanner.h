#pragma once
// The route planner: the controller of the route plan.  It computes the
// route through the plan whenever the plan changes, hands it to the router
// as the shown route (the 2D and 3D maps draw it) and publishes it
// (RouteChanged) for the route window and the command-line tool alike.
//
// The waypoint order optimiser runs as a job (TJob) on another thread, on a
// copy of the router (TRouter::CopyForJob), with progress and a cancel flag.
// Meanwhile the plan queues stops added by system and refuses changes by
// position (see TRoutePlan); the result lands in the plan when the job ends.
// A cancelled or failed run leaves the plan as it was.
//
// Main thread only; the job's thread touches neither the plan nor the router.
#include "model/job.h"
#include "model/route.h"
#include "model/routeinfo.h"

#include <QObject>

#include <memory>

class TRoutePlan;
class TRouter;

class TRoutePlanner : public QObject {
    Q_OBJECT
public:
    // Router and Plan are not owned and outlive the planner.
    TRoutePlanner(TRouter& Router, TRoutePlan& Plan, QObject* Parent = nullptr);
    // Cancels a run of the optimiser and waits for it.
    ~TRoutePlanner() override;

    TRoutePlan& Plan() const { return FPlan; }
    // The route last computed, start first; empty without one.  Without a
    // route to the finish, the legs before the failing one.
    const TRoute& Route() const { return FRoute; }
    bool Unreachable() const { return FUnreachable; }
    // A route that stays in high security, when the computed one enters low
    // or null security and Safest finds one.
    const TSaferAlternative& SaferAlternative() const { return FSafer; }

    // Computes the route through the plan and publishes it.  Zoom asks the
    // maps to frame it; they do anyway when a route appears where none was
    // shown.  A plan of fewer than two stops has no route.
    void Recalculate(bool Zoom = false);
    // Replaces the plan by Route's stops; the maps frame the new route.
    void Load(const TRoute& Route);
    // Replaces the plan by the one kept from the last run: its route, when
    // it appears, is not framed (the view comes back as it was).
    void Restore(const TRoute& Route);
    // The route goes from the maps and the lists; the plan stays.
    void ClearRoute();

    // Starts the optimiser on the plan: false (nothing started) while a run
    // is going on, with fewer than two stops or without a graph.
    bool StartOptimise();
    // Asks a run to stop; OptimiseFinished follows, the plan as it was.
    void CancelOptimise();
    bool Optimising() const { return Run != nullptr; }
    // Blocks until a run has ended and its result is in the plan.
    void WaitForOptimise();

Q_SIGNALS:
    // The route was computed anew or cleared.  Zoom: the maps should frame
    // it ("Zoom to Route" decides); otherwise the view stays.
    void RouteChanged(bool Zoom);
    // The best order found so far has Jumps jumps.
    void OptimiseProgress(int Jumps);
    // A run ended.  Taken: its order is in the plan; false when it was
    // cancelled or failed.  Milliseconds: how long it ran.
    void OptimiseFinished(bool Taken, qint64 Milliseconds);
    // Something the user should read.
    void ErrorReported(const QString& Text);

private:
    struct TRun;
    void FinishOptimise(bool Complete, const QString& Failure);
    void ComputeSaferAlternative();

    TRouter& FRouter;
    TRoutePlan& FPlan;
    TRoute FRoute;
    bool FUnreachable = false;
    TSaferAlternative FSafer;
    bool ZoomNext = false;     // the next change of the plan frames its route
    bool KeepView = false;     // the restored plan's route appears unframed
    std::unique_ptr<TRun> Run; // the optimiser's run, from its start until its result is taken
    TJob Runner;               // declared last: it ends the run before the run's data goes
};
