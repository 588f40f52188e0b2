#pragma once
// Region colours for the map: regions joined by a jump get different colours.
#include "sdedata.h"

#include <map>
#include <vector>

// The palette, as 0x00BBGGRR values: bright, clearly distinct colours for a black background.
const std::vector<int>& RegionPalette();

// Gives every region a palette colour, different from each neighbour's (regions joined by
// a jump) as long as the palette allows, and spreads the colours evenly.  Deterministic.
void AssignRegionColors(TSdeData& data);

// Every region of data that colors (region id -> colour) names takes that colour.
void KeepRegionColors(TSdeData& data, const std::map<int, int>& colors);
