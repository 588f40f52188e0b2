#pragma once
// Implant types from fsd/groups.yaml, fsd/types.yaml and fsd/typeDogma.yaml.
#include "sdedata.h"

#include <filesystem>

// Fills Implants with every published type of the implant category that takes an
// implant slot (boosters take a booster slot and are left out), sorted by id.
// Attribute and Bonus come from the character-attribute modifiers when the
// implant has one (or several of equal size); otherwise '' and 0.
void ReadImplants(const std::filesystem::path& sdeDir, TSdeData& data);
