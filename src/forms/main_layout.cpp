// The two window styles (MDI children or floating stay-on-top windows under
// a tool bar strip), the default arrangement, and the "Window" actions.
#include "forms/main.h"
#include "forms/region3D.h"

#include "forms/StationProps.h"
#include "forms/SysProps.h"
#include "forms/routePlanner.h"

#include "forms/map.h"
#include "forms/showRegions.h"
#include "library/functions.h"
#include "map/uGalaxy.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace {

int Round(long double Value)
{
    return int(RoundHalfEven(Value));
}

} // namespace

TDefaultLayout ComputeDefaultLayout(const QRect& Area)
{
    // A 20-jump route is 21 rows of the route list; the planner's own controls
    // and a few rows of its plan list come on top.  The planner column takes
    // the area's full height, which on a 1280x800 screen is what it needs.
    // On a small area none of them takes more than half.
    const int plannerWidth = qMin(qBound(260, Round(Area.width() * 0.22L), 360), Area.width() / 2);
    const int inspectorHeight =
        qMin(qBound(240, Round(Area.height() * 0.3L), 320), Area.height() / 2);
    const int mapWidth = Area.width() - plannerWidth;
    const int mapHeight = Area.height() - inspectorHeight;
    TDefaultLayout l;
    l.Map = QRect(Area.left(), Area.top(), mapWidth, mapHeight);
    l.RoutePlanner = QRect(Area.left() + mapWidth, Area.top(), plannerWidth, Area.height());
    l.SystemInspector = QRect(Area.left(), Area.top() + mapHeight, mapWidth, inspectorHeight);
    const int agentWidth = Round(mapWidth * 0.5L);
    l.AgentInspector = QRect(l.SystemInspector.topLeft(), QSize(agentWidth, inspectorHeight));
    l.StationInspector = QRect(l.SystemInspector.left() + agentWidth, l.SystemInspector.top(),
                               mapWidth - agentWidth, inspectorHeight);
    return l;
}

int TMainForm::StripHeight() const
{
    return menuBar()->sizeHint().height() + ToolBar->sizeHint().height() +
           statusBar()->sizeHint().height();
}

QList<QWidget*> TMainForm::ToolWindows() const
{
    QList<QWidget*> windows{MapForm, SystemProps};
    if (RouteForm)
        windows << RouteForm;
    for (QWidget* inspector :
         {static_cast<QWidget*>(AgentPropsForm), static_cast<QWidget*>(StationPropsForm)})
        if (inspector)
            windows << inspector;
    return windows;
}

void TMainForm::MakeChild(QWidget* Window)
{
    if (qobject_cast<QMdiSubWindow*>(Window->parentWidget()))
        return;
    const bool wasVisible = Window->isVisible();
    const QSize size = Window->size();
    QMdiSubWindow* sub = MdiArea->addSubWindow(Window);
    sub->setObjectName(Window->objectName() + QStringLiteral("Frame"));
    // The window lives as long as the main window: closing its frame
    // minimises it (see eventFilter) instead of deleting it.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->installEventFilter(this);
    sub->resize(sub->sizeHint().expandedTo(size));
    if (wasVisible || !Starting)
        sub->show();
}

void TMainForm::MakeFloating(QWidget* Window)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(Window->parentWidget());
    if (!sub) {
        Window->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        return;
    }
    const QRect inside = Window->geometry();
    sub->removeEventFilter(this);
    sub->setWidget(nullptr);
    Window->setParent(this, Qt::Tool | Qt::WindowStaysOnTopHint);
    Window->resize(inside.size());
    MdiArea->removeSubWindow(sub);
    delete sub;
}

