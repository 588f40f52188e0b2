/*
 * Fills the TSdeData tables that come from flat YAML files, and turns missing fields, duplicate
 * ids and out-of-range service numbers into ECorvaneError messages that name the file and, where
 * known, the line. Every table is sorted by id, and SortUnique rejects an id given twice. Order
 * matters: ReadStations must run before ReadAgents, which keeps only agents whose locationID is
 * one of data.Stations. ReadNames fills names only for regions, constellations, systems and agents
 * already in data, so it runs after those have been read.
 */
#include "sdetables.h"

#include "library/errors.h"
#include "yamlstream.h"

#include <algorithm>
#include <set>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

std::string FilePath(const fs::path& sdeDir, const char* folder, const char* name)
{
    return (sdeDir / folder / name).string();
}

// Sorts records by id; an id given twice is an error naming the file.
template <class TRecord, class TId>
void SortUnique(std::vector<TRecord>& records, TId TRecord::*id, const std::string& path,
                const char* kind)
{
    // Sorting first puts equal ids next to each other, so one adjacent_find finds any duplicate:
    // ids 5, 3, 5 sort to 3, 5, 5 and give "station 5 appears twice".
    std::sort(records.begin(), records.end(),
              [id](const TRecord& a, const TRecord& b) { return a.*id < b.*id; });
    auto twice =
        std::adjacent_find(records.begin(), records.end(),
                           [id](const TRecord& a, const TRecord& b) { return a.*id == b.*id; });
    if (twice != records.end())
        throw ECorvaneError(path + ": " + kind + " " + std::to_string((*twice).*id) +
                            " appears twice");
}

// Reads "id: {nameField: {en: …}}" into a list sorted by id.
std::vector<TSdeNamed> ReadNamedEntries(const std::string& path, const char* nameField,
                                        const char* kind)
{
    TYamlStream yaml(path);
    std::vector<TSdeNamed> entries;
    yaml.ForEachEntry(
        [&](int id, std::size_t) {
            // Each entry is appended when its id is seen, so the key handler can write to
            // entries.back(); an entry whose name field never comes keeps an empty name and fails
            // in the check below.
            entries.push_back({id, {}});
        },
        [&](const std::string& key) {
            if (key != nameField)
                return false;
            entries.back().Name = yaml.ReadEnglish();
            return true;
        });
    for (const TSdeNamed& entry : entries) {
        if (entry.Name.empty())
            throw ECorvaneError(path + ": " + kind + " " + std::to_string(entry.ID) + " has no " +
                                nameField);
    }
    SortUnique(entries, &TSdeNamed::ID, path, kind);
    return entries;
}

// Marked noreturn so the callers' lambdas need no path after the call.
[[noreturn]] void FailMissing(const std::string& path, std::size_t line, const std::string& what)
{
    throw ECorvaneError(path + ":" + std::to_string(line) + ": " + what);
}

} // namespace

std::optional<int> ServiceBit(std::int64_t number)
{
    if (number < 1 || number > 31)
        return std::nullopt;
    // Service n maps to bit n - 1: 1 gives 1, 5 gives 16 and 31 gives 1073741824, the largest that
    // still fits a positive int. 0 or 32 gives no bit. Shifting the unsigned 1u keeps bit 30 free
    // of signed overflow.
    return static_cast<int>(1u << (number - 1));
}

void ReadStations(const fs::path& sdeDir, TSdeData& data)
{
    TYamlStream yaml(FilePath(sdeDir, "bsd", "staStations.yaml"));
    TSdeStation station;
    // Bits 1, 2, 4, 8 and 16 mark stationID, stationName, operationID, corporationID and
    // solarSystemID, so 31 means all five were seen; an item without corporationID ends at 23 and
    // fails. A key given twice just overwrites the value.
    int seen = 0; // one bit per required field
    yaml.ForEachItem(
        [&](const std::string& key) {
            if (key == "stationID")
                station.StationID = yaml.ReadInt32(), seen |= 1;
            else if (key == "stationName")
                station.Name = yaml.ReadScalar(), seen |= 2;
            else if (key == "operationID")
                station.OperationID = yaml.ReadInt32(), seen |= 4;
            else if (key == "corporationID")
                station.CorporationID = yaml.ReadInt32(), seen |= 8;
            else if (key == "solarSystemID")
                station.SolarSystemID = yaml.ReadInt32(), seen |= 16;
            else
                return false;
            return true;
        },
        [&](std::size_t line) {
            if (seen != 31)
                FailMissing(yaml.Path(), line,
                            "station needs stationID, stationName, operationID, corporationID and "
                            "solarSystemID");
            data.Stations.push_back(std::move(station));
            // The station was moved from, and seen must start at zero again, before the next
            // item's keys arrive.
            station = {};
            seen = 0;
        });
    SortUnique(data.Stations, &TSdeStation::StationID, yaml.Path(), "station");
}

