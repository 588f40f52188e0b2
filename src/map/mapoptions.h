#pragma once
// The map options: what the 2D map shows and how the mouse works on it, and
// the route preference.  Each option is declared once, in the tables of
// mapoptions.cpp: its default, the actions that set it (a check box for a
// switch, one radio item per value of a mode), its corvane.cfg key and
// whether the map redraws when it changes.  Windows set options with Set;
// the map's parts and every window hear of a change through Changed.
#include "model/router.h"

#include <QObject>

#include <vector>

enum class TSystemColorMode : int { ByRegion = 0, BySecurity = 2 };
enum class TJumpColorMode : int { ByType = 1, BySecurity = 2 };
enum class TNameMode : int { Always = 0, Smart = 1, Hidden = 2 };
enum class TCursorMode : int { Pan = 0, ZoomSelect = 1 };

enum class TMapOption : int {
    ShowJumps,
    HotTrackSystems,
    ShowCharacters,
    ShowConstBoxes,
    ShowMyStations,
    ZoomToRoute,
    ShowRouteNames,
    SystemColorMode,
    SecurityPreference,
    NameMode,
    CursorMode,
    JumpColorMode,
    HotTrackRegions,
    KeepAspect,
};

// One option: its default and whether the map looks different after a change.
struct TMapOptionInfo {
    TMapOption Option;
    const char* Name; // as the model names it
    int Default;
    bool Redraws;
};

// One action that sets an option.  A switch's action stands for 1 (checked)
// and 0; a mode's action stands for Value.  Menu and ToolBar place the
// action: section * 10 + position, 0 when it is not there.
struct TMapOptionAction {
    TMapOption Option;
    int Value;
    const char* Action;   // the action's object name
    const char* Caption;  // menu text
    const char* Category; // the action's category
    const char* Hint;     // tool tip and status tip; empty for none
    const char* Group;    // the radio group's object name; null for a switch
    const char* Key;      // the corvane.cfg [buttons] key; null when not stored
    bool KeyDefault;      // what a missing key reads as
    const char* Menu;     // "Map" or "Route"; null when in no menu
    int MenuPlace;
    int ToolPlace;
};

// Every option, in the order of TMapOption.
const std::vector<TMapOptionInfo>& MapOptionInfos();
// Every action, in the order corvane.cfg is read and written.
const std::vector<TMapOptionAction>& MapOptionActions();
const TMapOptionInfo& MapOptionInfo(TMapOption Option);

class TMapOptions : public QObject {
    Q_OBJECT
public:
    // What the map's parts read.  AlwaysShowNames, SmartNames and
    // ZoomSelectMode follow NameMode and CursorMode.
    struct TValues {
        bool ShowJumps{};
        bool HotTrackSystems{};
        bool ShowCharacters{};
        bool ShowConstBoxes{};
        bool ShowMyStations{};
        bool ZoomToRoute{};
        bool ShowRouteNames{};
        TSystemColorMode SystemColorMode{};
        TSecurityPreference SecurityPreference{};
        TNameMode NameMode{};
        bool AlwaysShowNames{};
        bool SmartNames{};
        TCursorMode CursorMode{};
        bool ZoomSelectMode{};
        TJumpColorMode JumpColorMode{};
        bool HotTrackRegions{};
        bool KeepAspect{};
    };

    // Every option at its default.
    explicit TMapOptions(QObject* Parent = nullptr);

    const TValues& Values() const { return V; }
    int Value(TMapOption Option) const;
    // Sets Option; Changed follows when the value is a new one.
    void Set(TMapOption Option, int Value);

Q_SIGNALS:
    void Changed(TMapOption Option);

private:
    void Assign(TMapOption Option, int Value);
    TValues V;
};
