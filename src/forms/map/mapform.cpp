/*
 * Hosts the map as a widget whose whole client area is a QImage back buffer, drawn by the bound
 * TGalaxy and copied to the screen on each paint. Mouse presses, moves and releases go straight to
 * the galaxy's input in widget coordinates, and the wheel zooms about the input's last mouse
 * position. The input decides when the context menu is wanted and asks for it through
 * ContextMenuRequested. PopupMenu1Popup then shows or hides each item for the selected system and
 * the hot region before the menu opens. Menu items act on the galaxy's view and regions, or, for
 * route items, on the TRoutePlannerPort set from outside.
 */
#include "forms/map/mapform.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include "db/userstore.h"
#include "map/galaxy.h"

#include <algorithm>

bool TMapForm::ExcludedOnlyWithItsRegion(const TSystem& System) const
{
    // Without a galaxy, a user store or a region the answer is false, so the menu falls back to
    // the system's threshold alone.
    TUserStore* store = GalaxyModel ? GalaxyModel->Universe().UserStore : nullptr;
    if (!store || !System.Region)
        return false;
    try {
        const auto regions = store->RegionExclusions();
        // A threshold above 1 counts as excluded, matching the Threshold() < 2 test in
        // PopupMenu1Popup. Example: a region row of threshold 3 with no row for the system returns
        // true; a system row of threshold 2 returns false.
        if (std::none_of(regions.begin(), regions.end(), [&](const TUserRegionExclusion& Row) {
                return Row.RegionID == System.Region->RegionID && Row.Threshold > 1;
            }))
            return false;
        const auto own = store->Exclusions();
        return std::none_of(own.begin(), own.end(), [&](const TUserExclusion& Row) {
            return Row.SystemID == System.SystemID && Row.Threshold > 1;
        });
    } catch (const std::exception&) {
        return false; // unreadable: the menu as the thresholds say
    }
}

TMapForm::TMapForm(QWidget* Parent) : QWidget(Parent)
{
    setObjectName("MapForm");
    setProperty("tag", 1);
    setWindowTitle("2D Corvane");
    resize(619, 611);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers every pixel, either with the widget-sized buffer or with black, so Qt need
    // not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    // Each item is created, named for lookup, and wired to its handler; the returned action is
    // kept in the matching TMapFormControls field.
    auto item = [this](const char* Name, const QString& Caption, void (TMapForm::*Click)()) {
        QAction* a = PopupMenu1->addAction(Caption);
        a->setObjectName(Name);
        connect(a, &QAction::triggered, this, Click);
        return a;
    };
    SetAsStart = item("SetAsStart", "Set as start", &TMapForm::SetAsStartClick);
    SetAsFinish = item("SetAsFinish", "Set as finish", &TMapForm::SetAsFinishClick);
    AddAsWaypoint = item("AddAsWaypoint", "Add as waypoint", &TMapForm::AddAsWaypointClick);
    AddToExcludeList =
        item("AddToExcludeList", "Add to Exclude List", &TMapForm::AddToExcludeListClick);
    RemoveFromExcludeList = item("RemoveFromExcludeList", "Remove from Exclude list",
                                 &TMapForm::RemoveFromExcludeListClick);
    PopupMenu1->addSeparator();
    ZoomToSystem = item("ZoomToSystem", "Zoom to System", &TMapForm::ZoomToSystemClick);
    ZoomToRegion = item("ZoomToRegion", "Zoom to Region", &TMapForm::ZoomToRegionClick);
    PopupMenu1->addSeparator();
    OnlyShowThisRegion =
        item("OnlyShowThisRegion", "Only show this region", &TMapForm::OnlyShowThisRegionClick);
    HideThisRegion = item("HideThisRegion", "Hide this region", &TMapForm::HideThisRegionClick);
    ExcludeRegionItem =
        item("ExcludeRegionItem", "Exclude region from routes", &TMapForm::ExcludeRegionClick);
    ShowAllRegions = item("ShowAllRegions", "Show All Regions", &TMapForm::ShowAllRegionsClick);
    PopupMenu1->addSeparator();
    ResetMapItem = item("ResetMap", "Reset Map", &TMapForm::ResetMapClick);
}

