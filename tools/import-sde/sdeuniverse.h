#pragma once
// Known space from the export's folder tree universe/eve/<region>/<constellation>/<system>,
// and the public wormhole hubs (Thera) from universe/wormhole.
#include "sdedata.h"

#include <filesystem>

// Fills Regions, Constellations, Systems (names still empty) and Jumps, sorted by id;
// resolves the faction fallback system -> constellation -> region.
// Throws ECorvaneError naming the file for a missing or unreadable file.
void ReadUniverse(const std::filesystem::path& sdeDir, TSdeData& data);
