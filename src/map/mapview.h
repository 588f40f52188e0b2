#pragma once
// The 2D map's projection and viewport: the view rectangle in map
// coordinates (0 .. 1,000,000 across the universe), its mapping to the
// drawing surface's pixels, and the operations that move it.  Every move
// emits Changed; the owner redraws.
#include "model/universe.h"

#include <QObject>

class QImage;

// Application-wide cursors the map asks for while the mouse drags.
enum class TMapCursor { Default, Drag, SizeAll };

// The 2D map's drawing surface: its size, and the back buffer the map is
// drawn into (null while the surface is not initialised).
class TMapSurface {
public:
    virtual ~TMapSurface() = default;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual QImage* Canvas() { return nullptr; }
};

// SelectionRect.Left holds this while no zoom selection is being dragged.
inline constexpr int32_t NoSelection = 2147483647;

class TMapView : public QObject {
    Q_OBJECT
public:
    // Universe and Surface are not owned; Surface may be null (headless).
    TMapView(const TUniverse& Universe, TMapSurface* Surface, QObject* Parent = nullptr);

    TMapSurface* Surface;
    TIntRect ViewRect{0, 0, 1000000, 1000000};
    bool KeepAspect = true;
    int32_t ZoomPercent = 100;
    int32_t SystemDiameter = 1;
    TIntRect SelectionRect{NoSelection, 0, 0, 0}; // surface pixels while dragged

    // Surface pixels per view, in each direction (the smaller side for both
    // while KeepAspect).
    int32_t ScaleX() const;
    int32_t ScaleY() const;
    // Where the view's square starts on the surface while KeepAspect: the
    // square of ScaleX() pixels stands in the middle of the surface, the map
    // going on beyond the view on both sides.  0 without KeepAspect.
    int32_t OffsetX() const;
    int32_t OffsetY() const;
    int32_t ScreenX(int32_t MapX) const;
    int32_t ScreenY(int32_t MapY) const;
    int32_t WorldX(int32_t ScreenX) const;
    int32_t WorldY(int32_t ScreenY) const;
    void ZoomToRect(TIntRect Rect, double Margin);
    void Pan(int32_t dx, int32_t dy);
    // Shows exactly Rect (a view stored at the last exit, say).
    void SetViewRect(const TIntRect& Rect);
    void ZoomAt(int32_t px, int32_t py, double Factor);
    // The map point in the middle of the surface, which is the middle of the
    // view rectangle on any window shape.  Zooming about it keeps the middle
    // of the shown map in place.
    int32_t CentreX() const;
    int32_t CentreY() const;
    void ZoomAboutCentre(double Factor);
    // Centres System with the systems it has jumps to in view (at least
    // MinSystemZoomWidth, at most MaxSystemZoomWidth map units across).
    void ZoomToSystem(const TSystem* System);
    static constexpr int32_t MinSystemZoomWidth = 40000;
    static constexpr int32_t MaxSystemZoomWidth = 200000;
    // Zooming out stops at this ZoomPercent (the legend's 25%).
    static constexpr int32_t MaxZoomOutPercent = 440;
    void ZoomToRegion(const TRegion* Region);
    void CenterOn(const TSystem* System);
    void ResetView();
    TSystem* SystemAt(int32_t sx, int32_t sy) const;
    bool IsSystemVisible(const TSystem* System) const;
    TIntRect ConstellationRect(const TConstellation* Constellation) const;
    TIntRect RegionRect(const TRegion* Region) const;
    // The first visible region whose box holds the map point under (X, Y).
    TRegion* RegionAt(int X, int Y) const;
    void UpdateZoomPercent();
    void NoteSystemDrawn(); // marker size from the zoom, as each system is drawn

Q_SIGNALS:
    // The view moved: the map needs a redraw.
    void Changed();

private:
    const TUniverse& Universe;
};
