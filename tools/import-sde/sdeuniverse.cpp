/*
 * Builds regions, constellations, systems and jumps by walking universe/eve, where each region
 * folder holds region.yaml and constellation folders, and each constellation folder holds
 * constellation.yaml and system folders with solarsystem.yaml. Each record's Z is negated, and a
 * faction id is inherited from the constellation or region when a record has none. One
 * TUniverseWalk is shared by every ReadRegion call, so duplicate ids and stargate ids are checked
 * across the whole walk, wormhole hubs included. Stargates are resolved into system-to-system
 * jumps only after every folder is read, since a gate's destination may lie in a system read
 * later. All tables are sorted by id at the end.
 */
#include "sdeuniverse.h"

#include "library/errors.h"
#include "yamlstream.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// The range the game gives solar systems (known space, wormholes, abyssal).
constexpr int FirstSolarSystemID = 30000000;
constexpr int LastSolarSystemID = 32999999;

// A stargate as read: the system it stands in and the id of the gate it leads to, which is mapped
// to a system only once every gate is known.
struct TGate {
    int SolarSystemID = 0;
    int DestinationGateID = 0;
};

// The parts of region.yaml, constellation.yaml and solarsystem.yaml the map needs.
struct TCelestial {
    // Kept optional so that ReadCelestial can tell a missing required key from a value of zero.
    std::optional<int> ID;
    std::optional<std::array<double, 3>> Center;
    std::optional<int> FactionID;
    std::optional<double> Security;
    double Luminosity = 0;
    std::vector<std::pair<int, int>> Stargates; // (stargate, destination stargate)
};

std::vector<fs::path> SubFolders(const fs::path& folder)
{
    std::vector<fs::path> folders;
    std::error_code error;
    // Uses the error_code overloads, so a failure during listing or an is_directory check ends the
    // loop and becomes an ECorvaneError naming the folder. Entries that are not folders are
    // skipped, and sorting makes the walk order, and so the read order, the same on every run.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error))
            folders.push_back(it->path());
    }
    if (error)
        throw ECorvaneError(folder.string() + ": cannot list folder: " + error.message());
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Reads one of the three per-folder files; idKey names the file's own id.
TCelestial ReadCelestial(const fs::path& file, const char* idKey)
{
    // Only solar system files read security, luminosity and stargates and check the id range; in
    // region and constellation files those keys are skipped.
    const bool system = std::string(idKey) == "solarSystemID";
    TYamlStream yaml(file.string());
    TCelestial result;
    if (!yaml.BeginDocument())
        throw ECorvaneError(file.string() + ": file is empty");
    yaml.EnterMapping();
    std::string key;
    while (yaml.NextKey(key)) {
        if (key == idKey) {
            result.ID = yaml.ReadInt32();
            // Ids index the systems in memory when the map is loaded.
            if (system && (*result.ID < FirstSolarSystemID || *result.ID > LastSolarSystemID))
                yaml.Fail("solar system id " + std::to_string(*result.ID) + " is not one (" +
                          std::to_string(FirstSolarSystemID) + " to " +
                          std::to_string(LastSolarSystemID) + ")");
        } else if (key == "center")
            result.Center = yaml.ReadVector();
        else if (key == "factionID")
            result.FactionID = yaml.ReadInt32();
        else if (key == "security" && system)
            result.Security = yaml.ReadDouble();
        else if (key == "luminosity" && system)
            result.Luminosity = yaml.ReadDouble();
        else if (key == "stargates" && system) {
            yaml.EnterMapping();
            int gateID = 0;
            while (yaml.NextIdKey(gateID)) {
                // The line is taken before the gate's mapping is entered, so the error points at
                // the gate rather than at the end of its fields.
                std::size_t line = yaml.Line();
                std::optional<int> destination;
                yaml.EnterMapping();
                std::string field;
                while (yaml.NextKey(field)) {
                    if (field == "destination")
                        destination = yaml.ReadInt32();
                    else
                        yaml.Skip();
                }
                if (!destination)
                    throw ECorvaneError(file.string() + ":" + std::to_string(line) + ": stargate " +
                                        std::to_string(gateID) + " has no destination");
                result.Stargates.emplace_back(gateID, *destination);
            }
        } else {
            yaml.Skip();
        }
    }
    if (!result.ID)
        throw ECorvaneError(file.string() + ": no " + idKey);
    if (!result.Center)
        throw ECorvaneError(file.string() + ": no center");
    // Security is required for a system, while luminosity stays 0 when absent.
    if (system && !result.Security)
        throw ECorvaneError(file.string() + ": no security");
    return result;
}

