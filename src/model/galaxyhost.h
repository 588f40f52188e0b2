#pragma once
// How the universe model reaches the windows: the main window implements
// TGalaxyHost, the map window TMapSurface.  Tests hand in recording stand-ins.
#include <QString>

class QImage;
class TRegion;
class TSystem;

// Application-wide cursors the map asks for while the mouse drags.
enum class TMapCursor { Default, Drag, SizeAll };

class TGalaxyHost {
public:
    virtual ~TGalaxyHost() = default;
    // Panel 0 = system under the mouse, 1 = status, 2 = hints.  RepaintNow
    // asks for the status bar to be painted before the caller goes on.
    virtual void SetStatusText(int Panel, const QString& Text, bool RepaintNow) = 0;
    virtual void Log(const QString& Text) = 0;
    // The application-starting cursor (arrow with hourglass) while loading.
    virtual void SetStartingCursor(bool On) = 0;
    // Both background loaders finished: enable searches, tools, the 3D map.
    virtual void LoadFinished() = 0;
    // The map's back buffer was redrawn and should be shown.
    virtual void RedrawRequested() = 0;
    // An error the user should see (a message box in the program).
    virtual void ReportError(const QString& Text) { Log(Text); }
    // The map selected System (a click): the system inspector shows it.
    virtual void SelectSystem(TSystem* /*System*/) {}
    // Show Region (and System, may be null) in the 3D map, once loaded.
    virtual void ShowRegion3D(TRegion* /*Region*/, TSystem* /*System*/) {}
    // The map surface's tool tip; Enabled false hides it.
    virtual void SetMapToolTip(const QString& /*Text*/, bool /*Enabled*/) {}
    virtual void SetMapCursor(TMapCursor /*Cursor*/) {}
    // Moving the mouse over the map gives the map window the input focus.
    virtual void FocusMap() {}
};

// The 2D map's drawing surface: its size, and the back buffer the map is
// drawn into (null while the surface is not initialised).  After a redraw
// the host's RedrawRequested shows the buffer.
class TMapSurface {
public:
    virtual ~TMapSurface() = default;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual QImage* Canvas() { return nullptr; }
};
