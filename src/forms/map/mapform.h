#pragma once
// The 2D map window: its whole client area is the map's drawing surface.
// The back buffer is a QImage the size of the client area; TGalaxy draws
// into it and the window shows it when the galaxy says Redrawn.  Mouse events
// go to the galaxy's input; the wheel zooms; the context menu (asked for by
// the input) offers route and region items.
#include <QImage>
#include <QWidget>
#include <vector>

#include "map/mapview.h"

class QAction;
class QMenu;
class QPainter;
class TGalaxy;
class TRegion;
class TSystem;

// What the map's context menu asks of the route planner.
class TRoutePlannerPort {
public:
    virtual ~TRoutePlannerPort() = default;
    virtual void SetStart(TSystem* System) = 0;
    virtual void SetFinish(TSystem* System) = 0;
    virtual void AddWaypoint(TSystem* System) = 0;
    // Asks how to exclude System and adds the exclusion.
    virtual void ExcludeSystem(TSystem* System) = 0;
    virtual void RemoveExclusion(TSystem* System) = 0;
    // Asks how to exclude the whole Region and stores it.
    virtual void ExcludeRegion(TRegion*) {}
};

// The controls of TMapForm, for the window itself, its tests and the
// main window's key map; read through TMapForm::Controls().
struct TMapFormControls {
    QMenu* PopupMenu1;
    QAction* SetAsStart;
    QAction* SetAsFinish;
    QAction* AddAsWaypoint;
    QAction* AddToExcludeList;
    QAction* RemoveFromExcludeList;
    QAction* ExcludeRegionItem;
    QAction* ZoomToSystem;
    QAction* ZoomToRegion;
    QAction* OnlyShowThisRegion;
    QAction* HideThisRegion;
    QAction* ShowAllRegions;
    QAction* ResetMapItem;
};

class TMapForm : public QWidget, public TMapSurface, private TMapFormControls {
    Q_OBJECT
public:
    const TMapFormControls& Controls() const { return *this; }
    explicit TMapForm(QWidget* Parent = nullptr);

    // The galaxy drawn here (not owned; may be null).
    void SetGalaxy(TGalaxy* Galaxy);
    TGalaxy* Galaxy() const { return GalaxyModel; }
    // The planner behind the route items; null hides them.
    void SetRoutePlanner(TRoutePlannerPort* Planner) { RoutePlanner = Planner; }
    // The surface's tool tip; Enabled false hides and empties it.
    void SetMapToolTip(const QString& Text, bool Enabled);
    // Discards the back buffer and makes a fresh one of the client size.
    void InitSurface();
    // The jump bridges drawn over the map as dashed arcs (dotted one way);
    // empty draws none.

    // TMapSurface
    int ClientWidth() const override;
    int ClientHeight() const override;
    QImage* Canvas() override;

    // Sets the items' visibility and captions for the current selection.
    void PopupMenu1Popup();
    // Wheel steps about the galaxy's last mouse position; true when handled.
    bool FormMouseWheelUp();
    bool FormMouseWheelDown();

    void SetAsStartClick();
    void SetAsFinishClick();
    void AddAsWaypointClick();
    void AddToExcludeListClick();
    void RemoveFromExcludeListClick();
    void ExcludeRegionClick();
    void ZoomToSystemClick();
    void ZoomToRegionClick();
    void OnlyShowThisRegionClick();
    void HideThisRegionClick();
    void ShowAllRegionsClick();
    void ResetMapClick();

Q_SIGNALS:
    // "Reset Map": the main window resets the view, then every region is
    // shown.
    void ResetMapRequested();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    bool Ready() const;
    void ZoomAboutMouse(double Factor);
    void ShowPopup(const QPoint& GlobalPos);
    // Hands the selected system to the route planner, when both exist.
    void ToPlanner(void (TRoutePlannerPort::*Call)(TSystem*));
    // True when System is excluded from routes because its region is, and
    // has no exclusion of its own in custom.db.
    bool ExcludedOnlyWithItsRegion(const TSystem& System) const;

    TGalaxy* GalaxyModel = nullptr;
    TRoutePlannerPort* RoutePlanner = nullptr;
    QImage Buffer;
};
