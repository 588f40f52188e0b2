#pragma once
// What the 2D map shows and how the mouse works on it.
#include <cstdint>

struct TMapOptions {
    bool ShowJumps = true;
    bool HotTrackSystems = true;
    bool HotTrackRegions = true;
    bool ShowCharacters = true;
    bool ShowConstBoxes = false;
    bool ShowMyStations = false;
    bool ShowRouteNames = true;
    bool ZoomToRoute = true;
    bool SmartNames = true;
    bool AlwaysShowNames = false;
    int SystemColorMode = 0; // 0 by region, 2 by security status
    int JumpColorMode = 1;   // 1 by kind, 2 by security status
    bool ZoomSelectMode = false;
};
