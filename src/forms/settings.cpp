#include "forms/settings.h"

#include "library/inifile.h"

#include <QAction>

#include <climits>

namespace {

const QString Buttons = QStringLiteral("buttons");

// Reads an integer, noting a value that is there but is not a number.
int ReadNumber(const TIniFile& Ini, const QString& Section, const QString& Key, int Default,
               QStringList& Notes)
{
    if (Ini.ValueExists(Section, Key) && Ini.ReadInteger(Section, Key, INT_MIN) == INT_MIN &&
        Ini.ReadInteger(Section, Key, INT_MAX) == INT_MAX) {
        Notes << QStringLiteral("corvane.cfg: [%1] %2=%3 is not a number, default %4 used")
                     .arg(Section, Key, Ini.ReadString(Section, Key, QString()))
                     .arg(Default);
    }
    return Ini.ReadInteger(Section, Key, Default);
}

void ReadChecked(const TIniFile& Ini, const QString& Key, bool Default, QAction* Action,
                 QStringList& Notes)
{
    const bool checked = ReadNumber(Ini, Buttons, Key, Default ? 1 : 0, Notes) != 0;
    if (Action)
        Action->setChecked(checked);
}

void WriteChecked(TIniFile& Ini, const QString& Key, const QAction* Action)
{
    if (Action)
        Ini.WriteBool(Buttons, Key, Action->isChecked());
}

bool IsChecked(const QAction* Action)
{
    return Action && Action->isChecked();
}

void Check(QAction* Action)
{
    if (Action)
        Action->setChecked(true);
}

} // namespace

TAntiAliasing ParseAntiAliasing(const QString& Text)
{
    const QString t = Text.toLower();
    if (t == QLatin1String("4xhq"))
        return TAntiAliasing::Samples4HQ;
    if (t == QLatin1String("4x"))
        return TAntiAliasing::Samples4;
    if (t == QLatin1String("2xhq"))
        return TAntiAliasing::Samples2HQ;
    if (t == QLatin1String("2x"))
        return TAntiAliasing::Samples2;
    if (t == QLatin1String("none"))
        return TAntiAliasing::None;
    return TAntiAliasing::Default;
}

QString AntiAliasingText(TAntiAliasing Mode)
{
    switch (Mode) {
    case TAntiAliasing::None: return QStringLiteral("none");
    case TAntiAliasing::Samples2: return QStringLiteral("2x");
    case TAntiAliasing::Samples2HQ: return QStringLiteral("2xHQ");
    case TAntiAliasing::Samples4: return QStringLiteral("4x");
    case TAntiAliasing::Samples4HQ: return QStringLiteral("4xHQ");
    case TAntiAliasing::Default: break;
    }
    return QStringLiteral("default");
}

