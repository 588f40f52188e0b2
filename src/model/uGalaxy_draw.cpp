// The 2D map's renderer: everything is repainted into the surface's back
// buffer on every change, then the host shows the buffer.
#include "model/uGalaxy.h"

struct TGalaxy::TDrawState {
};

void TGalaxy::SetAlwaysShowNames(bool Value)
{
    AlwaysShowNames = Value;
    Redraw();
}

void TGalaxy::Redraw()
{
    UpdateZoomPercent();
    NoteSystemDrawn();
    if (HostWindow)
        HostWindow->RedrawRequested();
}

void TGalaxy::ClearSurface() {}
void TGalaxy::DrawMyStation(const TSystem*) {}
void TGalaxy::DrawJumps() {}
void TGalaxy::DrawSystem(const TSystem*, TColor, TColor, TColor, bool, bool) {}
void TGalaxy::DrawConstellationBoxes() {}
void TGalaxy::DrawRegionBoxes() {}
void TGalaxy::DrawRoute() {}
void TGalaxy::DrawRouteLeg(QPoint, QPoint, int, TColor) {}
void TGalaxy::DrawCharacter(const TSystem*, const QString&, int) {}