void ReadAgents(const fs::path& sdeDir, TSdeData& data)
{
    TYamlStream yaml(FilePath(sdeDir, "fsd", "agents.yaml"));
    struct TRead {
        TSdeAgent Agent;
        std::size_t Line = 0;
        int Seen = 0; // one bit per required field
    };
    // Agents are read in full before any checks, and each keeps the line its entry began on, so a
    // missing field can be reported against that line after parsing. The id comes from the entry
    // key.
    std::vector<TRead> read;
    yaml.ForEachEntry(
        [&](int id, std::size_t line) {
            read.push_back({{id, {}, 0, 0, 0, 0}, line, 0});
        },
        [&](const std::string& key) {
            TRead& entry = read.back();
            if (key == "level")
                entry.Agent.Level = yaml.ReadInt32(), entry.Seen |= 1;
            else if (key == "locationID")
                entry.Agent.StationID = yaml.ReadInt32(), entry.Seen |= 2;
            else if (key == "corporationID")
                entry.Agent.CorporationID = yaml.ReadInt32(), entry.Seen |= 4;
            else if (key == "divisionID")
                entry.Agent.DivisionID = yaml.ReadInt32(), entry.Seen |= 8;
            else
                return false;
            return true;
        });

    // Uses data.Stations as it stands, so if ReadStations has not run, every agent is dropped.
    // Seen 15 means all four bits 1, 2, 4 and 8 are set.
    std::unordered_set<int> stations;
    for (const TSdeStation& station : data.Stations)
        stations.insert(station.StationID);
    for (const TRead& entry : read) {
        if (entry.Seen != 15)
            FailMissing(yaml.Path(), entry.Line,
                        "agent " + std::to_string(entry.Agent.AgentID) +
                            " needs level, locationID, corporationID and divisionID");
        // Agents in space or in structures have no station; the program only knows agents in
        // stations.
        if (stations.count(entry.Agent.StationID))
            data.Agents.push_back(entry.Agent);
    }
    SortUnique(data.Agents, &TSdeAgent::AgentID, yaml.Path(), "agent");
}

void ReadNames(const fs::path& sdeDir, TSdeData& data)
{
    // Maps each id to the Name field of the record already read. The pointers stay valid because
    // none of the four vectors changes size in this function. An id found in two kinds points at
    // the one inserted last, in the order regions, constellations, systems, agents.
    std::unordered_map<int, std::string*> wanted;
    for (TSdeRegion& region : data.Regions)
        wanted[region.RegionID] = &region.Name;
    for (TSdeConstellation& constellation : data.Constellations)
        wanted[constellation.ConstellationID] = &constellation.Name;
    for (TSdeSystem& system : data.Systems)
        wanted[system.SolarSystemID] = &system.Name;
    for (TSdeAgent& agent : data.Agents)
        wanted[agent.AgentID] = &agent.Name;

    TYamlStream yaml(FilePath(sdeDir, "bsd", "invNames.yaml"));
    std::optional<int> itemID;
    std::optional<std::string> itemName;
    yaml.ForEachItem(
        [&](const std::string& key) {
            if (key == "itemID")
                itemID = yaml.ReadInt32();
            else if (key == "itemName")
                itemName = yaml.ReadScalar();
            else
                return false;
            return true;
        },
        [&](std::size_t line) {
            if (!itemID || !itemName)
                FailMissing(yaml.Path(), line, "name entry needs itemID and itemName");
            auto target = wanted.find(*itemID);
            if (target != wanted.end())
                *target->second = std::move(*itemName);
            // Both fields are cleared so that a following item missing one of them fails instead
            // of reusing the last value. An id named twice keeps the later name.
            itemID.reset();
            itemName.reset();
        });

    // A record without a name would be invisible in every list; give it a name that shows its id.
    auto fillMissing = [&data](auto& records, auto idMember, const std::string& kind,
                               const std::string& prefix) {
        int missing = 0;
        for (auto& record : records) {
            if (record.Name.empty()) {
                // A system with id 30000001 and no name becomes "System 30000001". Three such
                // systems give the warning "3 systems without a name in invNames.yaml, named
                // 'System <id>'".
                record.Name = prefix + std::to_string(record.*idMember);
                ++missing;
            }
        }
        if (missing)
            data.Warnings.push_back(std::to_string(missing) + " " + kind +
                                    " without a name in invNames.yaml, named '" + prefix + "<id>'");
    };
    fillMissing(data.Regions, &TSdeRegion::RegionID, "regions", "Region ");
    fillMissing(data.Constellations, &TSdeConstellation::ConstellationID, "constellations",
                "Constellation ");
    fillMissing(data.Systems, &TSdeSystem::SolarSystemID, "systems", "System ");
    fillMissing(data.Agents, &TSdeAgent::AgentID, "agents", "Agent ");
}

