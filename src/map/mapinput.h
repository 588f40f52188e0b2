#pragma once
// The mouse on the 2D map: selection, hot tracking of systems and regions,
// pan, zoom selection and drag zoom.  The map window forwards its surface's
// events (surface pixels); what the windows should show is emitted.
#include "map/mapoptions.h"
#include "map/mapview.h"

#include <QObject>
#include <QPoint>

// The tool tip over System: "name - constellation - region".
QString MapToolTip(const TSystem* System);

class TMapInput : public QObject {
    Q_OBJECT
public:
    // None of the references is owned; all outlive the input.
    TMapInput(const TUniverse& Universe, TMapView& View, const TMapOptions::TValues& Options,
              QObject* Parent = nullptr);

    TSystem* SelectedSystem = nullptr;
    TSystem* HotSystem = nullptr;
    TRegion* HotRegion = nullptr;
    QPoint MouseDownPos;   // surface pixel of the last press
    QPoint LastDragPos;    // surface pixel of the previous drag step
    QPoint MousePos;       // last surface pixel of the mouse
    bool Dragging = false; // a pan or selection drag is being redrawn: no jumps

    void MapMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MapMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    // Held: the buttons still down after the release.
    void MapMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y,
                    Qt::MouseButtons Held = Qt::NoButton);
    // Makes System the selected one, as a click on it does.
    void SelectSystem(TSystem* System);
    // Makes System the one the map's popup commands act on, without
    // selecting it on the map (a search window's popup menu does this).
    void SetSelectedSystem(TSystem* System) { SelectedSystem = System; }
    // Drops every record pointer (the universe is about to free them).
    void Forget();

Q_SIGNALS:
    // A click on System selected it.
    void SystemSelected(TSystem* System);
    // A click on the empty map inside Region once the load completed.
    void RegionClicked(TRegion* Region);
    // The system under the mouse while no button is held (null: none).
    void MouseOverSystem(TSystem* System);
    void HotRegionChanged(TRegion* Region);
    // The right button came up without a drag zoom: the context menu, at a
    // surface pixel.
    void ContextMenuRequested(QPoint At);
    void CursorRequested(TMapCursor Cursor);
    // The mouse moved over the map: it wants the keyboard focus.
    void FocusRequested();
    // The hot marks or the selection rectangle changed: the map's overlays
    // are painted again over its kept picture.
    void OverlayChanged();
    // The static map changed (the jumps come back after a pan): all of it is
    // painted again.
    void RedrawNeeded();

private:
    const TUniverse& Universe;
    TMapView& View;
    const TMapOptions::TValues& Options;
    bool DragZoomed = false; // both buttons moved since the right press
};
