/*
 * Keeps the user's stops in Stops and changes them in two ways. Changes by system go through
 * Request, which applies them at once or, while Running, queues them. Changes by position are
 * refused while Running. BeginRun marks the run and hands out a snapshot. EndRun takes the result
 * only when it holds the same systems, then applies the queue and emits Reset and Changed once.
 * PlanToText and PlanFromText turn the stops into a settings line and back.
 */
#include "model/routeplan.h"

#include "model/router.h"
#include "model/universe.h"

#include <QStringList>

#include <algorithm>

TRoutePlan::TRoutePlan(QObject* Parent) : QObject(Parent)
{}

TRouteKind TRoutePlan::Kind(int Index) const
{
    if (Index == 0)
        return rkStart;
    // Index 0 is tested first, so a single stop is the start. With three stops: 0 is the start, 1
    // a waypoint and 2 the finish.
    return Index == Count() - 1 ? rkFinish : rkWaypoint;
}

void TRoutePlan::InsertStop(int Index, TSystem* System, bool Fixed, bool Notify)
{
    // The stored kind is always rkWaypoint; AsRoute works out the real kind from the position.
    Stops.insert(Index, TRouteSystem{System, rkWaypoint, Fixed});
    if (Notify) {
        Q_EMIT StopInserted(Index);
        Q_EMIT Changed();
    }
}

void TRoutePlan::Apply(TQueuedOp Op, TSystem* System, bool Notify)
{
    switch (Op) {
    case TQueuedOp::Start: InsertStop(0, System, true, Notify); break;
    case TQueuedOp::Finish: InsertStop(Count(), System, true, Notify); break;
    case TQueuedOp::Waypoint:
        // With two or more stops the waypoint goes before the last one: [A,B] becomes [A,W,B].
        // With zero or one stop it is appended: [A] becomes [A,W].
        InsertStop(Count() > 1 ? Count() - 1 : Count(), System, false, Notify);
        break;
    }
}

void TRoutePlan::Request(TQueuedOp Op, TSystem* System)
{
    if (!System)
        return;
    // Queued requests are applied by ApplyQueue without their own signals; EndRun then emits Reset
    // and Changed once.
    if (Running)
        Queue.append({Op, System});
    else
        Apply(Op, System, true);
}

void TRoutePlan::SetStart(TSystem* System)
{
    Request(TQueuedOp::Start, System);
}

void TRoutePlan::SetFinish(TSystem* System)
{
    Request(TQueuedOp::Finish, System);
}

void TRoutePlan::AddWaypoint(TSystem* System)
{
    Request(TQueuedOp::Waypoint, System);
}

bool TRoutePlan::Insert(int Index, TSystem* System, bool Fixed)
{
    // Index == Count() is allowed and appends the stop.
    if (Running || !System || Index < 0 || Index > Count())
        return false;
    InsertStop(Index, System, Fixed, true);
    return true;
}

bool TRoutePlan::Move(int From, int To)
{
    if (Running || From < 0 || From >= Count() || To < 0 || To >= Count())
        return false;
    // Moving a stop onto itself succeeds but emits nothing.
    if (From == To)
        return true;
    Stops.move(From, To);
    Q_EMIT StopMoved(From, To);
    Q_EMIT Changed();
    return true;
}

bool TRoutePlan::Remove(int Index)
{
    if (Running || Index < 0 || Index >= Count())
        return false;
    Stops.removeAt(Index);
    Q_EMIT StopRemoved(Index);
    Q_EMIT Changed();
    return true;
}

bool TRoutePlan::SetFixed(int Index, bool Fixed)
{
    if (Running || Index < 0 || Index >= Count())
        return false;
    // Only FixedChanged is emitted, not Changed, because the route through the plan ignores the
    // marks.
    if (Stops[Index].Fixed != Fixed) {
        Stops[Index].Fixed = Fixed;
        Q_EMIT FixedChanged(Index);
    }
    return true;
}

bool TRoutePlan::Clear()
{
    if (Running)
        return false;
    Stops.clear();
    Q_EMIT Reset();
    Q_EMIT Changed();
    return true;
}

bool TRoutePlan::Load(const TRoute& Route)
{
    if (Running)
        return false;
    Stops.clear();
    // Entries without a system are dropped. Labels and kinds are not kept, since kinds come from
    // the position.
    for (const TRoute::TEntry& e : Route.Entries)
        if (e.Stop.System)
            Stops.append(TRouteSystem{e.Stop.System, rkWaypoint, e.Stop.Fixed});
    Q_EMIT Reset();
    Q_EMIT Changed();
    return true;
}

