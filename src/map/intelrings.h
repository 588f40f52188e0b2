#pragma once
// The intel rings of the 2D map: one ring around each system named by a
// report, in the report's colour (the clear colour for a clear report),
// fading out as the report ages.  Drawn over the map's other layers on every
// repaint: the rings change with time, the map's static layers do not.
#include <QPoint>

#include <functional>

class QPainter;
class TIntelBoard;
class TSystem;

// Place gives a system's screen position, false when it is not in view.
// MarkerHalf is half the size of a system's marker, in pixels.
void DrawIntelRings(QPainter& Painter, const TIntelBoard& Board,
                    const std::function<bool(const TSystem*, QPoint&)>& Place, int MarkerHalf);
