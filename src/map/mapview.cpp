// The 2D map's projection and viewport: map coordinates, the view
// rectangle, the mapping to surface pixels and the operations that move it.
#include "map/mapview.h"

#include "library/functions.h"

#include <cmath>

namespace {

// Pixels far outside a deeply zoomed view are clamped well inside 32 bits,
// so that drawing code can add marker sizes without wrapping.
constexpr qint64 PixelLimit = 1 << 28;

// Keeps a pixel within ±268,435,456 (2^28), so a far-off system at 3,000,000,000 pixels comes back
// as 268,435,456 and later additions stay inside 32 bits.
int32_t ClampPixel(qint64 v)
{
    return int32_t(std::clamp(v, -PixelLimit, PixelLimit));
}

// Rounds with RoundHalfEven, then saturates at the int32 limits, so a coordinate pushed past them
// by a margin or zoom sticks at the edge instead of wrapping.
int32_t Round32(long double v)
{
    return int32_t(std::clamp<qint64>(RoundHalfEven(v), INT32_MIN, INT32_MAX));
}

} // namespace

TMapView::TMapView(const TUniverse& Source, TMapSurface* MapSurface, QObject* Parent)
    : QObject(Parent), Surface(MapSurface), Universe(Source)
{}

// With KeepAspect both axes use the shorter side, so a map unit covers as many pixels across as
// down: an 800x600 client gives 600 on each axis. Without a surface the scale is 0.
int32_t TMapView::ScaleX() const
{
    const int w = Surface ? Surface->ClientWidth() : 0;
    const int h = Surface ? Surface->ClientHeight() : 0;
    return KeepAspect ? std::min(w, h) : w;
}

int32_t TMapView::ScaleY() const
{
    const int w = Surface ? Surface->ClientWidth() : 0;
    const int h = Surface ? Surface->ClientHeight() : 0;
    return KeepAspect ? std::min(w, h) : h;
}

// Centres that square in the longer side: for 800x600 the offset is (800-600)/2 = 100 here and 0
// vertically.
int32_t TMapView::OffsetX() const
{
    const int w = Surface ? Surface->ClientWidth() : 0;
    return KeepAspect ? (w - ScaleX()) / 2 : 0;
}

int32_t TMapView::OffsetY() const
{
    const int h = Surface ? Surface->ClientHeight() : 0;
    return KeepAspect ? (h - ScaleY()) / 2 : 0;
}

// Differences are taken in 64 bits, so views near the int32 limits don't overflow. With view
// 0..1000, scale 600 and offset 100, MapX 500 maps to 500*0.6+100 = 400. A zero-width view falls
// back to a factor of 1.
int32_t TMapView::ScreenX(int32_t MapX) const
{
    const qint64 extent = qint64(ViewRect.Right) - ViewRect.Left;
    const double factor = extent == 0 ? 1.0 : double(ScaleX()) / double(extent);
    return ClampPixel(
        RoundHalfEven(static_cast<long double>(qint64(MapX) - ViewRect.Left) * factor) + OffsetX());
}

int32_t TMapView::ScreenY(int32_t MapY) const
{
    const qint64 extent = qint64(ViewRect.Bottom) - ViewRect.Top;
    const double factor = extent == 0 ? 1.0 : double(ScaleY()) / double(extent);
    return ClampPixel(
        RoundHalfEven(static_cast<long double>(qint64(MapY) - ViewRect.Top) * factor) + OffsetY());
}

// The inverse of ScreenX: with the same view, pixel 400 gives (400-100)*1000/600 = 500. The scale
// is raised to at least 1, so a missing or empty surface doesn't divide by zero.
int32_t TMapView::WorldX(int32_t sx) const
{
    const int32_t s = std::max(ScaleX(), 1);
    const double perPixel = double(qint64(ViewRect.Right) - ViewRect.Left) / double(s);
    return Round32(static_cast<long double>(qint64(sx) - OffsetX()) * perPixel + ViewRect.Left);
}

int32_t TMapView::WorldY(int32_t sy) const
{
    const int32_t s = std::max(ScaleY(), 1);
    const double perPixel = double(qint64(ViewRect.Bottom) - ViewRect.Top) / double(s);
    return Round32(static_cast<long double>(qint64(sy) - OffsetY()) * perPixel + ViewRect.Top);
}

// The view's width as a share of the universe's right edge: a view 250 wide on an extent reaching
// 1000 gives 25. An extent whose right edge is 0 counts as 100.
void TMapView::UpdateZoomPercent()
{
    if (Universe.MapExtent.Right == 0) {
        ZoomPercent = 100;
        return;
    }
    const double ratio =
        double(qint64(ViewRect.Right) - ViewRect.Left) / double(Universe.MapExtent.Right);
    ZoomPercent = Round32(static_cast<long double>(ratio * 100.0));
}

// A percent of 0 is raised to 1 so the division can't fail. The division is on integers: 100 gives
// 0, 25 gives 2 and 1 gives 55, so markers grow as the view narrows.
void TMapView::NoteSystemDrawn()
{
    if (ZoomPercent == 0)
        ZoomPercent = 1;
    SystemDiameter = 55 / ZoomPercent;
}

