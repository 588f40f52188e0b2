#pragma once
// The user's preferences in corvane.cfg: the checked states of the map and
// route actions plus a few values of the main window.  Read once at start-up,
// written once at shutdown; lines this unit does not know stay in the file.
#include "forms/settings/theme.h"
#include "model/intelboard.h"
#include "model/universe.h"
#include "net/weblinks.h"

#include <QString>
#include <QStringList>

#include <functional>

class QAction;

// The 3D map's anti-aliasing modes; Default is the graphics system's own.
enum class TAntiAliasing { Default, None, Samples2, Samples2HQ, Samples4, Samples4HQ };

// Lower-cased match of the stored text; anything else is Default.
TAntiAliasing ParseAntiAliasing(const QString& Text);
// "none", "2x", "2xHQ", "4x", "4xHQ" or "default".
QString AntiAliasingText(TAntiAliasing Mode);

// The map option actions by object name (null when there is none); the
// stored ones are those of MapOptionActions() with a key.
using TActionLookup = std::function<QAction*(const QString& Name)>;

// The values kept outside the actions.
struct TSettings {
    int ScanLimitDays = 30;
    bool DebugMenu = false;
    bool CheckForUpdateStartup = true;
    TAntiAliasing AntiAliasing = TAntiAliasing::Samples2;
    TTheme Theme = TTheme::System; // [application] Theme
    // [application] UpdateServer and the [web] pages.
    TWebSettings Web;
    // [intel]: the intel channels, their regions, rings and alerts.
    TIntelOptions Intel;
    // The 2D map's view rectangle at the last exit ([map] ViewLeft ..
    // ViewBottom, map units); HasMapView false when none was stored or the
    // stored one is not a usable view.
    bool HasMapView = false;
    TIntRect MapView;
};

// Whether Rect is a view the map can show: positive width and height, at
// most the widest zoom-out of the universe, and its middle near the map.
bool IsUsableMapView(const TIntRect& Rect);

// Reads Path into Actions and Settings; a missing key, or a value that is
// not a number, gives the default.  Without the file (a first start) every
// map option action starts as the option's default (jumps drawn).  A radio group left with nothing
// checked gets its first action that has no key checked (the first action
// when all have one).  Setting a checked state runs no
// action handler (QAction::setChecked emits toggled, not triggered).
// Returns what the caller should log: unreadable lines, values ignored.
QStringList LoadSettings(const QString& Path, const TActionLookup& Actions, TSettings& Settings);

// Writes every key but debug into Path, keeping every other line.  Raises
// ECorvaneError when the file cannot be written.
void SaveSettings(const QString& Path, const TActionLookup& Actions, const TSettings& Settings);
