// The controller of the route plan: the route through it, the safer
// alternative, and the optimiser as a job.
#include "model/routeplanner.h"

#include "model/routeplan.h"
#include "model/router.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

struct TRoutePlanner::TJob {
    std::unique_ptr<TRouter> Router; // the job's copy
    std::unique_ptr<QThread> Thread;
    TRoute Before, Result;
    std::atomic<bool> Cancel{false};
    QString Error; // written by the job's thread, read once it has ended
    QElapsedTimer Clock;
};

TRoutePlanner::TRoutePlanner(TRouter& Router, TRoutePlan& Plan, QObject* Parent)
    : QObject(Parent), FRouter(Router), FPlan(Plan)
{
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
    if (Job) {
        Job->Cancel = true;
        Job->Thread->wait();
    }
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
    if (Job || FPlan.Optimising() || FPlan.Count() < 2)
        return false;
    std::unique_ptr<TRouter> router = FRouter.CopyForJob();
    if (!router)
        return false;
    auto job = std::make_unique<TJob>();
    if (!FPlan.BeginRun(job->Before))
        return false;
    job->Router = std::move(router);
    TJob* j = job.get();
    j->Router->OptimiseCancelled = [j] { return j->Cancel.load(std::memory_order_relaxed); };
    j->Router->OnOptimizeProgress = [this](int32_t Jumps) {
        QMetaObject::invokeMethod(
            this, [this, Jumps] { Q_EMIT OptimiseProgress(Jumps); }, Qt::QueuedConnection);
    };
    connect(
        j->Router.get(), &TRouter::ErrorReported, j->Router.get(),
        [j](const QString& Text) { j->Error = Text; }, Qt::DirectConnection);
    j->Thread.reset(QThread::create([j] {
        try {
            j->Result = j->Router->OptimiseStops(j->Before);
        } catch (const std::exception& e) {
            j->Error =
                QStringLiteral("route optimization failed: %1").arg(QString::fromUtf8(e.what()));
        }
    }));
    connect(j->Thread.get(), &QThread::finished, this, &TRoutePlanner::FinishOptimise);
    Job = std::move(job);
    j->Clock.start();
    j->Thread->start();
    return true;
}

void TRoutePlanner::CancelOptimise()
{
    if (Job)
        Job->Cancel = true;
}

void TRoutePlanner::WaitForOptimise()
{
    if (Job) {
        Job->Thread->wait();
        FinishOptimise();
    }
}

void TRoutePlanner::FinishOptimise()
{
    if (!Job)
        return; // taken already by WaitForOptimise
    Job->Thread->wait();
    const std::unique_ptr<TJob> job = std::move(Job);
    // The run's progress reaches the listeners before its end does (the
    // thread's own end, queued as well, then finds no job).
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    const bool cancelled = job->Cancel;
    const bool failed = job->Result.IsEmpty();
    // The result loads as a loaded route does: the maps frame it.
    ZoomNext = !cancelled && !failed;
    const bool taken = FPlan.EndRun(ZoomNext ? &job->Result : nullptr);
    ZoomNext = false;
    if (!job->Error.isEmpty())
        Q_EMIT ErrorReported(job->Error);
    Q_EMIT OptimiseFinished(taken, job->Clock.elapsed());
}
