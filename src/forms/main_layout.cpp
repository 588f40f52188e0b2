// The two window styles (MDI children or floating stay-on-top windows under
// a tool bar strip), the default arrangement, and the "Window" actions.
#include "forms/main.h"
#include "forms/region3D.h"

#include "forms/SysProps.h"
#include "forms/routePlanner.h"

#include "forms/map.h"
#include "forms/showRegions.h"
#include "library/functions.h"
#include "map/uGalaxy.h"

#include <QAction>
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

TDefaultLayout ComputeDefaultLayout(int Left, int Top, int Width, int RouteHeight)
{
    TDefaultLayout l;
    const int mapSize = Round(Width * 0.4L);
    l.Map = QRect(Left, Top, mapSize, mapSize);
    l.SystemInspector = QRect(l.Map.left() + mapSize, l.Map.top(), Width - mapSize - 8, mapSize);
    l.RoutePlanner = QRect(l.Map.left(), l.Map.top() + mapSize, mapSize, RouteHeight);
    const int agentWidth = Round(l.SystemInspector.width() * 0.5L);
    l.AgentInspector =
        QRect(l.SystemInspector.left(), l.SystemInspector.top() + l.SystemInspector.height(),
              agentWidth, RouteHeight);
    l.StationInspector = QRect(l.AgentInspector.left() + agentWidth, l.AgentInspector.top(),
                               l.SystemInspector.width() - agentWidth, RouteHeight);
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
        for (QWidget* window : ToolWindows())
            MakeChild(window);
    } else {
        for (QWidget* window : ToolWindows())
            MakeFloating(window);
        MdiArea->hide();
        const int strip = StripHeight();
        setMinimumHeight(strip);
        setMaximumHeight(strip);
    }
}

void TMainForm::ApplyDefaultLayout()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int screenHeight = work.height();
    int left, top, width, routeHeight;
    if (MDIStyle) {
        const bool limited = maximumHeight() < QWIDGETSIZE_MAX;
        ApplyWindowStyle();
        if (limited) {
            setGeometry(work);
            showMaximized();
        }
        layout()->activate();
        const QRect client = MdiArea->viewport()->rect();
        left = 0;
        top = 0;
        width = client.width();
        routeHeight = client.height() - Round(width * 0.4L) - 8;
    } else {
        ApplyWindowStyle();
        // The strip spans the work area's top; its frame height is what the
        // windows below it leave free.
        setGeometry(work.left(), work.top(), work.width(), StripHeight());
        const int frameHeight = qMax(frameGeometry().height(), height());
        left = work.left();
        top = work.top() + frameHeight;
        width = work.width();
        routeHeight = screenHeight - Round(width * 0.4L) - frameHeight;
    }
    const TDefaultLayout l = ComputeDefaultLayout(left, top, width, qMax(routeHeight, 0));

    auto place = [](QWidget* Window, const QRect& Where) {
        if (!Window)
            return;
        QWidget* frame = TPositioner::FrameOf(Window);
        frame->setWindowState(frame->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        frame->setGeometry(Where);
        frame->show();
    };
    place(MapForm, l.Map);
    place(SystemProps, l.SystemInspector);
    place(RouteForm, l.RoutePlanner);
    MapForm->InitSurface();
    if (Galaxy)
        Galaxy->Redraw();
    SyncWindowActions();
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
