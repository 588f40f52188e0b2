// The mouse on the 2D map: selection, hot tracking of systems and regions,
// pan, zoom selection and drag zoom.
#include "map/mapinput.h"

#include "library/functions.h"

QString MapToolTip(const TSystem* System)
{
    const QString constellation = System->Constellation ? System->Constellation->Name : QString();
    const QString region = System->Region ? System->Region->Name : QString();
    return QStringLiteral("%1 - %2 - %3 - security %4")
        .arg(System->Name, constellation, region, FormatSecurity(System->Security));
}

TMapInput::TMapInput(const TUniverse& Source, TMapView& MapView,
                     const TMapOptions::TValues& MapOptions, QObject* Parent)
    : QObject(Parent), Universe(Source), View(MapView), Options(MapOptions)
{}

void TMapInput::SelectSystem(TSystem* System)
{
    SelectedSystem = System;
    Q_EMIT SystemSelected(System);
}

void TMapInput::Forget()
{
    SelectedSystem = HotSystem = nullptr;
    HotRegion = nullptr;
}

void TMapInput::MapMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    if (Button != Qt::LeftButton && Button != Qt::RightButton)
        return;
    if (Button == Qt::RightButton)
        DragZoomed = false;
    if (TSystem* system = View.SystemAt(X, Y)) {
        SelectSystem(system);
    } else if (Universe.Loader().LoadComplete && HotRegion) {
        // Empty map keeps the selection, so a right click still offers it.
        Q_EMIT RegionClicked(HotRegion);
    }
    MouseDownPos = LastDragPos = QPoint(X, Y);
}

void TMapInput::MapMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_EMIT FocusRequested();
    MousePos = QPoint(X, Y);

    TRegion* region = View.RegionAt(X, Y);
    if (region != HotRegion) {
        HotRegion = region;
        Q_EMIT HotRegionChanged(region);
        if (Buttons == Qt::NoButton && Shift == Qt::NoModifier)
            Q_EMIT OverlayChanged();
    }

    if ((Buttons & Qt::LeftButton) && (Buttons & Qt::RightButton)) {
        DragZoomed = true;
        // Drag zoom: up zooms in, down zooms out, 50 pixels per unit.
        const double factor = 1.0 - double(Y - LastDragPos.y()) / 50.0;
        if (factor != 0) {
            if (SelectedSystem)
                View.ZoomAt(SelectedSystem->MapX, SelectedSystem->MapY, factor);
            else
                View.ZoomAboutCentre(factor);
            LastDragPos = QPoint(X, Y);
        }
    } else if (Buttons & Qt::LeftButton) {
        if (Options.ZoomSelectMode) {
            Q_EMIT CursorRequested(TMapCursor::Drag);
            View.SelectionRect = TIntRect{MouseDownPos.x(), MouseDownPos.y(), X, Y};
            Dragging = true;
            Q_EMIT OverlayChanged();
            Dragging = false;
        } else {
            Q_EMIT CursorRequested(TMapCursor::SizeAll);
            // The map point under the mouse stays under it.
            Dragging = true;
            // (A distance in pixels, measured from the view's own corner.)
            View.Pan(View.ViewRect.Left - View.WorldX(X - LastDragPos.x() + View.OffsetX()),
                     View.ViewRect.Top - View.WorldY(Y - LastDragPos.y() + View.OffsetY()));
            Dragging = false;
            LastDragPos = QPoint(X, Y);
        }
    } else if (TSystem* system = View.SystemAt(X, Y)) {
        Q_EMIT MouseOverSystem(system);
        HotSystem = system;
        if (Options.HotTrackSystems)
            Q_EMIT OverlayChanged();
    } else {
        Q_EMIT MouseOverSystem(nullptr);
        if (Options.HotTrackSystems && HotSystem) {
            HotSystem = nullptr;
            Q_EMIT OverlayChanged();
        }
    }
}

void TMapInput::MapMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y,
                           Qt::MouseButtons Held)
{
    if (View.SelectionRect.Left != NoSelection) {
        const TIntRect s = View.SelectionRect;
        View.ZoomToRect(TIntRect{View.WorldX(s.Left), View.WorldY(s.Top), View.WorldX(s.Right),
                                 View.WorldY(s.Bottom)},
                        0);
    } else {
        Q_EMIT RedrawNeeded(); // the jumps come back after a pan
    }
    Q_EMIT CursorRequested(TMapCursor::Default);
    // The menu opens when the right button comes up, so that holding both
    // buttons can zoom without it getting in the way.
    if (Button == Qt::RightButton && !(Held & Qt::LeftButton) && !DragZoomed)
        Q_EMIT ContextMenuRequested(QPoint(X, Y));
}