void TMapForm::SetGalaxy(TGalaxy* Galaxy)
{
    // Drops every connection from the old galaxy to this window, including the context menu
    // lambda, whose context object is this.
    if (GalaxyModel)
        disconnect(GalaxyModel, nullptr, this, nullptr);
    GalaxyModel = Galaxy;
    if (!Galaxy)
        return;
    // Redrawn only schedules a repaint; paintEvent then copies the buffer the galaxy has just
    // drawn.
    connect(Galaxy, &TGalaxy::Redrawn, this, qOverload<>(&QWidget::update));
    connect(Galaxy, &TGalaxy::ContextMenuRequested, this,
            [this](QPoint At) { ShowPopup(mapToGlobal(At)); });
}

void TMapForm::SetMapToolTip(const QString& Text, bool Enabled)
{
    setToolTip(Enabled ? Text : QString());
}

void TMapForm::InitSurface()
{
    // A collapsed widget may report 0 by 0; the 1 by 1 floor keeps Buffer non-null, so Canvas
    // still returns a surface.
    const QSize size(qMax(1, width()), qMax(1, height()));
    Buffer = QImage(size, QImage::Format_RGB32);
    Buffer.fill(Qt::black);
    // The galaxy is told only after the new buffer exists, so it can draw at the new size.
    if (GalaxyModel)
        GalaxyModel->SurfaceResized();
}

int TMapForm::ClientWidth() const
{
    return width();
}

int TMapForm::ClientHeight() const
{
    return height();
}

QImage* TMapForm::Canvas()
{
    return Buffer.isNull() ? nullptr : &Buffer;
}

bool TMapForm::Ready() const
{
    return GalaxyModel && !Buffer.isNull();
}

void TMapForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (Buffer.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(0, 0, Buffer);
}

void TMapForm::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    InitSurface();
}

void TMapForm::mousePressEvent(QMouseEvent* Event)
{
    const QPoint p = Event->position().toPoint();
    if (GalaxyModel)
        GalaxyModel->Input().MapMouseDown(Event->button(), Event->modifiers(), p.x(), p.y());
}

void TMapForm::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint p = Event->position().toPoint();
    if (GalaxyModel)
        GalaxyModel->Input().MapMouseMove(Event->buttons(), Event->modifiers(), p.x(), p.y());
}

void TMapForm::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint p = Event->position().toPoint();
    // The map input asks for the context menu (ContextMenuRequested).
    if (GalaxyModel)
        GalaxyModel->Input().MapMouseUp(Event->button(), Event->modifiers(), p.x(), p.y(),
                                        Event->buttons());
}

void TMapForm::wheelEvent(QWheelEvent* Event)
{
    // The wheel belongs to the map only while it has the focus (moving the
    // mouse over it gives it the focus).
    const int delta = Event->angleDelta().y();
    bool handled = false;
    if (hasFocus() && delta != 0)
        handled = delta > 0 ? FormMouseWheelUp() : FormMouseWheelDown();
    // An unaccepted wheel event goes on to the parent widget, so without focus or a galaxy the
    // wheel reaches whatever holds the map.
    Event->setAccepted(handled);
}

void TMapForm::ZoomAboutMouse(double Factor)
{
    // MousePos is the input's last mouse position in widget coordinates; it is converted to world
    // coordinates so ZoomAt zooms about the world point under it.
    const QPoint p = GalaxyModel->Input().MousePos;
    GalaxyModel->View().ZoomAt(GalaxyModel->View().WorldX(p.x()), GalaxyModel->View().WorldY(p.y()),
                               Factor);
}

bool TMapForm::FormMouseWheelUp()
{
    if (!GalaxyModel)
        return false;
    ZoomAboutMouse(1.5);
    return true;
}

bool TMapForm::FormMouseWheelDown()
{
    if (!GalaxyModel)
        return false;
    // Zooming out stops where the legend would read 25% or less.
    if (GalaxyModel->View().ZoomPercent < 440)
        ZoomAboutMouse(0.66);
    // Even when the limit stops the zoom, the wheel step counts as handled and is not passed on.
    return true;
}

void TMapForm::contextMenuEvent(QContextMenuEvent* Event)
{
    // Mouse requests are served on the right button's release.
    if (Event->reason() != QContextMenuEvent::Mouse)
        ShowPopup(Event->globalPos());
    // Accepting the mouse-reason event as well keeps it from going on to the parent widget.
    Event->accept();
}

void TMapForm::ShowPopup(const QPoint& GlobalPos)
{
    // Visibility and captions are set first, so the menu opens with the items that fit the current
    // selection.
    PopupMenu1Popup();
    PopupMenu1->popup(GlobalPos);
}

