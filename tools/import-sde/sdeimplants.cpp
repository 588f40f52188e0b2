/*
 * Builds the Implants table in three passes over the export. Pass one collects the ids of
 * published groups whose category is the implant category, and pass two keeps the published types
 * of those groups with their English names. Pass three walks each kept type's dogma attributes and
 * keeps it only if one of them is the implant-slot attribute; the attribute-modifier values then
 * give Attribute and Bonus. Implants are gathered in a map keyed by type id, so they reach
 * data.Implants in ascending id order.
 */
#include "sdeimplants.h"

#include "yamlstream.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// Ids of the export that have not changed for as long as it exists.
constexpr int ImplantCategoryID = 20;
constexpr int ImplantSlotAttributeID = 331; // "implantness"
// The five character-attribute modifiers, with the attributes' English names.
const std::map<int, const char*> AttributeModifiers = {{175, "Charisma"},
                                                       {176, "Intelligence"},
                                                       {177, "Memory"},
                                                       {178, "Perception"},
                                                       {179, "Willpower"}};

// Collects category and published state for every group first and filters afterwards, because the
// two keys may come in either order within an entry. A group missing either key keeps the default
// (0, false) for it and is never taken.
std::unordered_set<int> ImplantGroups(const fs::path& sdeDir)
{
    TYamlStream yaml((sdeDir / "fsd" / "groups.yaml").string());
    std::unordered_map<int, std::pair<int, bool>> groups; // id -> (category, published)
    int groupID = 0;
    yaml.ForEachEntry([&](int id, std::size_t) { groupID = id; },
                      [&](const std::string& key) {
                          if (key == "categoryID")
                              groups[groupID].first = yaml.ReadInt32();
                          else if (key == "published")
                              groups[groupID].second = yaml.ReadBoolean();
                          else
                              return false;
                          return true;
                      });
    std::unordered_set<int> result;
    for (const auto& [id, group] : groups) {
        if (group.first == ImplantCategoryID && group.second)
            result.insert(id);
    }
    return result;
}

// Published types of the implant groups: id -> English name.
std::map<int, std::string> ImplantTypes(const fs::path& sdeDir,
                                        const std::unordered_set<int>& groups)
{
    // State for one entry is kept in locals and flushed by finish, which runs when the next entry
    // starts and once more after the last one. The very first call sees published still false and
    // adds nothing.
    TYamlStream yaml((sdeDir / "fsd" / "types.yaml").string());
    std::map<int, std::string> types;
    int typeID = 0;
    int groupID = 0;
    bool published = false;
    std::string name;
    auto finish = [&] {
        if (published && groups.count(groupID))
            types[typeID] = name;
    };
    yaml.ForEachEntry(
        [&](int id, std::size_t) {
            finish();
            typeID = id;
            groupID = 0;
            published = false;
            name.clear();
        },
        [&](const std::string& key) {
            if (key == "groupID")
                groupID = yaml.ReadInt32();
            else if (key == "published")
                published = yaml.ReadBoolean();
            else if (key == "name")
                name = yaml.ReadEnglish();
            else
                return false;
            return true;
        });
    finish();
    return types;
}

// Reads a type's dogmaAttributes list; empty when the type takes no implant slot.
std::optional<TSdeImplant> ReadImplantDogma(TYamlStream& yaml, int typeID, const std::string& name)
{
    bool slot = false;
    std::map<int, double> modifiers;
    yaml.EnterSequence();
    while (yaml.NextItem()) {
        yaml.EnterMapping();
        std::string field;
        int attributeID = 0;
        double value = 0;
        while (yaml.NextKey(field)) {
            if (field == "attributeID")
                attributeID = yaml.ReadInt32();
            else if (field == "value")
                value = yaml.ReadDouble();
            else
                yaml.Skip();
        }
        // Any item with the slot attribute marks the type as an implant, whatever that item's
        // value; a modifier of 0 is dropped, and a repeated modifier id keeps its last value.
        slot = slot || attributeID == ImplantSlotAttributeID;
        if (AttributeModifiers.count(attributeID) && value != 0)
            modifiers[attributeID] = value;
    }
    if (!slot)
        return std::nullopt;
    TSdeImplant implant{typeID, name, {}, 0};
    // Attribute and Bonus are set only when every nonzero modifier has the same size:
    // {Intelligence 3, Memory 3} gives "Intelligence, Memory" and 3; {Charisma 2, Perception 3}
    // leaves '' and 0. Names follow modifier id order, since the map is sorted, and a value of 2.6
    // rounds to 3. With no modifiers all_of holds, so Attribute stays '' and Bonus is lround(0),
    // which is 0.
    const double first = modifiers.empty() ? 0 : modifiers.begin()->second;
    if (std::all_of(modifiers.begin(), modifiers.end(),
                    [first](const auto& m) { return m.second == first; })) {
        for (const auto& modifier : modifiers)
            implant.Attribute += (implant.Attribute.empty() ? "" : ", ") +
                                 std::string(AttributeModifiers.at(modifier.first));
        implant.Bonus = static_cast<int>(std::lround(first));
    }
    return implant;
}

} // namespace

void ReadImplants(const fs::path& sdeDir, TSdeData& data)
{
    const std::map<int, std::string> types = ImplantTypes(sdeDir, ImplantGroups(sdeDir));

    TYamlStream yaml((sdeDir / "fsd" / "typeDogma.yaml").string());
    std::map<int, TSdeImplant> implants;
    int typeID = 0;
    // Keys are claimed only for dogmaAttributes of a type kept by ImplantTypes; every other key
    // and type answers false. A type id listed twice keeps the implant read last.
    yaml.ForEachEntry([&](int id, std::size_t) { typeID = id; },
                      [&](const std::string& key) {
                          auto type = types.find(typeID);
                          if (key != "dogmaAttributes" || type == types.end())
                              return false;
                          if (std::optional<TSdeImplant> implant =
                                  ReadImplantDogma(yaml, typeID, type->second))
                              implants[typeID] = std::move(*implant);
                          return true;
                      });
    for (auto& entry : implants)
        data.Implants.push_back(std::move(entry.second));
}