void TMapView::ZoomToRect(TIntRect Rect, double Margin)
{
    // Sets the selection's left edge to the largest int32 value before the view changes, even when
    // the view is then left as it was.
    SelectionRect.Left = 2147483647;
    if (Rect.Left > Rect.Right)
        std::swap(Rect.Left, Rect.Right);
    if (Rect.Top > Rect.Bottom)
        std::swap(Rect.Top, Rect.Bottom);
    // The margin is a fraction of each side's length, added to both ends: 0..1000 with 0.05
    // becomes -50..1050.
    const qint64 w = qint64(Rect.Right) - Rect.Left;
    const qint64 h = qint64(Rect.Bottom) - Rect.Top;
    const long double m = Margin;
    TIntRect r;
    r.Left = Round32(Rect.Left - w * m);
    r.Right = Round32(Rect.Right + w * m);
    r.Top = Round32(Rect.Top - h * m);
    r.Bottom = Round32(Rect.Bottom + h * m);
    // A rectangle of zero width or height leaves the view untouched and emits no Changed.
    if (w <= 0 || h <= 0)
        return;
    // The shorter side is widened about its own centre to the longer one's length, so the view is
    // square, which matches the square pixel area ScaleX and ScaleY give.
    if (KeepAspect) {
        const qint64 w2 = qint64(r.Right) - r.Left;
        const qint64 h2 = qint64(r.Bottom) - r.Top;
        if (h2 < w2) {
            const int32_t cy = Round32(r.Top + h2 / 2.0L);
            r.Top = Round32(cy - w2 / 2.0L);
            r.Bottom = Round32(cy + w2 / 2.0L);
        } else {
            const int32_t cx = Round32(r.Left + w2 / 2.0L);
            r.Left = Round32(cx - h2 / 2.0L);
            r.Right = Round32(cx + h2 / 2.0L);
        }
    }
    ViewRect = r;
    Q_EMIT Changed();
}

// Moves the view by map units, keeping its size.
void TMapView::Pan(int32_t dx, int32_t dy)
{
    ViewRect.Left += dx;
    ViewRect.Right += dx;
    ViewRect.Top += dy;
    ViewRect.Bottom += dy;
    Q_EMIT Changed();
}

void TMapView::SetViewRect(const TIntRect& Rect)
{
    ViewRect = Rect;
    Q_EMIT Changed();
}

void TMapView::ZoomAt(int32_t px, int32_t py, double Factor)
{
    // A factor that is not a positive number would turn the view inside out.
    if (!(Factor > 0) || !std::isfinite(Factor))
        return;
    const TIntRect v = ViewRect;
    // Zooming out ends at MaxZoomOutPercent: further out the universe is a
    // speck in the window.
    if (Factor < 1 && Universe.MapExtent.Right > 0) {
        const long double widest =
            static_cast<long double>(Universe.MapExtent.Right) * MaxZoomOutPercent / 100.0L;
        const long double width = qint64(v.Right) - v.Left;
        if (width >= widest)
            return;
        Factor = std::max(Factor, double(width / widest));
    }
    // px and py are map coordinates. fx and fy give where the point lies within the view, so the
    // same point stays under the same pixel after the zoom.
    const long double fx =
        static_cast<long double>(qint64(px) - v.Left) / (qint64(v.Right) - v.Left);
    const long double fy =
        static_cast<long double>(qint64(py) - v.Top) / (qint64(v.Bottom) - v.Top);
    // The view keeps at least one map unit of width and height.
    const qint64 nw = std::max<qint64>(
        RoundHalfEven((qint64(v.Right) - v.Left) / static_cast<long double>(Factor)), 1);
    const qint64 nh = std::max<qint64>(
        RoundHalfEven((qint64(v.Bottom) - v.Top) / static_cast<long double>(Factor)), 1);
    ViewRect.Left = Round32(px - nw * fx);
    ViewRect.Right = Round32(px + nw * (1 - fx));
    ViewRect.Top = Round32(py - nh * fy);
    ViewRect.Bottom = Round32(py + nh * (1 - fy));
    // Both edges may round onto the same unit at the deepest zoom.
    if (ViewRect.Right <= ViewRect.Left)
        ViewRect.Right = ViewRect.Left + 1;
    if (ViewRect.Bottom <= ViewRect.Top)
        ViewRect.Bottom = ViewRect.Top + 1;
    Q_EMIT Changed();
}

// The map x under the middle pixel of the square drawing area.
int32_t TMapView::CentreX() const
{
    return WorldX(int32_t(RoundHalfEven(ScaleX() / 2.0L)) + OffsetX());
}

int32_t TMapView::CentreY() const
{
    return WorldY(int32_t(RoundHalfEven(ScaleY() / 2.0L)) + OffsetY());
}

void TMapView::ZoomAboutCentre(double Factor)
{
    ZoomAt(CentreX(), CentreY(), Factor);
}