void ReadOrganisations(const fs::path& sdeDir, TSdeData& data)
{
    TYamlStream yaml(FilePath(sdeDir, "fsd", "npcCorporations.yaml"));
    yaml.ForEachEntry(
        [&](int id, std::size_t) {
            data.Corporations.push_back({id, {}});
        },
        [&](const std::string& key) {
            // The factionID branch pairs the faction with Corporations.back(), the corporation
            // whose entry is being read, so it relies on that entry having already been appended.
            if (key == "nameID")
                data.Corporations.back().Name = yaml.ReadEnglish();
            else if (key == "factionID")
                data.FactionCorporations.push_back({yaml.ReadInt32(), data.Corporations.back().ID});
            else
                return false;
            return true;
        });
    for (const TSdeNamed& corporation : data.Corporations) {
        if (corporation.Name.empty())
            throw ECorvaneError(yaml.Path() + ": corporation " + std::to_string(corporation.ID) +
                                " has no nameID");
    }
    SortUnique(data.Corporations, &TSdeNamed::ID, yaml.Path(), "corporation");
    // FactionCorporations is ordered by corporation id. Pairs with the same corporation id have no
    // set order among themselves, because std::sort is not stable.
    std::sort(data.FactionCorporations.begin(), data.FactionCorporations.end(),
              [](const TSdePair& a, const TSdePair& b) { return a.Second < b.Second; });

    data.Factions = ReadNamedEntries(FilePath(sdeDir, "fsd", "factions.yaml"), "nameID", "faction");
    data.Divisions = ReadNamedEntries(FilePath(sdeDir, "fsd", "npcCorporationDivisions.yaml"),
                                      "nameID", "division");
}

void ReadServices(const fs::path& sdeDir, TSdeData& data)
{
    data.Services = ReadNamedEntries(FilePath(sdeDir, "fsd", "stationServices.yaml"),
                                     "serviceNameID", "service");
    // The same path read by ReadNamedEntries, kept for the messages below.
    const std::string servicesPath = FilePath(sdeDir, "fsd", "stationServices.yaml");
    bool market = false;
    for (TSdeNamed& service : data.Services) {
        std::optional<int> bit = ServiceBit(service.ID);
        if (!bit)
            throw ECorvaneError(servicesPath + ": service number " + std::to_string(service.ID) +
                                " does not fit in 31 bits");
        service.ID = *bit;
        // The market check compares names without regard to case, so "MARKET" also counts. It runs
        // on the names kept above, after the ids have become bits.
        market = market || strcasecmp(service.Name.c_str(), "market") == 0;
    }
    // The station search and the map's market filter rely on this one service.
    if (!market)
        throw ECorvaneError(servicesPath + ": no service named Market");

    TYamlStream operations(FilePath(sdeDir, "fsd", "stationOperations.yaml"));
    // The set both removes repeats and orders the pairs by (operation, bit): operation 22 listing
    // services 1, 5, 5 gives (22, 1) and (22, 16), appended in that order.
    std::set<std::pair<int, int>>
        pairs; // a service listed twice for an operation would double its bit in the sum
    int operationID = 0;
    operations.ForEachEntry([&](int id, std::size_t) { operationID = id; },
                            [&](const std::string& key) {
                                if (key != "services")
                                    return false;
                                // The services list holds plain service numbers, each turned into
                                // its bit as soon as it is read.
                                operations.EnterSequence();
                                while (operations.NextItem()) {
                                    std::int64_t number = operations.ReadInteger();
                                    std::optional<int> bit = ServiceBit(number);
                                    if (!bit)
                                        operations.Fail("service number " + std::to_string(number) +
                                                        " does not fit in 31 bits");
                                    pairs.insert({operationID, *bit});
                                }
                                return true;
                            });
    for (const auto& [operation, bit] : pairs)
        data.OperationServices.push_back({operation, bit});
}