TRoute TRoutePlan::AsRoute() const
{
    TRoute route;
    for (int i = 0; i < Count(); ++i)
        route.Add(Stops[i].System->Name, TRouteSystem{Stops[i].System, Kind(i), Stops[i].Fixed});
    return route;
}

bool TRoutePlan::BuildPath(TRouter& Router, TRoute& Path) const
{
    TRoute legs;
    // Back-to-back repeats collapse into one leg. [A,A,B] routes as [A,B]; [A,A] leaves one stop,
    // which gives an empty path and true.
    for (const TRouteSystem& stop : Stops)
        if (legs.IsEmpty() || legs.Entries.last().Stop.System != stop.System)
            legs.Add(stop.System->Name, TRouteSystem{stop.System, rkWaypoint, false});
    if (legs.Count() < 2) {
        Path.Clear();
        return true;
    }
    return Router.BuildRoute(legs, Path);
}

bool TRoutePlan::ApplyQueue()
{
    const bool any = !Queue.isEmpty();
    // A queued change may be applied while the list is walked: take it first.
    const QList<TQueued> queued = std::exchange(Queue, {});
    for (const TQueued& q : queued)
        Apply(q.Op, q.System, false);
    return any;
}

namespace {

// Sorting by pointer compares the stops as a multiset. [A,B,A] matches [A,A,B] but not [A,B,B].
QList<TSystem*> SortedSystems(const TRoute& Route)
{
    QList<TSystem*> systems;
    for (const TRoute::TEntry& e : Route.Entries)
        systems << e.Stop.System;
    std::sort(systems.begin(), systems.end());
    return systems;
}

} // namespace

bool TRoutePlan::BeginRun(TRoute& Before)
{
    if (Running)
        return false;
    Running = true;
    Before = AsRoute();
    return true;
}

bool TRoutePlan::EndRun(const TRoute* Result)
{
    if (!Running)
        return false;
    bool replaced = false;
    // Stops cannot change by position during the run, and by-system changes are still queued at
    // this point. So the current plan is the run's starting set.
    if (Result && SortedSystems(*Result) == SortedSystems(AsRoute())) {
        Stops.clear();
        for (const TRoute::TEntry& e : Result->Entries)
            Stops.append(TRouteSystem{e.Stop.System, rkWaypoint, e.Stop.Fixed});
        replaced = true;
    }
    Running = false;
    // ApplyQueue is the left operand, so the queue is applied even when the result was taken.
    if (ApplyQueue() || replaced) {
        Q_EMIT Reset();
        Q_EMIT Changed();
    }
    return replaced;
}

bool TRoutePlan::Optimise(const std::function<TRoute(const TRoute&)>& Optimiser)
{
    TRoute before;
    if (!BeginRun(before))
        return false;
    TRoute result;
    try {
        result = Optimiser(before);
    } catch (...) {
        // Whatever happens to the run, the queued stops land in the plan.
        EndRun(nullptr);
        throw;
    }
    return EndRun(&result);
}

bool TRoutePlan::Optimise(TRouter& Router)
{
    // Router is captured by reference and the optimiser runs on the calling thread.
    return Optimise([&Router](const TRoute& Plan) { return Router.OptimiseStops(Plan); });
}

QString PlanToText(const TRoutePlan& Plan)
{
    QStringList ids;
    for (int i = 0; i < Plan.Count(); ++i)
        ids << QString::number(Plan.System(i)->SystemID) +
                   (Plan.Fixed(i) ? QStringLiteral("*") : QString());
    return ids.join(QLatin1Char(','));
}

TRoute PlanFromText(const QString& Text, const TUniverse& Universe)
{
    TRoute route;
    // SkipEmptyParts drops empty words such as the one in ",,". Trimming lets spaces around ids
    // pass. The "*" is cut before toInt, so " 30000142* " gives a fixed 30000142.
    for (QString word : Text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        word = word.trimmed();
        const bool fixed = word.endsWith(QLatin1Char('*'));
        if (fixed)
            word.chop(1);
        bool ok = false;
        const int32_t id = word.toInt(&ok);
        // An id is looked up only when it parsed and is at least FirstSystemID.
        if (TSystem* s = ok && id >= FirstSystemID ? Universe.SystemByID(id) : nullptr)
            route.Add(s->Name, TRouteSystem{s, rkWaypoint, fixed});
    }
    return route;
}