fs::path Required(const fs::path& folder, const char* name)
{
    fs::path file = folder / name;
    std::error_code error;
    // Any failure to check the file, as well as a path that is not a regular file, is reported as
    // not found.
    if (!fs::is_regular_file(file, error))
        throw ECorvaneError(file.string() + ": file not found");
    return file;
}

void CheckUnique(std::unordered_set<int>& seen, int id, const fs::path& file)
{
    // insert reports false when the id is already in the set, which is what marks the repeat.
    if (!seen.insert(id).second)
        throw ECorvaneError(file.string() + ": id " + std::to_string(id) + " appears twice");
}

} // namespace

namespace {

// What the region walk collects beside the records.
struct TUniverseWalk {
    std::unordered_set<int> RegionIDs, ConstellationIDs, SystemIDs;
    // GateSystems maps each stargate id to the system it stands in; Gates lists every gate to be
    // resolved through it.
    std::unordered_map<int, int> GateSystems;
    std::vector<TGate> Gates;
};

// Reads one region folder with its constellations and the systems Wanted
// accepts (by folder name; every system when it is empty).  A region or
// constellation left without systems is left out.
void ReadRegion(const fs::path& regionFolder, TSdeData& data, TUniverseWalk& walk,
                const std::function<bool(const fs::path&)>& Wanted)
{
    const auto constellationFolders = SubFolders(regionFolder);
    std::vector<std::pair<fs::path, std::vector<fs::path>>> chosen;
    for (const fs::path& constellationFolder : constellationFolders) {
        std::vector<fs::path> systems;
        for (const fs::path& systemFolder : SubFolders(constellationFolder))
            if (!Wanted || Wanted(systemFolder))
                systems.push_back(systemFolder);
        // With an empty Wanted, every system is taken and a constellation is kept even when it has
        // no system folders. With a filter, only constellations with at least one chosen system
        // remain.
        if (!Wanted || !systems.empty())
            chosen.emplace_back(constellationFolder, std::move(systems));
    }
    // Nothing matched, so region.yaml is never opened and the region leaves no record.
    if (Wanted && chosen.empty())
        return;
    const fs::path regionFile = Required(regionFolder, "region.yaml");
    TCelestial region = ReadCelestial(regionFile, "regionID");
    CheckUnique(walk.RegionIDs, *region.ID, regionFile);
    // Name stays empty until ReadNames, and Color stays 0 until region colours are assigned.
    data.Regions.push_back({*region.ID,
                            {},
                            (*region.Center)[0],
                            (*region.Center)[1],
                            -(*region.Center)[2],
                            region.FactionID,
                            0});

    for (const auto& [constellationFolder, systemFolders] : chosen) {
        const fs::path constellationFile = Required(constellationFolder, "constellation.yaml");
        TCelestial constellation = ReadCelestial(constellationFile, "constellationID");
        CheckUnique(walk.ConstellationIDs, *constellation.ID, constellationFile);
        const auto& c = *constellation.Center;
        // A constellation without its own faction takes the region's; for example, a region of
        // faction 7 with a constellation that has none gives the constellation faction 7.
        data.Constellations.push_back(
            {*constellation.ID,
             *region.ID,
             {},
             c[0],
             c[1],
             -c[2],
             constellation.FactionID ? constellation.FactionID : region.FactionID});

        for (const fs::path& systemFolder : systemFolders) {
            const fs::path systemFile = Required(systemFolder, "solarsystem.yaml");
            TCelestial system = ReadCelestial(systemFile, "solarSystemID");
            CheckUnique(walk.SystemIDs, *system.ID, systemFile);
            for (const auto& [gateID, destination] : system.Stargates) {
                // A stargate id seen in any earlier system, in this region or another, is an
                // error, because GateSystems must map each gate to a single system.
                if (!walk.GateSystems.emplace(gateID, *system.ID).second)
                    throw ECorvaneError(systemFile.string() + ": stargate " +
                                        std::to_string(gateID) + " appears twice");
                walk.Gates.push_back({*system.ID, destination});
            }
            const auto& s = *system.Center;
            // The system's faction falls back to the constellation's own faction and then to the
            // region's, which ends in the same value as the constellation record's inherited one.
            data.Systems.push_back({*system.ID,
                                    *constellation.ID,
                                    *region.ID,
                                    {},
                                    s[0],
                                    s[1],
                                    -s[2],
                                    *system.Security,
                                    system.Luminosity,
                                    system.FactionID          ? system.FactionID
                                    : constellation.FactionID ? constellation.FactionID
                                                              : region.FactionID});
        }
    }
}

// The wormhole systems that connect to known space for everyone to use:
// their folder names under universe/wormhole, checked against their ids.
struct THub {
    int SolarSystemID;
    const char* Folder;
};
constexpr THub WormholeHubs[] = {{31000005, "Thera"}};

} // namespace

