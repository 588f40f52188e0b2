/*
 * Gives every region a palette colour, trying to keep regions joined by a jump apart.
 * AssignRegionColors turns the jumps into a graph of neighbouring regions and colours it greedily
 * in DSatur order. KeepRegionColors, run after it, puts back colours saved from an earlier map.db.
 * Colours are stored as 0x00BBGGRR.
 */
#include "regioncolors.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace {

constexpr int FromRgb(int rgb)
{
    // Swaps the red and blue bytes: 0x123456 becomes 0x563412.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

} // namespace

const std::vector<int>& RegionPalette()
{
    // Distinct colours after Trubetskoy's list, without the dark ones that vanish on black.
    static const std::vector<int> palette = {
        FromRgb(0xE6194B), FromRgb(0x3CB44B), FromRgb(0xFFE119), FromRgb(0x4F7DFF),
        FromRgb(0xF58231), FromRgb(0xB05CFF), FromRgb(0x42D4F4), FromRgb(0xF032E6),
        FromRgb(0xBFEF45), FromRgb(0xFABED4), FromRgb(0x3FBFAF), FromRgb(0xDCBEFF),
        FromRgb(0xC8A060), FromRgb(0xFFFAC8), FromRgb(0xAAFFC3), FromRgb(0xFFD8B1)};
    return palette;
}

void AssignRegionColors(TSdeData& data)
{
    const std::vector<int>& palette = RegionPalette();
    std::unordered_map<int, int> regionOfSystem;
    for (const TSdeSystem& system : data.Systems)
        regionOfSystem[system.SolarSystemID] = system.RegionID;
    std::unordered_map<int, std::size_t> indexOfRegion;
    for (std::size_t i = 0; i < data.Regions.size(); ++i)
        indexOfRegion[data.Regions[i].RegionID] = i;

    const std::size_t count = data.Regions.size();
    std::vector<std::set<std::size_t>> neighbours(count);
    for (const TSdeJump& jump : data.Jumps) {
        auto from = regionOfSystem.find(jump.FromSolarSystemID);
        auto to = regionOfSystem.find(jump.ToSolarSystemID);
        // Jumps inside one region, or from systems not in the list, add no edge.
        if (from == regionOfSystem.end() || to == regionOfSystem.end() ||
            from->second == to->second)
            continue;
        // at throws if a system names a region missing from the region list.
        std::size_t a = indexOfRegion.at(from->second), b = indexOfRegion.at(to->second);
        // Sets keep each neighbour once however many jumps join the two regions, and the edges go
        // both ways.
        neighbours[a].insert(b);
        neighbours[b].insert(a);
    }

    // DSatur: colour next the region whose neighbours already use the most colours.
    constexpr int None = -1;
    std::vector<int> colour(count, None);
    std::vector<int> uses(palette.size(), 0);
    for (std::size_t step = 0; step < count; ++step) {
        std::size_t next = count;
        std::size_t bestSaturation = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (colour[i] != None)
                continue;
            std::set<int> seen;
            for (std::size_t n : neighbours[i])
                if (colour[n] != None)
                    seen.insert(colour[n]);
            // The first uncoloured region starts the choice. Another replaces it only if it has
            // strictly more distinct neighbour colours, or as many and more neighbours, so full
            // ties keep the lowest index.
            if (next == count || seen.size() > bestSaturation ||
                (seen.size() == bestSaturation && neighbours[i].size() > neighbours[next].size())) {
                next = i;
                bestSaturation = seen.size();
            }
        }
        // Fewest neighbours sharing it first, then the least used colour, then palette order.
        std::vector<int> clashes(palette.size(), 0);
        for (std::size_t n : neighbours[next])
            if (colour[n] != None)
                ++clashes[colour[n]];
        int best = 0;
        for (int c = 1; c < static_cast<int>(palette.size()); ++c) {
            // The pair compares clashes first and uses second, and strict < keeps palette order on
            // ties. With no clashes and uses 2, 1, 1, colour 1 wins over 0 and colour 2 does not
            // replace it. A clash is taken only when every colour is already used by a neighbour.
            if (std::make_pair(clashes[c], uses[c]) < std::make_pair(clashes[best], uses[best]))
                best = c;
        }
        colour[next] = best;
        ++uses[best];
    }
    for (std::size_t i = 0; i < count; ++i)
        data.Regions[i].Color = palette[colour[i]];
}

void KeepRegionColors(TSdeData& data, const std::map<int, int>& colors)
{
    for (TSdeRegion& region : data.Regions)
        if (const auto kept = colors.find(region.RegionID); kept != colors.end())
            region.Color = kept->second;
}
