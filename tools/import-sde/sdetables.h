#pragma once
// The export's flat files (bsd/, fsd/): names, stations, agents, corporations,
// factions, divisions, station services and operations.
#include "sdedata.h"

#include <cstdint>
#include <filesystem>
#include <optional>

// bsd/staStations.yaml.
void ReadStations(const std::filesystem::path& sdeDir, TSdeData& data);
// fsd/agents.yaml; agents not located in one of data.Stations are left out.
void ReadAgents(const std::filesystem::path& sdeDir, TSdeData& data);
// bsd/invNames.yaml: names of the regions, constellations, systems and agents already read.
void ReadNames(const std::filesystem::path& sdeDir, TSdeData& data);
// fsd/npcCorporations.yaml, fsd/factions.yaml, fsd/npcCorporationDivisions.yaml.
void ReadOrganisations(const std::filesystem::path& sdeDir, TSdeData& data);
// fsd/stationServices.yaml and fsd/stationOperations.yaml; service n becomes bit 2^(n-1).
void ReadServices(const std::filesystem::path& sdeDir, TSdeData& data);

// The bit that stands for the export's service number n; empty unless 1 <= n <= 31,
// since the program keeps a station's services in a positive 32-bit integer.
std::optional<int> ServiceBit(std::int64_t number);
