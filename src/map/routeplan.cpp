/*
 * Keeps an ordered list of route stops and edits it through guarded methods, each of which emits a
 * specific signal and then Changed. While Optimise runs, Running is set: Insert, Move, Remove,
 * SetFixed, Clear and Load refuse and return false, while SetStart, SetFinish and AddWaypoint
 * queue their requests, which are applied when the run ends. Every stop is stored as a waypoint;
 * Kind derives the real kind from the stop's position when AsRoute exports the plan. BuildPath
 * passes the consecutive distinct stops to the galaxy, which expands them into a full path.
 */
#include "map/routeplan.h"

#include "map/uGalaxy.h"

#include <algorithm>

TRoutePlan::TRoutePlan(QObject* Parent) : QObject(Parent)
{}

TRouteKind TRoutePlan::Kind(int Index) const
{
    // The first stop is the start and the last is the finish, so a single stop is the start; with
    // three stops, index 1 is a waypoint and index 2 the finish.
    if (Index == 0)
        return rkStart;
    return Index == Count() - 1 ? rkFinish : rkWaypoint;
}

void TRoutePlan::InsertStop(int Index, TSystem* System, bool Fixed, bool Notify)
{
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
        // With two or more stops the waypoint goes just before the finish: [A, B] becomes [A, W,
        // B]. With zero or one stop it is appended.
        InsertStop(Count() > 1 ? Count() - 1 : Count(), System, false, Notify);
        break;
    }
}

void TRoutePlan::Request(TQueuedOp Op, TSystem* System)
{
    if (!System)
        return;
    // During a run requests wait in Queue; ApplyQueue applies them later in the order they came.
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
    if (Running || !System || Index < 0 || Index > Count())
        return false;
    InsertStop(Index, System, Fixed, true);
    return true;
}

bool TRoutePlan::Move(int From, int To)
{
    if (Running || From < 0 || From >= Count() || To < 0 || To >= Count())
        return false;
    // Moving a stop onto itself succeeds without emitting any signal.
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
    // FixedChanged is emitted only when the flag really changes, and no Changed follows it.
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
    // Entries without a system are dropped, so the plan may hold fewer stops than Route has
    // entries.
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

bool TRoutePlan::BuildPath(TGalaxy& Galaxy, TRoute& Path) const
{
    TRoute legs;
    // Repeated neighbours collapse, so A, A, B gives the legs A, B; the Fixed flags are not passed
    // to the galaxy.
    for (const TRouteSystem& stop : Stops)
        if (legs.IsEmpty() || legs.Entries.last().Stop.System != stop.System)
            legs.Add(stop.System->Name, TRouteSystem{stop.System, rkWaypoint, false});
    // With fewer than two distinct legs there is nothing to route: the path is emptied and the
    // call succeeds.
    if (legs.Count() < 2) {
        Path.Clear();
        return true;
    }
    return Galaxy.BuildRoute(legs, Path);
}

bool TRoutePlan::ApplyQueue()
{
    const bool any = !Queue.isEmpty();
    // A queued change may be applied while the list is walked: take it first.
    const QList<TQueued> queued = std::exchange(Queue, {});
    // Applied without per-stop signals; TFinish emits a single Reset and Changed for the whole
    // batch.
    for (const TQueued& q : queued)
        Apply(q.Op, q.System, false);
    return any;
}

namespace {

QList<TSystem*> SortedSystems(const TRoute& Route)
{
    QList<TSystem*> systems;
    for (const TRoute::TEntry& e : Route.Entries)
        systems << e.Stop.System;
    // Sorting the pointers makes the comparison ignore order, so an optimiser may reorder stops
    // but must return exactly the same systems, each as many times as before.
    std::sort(systems.begin(), systems.end());
    return systems;
}

} // namespace

bool TRoutePlan::Optimise(const std::function<TRoute(const TRoute&)>& Optimiser)
{
    if (Running)
        return false;
    Running = true;
    // Whatever happens to the run, the queued stops land in the plan.
    struct TFinish {
        TRoutePlan* Plan;
        bool Replaced = false;
        ~TFinish()
        {
            Plan->Running = false;
            if (Plan->ApplyQueue() || Replaced) {
                Q_EMIT Plan->Reset();
                Q_EMIT Plan->Changed();
            }
        }
    } finish{this};

    const TRoute before = AsRoute();
    const TRoute result = Optimiser(before);
    // A result with different systems is rejected and the stops stay as they were; queued requests
    // still land through TFinish.
    if (SortedSystems(result) != SortedSystems(before))
        return false;
    Stops.clear();
    for (const TRoute::TEntry& e : result.Entries)
        Stops.append(TRouteSystem{e.Stop.System, rkWaypoint, e.Stop.Fixed});
    finish.Replaced = true;
    return true;
}

bool TRoutePlan::Optimise(TGalaxy& Galaxy)
{
    return Optimise([&Galaxy](const TRoute& Plan) { return Galaxy.OptimiseStops(Plan); });
}
