#pragma once
// Writes map.db from the imported records.
#include "sdedata.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Builds the database in a temporary file next to outPath, in one transaction, and
// renames it over outPath only when it is complete: on failure (ECorvaneError) the
// temporary file is removed and an existing outPath is left as it was.
// Returns the number of rows written per table, in schema order.
std::vector<std::pair<std::string, long>> WriteMapDatabase(const TSdeData& data,
                                                           const std::filesystem::path& outPath);

// The region colours (0x00BBGGRR, by region id) of an existing map.db at path, so that a
// rebuild keeps the colours the user picked.  Empty when there is no file; a file that is
// not a universe database gives a warning and no colours.
std::map<int, int> ReadRegionColors(const std::filesystem::path& path,
                                    std::vector<std::string>& warnings);