void TMapForm::PopupMenu1Popup()
{
    TSystem* system = GalaxyModel ? GalaxyModel->Input().SelectedSystem : nullptr;
    TRegion* region = GalaxyModel ? GalaxyModel->Input().HotRegion : nullptr;
    // Route items need both a selected system and a planner; without a planner they stay hidden
    // even over a system.
    const bool routeItems = system && RoutePlanner;

    SetAsStart->setVisible(routeItems);
    SetAsFinish->setVisible(routeItems);
    AddAsWaypoint->setVisible(routeItems);
    ZoomToSystem->setVisible(system != nullptr);
    if (system) {
        SetAsStart->setText(QString("set %1 as route start").arg(system->Name));
        SetAsFinish->setText(QString("set %1 as route finish").arg(system->Name));
        AddAsWaypoint->setText(QString("add %1 as route waypoint").arg(system->Name));
    }
    // A system excluded only with its region has no line of its own on the
    // list: it can be added (to block it, say), not removed.
    const bool excludable =
        system && (system->Threshold() < 2 || ExcludedOnlyWithItsRegion(*system));
    AddToExcludeList->setVisible(routeItems && excludable);
    RemoveFromExcludeList->setVisible(routeItems && !excludable);

    OnlyShowThisRegion->setVisible(region != nullptr);
    HideThisRegion->setVisible(region != nullptr);
    ZoomToRegion->setVisible(region != nullptr);
    ExcludeRegionItem->setVisible(region != nullptr && RoutePlanner);
    if (region)
        ExcludeRegionItem->setText(QStringLiteral("exclude %1 from routes").arg(region->Name));
    // These two items need no selection and are always offered.
    ShowAllRegions->setVisible(true);
    ResetMapItem->setVisible(true);
}

void TMapForm::ToPlanner(void (TRoutePlannerPort::*Call)(TSystem*))
{
    // Every route handler goes through here, so with no planner, galaxy or selected system a click
    // does nothing.
    if (RoutePlanner && GalaxyModel && GalaxyModel->Input().SelectedSystem)
        (RoutePlanner->*Call)(GalaxyModel->Input().SelectedSystem);
}

void TMapForm::ExcludeRegionClick()
{
    if (RoutePlanner && GalaxyModel && GalaxyModel->Input().HotRegion)
        RoutePlanner->ExcludeRegion(GalaxyModel->Input().HotRegion);
}

void TMapForm::SetAsStartClick()
{
    ToPlanner(&TRoutePlannerPort::SetStart);
}

void TMapForm::SetAsFinishClick()
{
    ToPlanner(&TRoutePlannerPort::SetFinish);
}

void TMapForm::AddAsWaypointClick()
{
    ToPlanner(&TRoutePlannerPort::AddWaypoint);
}

void TMapForm::AddToExcludeListClick()
{
    ToPlanner(&TRoutePlannerPort::ExcludeSystem);
}

void TMapForm::RemoveFromExcludeListClick()
{
    ToPlanner(&TRoutePlannerPort::RemoveExclusion);
}

void TMapForm::ZoomToSystemClick()
{
    if (GalaxyModel && GalaxyModel->Input().SelectedSystem)
        GalaxyModel->View().ZoomToSystem(GalaxyModel->Input().SelectedSystem);
}

void TMapForm::ZoomToRegionClick()
{
    if (GalaxyModel && GalaxyModel->Input().HotRegion)
        GalaxyModel->View().ZoomToRegion(GalaxyModel->Input().HotRegion);
}

void TMapForm::OnlyShowThisRegionClick()
{
    if (!GalaxyModel || !GalaxyModel->Input().HotRegion)
        return;
    const TRegion* only = GalaxyModel->Input().HotRegion;
    // The region pointer is captured by value, so the predicate is true for that one region and
    // false for every other.
    GalaxyModel->ShowRegions([only](const TRegion* r) { return r == only; });
}

void TMapForm::HideThisRegionClick()
{
    if (!GalaxyModel || !GalaxyModel->Input().HotRegion)
        return;
    GalaxyModel->SetRegionVisible(GalaxyModel->Input().HotRegion, false);
}

void TMapForm::ShowAllRegionsClick()
{
    if (!GalaxyModel)
        return;
    GalaxyModel->ShowRegions([](const TRegion*) { return true; });
}

void TMapForm::ResetMapClick()
{
    // The signal is emitted before all regions are shown, so the main window's view reset comes
    // first.
    Q_EMIT ResetMapRequested();
    ShowAllRegionsClick();
}
