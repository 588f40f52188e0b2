#include "forms/main/windowplacement.h"

#include "library/functions.h"
#include "library/inifile.h"
#include "library/setaside.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <utility>

namespace {

int Round(long double Value)
{
    return int(RoundHalfEven(Value));
}

// Calls OnResize at each resize of the watched window; it lives as long as
// the window or until deleted.
class TResizeWatcher : public QObject {
public:
    TResizeWatcher(QWidget* Window, std::function<void()> OnResize)
        : QObject(Window), OnResize(std::move(OnResize))
    {
        Window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Resize || Event->type() == QEvent::WindowStateChange)
            // After the event: the layout has the new size then.
            QTimer::singleShot(0, this, OnResize);
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> OnResize;
};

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

TWindowPlacement::TWindowPlacement(QMainWindow* Main, QMdiArea* Area, QToolBar* ToolBar,
                                   QString LayoutPath, std::function<bool()> Starting)
    : QObject(Main), Main(Main), Area(Area), ToolBar(ToolBar), LayoutPath(std::move(LayoutPath)),
      Starting(std::move(Starting))
{}

void TWindowPlacement::SetToolWindow(TToolWindow Role, QWidget* Window)
{
    Tools[int(Role)] = Window;
    MakeChild(Window);
    Positioner.AddWindow(Window);
}

QList<QWidget*> TWindowPlacement::ToolWindows() const
{
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& window : Tools)
        if (window)
            windows << window;
    return windows;
}

void TWindowPlacement::SetStyle(bool MDI)
{
    FMDIStyle = MDI;
    ApplyDefaultLayout();
}

void TWindowPlacement::LoadStyle()
{
    // A layout.cfg that is not text is set aside: the default layout then
    // replaces it, and its bytes are never written back.
    if (const QString note = SetAsideBinaryFile(LayoutPath); !note.isEmpty())
        Q_EMIT Note(note);
    HaveLayout = QFileInfo::exists(LayoutPath);
    if (!HaveLayout)
        MaximiseNow();
    const TIniFile ini(LayoutPath);
    FMDIStyle = ini.ReadBool(QStringLiteral("application"), QStringLiteral("MDIstyle"), true);
}

void TWindowPlacement::RestorePlaces()
{
    ApplyWindowStyle();
    // The MDI children's stored places are checked against the area: a
    // main window that comes back maximised takes its final size first,
    // which the window manager gives it later.
    if (FMDIStyle && (!HaveLayout || StoredMaximised())) {
        MaximiseNow();
        WhenSettled([this] { FinishRestore(); });
    } else {
        FinishRestore();
    }
}

bool TWindowPlacement::StoredMaximised() const
{
    const TIniFile ini(LayoutPath);
    return ini.ReadBool(Main->objectName(), QStringLiteral("maximize"), false);
}

void TWindowPlacement::FinishRestore()
{
    // The main window comes first and takes its final size; the tool windows
    // then get their default places in it, which a stored place replaces
    // unless it is damaged.
    Positioner.WindowRestored = [this](QWidget* Window) {
        if (Window != Main)
            return;
        if (FMDIStyle && Main->isMaximized())
            MaximiseNow();
        PlaceToolWindows();
    };
    const bool restored = HaveLayout && Positioner.LoadLayout(LayoutPath);
    if (restored) // the stored places of the inspectors count, shown or not
        for (TToolWindow role : {TToolWindow::AgentInspector, TToolWindow::StationInspector})
            if (QWidget* inspector = Tools[int(role)])
                inspector->setProperty("placed", true);
    Positioner.WindowRestored = nullptr;
    for (const QString& note : std::as_const(Positioner.Notes))
        Q_EMIT Note(note);
    if (!restored) {
        if (FMDIStyle)
            MaximiseNow();
        ApplyDefaultLayout();
    }
    Q_EMIT PlacesRestored();
}

void TWindowPlacement::Save()
{
    TIniFile ini(LayoutPath);
    ini.WriteBool(QStringLiteral("application"), QStringLiteral("MDIstyle"), FMDIStyle);
    ini.UpdateFile();
    Positioner.SaveLayout(LayoutPath);
    if (Reopened.isEmpty())
        return;
    TIniFile shown(LayoutPath);
    for (const QPointer<QWidget>& window : std::as_const(Reopened))
        if (window)
            shown.WriteBool(window->objectName(), QStringLiteral("shown"), window->isVisible());
    shown.UpdateFile();
}