void ReadUniverse(const fs::path& sdeDir, TSdeData& data)
{
    // Only known space under universe/eve is required; the wormhole folder is optional.
    const fs::path root = sdeDir / "universe" / "eve";
    std::error_code error;
    if (!fs::is_directory(root, error))
        throw ECorvaneError(root.string() + ": folder not found");

    TUniverseWalk walk;
    for (const fs::path& regionFolder : SubFolders(root))
        ReadRegion(regionFolder, data, walk, {});
    // Checked before the wormhole hubs are added, so the hubs alone cannot satisfy it.
    if (data.Systems.empty())
        throw ECorvaneError(root.string() + ": no solar systems found");

    // Wormhole space is not mapped, but its public hubs are reached from
    // known space every day: they come along, found by their folders' names
    // and kept only when the id is the hub's.
    const fs::path wormholes = sdeDir / "universe" / "wormhole";
    // A missing wormhole folder is not an error; the hubs are then simply absent.
    if (fs::is_directory(wormholes, error)) {
        auto hub = [](const fs::path& folder) {
            for (const THub& h : WormholeHubs)
                if (folder.filename() == h.Folder)
                    return true;
            return false;
        };
        // Only systems appended by the wormhole walk, from index before onward, are checked. The
        // loop runs from the end down, so erasing one never shifts an index still to be visited.
        const size_t before = data.Systems.size();
        for (const fs::path& regionFolder : SubFolders(wormholes))
            ReadRegion(regionFolder, data, walk, hub);
        // A folder of that name with another id is some other system: left out.
        for (size_t i = data.Systems.size(); i-- > before;) {
            const int id = data.Systems[i].SolarSystemID;
            if (std::none_of(std::begin(WormholeHubs), std::end(WormholeHubs),
                             [id](const THub& h) { return h.SolarSystemID == id; })) {
                data.Warnings.push_back("wormhole system " + std::to_string(id) +
                                        " is not a known hub; left out");
                data.Systems.erase(data.Systems.begin() + std::ptrdiff_t(i));
            }
        }
    }

    // Each gate gives one directed jump, so a pair of gates pointing at each other yields both
    // directions. Gate 50001 in system A with destination 50002, where GateSystems[50002] is B,
    // gives the jump A to B.
    for (const TGate& gate : walk.Gates) {
        auto destination = walk.GateSystems.find(gate.DestinationGateID);
        if (destination == walk.GateSystems.end()) {
            data.Warnings.push_back("stargate in system " + std::to_string(gate.SolarSystemID) +
                                    " leads to unknown stargate " +
                                    std::to_string(gate.DestinationGateID) + "; jump left out");
            continue;
        }
        data.Jumps.push_back({gate.SolarSystemID, destination->second});
    }

    // byId builds a less-than on the given member, so each table sorts by its own id field. Jumps
    // sort by (from, to) as a pair.
    auto byId = [](auto member) {
        return [member](const auto& a, const auto& b) { return a.*member < b.*member; };
    };
    std::sort(data.Regions.begin(), data.Regions.end(), byId(&TSdeRegion::RegionID));
    std::sort(data.Constellations.begin(), data.Constellations.end(),
              byId(&TSdeConstellation::ConstellationID));
    std::sort(data.Systems.begin(), data.Systems.end(), byId(&TSdeSystem::SolarSystemID));
    std::sort(data.Jumps.begin(), data.Jumps.end(), [](const TSdeJump& a, const TSdeJump& b) {
        return std::tie(a.FromSolarSystemID, a.ToSolarSystemID) <
               std::tie(b.FromSolarSystemID, b.ToSolarSystemID);
    });
}