void TMainForm::ApplyWindowStyle()
{
    if (MDIStyle) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        MdiArea->show();
        for (QWidget* window : ToolWindows()) {
            // A floating window the user had closed (an inspector, say)
            // stays out of the way as a child too.
            const bool hidden = window->isWindow() && !window->isVisible();
            MakeChild(window);
            if (hidden && !Starting)
                TPositioner::FrameOf(window)->hide();
        }
    } else {
        for (QWidget* window : ToolWindows())
            MakeFloating(window);
        MdiArea->hide();
        const int strip = StripHeight();
        setMinimumHeight(strip);
        setMaximumHeight(strip);
    }
}

QMargins TMainForm::DecorationMargins(const QWidget* Window) const
{
    auto margins = [](const QWidget* w) {
        const QRect outer = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    };
    const QMargins own = Window ? margins(Window) : QMargins();
    return own.isNull() && Window != this && isVisible() ? margins(this) : own;
}

QRect TMainForm::WorkArea() const
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TMainForm::MaximiseNow()
{
    const QRect work = WorkArea();
    auto settled = [&] {
        const QRect outer = frameGeometry();
        return qAbs(outer.width() - work.width()) <= 2 && qAbs(outer.height() - work.height()) <= 2;
    };
    if (!isMaximized() || !settled()) {
        // Given the work area first: without a window manager, where
        // maximising does nothing, the window keeps this; with one,
        // maximising leaves about the same.
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        setGeometry(work.marginsRemoved(DecorationMargins(this)));
        showMaximized();
    }
    // The window manager answers asynchronously; the MDI area must have its
    // final size before anything is placed in it.
    QElapsedTimer waited;
    waited.start();
    while (!settled() && waited.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    layout()->activate();
}

void TMainForm::ApplyDefaultLayout()
{
    const QRect work = WorkArea();
    const bool limited = maximumHeight() < QWIDGETSIZE_MAX;
    ApplyWindowStyle();
    if (MDIStyle) {
        if (limited || isMaximized())
            MaximiseNow();
    } else {
        if (isMaximized() || isFullScreen())
            showNormal();
        // The strip spans the work area's top, its title bar on the screen.
        const QMargins deco = DecorationMargins(this);
        setGeometry(work.left() + deco.left(), work.top() + deco.top(),
                    work.width() - deco.left() - deco.right(), StripHeight());
    }
    PlaceToolWindows();
}

void TMainForm::PlaceToolWindows()
{
    QRect area;
    if (MDIStyle) {
        layout()->activate();
        area = MdiArea->viewport()->rect();
    } else {
        // The desktop below the strip (the strip at the top, as arranged).
        const QRect work = WorkArea();
        const int below = qBound(work.top(), frameGeometry().bottom() + 1, work.center().y());
        area = QRect(work.left(), below, work.width(), work.bottom() + 1 - below);
    }
    const TDefaultLayout l = ComputeDefaultLayout(area);
    auto place = [this](QWidget* Window, const QRect& Outer) {
        if (!Window)
            return;
        QWidget* frame = TPositioner::FrameOf(Window);
        frame->setWindowState(frame->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        // A floating window's title bar and borders are inside Outer too.
        frame->setGeometry(frame->isWindow() ? Outer.marginsRemoved(DecorationMargins(frame))
                                             : Outer);
        frame->show();
    };
    place(MapForm, l.Map);
    place(SystemProps, l.SystemInspector);
    place(RouteForm, l.RoutePlanner);
    MapForm->InitSurface();
    SyncWindowActions();
}

QRect TMainForm::OpenPlace(const QWidget* Frame, const QRect& Wanted) const
{
    QList<QRect> others;
    QRect area;
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(Frame); sub && sub->mdiArea()) {
        area = sub->mdiArea()->viewport()->rect();
        const QList<QMdiSubWindow*> subs = sub->mdiArea()->subWindowList();
        for (const QMdiSubWindow* other : subs)
            if (other != sub && other->isVisible() && !other->isMinimized())
                others << other->geometry();
    } else {
        // Over the MDI area, not the menus and the tool bar, in MDI style;
        // anywhere but on the strip in floating style.
        area = WorkArea();
        if (MDIStyle && MdiArea->isVisible())
            area =
                QRect(MdiArea->viewport()->mapToGlobal(QPoint(0, 0)), MdiArea->viewport()->size());
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (const QWidget* other : windows)
            if (other != Frame && (other != this || !MDIStyle) && other->isVisible() &&
                !other->isMinimized() && other->windowType() != Qt::Popup &&
                other->windowType() != Qt::ToolTip)
                others << other->frameGeometry();
    }
    return TPositioner::FreePlace(Wanted, others, area);
}

void TMainForm::ShowOnScreen(QWidget* Window)
{
    // The first time, over the middle of the main window rather than at the
    // screen's corner, unless a stored layout placed it; where it covers no
    // other window if there is room.
    if (!Window->property("placed").toBool() && !Window->testAttribute(Qt::WA_Moved))
        Window->move(geometry().center() - Window->rect().center());
    if (!Window->isVisible())
        Window->setGeometry(OpenPlace(Window, Window->geometry()));
    Window->setProperty("placed", true);
    // Its title bar on the screen, whatever the stored place.
    const QRect work = WorkArea();
    const QMargins deco = DecorationMargins(Window);
    const QRect outer = Window->geometry().marginsAdded(deco);
    const QPoint fitted(
        qBound(work.left(), outer.left(), qMax(work.left(), work.right() - outer.width() + 1)),
        qBound(work.top(), outer.top(), qMax(work.top(), work.bottom() - outer.height() + 1)));
    if (fitted != outer.topLeft())
        Window->setGeometry(QRect(fitted, outer.size()).marginsRemoved(deco));
    Window->show();
    Window->raise();
    Window->activateWindow();
}

bool TMainForm::ToolWindowShown(QWidget* Window) const
{
    const QWidget* frame = TPositioner::FrameOf(Window);
    return frame->isVisible() && !frame->isMinimized();
}

void TMainForm::ShowToolWindow(QWidget* Window, bool Show)
{
    QWidget* frame = TPositioner::FrameOf(Window);
    if (qobject_cast<QMdiSubWindow*>(frame)) {
        if (Show)
            frame->showNormal();
        else
            frame->showMinimized();
    } else {
        frame->setVisible(Show);
        if (Show)
            frame->raise();
    }
}

void TMainForm::SyncWindowActions()
{
    if (MapForm && acWindowMap2D)
        acWindowMap2D->setChecked(ToolWindowShown(MapForm));
    if (SystemProps && acWindowSystem)
        acWindowSystem->setChecked(ToolWindowShown(SystemProps));
    if (RouteForm && acWindowRoute)
        acWindowRoute->setChecked(ToolWindowShown(RouteForm));
    if (Region3dForm && acRegion3D)
        acRegion3D->setChecked(Region3dForm->isVisible());
    if (AgentPropsForm && acWindowAgent)
        acWindowAgent->setChecked(ToolWindowShown(AgentPropsForm));
    if (StationPropsForm && acWindowStation)
        acWindowStation->setChecked(ToolWindowShown(StationPropsForm));
    if (ShowRegionForm && acShowRegions)
        acShowRegions->setChecked(ShowRegionForm->isVisible());
}

void TMainForm::acWindowMap2DExecute()
{
    ShowToolWindow(MapForm, acWindowMap2D->isChecked());
}

void TMainForm::acWindowSystemExecute()
{
    ShowToolWindow(SystemProps, acWindowSystem->isChecked());
}

void TMainForm::acWindowRouteExecute()
{
    if (RouteForm)
        ShowToolWindow(RouteForm, acWindowRoute->isChecked());
}

void TMainForm::acWindowDefaultLayoutExecute()
{
    ApplyDefaultLayout();
}

void TMainForm::acWindowFloatExecute()
{
    MDIStyle = false;
    ApplyDefaultLayout();
}

void TMainForm::acWindowMDIExecute()
{
    MDIStyle = true;
    ApplyDefaultLayout();
}
