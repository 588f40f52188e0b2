// The plan and the route through it: stops added by other windows, the
// route computation, and the waypoint order optimiser.
#include "forms/routePlanner.h"

#include "forms/mydialog.h"
#include "library/functions.h"
#include "map/uGalaxy.h"
#include "model/routeinfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A small square of the given colour, cached per colour (the scale has
// a hundred steps).
QIcon SecuritySwatch(const QColor& Colour)
{
    static QHash<QRgb, QIcon> cache;
    auto it = cache.find(Colour.rgb());
    if (it == cache.end()) {
        QPixmap pixmap(10, 10);
        pixmap.fill(Colour);
        QPainter p(&pixmap);
        p.setPen(QColor(60, 60, 60));
        p.drawRect(0, 0, 9, 9);
        it = cache.insert(Colour.rgb(), QIcon(pixmap));
    }
    return *it;
}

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

void TRouteForm::ConnectPlan()
{
    // Each change is made to the lines one by one, so the selected line
    // stays selected.
    auto follow = [this](auto&& Change) {
        const bool was = std::exchange(FollowingPlan, true);
        Change();
        FollowingPlan = was;
    };
    connect(Plan, &TRoutePlan::StopInserted, this, [this, follow](int Index) {
        follow([&] { InsertPlanLine(Index, Plan->System(Index), Plan->Fixed(Index)); });
    });
    connect(Plan, &TRoutePlan::StopRemoved, this,
            [this, follow](int Index) { follow([&] { delete planList->takeItem(Index); }); });
    connect(Plan, &TRoutePlan::StopMoved, this, [this, follow](int From, int To) {
        follow([&] { planList->insertItem(To, planList->takeItem(From)); });
    });
    connect(Plan, &TRoutePlan::FixedChanged, this, [this, follow](int Index) {
        follow([&] {
            planList->item(Index)->setCheckState(Plan->Fixed(Index) ? Qt::Checked : Qt::Unchecked);
        });
    });
    connect(Plan, &TRoutePlan::Reset, this, [this, follow] { follow([&] { FillPlanList(); }); });
    connect(Plan, &TRoutePlan::Changed, this, &TRouteForm::PlanChanged);
    connect(planList, &QListWidget::itemChanged, this, &TRouteForm::planListItemChanged);
}

void TRouteForm::FillPlanList()
{
    planList->clear();
    for (int i = 0; i < Plan->Count(); ++i)
        InsertPlanLine(i, Plan->System(i), Plan->Fixed(i));
}

void TRouteForm::planListItemChanged(QListWidgetItem* Item)
{
    if (FollowingPlan)
        return;
    const int row = planList->row(Item);
    const bool checked = Item->checkState() == Qt::Checked;
    if (row >= 0 && !Plan->SetFixed(row, checked) && row < Plan->Count()) {
        const bool was = std::exchange(FollowingPlan, true);
        Item->setCheckState(Plan->Fixed(row) ? Qt::Checked : Qt::Unchecked);
        FollowingPlan = was;
    }
}

void TRouteForm::PlanChanged()
{
    Recalculate(ZoomOnChange);
}

void TRouteForm::SetStart(TSystem* System)
{
    Plan->SetStart(System);
}

void TRouteForm::SetFinish(TSystem* System)
{
    Plan->SetFinish(System);
}

void TRouteForm::AddWaypoint(TSystem* System)
{
    Plan->AddWaypoint(System);
}

void TRouteForm::Recalculate(bool Zoom)
{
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

void TRouteForm::ComputeRoute()
{
    TRoute path;
    bool unreachable = false; // no route asked for, none shown
    if (PlanCount() >= 2) {
        TWaitCursor wait;
        unreachable = !Plan->BuildPath(*Galaxy, path);
    }
    // Without a route the legs before the failing one stay listed and
    // drawn, under the map's "DESTINATION UNREACHABLE".
    ShowRouteRows(path);
    Galaxy->ShowRoute(path, unreachable);
}

void TRouteForm::ShowRouteRows(const TRoute& Path)
{
    routelist->setUpdatesEnabled(false);
    routelist->clear();
    QList<QTreeWidgetItem*> rows;
    const TSystem* prev = nullptr;
    for (const TRoute::TEntry& e : Path.Entries) {
        TSystem* s = e.Stop.System;
        // No gate from the system before: the route took a jump bridge.
        const bool bridged = prev && !prev->FindJump(s);
        auto* row = new QTreeWidgetItem({bridged ? QStringLiteral("» ") + s->Name : s->Name,
                                         QString::number(s->Security, 'f', 1)});
        if (bridged)
            row->setToolTip(0, QStringLiteral("by jump bridge from %1").arg(prev->Name));
        prev = s;
        row->setData(0, Qt::UserRole, quintptr(s));
        // The map's security colour: a swatch by the name, and the figure
        // in a darker shade of it so that it reads on a light background.
        const QColor colour = ToQColor(s->SecurityColorValue);
        row->setIcon(0, SecuritySwatch(colour));
        row->setForeground(1, colour.darker(150));
        rows << row;
    }
    routelist->addTopLevelItems(rows);
    routelist->setUpdatesEnabled(true);
    routeSummary->setText(RouteSecurityText(RouteSecurity(Path)));
}

TRoute TRouteForm::PlanAsRoute() const
{
    return Plan->AsRoute();
}

void TRouteForm::SetPlan(const TRoute& Route)
{
    Plan->Load(Route);
}

void TRouteForm::LoadIntoPlanner(const TRoute& Route)
{
    const bool was = std::exchange(ZoomOnChange, true);
    Plan->Load(Route);
    ZoomOnChange = was;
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
    if (Plan->Optimising())
        return;
    if (PlanCount() < 2) {
        InfoDialog(QStringLiteral("please specify at least a start and finish system"));
        return;
    }
    Status(QStringLiteral("optimizing.."));
    QElapsedTimer clock;
    clock.start();

    // The plan's own commands are off meanwhile; stops that other windows
    // add are queued by the plan and land in the result.  The window and
    // the map stay live, as pending events are let through between
    // candidates.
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
        bool Zoom;
        ~TRestore()
        {
            Galaxy->OnOptimizeProgress = Progress;
            Galaxy->ProcessMessages = Process;
            Form->ZoomOnChange = Zoom;
            Form->SetCommandsEnabled(true);
        }
    } restore{this, Galaxy, oldProgress, oldProcess, ZoomOnChange};

    TWaitCursor wait;
    ZoomOnChange = true; // the result loads as a loaded route does
    Plan->Optimise(*Galaxy);
    Status(QStringLiteral("route optimization took %1").arg(FormatDuration(clock.elapsed())));
}