bool TWindowPlacement::WasShown(const QWidget* Window) const
{
    return HaveLayout &&
           TIniFile(LayoutPath).ReadBool(Window->objectName(), QStringLiteral("shown"), false);
}

int TWindowPlacement::StripHeight() const
{
    return Main->menuBar()->sizeHint().height() + ToolBar->sizeHint().height() +
           Main->statusBar()->sizeHint().height();
}

void TWindowPlacement::MakeChild(QWidget* Window)
{
    if (qobject_cast<QMdiSubWindow*>(Window->parentWidget()))
        return;
    const bool wasVisible = Window->isVisible();
    const QSize size = Window->size();
    QMdiSubWindow* sub = Area->addSubWindow(Window);
    sub->setObjectName(Window->objectName() + QStringLiteral("Frame"));
    // The window lives as long as the main window: closing its frame
    // minimises it (see the main window's event filter) instead of deleting
    // it.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->installEventFilter(Main);
    sub->resize(sub->sizeHint().expandedTo(size));
    if (wasVisible || !Starting())
        sub->show();
}

void TWindowPlacement::MakeFloating(QWidget* Window)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(Window->parentWidget());
    if (!sub) {
        Window->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        return;
    }
    const QRect inside = Window->geometry();
    sub->removeEventFilter(Main);
    sub->setWidget(nullptr);
    Window->setParent(Main, Qt::Tool | Qt::WindowStaysOnTopHint);
    Window->resize(inside.size());
    Area->removeSubWindow(sub);
    delete sub;
}

void TWindowPlacement::ApplyWindowStyle()
{
    if (FMDIStyle) {
        Main->setMinimumHeight(0);
        Main->setMaximumHeight(QWIDGETSIZE_MAX);
        Area->show();
        for (QWidget* window : ToolWindows()) {
            // A floating window the user had closed (an inspector, say)
            // stays out of the way as a child too.
            const bool hidden = window->isWindow() && !window->isVisible();
            MakeChild(window);
            if (hidden && !Starting())
                TPositioner::FrameOf(window)->hide();
        }
    } else {
        for (QWidget* window : ToolWindows())
            MakeFloating(window);
        Area->hide();
        const int strip = StripHeight();
        Main->setMinimumHeight(strip);
        Main->setMaximumHeight(strip);
    }
}

QMargins TWindowPlacement::DecorationMargins(const QWidget* Window) const
{
    auto margins = [](const QWidget* w) {
        const QRect outer = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    };
    const QMargins own = Window ? margins(Window) : QMargins();
    return own.isNull() && Window != Main && Main->isVisible() ? margins(Main) : own;
}

