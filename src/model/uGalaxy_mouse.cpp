// The mouse on the 2D map: selection, hot tracking of systems and regions,
// pan, zoom selection and drag zoom.  The map window forwards its surface's
// events here; everything the window shows goes through the host.
#include "model/uGalaxy.h"

#include "library/functions.h"

namespace {

// Marks SelectionRect.Left as holding no zoom selection; MapMouseUp checks for it.
constexpr int32_t NoSelection = 2147483647;

} // namespace

// Converts the point to world coordinates and returns the first visible region, in Regions order,
// whose rectangle holds it with edges included, so the earlier of two overlapping regions wins;
// null when none does.
TRegion* TGalaxy::RegionAt(int X, int Y) const
{
    const int32_t wx = WorldX(X);
    const int32_t wy = WorldY(Y);
    for (const auto& line : Regions) {
        TRegion* region = line.Object;
        if (!region->Visible)
            continue;
        const TIntRect r = RegionRect(region);
        if (wx >= r.Left && wx <= r.Right && wy >= r.Top && wy <= r.Bottom)
            return region;
    }
    return nullptr;
}

// Only the left and right buttons act; either one records the drag origin that the zoom rectangle
// and pan steps start from.
void TGalaxy::MapMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    if (Button != Qt::LeftButton && Button != Qt::RightButton)
        return;
    if (TSystem* system = SystemAt(X, Y)) {
        SelectedSystem = system;
        if (HostWindow)
            HostWindow->SelectSystem(system);
    } else if (LoadComplete && HotRegion && HostWindow) {
        // Empty map keeps the selection, so a right click still offers it.
        HostWindow->ShowRegion3D(HotRegion, nullptr);
    }
    MouseDownPos = LastDragPos = QPoint(X, Y);
}

void TGalaxy::MapMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (HostWindow)
        HostWindow->FocusMap();
    MousePos = QPoint(X, Y);

    // The hot region changes at once, but it redraws only with no button or modifier held, so a
    // drag is not redrawn twice.
    TRegion* region = RegionAt(X, Y);
    if (region != HotRegion) {
        HotRegion = region;
        if (Buttons == Qt::NoButton && Shift == Qt::NoModifier)
            Redraw();
    }

    // Both buttons held: moving 10 pixels up gives factor 1.2 and 25 down gives 0.5. Exactly 50
    // down gives 0, which is skipped and leaves LastDragPos unmoved, so the next move is measured
    // from the older point.
    if ((Buttons & Qt::LeftButton) && (Buttons & Qt::RightButton)) {
        // Drag zoom: up zooms in, down zooms out, 50 pixels per unit.
        const double factor = 1.0 - double(Y - LastDragPos.y()) / 50.0;
        if (factor != 0) {
            int32_t cx, cy;
            // The zoom centres on the selected system, otherwise on the world point under the
            // surface's centre (an 800-pixel width gives screen x 400).
            if (SelectedSystem) {
                cx = SelectedSystem->MapX;
                cy = SelectedSystem->MapY;
            } else {
                const int w = Surface ? Surface->ClientWidth() : 0;
                const int h = Surface ? Surface->ClientHeight() : 0;
                cx = WorldX(int32_t(RoundHalfEven(w / 2.0L)));
                cy = WorldY(int32_t(RoundHalfEven(h / 2.0L)));
            }
            ZoomAt(cx, cy, factor);
            LastDragPos = QPoint(X, Y);
        }
    } else if (Buttons & Qt::LeftButton) {
        if (ZoomSelectMode) {
            if (HostWindow)
                HostWindow->SetMapCursor(TMapCursor::Drag);
            SelectionRect = TIntRect{MouseDownPos.x(), MouseDownPos.y(), X, Y};
            // Dragging is true only during this Redraw.
            Dragging = true;
            Redraw();
            Dragging = false;
        } else {
            if (HostWindow)
                HostWindow->SetMapCursor(TMapCursor::SizeAll);
            // The map point under the mouse stays under it.
            Dragging = true;
            // Shifts the view by the mouse step since the last move; LastDragPos then advances, so
            // each move pans only its own step.
            Pan(ViewRect.Left - WorldX(X - LastDragPos.x()),
                ViewRect.Top - WorldY(Y - LastDragPos.y()));
            Dragging = false;
            LastDragPos = QPoint(X, Y);
        }
    } else if (TSystem* system = SystemAt(X, Y)) {
        if (HostWindow) {
            const QString constellation =
                system->Constellation ? system->Constellation->Name : QString();
            const QString regionName = system->Region ? system->Region->Name : QString();
            // A missing constellation or region leaves its part of the tooltip empty; a redraw
            // follows only under hot tracking.
            HostWindow->SetMapToolTip(
                QStringLiteral("%1 - %2 - %3").arg(system->Name, constellation, regionName), true);
            HostWindow->SetStatusText(0, system->Name, false);
        }
        HotSystem = system;
        if (HotTrackSystems)
            Redraw();
    } else {
        if (HostWindow) {
            HostWindow->SetStatusText(0, QString(), false);
            HostWindow->SetMapToolTip(QString(), false);
        }
        // Leaving a system clears HotSystem only under hot tracking.
        if (HotTrackSystems && HotSystem) {
            HotSystem = nullptr;
            Redraw();
        }
    }
}

void TGalaxy::MapMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    // A selection rectangle is converted from screen to world corners and zoomed to.
    if (SelectionRect.Left != NoSelection) {
        const TIntRect s = SelectionRect;
        ZoomToRect(TIntRect{WorldX(s.Left), WorldY(s.Top), WorldX(s.Right), WorldY(s.Bottom)}, 0);
    } else {
        Redraw(); // the jumps come back after a pan
    }
    if (HostWindow)
        HostWindow->SetMapCursor(TMapCursor::Default);
}
