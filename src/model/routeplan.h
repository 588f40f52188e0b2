#pragma once
// The route plan: the ordered stops the user wants to visit (start,
// waypoints, finish), each with its fixed mark.  The route planner
// (TRoutePlanner) computes the route through it; the route window shows it,
// other windows add stops to it, the command-line tool plans with it.  Main
// thread only.
//
// While the waypoint optimiser runs on the plan (a job on another thread),
// stops may arrive from the map, the inspector or the search.  Stops added by system (SetStart,
// SetFinish, AddWaypoint) are then queued and applied, in order, to the optimised plan; changes
// made by position (Insert, Move, Remove, SetFixed, Clear, Load) are refused, since the run is
// reordering the positions they name. No stop is ever lost to the run's result.
#include "model/route.h"

#include <QList>
#include <QObject>

#include <functional>

class TRouter;
class TUniverse;

class TRoutePlan : public QObject {
    Q_OBJECT
public:
    explicit TRoutePlan(QObject* Parent = nullptr);

    int Count() const { return int(Stops.size()); }
    bool IsEmpty() const { return Stops.isEmpty(); }
    // Index must be in 0..Count()-1.
    TSystem* System(int Index) const { return Stops[Index].System; }
    bool Fixed(int Index) const { return Stops[Index].Fixed; }
    // By position: the first stop is the start, the last (when not the
    // first) the finish, the others waypoints.
    TRouteKind Kind(int Index) const;

    // --- by system: queued while the optimiser runs ---
    // Puts System first, fixed.
    void SetStart(TSystem* System);
    // Puts System last, fixed.
    void SetFinish(TSystem* System);
    // Puts System before the finish (last when the plan has one stop or
    // none), not fixed.
    void AddWaypoint(TSystem* System);

    // --- by position: false (and nothing changes) while the optimiser runs
    // or when a position is out of range ---
    // Index 0..Count().
    bool Insert(int Index, TSystem* System, bool Fixed);
    // Takes the stop out of From and puts it at To; it keeps its mark.
    bool Move(int From, int To);
    bool Remove(int Index);
    bool SetFixed(int Index, bool Fixed);
    bool Clear();
    // Replaces the plan by Route's stops, in order, with their Fixed marks.
    bool Load(const TRoute& Route);

    // The plan as a route: labels are the systems' names, kinds by position.
    TRoute AsRoute() const;

    // The route through the plan into Path, one stop per system, from the
    // start to the finish.  A stop repeated back to back adds no leg.  False
    // when a leg has no route; Path then holds the legs before it.  Fewer
    // than two stops give an empty path and true.
    bool BuildPath(TRouter& Router, TRoute& Path) const;

    // Runs Optimiser on the plan and takes its result, which must hold the
    // same stops in some order; a result that does not is ignored.  Stops
    // queued meanwhile are applied afterwards.  False when a run is already
    // going on (nothing is done) or the result was ignored.  An exception
    // from Optimiser leaves the plan as it was (queued stops applied) and
    // goes on to the caller.
    bool Optimise(const std::function<TRoute(const TRoute&)>& Optimiser);
    // The router's waypoint order optimiser.
    bool Optimise(TRouter& Router);
    bool Optimising() const { return Running; }

    // The two halves of Optimise for a run elsewhere: BeginRun hands out
    // the plan as a route (false when a run is going on already); EndRun
    // takes the run's result, or none (Result null: cancelled, failed), and
    // applies the queued stops.  A result that does not hold the plan's
    // stops is ignored; true when the result was taken.
    bool BeginRun(TRoute& Before);
    bool EndRun(const TRoute* Result);
    // Stops waiting for the optimiser to finish.
    int QueuedCount() const { return int(Queue.size()); }

Q_SIGNALS:
    // Fine-grained, as each change happens.
    void StopInserted(int Index);
    void StopRemoved(int Index);
    void StopMoved(int From, int To);
    void FixedChanged(int Index);
    // Every stop may have changed (Clear, Load, the optimiser's result).
    void Reset();
    // Once after every change that touches the stops or their order (not a
    // fixed mark alone): the route through the plan is due again.
    void Changed();

private:
    enum class TQueuedOp { Start, Finish, Waypoint };
    struct TQueued {
        TQueuedOp Op;
        TSystem* System;
    };
    // A by-system change: applied now, or queued while the optimiser runs.
    void Request(TQueuedOp Op, TSystem* System);
    // Applies a by-system change to Stops; Notify emits the signals.
    void Apply(TQueuedOp Op, TSystem* System, bool Notify);
    void InsertStop(int Index, TSystem* System, bool Fixed, bool Notify);
    // Applies the queued stops; true when there were any.
    bool ApplyQueue();

    QList<TRouteSystem> Stops;
    QList<TQueued> Queue;
    bool Running = false;
};

// The plan as one line of a settings file, kept from one run to the next:
// the stops' system ids in order, a fixed stop's followed by "*", as in
// "30000142*,30000144,30002187*".
QString PlanToText(const TRoutePlan& Plan);
// The stops of such a line (Fixed as marked); ids the universe does not
// know, and words that are no ids, are left out.
TRoute PlanFromText(const QString& Text, const TUniverse& Universe);