QStringList LoadSettings(const QString& Path, const TSettingsActions& A, TSettings& Settings)
{
    QStringList notes;
    const TIniFile ini(Path);
    if (!ini.ReadError().isEmpty())
        notes << QStringLiteral("corvane.cfg not read, defaults used: %1").arg(ini.ReadError());
    for (const QString& line : ini.IgnoredLines())
        notes << QStringLiteral("corvane.cfg: line ignored: %1").arg(line);

    Settings.ScanLimitDays =
        ReadNumber(ini, QStringLiteral("fileScan"), QStringLiteral("limitDays"), 30, notes);
    ReadChecked(ini, QStringLiteral("DrawJumps"), false, A.DrawJumps, notes);
    ReadChecked(ini, QStringLiteral("HotTrack"), true, A.HotTrack, notes);
    ReadChecked(ini, QStringLiteral("ShowCharacters"), true, A.ShowCharacters, notes);
    ReadChecked(ini, QStringLiteral("DrawConstBox"), false, A.DrawConstBox, notes);
    ReadChecked(ini, QStringLiteral("MyStation"), false, A.MyStation, notes);
    ReadChecked(ini, QStringLiteral("RouteZoom"), true, A.RouteZoom, notes);
    ReadChecked(ini, QStringLiteral("RouteNames"), true, A.RouteNames, notes);
    ReadChecked(ini, QStringLiteral("SysClrRegion"), true, A.SysClrRegion, notes);
    if (A.SysClrSec)
        A.SysClrSec->setChecked(!IsChecked(A.SysClrRegion));
    // Radio groups are set one after the other: a later 1 takes over, a 0
    // leaves the others as they are.
    ReadChecked(ini, QStringLiteral("PreferEqual"), true, A.PreferEqual, notes);
    ReadChecked(ini, QStringLiteral("PreferHigh"), false, A.PreferHigh, notes);
    ReadChecked(ini, QStringLiteral("PreferLow"), false, A.PreferLow, notes);
    ReadChecked(ini, QStringLiteral("PreferSafest"), false, A.PreferSafest, notes);
    ReadChecked(ini, QStringLiteral("UseBridges"), false, A.UseBridges, notes);
    ReadChecked(ini, QStringLiteral("ShowNames"), false, A.ShowNames, notes);
    ReadChecked(ini, QStringLiteral("SmartNames"), true, A.SmartNames, notes);
    ReadChecked(ini, QStringLiteral("CursorPan"), true, A.CursorPan, notes);
    ReadChecked(ini, QStringLiteral("JmpClrType"), true, A.JmpClrType, notes);
    ReadChecked(ini, QStringLiteral("RegionHotTrack"), true, A.RegionHotTrack, notes);
    if (A.JmpClrSec)
        A.JmpClrSec->setChecked(!IsChecked(A.JmpClrType));

    // A radio group with nothing checked is checked where the map already
    // is: no preference still routes without one, no name mode hides names,
    // no pan mode is zoom selection.
    if (!IsChecked(A.PreferEqual) && !IsChecked(A.PreferHigh) && !IsChecked(A.PreferLow) &&
        !IsChecked(A.PreferSafest))
        Check(A.PreferEqual);
    if (!IsChecked(A.ShowNames) && !IsChecked(A.SmartNames))
        Check(A.NoNames);
    if (!IsChecked(A.CursorPan))
        Check(A.CursorZoom);

    Settings.DebugMenu =
        ReadNumber(ini, QStringLiteral("debug"), QStringLiteral("debug"), 0, notes) != 0;
    Settings.CheckForUpdateStartup =
        ReadNumber(ini, QStringLiteral("application"), QStringLiteral("CheckForUpdateStartup"), 1,
                   notes) != 0;
    Settings.Web = ReadWebSettings(ini);
    Settings.AntiAliasing = ParseAntiAliasing(ini.ReadString(
        QStringLiteral("OpenGL"), QStringLiteral("AntiAliasing"), QStringLiteral("2x")));
    return notes;
}

void SaveSettings(const QString& Path, const TSettingsActions& A, const TSettings& Settings)
{
    TIniFile ini(Path);
    ini.WriteInteger(QStringLiteral("fileScan"), QStringLiteral("limitDays"),
                     Settings.ScanLimitDays);
    WriteChecked(ini, QStringLiteral("DrawJumps"), A.DrawJumps);
    WriteChecked(ini, QStringLiteral("HotTrack"), A.HotTrack);
    WriteChecked(ini, QStringLiteral("ShowCharacters"), A.ShowCharacters);
    WriteChecked(ini, QStringLiteral("DrawConstBox"), A.DrawConstBox);
    WriteChecked(ini, QStringLiteral("MyStation"), A.MyStation);
    WriteChecked(ini, QStringLiteral("RouteZoom"), A.RouteZoom);
    WriteChecked(ini, QStringLiteral("RouteNames"), A.RouteNames);
    WriteChecked(ini, QStringLiteral("SysClrRegion"), A.SysClrRegion);
    WriteChecked(ini, QStringLiteral("PreferEqual"), A.PreferEqual);
    WriteChecked(ini, QStringLiteral("PreferHigh"), A.PreferHigh);
    WriteChecked(ini, QStringLiteral("PreferLow"), A.PreferLow);
    WriteChecked(ini, QStringLiteral("ShowNames"), A.ShowNames);
    WriteChecked(ini, QStringLiteral("SmartNames"), A.SmartNames);
    WriteChecked(ini, QStringLiteral("CursorPan"), A.CursorPan);
    WriteChecked(ini, QStringLiteral("JmpClrType"), A.JmpClrType);
    ini.WriteBool(QStringLiteral("application"), QStringLiteral("CheckForUpdateStartup"),
                  Settings.CheckForUpdateStartup);
    ini.WriteString(QStringLiteral("OpenGL"), QStringLiteral("AntiAliasing"),
                    AntiAliasingText(Settings.AntiAliasing));
    WriteChecked(ini, QStringLiteral("RegionHotTrack"), A.RegionHotTrack);
    WriteChecked(ini, QStringLiteral("PreferSafest"), A.PreferSafest);
    WriteChecked(ini, QStringLiteral("UseBridges"), A.UseBridges);
    WriteWebSettings(ini, Settings.Web);
    ini.UpdateFile();
}
