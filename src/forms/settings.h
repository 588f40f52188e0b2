#pragma once
// The user's preferences in corvane.cfg: the checked states of the map and
// route actions plus a few values of the main window.  Read once at start-up,
// written once at shutdown; lines this unit does not know stay in the file.
#include "net/weblinks.h"

#include <QString>
#include <QStringList>

class QAction;

// The 3D map's anti-aliasing modes; Default is the graphics system's own.
enum class TAntiAliasing { Default, None, Samples2, Samples2HQ, Samples4, Samples4HQ };

// Lower-cased match of the stored text; anything else is Default.
TAntiAliasing ParseAntiAliasing(const QString& Text);
// "none", "2x", "2xHQ", "4x", "4xHQ" or "default".
QString AntiAliasingText(TAntiAliasing Mode);

// The actions whose checked states are stored.  The opposites (acSysClrSec,
// acJmpClrSec, acCursorZoom) and acNoNames are set so that every radio group
// ends with one action checked.  Null pointers are skipped.
struct TSettingsActions {
    QAction* DrawJumps = nullptr;
    QAction* HotTrack = nullptr;
    QAction* ShowCharacters = nullptr;
    QAction* DrawConstBox = nullptr;
    QAction* MyStation = nullptr;
    QAction* RouteZoom = nullptr;
    QAction* RouteNames = nullptr;
    QAction* SysClrRegion = nullptr;
    QAction* SysClrSec = nullptr;
    QAction* PreferEqual = nullptr;
    QAction* PreferHigh = nullptr;
    QAction* PreferLow = nullptr;
    QAction* PreferSafest = nullptr;
    QAction* UseBridges = nullptr;
    QAction* ShowNames = nullptr;
    QAction* SmartNames = nullptr;
    QAction* NoNames = nullptr;
    QAction* CursorPan = nullptr;
    QAction* CursorZoom = nullptr;
    QAction* JmpClrType = nullptr;
    QAction* JmpClrSec = nullptr;
    QAction* RegionHotTrack = nullptr;
};

// The values kept outside the actions.
struct TSettings {
    int ScanLimitDays = 30;
    bool DebugMenu = false;
    bool CheckForUpdateStartup = true;
    TAntiAliasing AntiAliasing = TAntiAliasing::Samples2;
    // [application] UpdateServer and the [web] pages.
    TWebSettings Web;
};

// Reads Path into Actions and Settings; a missing file or key, or a value
// that is not a number, gives the default.  Setting a checked state runs no
// action handler (QAction::setChecked emits toggled, not triggered).
// Returns what the caller should log: unreadable lines, values ignored.
QStringList LoadSettings(const QString& Path, const TSettingsActions& Actions, TSettings& Settings);

// Writes every key but debug into Path, keeping every other line.  Raises
// ECorvaneError when the file cannot be written.
void SaveSettings(const QString& Path, const TSettingsActions& Actions, const TSettings& Settings);
