// The map options' tables and their values.
#include "map/mapoptions.h"

namespace {

using O = TMapOption;

// The enum values as plain ints, so both tables can hold every option's value, switch or mode, in
// one int field.
constexpr int On = 1;
constexpr int Region = int(TSystemColorMode::ByRegion);
constexpr int Security = int(TSystemColorMode::BySecurity);
constexpr int Type = int(TJumpColorMode::ByType);
constexpr int JumpSecurity = int(TJumpColorMode::BySecurity);
constexpr int Always = int(TNameMode::Always);
constexpr int Smart = int(TNameMode::Smart);
constexpr int Hidden = int(TNameMode::Hidden);
constexpr int Pan = int(TCursorMode::Pan);
constexpr int ZoomSelect = int(TCursorMode::ZoomSelect);
constexpr int High = int(TSecurityPreference::High);
constexpr int Low = int(TSecurityPreference::Low);
constexpr int Shortest = int(TSecurityPreference::Shortest);
constexpr int Safest = int(TSecurityPreference::Safest);

} // namespace

// One entry per option: its enum, its name string and its default, with switches defaulting to On
// or 0. The table is built on the first call and kept for the program's life.
const std::vector<TMapOptionInfo>& MapOptionInfos()
{
    static const std::vector<TMapOptionInfo> infos = {
        {O::ShowJumps, "ShowJumps", On, true},
        {O::HotTrackSystems, "HotTrackSystems", On, false},
        {O::ShowCharacters, "ShowCharacters", On, true},
        {O::ShowConstBoxes, "ShowConstBoxes", 0, true},
        {O::ShowMyStations, "ShowMyStations", 0, true},
        {O::ZoomToRoute, "ZoomToRoute", On, false},
        {O::ShowRouteNames, "ShowRouteNames", On, true},
        {O::SystemColorMode, "SystemColorMode", Region, true},
        {O::SecurityPreference, "SecurityPreference", Shortest, false},
        {O::NameMode, "NameMode", Smart, true},
        {O::CursorMode, "CursorMode", Pan, false},
        {O::JumpColorMode, "JumpColorMode", Type, true},
        {O::HotTrackRegions, "HotTrackRegions", On, false},
        {O::KeepAspect, "KeepAspect", On, true},
    };
    return infos;
}

// Looks up by the enum's value as an index, so the entries above must stay in the enum's order and
// Option must be one of its enumerators; nothing checks that the entry found is for Option.
const TMapOptionInfo& MapOptionInfo(TMapOption Option)
{
    return MapOptionInfos()[size_t(Option)];
}

// Each switch has one action; each mode has one action per value, and those actions share a group
// string, as the four SecurityPreference entries share "route6".
const std::vector<TMapOptionAction>& MapOptionActions()
{
    // Radio groups are read one key after the other: a later 1 takes over,
    // a 0 leaves the others as they are.
    static const std::vector<TMapOptionAction> actions = {
        {O::ShowJumps, On, "acDrawJumps", "Draw Jumps", "map", "show all jumps on map", nullptr,
         "DrawJumps", false, "Map", 11, 21},
        {O::HotTrackSystems, On, "acHotTrack", "Hot Track Systems", "map",
         "draw circle around selected system", nullptr, "HotTrack", true, "Map", 21, 13},
        {O::ShowCharacters, On, "acShowCharacters", "Show Character Locations", "",
         "draw character locations", nullptr, "ShowCharacters", true, "Map", 23, 63},
        {O::ShowConstBoxes, On, "acDrawConstBox", "Draw Constellation Boxes", "map",
         "draw bounding boxes for constellations", nullptr, "DrawConstBox", false, "Map", 12, 22},
        {O::ShowMyStations, On, "acMyStation", "My Stations", "map", "Show My Station Information",
         nullptr, "MyStation", false, "Map", 24, 64},
        {O::ZoomToRoute, On, "acRouteZoom", "Zoom to Route", "route",
         "automatically zoom to route system boundaries", nullptr, "RouteZoom", true, "Route", 12,
         61},
        {O::ShowRouteNames, On, "acRouteNames", "Show Route Names", "route",
         "always show names for route systems", nullptr, "RouteNames", true, "Route", 11, 62},
        {O::SystemColorMode, Region, "acSysClrRegion", "System Color by Region", "systemcolor",
         "use region color for systems", "systemcolor2", "SysClrRegion", true, "Map", 41, 41},
        {O::SystemColorMode, Security, "acSysClrSec", "System Color by Security Status",
         "systemcolor", "use security status color for systems", "systemcolor2", nullptr, false,
         "Map", 42, 42},
        {O::SecurityPreference, Shortest, "acPreferEqual",
         "No Security Preference (Shortest Route)", "route",
         "no security status preference (shortest route) ", "route6", "PreferEqual", true, "Route",
         21, 71},
        {O::SecurityPreference, High, "acPreferHigh", "Prefer High Security", "route",
         "prefer high security", "route6", "PreferHigh", false, "Route", 22, 72},
        {O::SecurityPreference, Low, "acPreferLow", "Prefer Low Security", "route",
         "prefer low security", "route6", "PreferLow", false, "Route", 23, 73},
        {O::SecurityPreference, Safest, "acPreferSafest", "Safest", "route",
         "safest route: stay in high security space wherever possible", "route6", "PreferSafest",
         false, "Route", 24, 74},
        {O::NameMode, Always, "acShowNames", "Always Show Names", "names",
         "always show system names", "names1", "ShowNames", false, "Map", 31, 31},
        {O::NameMode, Smart, "acSmartNames", "Smart Names", "names", "smart show system names",
         "names1", "SmartNames", true, "Map", 32, 32},
        {O::NameMode, Hidden, "acNoNames", "Hide Names", "names", "never show system names",
         "names1", nullptr, false, "Map", 33, 33},
        {O::CursorMode, Pan, "acCursorPan", "Pan Map", "map", "use pan cursor", "map4", "CursorPan",
         true, nullptr, 0, 11},
        {O::CursorMode, ZoomSelect, "acCursorZoom", "Zoom Selection", "map",
         "use zoom selection recatangle cursor", "map4", nullptr, false, nullptr, 0, 12},
        {O::JumpColorMode, Type, "acJmpClrType", "Jump Color by Type", "jumpcolor",
         "use jump type color for jumps", "jumpcolor3", "JmpClrType", true, "Map", 51, 51},
        {O::JumpColorMode, JumpSecurity, "acJmpClrSec", "Jump Color by Security Status",
         "jumpcolor", "use security status color for jumps", "jumpcolor3", nullptr, false, "Map",
         52, 52},
        {O::HotTrackRegions, On, "acRegionHot", "Hot Track Regions", "map", "", nullptr,
         "RegionHotTrack", true, "Map", 22, 0},
        {O::KeepAspect, On, "acAspectRatio", "maintain aspect ratio", "map", "", nullptr, nullptr,
         false, nullptr, 0, 0},
    };
    return actions;
}

