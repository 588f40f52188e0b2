// The plan and the route through it: stops added by other windows, the
// route computation, and the waypoint order optimiser.
#include "forms/routePlanner.h"

#include "forms/mydialog.h"
#include "library/functions.h"
#include "map/uGalaxy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The hourglass for the lifetime of the object.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

void TRouteForm::InsertPlanLine(int Row, TSystem* System, bool Checked)
{
    auto* item = new QListWidgetItem(System->Name);
    item->setData(Qt::UserRole, quintptr(System));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    planList->insertItem(Row, item);
}

void TRouteForm::SetStart(TSystem* System)
{
    if (!System)
        return;
    InsertPlanLine(0, System, true);
    Recalculate(false);
}

void TRouteForm::SetFinish(TSystem* System)
{
    if (!System)
        return;
    InsertPlanLine(PlanCount(), System, true);
    Recalculate(false);
}

void TRouteForm::AddWaypoint(TSystem* System)
{
    if (!System)
        return;
    InsertPlanLine(PlanCount() > 1 ? PlanCount() - 1 : PlanCount(), System, false);
    Recalculate(false);
}

void TRouteForm::Recalculate(bool Zoom)
{
    if (PlanCount() < 2)
        return;
    ComputeRoute();
    ShowRoute(Zoom);
}

void TRouteForm::ShowRoute(bool Zoom)
{
    if (Zoom && Galaxy->ZoomToRoute) {
        const TIntRect r = Galaxy->RouteRect();
        // A route along one map axis has no area to zoom to: the view stays
        // and the map is only redrawn.
        if (r.Right > r.Left && r.Bottom > r.Top) {
            Galaxy->ZoomToRect(r, 0.05);
            return;
        }
    }
    Redraw();
}

void TRouteForm::ClearOnRoute()
{
    for (const auto& line : Galaxy->Systems)
        for (const auto& jump : line.Object->Jumps)
            jump->OnRoute = false;
}

void TRouteForm::ComputeRoute()
{
    if (PlanCount() >= 2) {
        ClearOnRoute();
        TWaitCursor wait;
        routelist->setUpdatesEnabled(false);
        routelist->clear();

        // A stop repeated back to back adds no leg.
        TRoute stops;
        for (int i = 0; i < PlanCount(); ++i) {
            TSystem* system = PlanSystem(i);
            if (stops.IsEmpty() || stops.Entries.last().Stop.System != system)
                stops.Add(system->Name, TRouteSystem{system, rkWaypoint, false});
        }
        TRoute path;
        const bool found = stops.Count() < 2 || Galaxy->BuildRoute(stops, path);
        Galaxy->Unreachable = !found;

        // Without a route the legs before the failing one stay listed and
        // drawn, under the map's "DESTINATION UNREACHABLE".
        QList<QTreeWidgetItem*> rows;
        TSystem* prev = nullptr;
        for (const TRoute::TEntry& e : path.Entries) {
            TSystem* s = e.Stop.System;
            if (prev)
                if (TJump* jump = prev->FindJump(s))
                    jump->OnRoute = true;
            auto* row = new QTreeWidgetItem({s->Name, QString::number(s->Security, 'f', 1)});
            row->setData(0, Qt::UserRole, quintptr(s));
            rows << row;
            prev = s;
        }
        routelist->addTopLevelItems(rows);
        routelist->setUpdatesEnabled(true);

        Galaxy->RoutePath.Clear();
        for (int i = path.Count() - 1; i >= 0; --i)
            Galaxy->RoutePath.Add(path.Stop(i).System->Name, path.Stop(i).System);
    }
    if (OnRouteChanged)
        OnRouteChanged();
}

TRoute TRouteForm::PlanAsRoute() const
{
    TRoute route;
    const int last = PlanCount() - 1;
    for (int i = 0; i <= last; ++i) {
        TSystem* system = PlanSystem(i);
        const uint8_t kind = i == 0 ? rkStart : i == last ? rkFinish : rkWaypoint;
        route.Add(system->Name,
                  TRouteSystem{system, kind, planList->item(i)->checkState() == Qt::Checked});
    }
    return route;
}

void TRouteForm::SetPlan(const TRoute& Route)
{
    planList->clear();
    for (const TRoute::TEntry& e : Route.Entries)
        InsertPlanLine(PlanCount(), e.Stop.System, e.Stop.Fixed);
}

void TRouteForm::LoadIntoPlanner(const TRoute& Route)
{
    SetPlan(Route);
    ComputeRoute();
    ShowRoute(true);
}

void TRouteForm::SetCommandsEnabled(bool Enabled)
{
    for (QToolButton* b : {btnClearWaypoints, btnSaveRoute, btnLoadRoute, btnOptimize, btnCalculate,
                           btnClearPlanner})
        b->setEnabled(Enabled);
    planList->setEnabled(Enabled);
}

void TRouteForm::OptimiseWaypoints()
{
    if (OptimiseRunning)
        return;
    if (PlanCount() < 2) {
        InfoDialog(QStringLiteral("please specify at least a start and finish system"));
        return;
    }
    Status(QStringLiteral("optimizing.."));
    QElapsedTimer clock;
    clock.start();

    // The plan stays as it is until the result replaces it in one step, so
    // the commands that change it are off meanwhile; the window and the map
    // stay live, as pending events are let through between candidates.
    OptimiseRunning = true;
    SetCommandsEnabled(false);
    const auto oldProgress = Galaxy->OnOptimizeProgress;
    const auto oldProcess = Galaxy->ProcessMessages;
    Galaxy->OnOptimizeProgress = [this](int32_t Jumps) {
        Status(QStringLiteral("optimizing, current best: %1").arg(Jumps));
    };
    if (!Galaxy->ProcessMessages)
        Galaxy->ProcessMessages = [] { QCoreApplication::processEvents(); };
    struct TRestore {
        TRouteForm* Form;
        TGalaxy* Galaxy;
        std::function<void(int32_t)> Progress;
        std::function<void()> Process;
        ~TRestore()
        {
            Galaxy->OnOptimizeProgress = Progress;
            Galaxy->ProcessMessages = Process;
            Form->OptimiseRunning = false;
            Form->SetCommandsEnabled(true);
        }
    } restore{this, Galaxy, oldProgress, oldProcess};

    TWaitCursor wait;
    const TRoute result = Galaxy->OptimiseStops(PlanAsRoute());
    LoadIntoPlanner(result);
    Status(QStringLiteral("route optimization took %1").arg(FormatDuration(clock.elapsed())));
}
