// The controller of the route plan: the route through it, the safer
// alternative, and the optimiser as a job.
#include "model/routeplanner.h"

#include "model/routeplan.h"
#include "model/router.h"

#include <QElapsedTimer>

#include <utility>

struct TRoutePlanner::TRun {
    std::unique_ptr<TRouter> Router; // the job's copy
    TRoute Before, Result;
    QString Error; // written by the job's thread, read once it has ended
    QElapsedTimer Clock;
};

TRoutePlanner::TRoutePlanner(TRouter& Router, TRoutePlan& Plan, QObject* Parent)
    : QObject(Parent), FRouter(Router), FPlan(Plan)
{
    connect(&Runner, &TJob::Finished, this, &TRoutePlanner::FinishOptimise);
    connect(&FPlan, &TRoutePlan::Changed, this,
            [this] { Recalculate(std::exchange(ZoomNext, false)); });
    // The universe is about to free its systems: the job reads them.
    connect(&FRouter, &TRouter::AboutToReset, this, [this] {
        CancelOptimise();
        WaitForOptimise();
        FRoute.Clear();
        FSafer = {};
        FUnreachable = false;
    });
}

TRoutePlanner::~TRoutePlanner()
{
    // Closing during a run: the job stops at its next candidate.  The plan
    // is left as it was.
    Runner.Cancel();
    Runner.Wait();
}

void TRoutePlanner::Recalculate(bool Zoom)
{
    const bool wasShown = FRouter.RoutePath.Count() >= 2;
    TRoute path;
    bool unreachable = false; // no route asked for, none shown
    if (FPlan.Count() >= 2)
        unreachable = !FPlan.BuildPath(FRouter, path);
    FRoute = path;
    FUnreachable = unreachable;
    ComputeSaferAlternative();
    // Without a route the legs before the failing one stay shown, under
    // the map's "DESTINATION UNREACHABLE".
    FRouter.ShowRoute(path, unreachable);
    const bool appeared = !wasShown && path.Count() >= 2;
    const bool keepView = std::exchange(KeepView, KeepView && !appeared);
    Q_EMIT RouteChanged(Zoom || (appeared && !keepView));
}

void TRoutePlanner::ComputeSaferAlternative()
{
    FSafer = {};
    // "Prefer High Security" weighs security, it does not forbid low: when
    // its route leaves high security, the user hears of a route that stays.
    if (FUnreachable || FRoute.Count() < 2 ||
        FRouter.SecurityPreference != TSecurityPreference::High)
        return;
    const QList<TSystem*> entered = LowOrNullEntered(FRoute);
    if (entered.isEmpty())
        return;
    TRoute safer;
    FRouter.SecurityPreference = TSecurityPreference::Safest;
    const bool found = FPlan.BuildPath(FRouter, safer);
    FRouter.SecurityPreference = TSecurityPreference::High;
    if (found && safer.Count() >= 2 && LowOrNullEntered(safer).isEmpty()) {
        FSafer.Entered = entered;
        FSafer.Jumps = safer.Count() - 1;
    }
}

void TRoutePlanner::Load(const TRoute& Route)
{
    ZoomNext = true;
    FPlan.Load(Route);
    ZoomNext = false;
}

void TRoutePlanner::Restore(const TRoute& Route)
{
    KeepView = Route.Count() >= 2;
    FPlan.Load(Route);
}

void TRoutePlanner::ClearRoute()
{
    FRoute.Clear();
    FUnreachable = false;
    FSafer = {};
    FRouter.ClearRoute();
    Q_EMIT RouteChanged(false);
}

bool TRoutePlanner::StartOptimise()
{
    if (Run || Runner.Running() || FPlan.Optimising() || FPlan.Count() < 2)
        return false;
    std::unique_ptr<TRouter> router = FRouter.CopyForJob();
    if (!router)
        return false;
    auto run = std::make_unique<TRun>();
    if (!FPlan.BeginRun(run->Before))
        return false;
    run->Router = std::move(router);
    TRun* r = run.get();
    r->Router->OptimiseCancelled = [this] { return Runner.Cancelled(); };
    r->Router->OnOptimizeProgress = [this](int32_t Jumps) {
        Runner.Post([this, Jumps] { Q_EMIT OptimiseProgress(Jumps); });
    };
    connect(
        r->Router.get(), &TRouter::ErrorReported, r->Router.get(),
        [r](const QString& Text) { r->Error = Text; }, Qt::DirectConnection);
    Run = std::move(run);
    r->Clock.start();
    Runner.Start([r](TJob&) {
        r->Result = r->Router->OptimiseStops(r->Before);
        return true;
    });
    return true;
}

void TRoutePlanner::CancelOptimise()
{
    if (Run)
        Runner.Cancel();
}

void TRoutePlanner::WaitForOptimise()
{
    // The run's progress, then its end, are delivered now.
    Runner.Finish();
}

void TRoutePlanner::FinishOptimise(bool Complete, const QString& Failure)
{
    if (!Run)
        return;
    const std::unique_ptr<TRun> run = std::move(Run);
    const bool cancelled = Runner.Cancelled();
    const bool failed = !Complete || run->Result.IsEmpty();
    // The result loads as a loaded route does: the maps frame it.
    ZoomNext = !cancelled && !failed;
    const bool taken = FPlan.EndRun(ZoomNext ? &run->Result : nullptr);
    ZoomNext = false;
    QString error = run->Error;
    if (error.isEmpty() && !Failure.isEmpty())
        error = QStringLiteral("route optimization failed: %1").arg(Failure);
    if (!error.isEmpty())
        Q_EMIT ErrorReported(error);
    Q_EMIT OptimiseFinished(taken, run->Clock.elapsed());
}
