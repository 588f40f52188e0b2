// The plan and the route through it as the window shows them: the plan's
// lines, the route's rows and summary, and the optimiser's commands.
#include "forms/route/routeplanner.h"

#include "forms/common/messagedialog.h"
#include "library/functions.h"
#include "map/galaxy.h"
#include "model/routeinfo.h"
#include "model/wormholes.h"

#include <QApplication>
#include <QDateTime>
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

} // namespace

const QString TRouteForm::FixedHint =
    QStringLiteral("checked: keep this stop's place when optimizing");

void TRouteForm::InsertPlanLine(int Row, TSystem* System, bool Checked)
{
    auto* item = new QListWidgetItem(System->Name);
    item->setData(Qt::UserRole, quintptr(System));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(FixedHint);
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
    connect(planList, &QListWidget::itemChanged, this, &TRouteForm::planListItemChanged);
    connect(Planner, &TRoutePlanner::RouteChanged, this, [this] { ShowRouteRows(); });
    connect(Planner, &TRoutePlanner::OptimiseProgress, this, [this](int Jumps) {
        Status(QStringLiteral("optimizing, current best: %1").arg(Jumps));
    });
    connect(Planner, &TRoutePlanner::OptimiseFinished, this, &TRouteForm::OptimiseFinished);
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
    Planner->Recalculate(Zoom);
}

void TRouteForm::ShowRouteRows()
{
    const TRoute& Path = Planner->Route();
    routelist->setUpdatesEnabled(false);
    routelist->clear();
    QList<QTreeWidgetItem*> rows;
    const TSystem* prev = nullptr;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    bool wormholes = false;
    for (const TRoute::TEntry& e : Path.Entries) {
        TSystem* s = e.Stop.System;
        const TWormholeLink* link = nullptr;
        const THopKind kind = prev ? HopKind(Galaxy->Router(), prev, s, &link) : THopKind::Gate;
        QString name = s->Name;
        QString tip;
        if (kind == THopKind::Bridge) {
            name = QStringLiteral("» ") + s->Name;
            tip = QStringLiteral("by jump bridge from %1").arg(prev->Name);
        } else if (link) {
            // A wormhole: the signature to fly into and how long it lasts.
            wormholes = true;
            name = QStringLiteral("≈ %1 (%2, %3)")
                       .arg(s->Name, SignatureAt(*link, prev), TimeLeft(*link, now));
            tip = QStringLiteral("by wormhole %1 from %2: type %3, largest ship %4, %5")
                      .arg(SignatureAt(*link, prev), prev->Name,
                           link->Type.isEmpty() ? QStringLiteral("unknown") : link->Type,
                           ShipSizeName(link->MaxShipSize), TimeLeft(*link, now));
        }
        auto* row = new QTreeWidgetItem({name, QString::number(s->Security, 'f', 1)});
        if (!tip.isEmpty())
            row->setToolTip(0, tip);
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
    // A wormhole hop's signature and time left are read in the list itself.
    if (wormholes)
        routelist->resizeColumnToContents(0);
    routelist->setUpdatesEnabled(true);
    QString summary = RouteSecurityText(RouteSecurity(Path));
    if (wormholes)
        summary += QStringLiteral("; wormholes save %1 jumps against gates only")
                       .arg(SavedJumps(Galaxy->Router(), Plan->AsRoute(), Path));
    routeSummary->setText(summary);
    const QString safer = SaferAlternativeText(Planner->SaferAlternative());
    // A link: one click switches to the Safest preference.
    routeSafer->setText(
        safer.isEmpty() ? QString()
                        : QStringLiteral("<a href=\"safest\">%1</a>").arg(safer.toHtmlEscaped()));
    routeSafer->setVisible(!safer.isEmpty());
}

void TRouteForm::UseSaferRoute()
{
    Galaxy->Options().Set(TMapOption::SecurityPreference, int(TSecurityPreference::Safest));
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
    Planner->Load(Route);
}

void TRouteForm::SetCommandsEnabled(bool Enabled)
{
    for (QToolButton* b :
         {btnClearWaypoints, btnSaveRoute, btnLoadRoute, btnCalculate, btnClearPlanner})
        b->setEnabled(Enabled);
    planList->setEnabled(Enabled);
    // While the optimiser runs, its button cancels the run.
    const QString hint = Enabled ? QStringLiteral("optimize route waypoint order")
                                 : QStringLiteral("cancel the optimization");
    btnOptimize->setToolTip(hint);
    btnOptimize->setStatusTip(hint);
}

void TRouteForm::OptimiseWaypoints()
{
    if (Planner->Optimising()) {
        Planner->CancelOptimise();
        return;
    }
    if (PlanCount() < 2) {
        InfoDialog(QStringLiteral("please specify at least a start and finish system"));
        return;
    }
    // The plan's own commands are off meanwhile; stops that other windows
    // add are queued by the plan and land in the result.  The window and
    // the map stay live: the run is a job on another thread.
    if (!Planner->StartOptimise())
        return;
    Status(QStringLiteral("optimizing.."));
    SetCommandsEnabled(false);
}

void TRouteForm::OptimiseFinished(bool Taken, qint64 Milliseconds)
{
    SetCommandsEnabled(true);
    Status(Taken ? QStringLiteral("route optimization took %1").arg(FormatDuration(Milliseconds))
                 : QStringLiteral("route optimization cancelled"));
}