void TMapView::CenterOn(const TSystem* System)
{
    if (!System)
        return;
    const qint64 w = qint64(ViewRect.Right) - ViewRect.Left;
    const qint64 h = qint64(ViewRect.Bottom) - ViewRect.Top;
    ViewRect.Left = Round32(System->MapX - w / 2.0L);
    ViewRect.Right = Round32(System->MapX + w / 2.0L);
    ViewRect.Top = Round32(System->MapY - h / 2.0L);
    ViewRect.Bottom = Round32(System->MapY + h / 2.0L);
    Q_EMIT Changed();
}

// Half the width starts at MinSystemZoomWidth/2 and grows to 5/4 of the farthest neighbour's
// larger axis distance, capped at MaxSystemZoomWidth/2: a neighbour 400 away gives a view 1000
// wide.
void TMapView::ZoomToSystem(const TSystem* System)
{
    if (!System)
        return;
    // Wide enough for the systems one jump away, with a margin, so that the
    // system is seen among its neighbours rather than alone.
    qint64 half = MinSystemZoomWidth / 2;
    for (const auto& jump : System->Jumps) {
        const TSystem* to = jump->ToSystem;
        if (!to)
            continue;
        const qint64 reach = std::max(std::abs(qint64(to->MapX) - System->MapX),
                                      std::abs(qint64(to->MapY) - System->MapY));
        half = std::max(half, reach * 5 / 4);
    }
    half = std::min<qint64>(half, MaxSystemZoomWidth / 2);
    // Only the size matters here; CenterOn then moves the rectangle and emits Changed.
    ViewRect = TIntRect{1, 1, int32_t(1 + 2 * half), int32_t(1 + 2 * half)};
    CenterOn(System);
}

void TMapView::ZoomToRegion(const TRegion* Region)
{
    if (Region)
        ZoomToRect(RegionRect(Region), 0.01);
}

void TMapView::ResetView()
{
    ZoomToRect(Universe.MapExtent, 0.05);
}

// The bounds are inclusive, so a system exactly on the client's edge counts as visible. It must
// also be on the map and in a visible region. System must not be null.
bool TMapView::IsSystemVisible(const TSystem* System) const
{
    const int w = Surface ? Surface->ClientWidth() : 0;
    const int h = Surface ? Surface->ClientHeight() : 0;
    const int32_t x = ScreenX(System->MapX);
    const int32_t y = ScreenY(System->MapY);
    return x >= 0 && x <= w && y >= 0 && y <= h && System->OnMap && System->Region &&
           System->Region->Visible;
}

// The hit radius is half the marker plus 2 pixels. The first hit in the universe's order wins when
// markers overlap.
TSystem* TMapView::SystemAt(int32_t sx, int32_t sy) const
{
    const qint64 r = SystemDiameter / 2 + 2;
    for (const auto& line : Universe.Systems) {
        TSystem* system = line.Object;
        if (!IsSystemVisible(system))
            continue;
        const qint64 dx = qint64(ScreenX(system->MapX)) - sx;
        const qint64 dy = qint64(ScreenY(system->MapY)) - sy;
        if (dx * dx + dy * dy <= r * r)
            return system;
    }
    return nullptr;
}

// Starts inside out, so the first system on the map sets every edge. Right and Bottom lie one unit
// past the last system. A constellation with no system on the map gives the inside-out rectangle
// back.
TIntRect TMapView::ConstellationRect(const TConstellation* Constellation) const
{
    TIntRect r{2147483647, 2147483647, -2147483647, -2147483647};
    for (const TSystem* s : Constellation->Systems) {
        if (!s->OnMap)
            continue;
        r.Left = std::min(r.Left, s->MapX);
        r.Top = std::min(r.Top, s->MapY);
        r.Right = std::max(r.Right, s->MapX + 1);
        r.Bottom = std::max(r.Bottom, s->MapY + 1);
    }
    return r;
}

// The union of the constellations' boxes. Constellations with nothing on the map add nothing.
TIntRect TMapView::RegionRect(const TRegion* Region) const
{
    TIntRect r{2147483647, 2147483647, -2147483647, -2147483647};
    for (const TConstellation* c : Region->Constellations) {
        const TIntRect cr = ConstellationRect(c);
        r.Left = std::min(r.Left, cr.Left);
        r.Top = std::min(r.Top, cr.Top);
        r.Right = std::max(r.Right, cr.Right);
        r.Bottom = std::max(r.Bottom, cr.Bottom);
    }
    return r;
}

// The screen point is turned into map units and tested against each visible region's box, edges
// included. Boxes can overlap, so the first region in the universe's order wins.
TRegion* TMapView::RegionAt(int X, int Y) const
{
    const int32_t wx = WorldX(X);
    const int32_t wy = WorldY(Y);
    for (const auto& line : Universe.Regions) {
        TRegion* region = line.Object;
        if (!region->Visible)
            continue;
        const TIntRect r = RegionRect(region);
        if (wx >= r.Left && wx <= r.Right && wy >= r.Top && wy <= r.Bottom)
            return region;
    }
    return nullptr;
}
