#pragma once
// Writes map.db from the imported records.
#include "sdedata.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Builds the database in a temporary file next to outPath, in one transaction, and
// renames it over outPath only when it is complete: on failure (ECorvaneError) the
// temporary file is removed and an existing outPath is left as it was.
// Returns the number of rows written per table, in schema order.
std::vector<std::pair<std::string, long>> WriteMapDatabase(const TSdeData& data,
                                                           const std::filesystem::path& outPath);