QRect TWindowPlacement::WorkArea() const
{
    QScreen* screen = Main->screen() ? Main->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool TWindowPlacement::Settled() const
{
    const QRect work = WorkArea();
    const QRect outer = Main->frameGeometry();
    return qAbs(outer.width() - work.width()) <= 2 && qAbs(outer.height() - work.height()) <= 2;
}

void TWindowPlacement::MaximiseNow()
{
    if (!Main->isMaximized() || !Settled()) {
        // Given the work area first: without a window manager, where
        // maximising does nothing, the window keeps this; with one,
        // maximising leaves about the same.
        Main->setWindowState(Main->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        Main->setGeometry(WorkArea().marginsRemoved(DecorationMargins(Main)));
        Main->showMaximized();
    }
    LayOut();
}

void TWindowPlacement::LayOut()
{
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    Main->layout()->activate();
}

void TWindowPlacement::WhenSettled(std::function<void()> Then)
{
    ++SettleRound; // a newer wait replaces one still going on
    if (Settled()) {
        Then();
        return;
    }
    // The window manager answers asynchronously: Then runs at the resize
    // that gives the main window the work area's size, or after a second
    // without it (no window manager, or one that keeps another size).
    const uint64_t round = SettleRound;
    auto done = std::make_shared<bool>(false);
    auto finish = [this, round, done, then = std::move(Then)] {
        if (*done || round != SettleRound)
            return;
        *done = true;
        LayOut();
        then();
    };
    auto* watcher = new TResizeWatcher(Main, [this, finish] {
        if (Settled())
            finish();
    });
    QTimer::singleShot(SettleTimeoutMs, watcher, [watcher, finish] {
        finish();
        watcher->deleteLater();
    });
}

void TWindowPlacement::ApplyDefaultLayout()
{
    const bool limited = Main->maximumHeight() < QWIDGETSIZE_MAX;
    ApplyWindowStyle();
    if (FMDIStyle) {
        if (limited || Main->isMaximized()) {
            MaximiseNow();
            // The tool windows are placed in the area the maximised window
            // leaves them.
            WhenSettled([this] { PlaceToolWindows(); });
            return;
        }
    } else {
        if (Main->isMaximized() || Main->isFullScreen())
            Main->showNormal();
        // The strip spans the work area's top, its title bar on the screen.
        const QRect work = WorkArea();
        const QMargins deco = DecorationMargins(Main);
        Main->setGeometry(work.left() + deco.left(), work.top() + deco.top(),
                          work.width() - deco.left() - deco.right(), StripHeight());
    }
    PlaceToolWindows();
}

void TWindowPlacement::PlaceToolWindows()
{
    QRect area;
    if (FMDIStyle) {
        Main->layout()->activate();
        area = Area->viewport()->rect();
    } else {
        // The desktop below the strip (the strip at the top, as arranged).
        const QRect work = WorkArea();
        const int below = qBound(work.top(), Main->frameGeometry().bottom() + 1, work.center().y());
        area = QRect(work.left(), below, work.width(), work.bottom() + 1 - below);
    }
    const TDefaultLayout l = ComputeDefaultLayout(area);
    auto place = [this](TToolWindow Role, const QRect& Outer) {
        QWidget* window = Tools[int(Role)];
        if (!window)
            return;
        QWidget* frame = TPositioner::FrameOf(window);
        frame->setWindowState(frame->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        // A floating window's title bar and borders are inside Outer too.
        frame->setGeometry(frame->isWindow() ? Outer.marginsRemoved(DecorationMargins(frame))
                                             : Outer);
        frame->show();
    };
    place(TToolWindow::Map, l.Map);
    place(TToolWindow::SystemInspector, l.SystemInspector);
    place(TToolWindow::RoutePlanner, l.RoutePlanner);
    Q_EMIT ToolWindowsPlaced();
}

QRect TWindowPlacement::OpenPlace(const QWidget* Frame, const QRect& Wanted) const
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
        if (FMDIStyle && Area->isVisible())
            area = QRect(Area->viewport()->mapToGlobal(QPoint(0, 0)), Area->viewport()->size());
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (const QWidget* other : windows)
            if (other != Frame && (other != Main || !FMDIStyle) && other->isVisible() &&
                !other->isMinimized() && other->windowType() != Qt::Popup &&
                other->windowType() != Qt::ToolTip)
                others << other->frameGeometry();
    }
    return TPositioner::FreePlace(Wanted, others, area);
}

void TWindowPlacement::ShowOnScreen(QWidget* Window)
{
    // The first time, over the middle of the main window rather than at the
    // screen's corner, unless a stored layout placed it; where it covers no
    // other window if there is room.
    if (!Window->property("placed").toBool() && !Window->testAttribute(Qt::WA_Moved))
        Window->move(Main->geometry().center() - Window->rect().center());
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

void TWindowPlacement::ShowInspector(QWidget* Inspector)
{
    if (ToolWindowShown(Inspector))
        return;
    QWidget* frame = TPositioner::FrameOf(Inspector);
    if (!Inspector->property("placed").toBool()) {
        const QRect area = FMDIStyle ? Area->viewport()->rect() : WorkArea();
        const TDefaultLayout l = ComputeDefaultLayout(area);
        frame->setGeometry(Inspector == Tools[int(TToolWindow::AgentInspector)]
                               ? l.AgentInspector
                               : l.StationInspector);
    }
    Inspector->setProperty("placed", true);
    ShowToolWindow(Inspector, true);
    // Never over the other inspector (or another window) where there is room.
    frame->setGeometry(OpenPlace(frame, frame->geometry()));
}

bool TWindowPlacement::ToolWindowShown(QWidget* Window) const
{
    const QWidget* frame = TPositioner::FrameOf(Window);
    return frame->isVisible() && !frame->isMinimized();
}

void TWindowPlacement::ShowToolWindow(QWidget* Window, bool Show)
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