// Assign, not Set: the defaults are stored without emitting Changed while the object is being
// built, and the derived flags are set too, so NameMode's default Smart leaves AlwaysShowNames
// false and SmartNames true.
TMapOptions::TMapOptions(QObject* Parent) : QObject(Parent)
{
    for (const TMapOptionInfo& info : MapOptionInfos())
        Assign(info.Option, info.Default);
}

// Switches come back as 0 or 1 and modes as their enum's int, so the result compares directly with
// the tables' values.
int TMapOptions::Value(TMapOption Option) const
{
    switch (Option) {
    case O::ShowJumps: return V.ShowJumps;
    case O::HotTrackSystems: return V.HotTrackSystems;
    case O::ShowCharacters: return V.ShowCharacters;
    case O::ShowConstBoxes: return V.ShowConstBoxes;
    case O::ShowMyStations: return V.ShowMyStations;
    case O::ZoomToRoute: return V.ZoomToRoute;
    case O::ShowRouteNames: return V.ShowRouteNames;
    case O::SystemColorMode: return int(V.SystemColorMode);
    case O::SecurityPreference: return int(V.SecurityPreference);
    case O::NameMode: return int(V.NameMode);
    case O::CursorMode: return int(V.CursorMode);
    case O::JumpColorMode: return int(V.JumpColorMode);
    case O::HotTrackRegions: return V.HotTrackRegions;
    case O::KeepAspect: return V.KeepAspect;
    }
    // Reached only for an Option outside the enumerators.
    return 0;
}

void TMapOptions::Set(TMapOption Option, int Value)
{
    // No change, no signal. The comparison is on the returned int, so Set(ShowJumps, 2) while
    // jumps are shown gives 1 != 2, assigns true again and still emits Changed.
    if (this->Value(Option) == Value)
        return;
    Assign(Option, Value);
    Q_EMIT Changed(Option);
}

// Stores without signalling and without range checks: a switch takes any non-zero as on, and a
// mode keeps the int cast to its enum as given, which Value then returns unchanged.
void TMapOptions::Assign(TMapOption Option, int Value)
{
    switch (Option) {
    case O::ShowJumps: V.ShowJumps = Value != 0; break;
    case O::HotTrackSystems: V.HotTrackSystems = Value != 0; break;
    case O::ShowCharacters: V.ShowCharacters = Value != 0; break;
    case O::ShowConstBoxes: V.ShowConstBoxes = Value != 0; break;
    case O::ShowMyStations: V.ShowMyStations = Value != 0; break;
    case O::ZoomToRoute: V.ZoomToRoute = Value != 0; break;
    case O::ShowRouteNames: V.ShowRouteNames = Value != 0; break;
    case O::SystemColorMode: V.SystemColorMode = TSystemColorMode(Value); break;
    case O::SecurityPreference: V.SecurityPreference = TSecurityPreference(Value); break;
    case O::NameMode:
        V.NameMode = TNameMode(Value);
        // The derived flags follow the mode: Always gives true and true, Smart false and true,
        // Hidden false and false.
        V.AlwaysShowNames = V.NameMode == TNameMode::Always;
        V.SmartNames = V.NameMode != TNameMode::Hidden;
        break;
    case O::CursorMode:
        V.CursorMode = TCursorMode(Value);
        // TMapInput reads ZoomSelectMode to choose between a selection rectangle and a pan on a
        // left drag.
        V.ZoomSelectMode = V.CursorMode == TCursorMode::ZoomSelect;
        break;
    case O::JumpColorMode: V.JumpColorMode = TJumpColorMode(Value); break;
    case O::HotTrackRegions: V.HotTrackRegions = Value != 0; break;
    case O::KeepAspect: V.KeepAspect = Value != 0; break;
    }
}
