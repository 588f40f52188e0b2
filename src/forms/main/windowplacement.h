#pragma once
// Where the windows are: the two window styles (MDI children, or floating
// stay-on-top windows under the main window shrunk to a tool bar strip), the
// default arrangement, the place a window takes as it opens, and layout.cfg
// (the style, and every window's place through TPositioner).
#include "forms/common/positioner.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class QMainWindow;
class QMdiArea;
class QToolBar;

// Where ApplyDefaultLayout puts the tool windows: outer rectangles (title
// bars included) within Area, the MDI area or the desktop below the tool bar
// strip.  The map gets the largest share; the route planner a column on the
// right as tall as the area, room for a 20-jump route from 1280x800 up; the
// system inspector a row under the map.  The agent and station inspectors
// share that row when they are shown.
struct TDefaultLayout {
    QRect Map, SystemInspector, RoutePlanner, AgentInspector, StationInspector;
};
TDefaultLayout ComputeDefaultLayout(const QRect& Area);

class TWindowPlacement : public QObject {
    Q_OBJECT
public:
    // The windows that live in the MDI area or float beside the main window,
    // each with its own place in the default layout.
    enum class TToolWindow { Map, SystemInspector, RoutePlanner, AgentInspector, StationInspector };

    // Main is the main window (it also filters the events of the MDI frames),
    // Area its MDI area, ToolBar the tool bar of its strip; none is owned.
    // LayoutPath is layout.cfg.  Starting tells whether the program is still
    // starting: windows made MDI children then wait for their stored places
    // before they show.
    TWindowPlacement(QMainWindow* Main, QMdiArea* Area, QToolBar* ToolBar, QString LayoutPath,
                     std::function<bool()> Starting);

    // A window whose place layout.cfg keeps (see SetWindowTag), in creation
    // order; the main window first.
    void AddWindow(QWidget* Window) { Positioner.AddWindow(Window); }
    // Window takes Role among the tool windows; it is made an MDI child.
    void SetToolWindow(TToolWindow Role, QWidget* Window);

    // MDI style (true) or floating windows under a strip.
    bool MDIStyle() const { return FMDIStyle; }
    // Changes the style and arranges the windows in the default layout.
    void SetStyle(bool MDI);

    // --- layout.cfg ---
    // Before the windows are shown: a layout.cfg that is not text is set
    // aside; without one the main window is maximised; the style is read.
    void LoadStyle();
    // Once the windows exist: every window back where layout.cfg had it, the
    // main window first; the default layout when there is no usable file.
    // A main window that comes back maximised gets its size from the window
    // manager later: the tool windows are then placed when it has it (or
    // after SettleTimeoutMs); PlacesRestored follows either way.
    void RestorePlaces();
    // Writes the style and every window's place.  Raises ECorvaneError when
    // the file cannot be written.
    void Save();
    // A window that can open only once the universe has loaded (the 3D
    // map): Save notes whether it is shown, and WasShown tells the next
    // start whether to open it again.
    void KeepShown(QWidget* Window) { Reopened << Window; }
    bool WasShown(const QWidget* Window) const;

    // --- arranging ---
    // Puts the tool windows into the MDI area (MDI style) or makes them
    // floating stay-on-top windows under a tool bar strip.
    void ApplyWindowStyle();
    // The style as it is, every tool window in its default place.
    void ApplyDefaultLayout();
    // Puts the tool windows in their default places in the area the main
    // window leaves them as it is now (see ComputeDefaultLayout).
    void PlaceToolWindows();
    // Maximises the main window.  Without a window manager, where
    // maximising does nothing, the window is given the work area itself.
    // The window manager's answer comes later: see WhenSettled.
    void MaximiseNow();
    // Runs Then once the main window has the size of the work area (at
    // once when it has), so that the MDI area has its final size before
    // child windows are placed in it; after SettleTimeoutMs without it,
    // Then runs anyway.  A later call replaces a Then still waiting.
    void WhenSettled(std::function<void()> Then);
    static constexpr int SettleTimeoutMs = 1000;

    // --- opening windows ---
    // Shows a window of its own (search, regions, colours) with its title
    // bar on the screen; the first time over the middle of the main window.
    void ShowOnScreen(QWidget* Window);
    // Shows an inspector (agent, station), in its default place the first
    // time, over no other window where there is room.
    void ShowInspector(QWidget* Inspector);
    // Shows or hides (minimises, as an MDI child) a tool window.
    void ShowToolWindow(QWidget* Window, bool Show);
    bool ToolWindowShown(QWidget* Window) const;

    // --- geometry ---
    // The height of the main window as a strip in floating style.
    int StripHeight() const;
    // The space the window manager adds around a window (title bar, borders);
    // that of the main window when Window has not been decorated yet.  None
    // without a window manager.
    QMargins DecorationMargins(const QWidget* Window) const;
    // The available geometry of the screen the main window is on.
    QRect WorkArea() const;

Q_SIGNALS:
    // A line for the application log (a damaged layout.cfg, say).
    void Note(const QString& Line);
    // The tool windows took their default places.
    void ToolWindowsPlaced();
    // RestorePlaces has put every window where it belongs.
    void PlacesRestored();

private:
    QList<QWidget*> ToolWindows() const;
    void MakeChild(QWidget* Window);
    void MakeFloating(QWidget* Window);
    // Where Frame (an MDI child's frame or a floating window) opens when it
    // would open at Wanted: a place that covers no other shown window if
    // there is one (see TPositioner::FreePlace).
    QRect OpenPlace(const QWidget* Frame, const QRect& Wanted) const;
    // The main window has the size of the work area.
    bool Settled() const;
    // The main window's layout takes its size now.
    void LayOut();
    // layout.cfg keeps the main window maximised.
    bool StoredMaximised() const;
    // RestorePlaces once the main window has its size.
    void FinishRestore();

    QMainWindow* Main;
    QMdiArea* Area;
    QToolBar* ToolBar;
    QString LayoutPath;
    std::function<bool()> Starting;
    TPositioner Positioner;
    QPointer<QWidget> Tools[5];        // by TToolWindow
    QList<QPointer<QWidget>> Reopened; // see KeepShown
    bool FMDIStyle = true;
    bool HaveLayout = false;
    uint64_t SettleRound = 0; // the latest WhenSettled
};
