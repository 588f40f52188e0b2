/*
 * Reads and writes the preferences file: the checked states of the map option actions, found by
 * object name through the lookup, plus the values kept in TSettings. LoadSettings takes every
 * value with a default and gathers a note for each line ignored or value refused. It then repairs
 * radio groups left with nothing checked, and returns the notes instead of logging them.
 * SaveSettings writes the same keys, except debug, into the file read from Path, and writes it out
 * with UpdateFile at the end. ParseAntiAliasing and AntiAliasingText convert the stored
 * anti-aliasing text.
 */
#include "forms/settings/settings.h"

#include "library/inifile.h"
#include "map/mapoptions.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>

#include <climits>

namespace {

const QString Buttons = QStringLiteral("buttons");
const QString MapSection = QStringLiteral("map");
// Left, top, right, bottom: the order both load and save use to build and split TIntRect.
const QString ViewKeys[4] = {QStringLiteral("ViewLeft"), QStringLiteral("ViewTop"),
                             QStringLiteral("ViewRight"), QStringLiteral("ViewBottom")};

// Reads an integer, noting a value that is there but is not a number.
int ReadNumber(const TIniFile& Ini, const QString& Section, const QString& Key, int Default,
               QStringList& Notes)
{
    // A value read with two different defaults gives back both defaults only when its text does
    // not parse. "abc" yields INT_MIN, then INT_MAX, and is noted, while "5" yields 5 twice. A
    // stored INT_MIN or INT_MAX gives the same value both times and is not noted.
    if (Ini.ValueExists(Section, Key) && Ini.ReadInteger(Section, Key, INT_MIN) == INT_MIN &&
        Ini.ReadInteger(Section, Key, INT_MAX) == INT_MAX) {
        Notes << QStringLiteral("corvane.cfg: [%1] %2=%3 is not a number, default %4 used")
                     .arg(Section, Key, Ini.ReadString(Section, Key, QString()))
                     .arg(Default);
    }
    // The default is used when the key is missing or unreadable.
    return Ini.ReadInteger(Section, Key, Default);
}

QString Key(const TMapOptionAction& Row)
{
    return QString::fromLatin1(Row.Key);
}

// A radio group with nothing checked is checked where the map already is:
// no preference still routes without one, no name mode hides names, no pan
// mode is zoom selection, and a colour mode not by region or type is by
// security status.
void CheckEmptyGroups(const TActionLookup& Actions)
{
    for (const TMapOptionAction& row : MapOptionActions()) {
        // Only actions of a radio group are looked at, and only when the lookup finds them in a
        // QActionGroup.
        QAction* action = row.Group ? Actions(QString::fromLatin1(row.Action)) : nullptr;
        QActionGroup* group = action ? action->actionGroup() : nullptr;
        // Groups with a checked action, and actions without a group, are left as they are.
        if (!group || group->checkedAction())
            continue;
        QAction* fallback = nullptr;
        // The first row of the same group that has no stored key wins; fallback is set only once.
        for (const TMapOptionAction& other : MapOptionActions())
            if (other.Group && qstrcmp(other.Group, row.Group) == 0 && !other.Key && !fallback)
                fallback = Actions(QString::fromLatin1(other.Action));
        (fallback ? fallback : action)->setChecked(true);
    }
}

} // namespace

TAntiAliasing ParseAntiAliasing(const QString& Text)
{
    const QString t = Text.toLower();
    // Compared lower-cased, so "4XHQ" reads as Samples4HQ; unknown text and "default" both give
    // Default.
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

bool IsUsableMapView(const TIntRect& Rect)
{
    // The map spans 0 .. 1,000,000 units; zooming out ends at 4.4 times that.
    constexpr qint64 Widest = 4400000;
    // Widths and centres are worked out in 64 bits, so Right - Left or Left + Right cannot
    // overflow int32.
    const qint64 w = qint64(Rect.Right) - Rect.Left;
    const qint64 h = qint64(Rect.Bottom) - Rect.Top;
    const qint64 cx = (qint64(Rect.Left) + Rect.Right) / 2;
    const qint64 cy = (qint64(Rect.Top) + Rect.Bottom) / 2;
    // For the whole map, 0,0,1000000,1000000, width and height are 1000000 and the centre is
    // 500000, so it is usable. A rectangle with Right below Left, or one centred beyond 2000000,
    // is not.
    return w > 0 && h > 0 && w <= Widest && h <= Widest && cx >= -1000000 && cx <= 2000000 &&
           cy >= -1000000 && cy <= 2000000;
}

QStringList LoadSettings(const QString& Path, const TActionLookup& A, TSettings& Settings)
{
    QStringList notes;
    // Taken before the file is opened, to tell a first start from a file that merely lacks keys.
    const bool firstStart = !QFileInfo::exists(Path);
    const TIniFile ini(Path);
    if (!ini.ReadError().isEmpty())
        notes << QStringLiteral("corvane.cfg not read, defaults used: %1").arg(ini.ReadError());
    for (const QString& line : ini.IgnoredLines())
        notes << QStringLiteral("corvane.cfg: line ignored: %1").arg(line);

    Settings.ScanLimitDays =
        ReadNumber(ini, QStringLiteral("fileScan"), QStringLiteral("limitDays"), 30, notes);
    for (const TMapOptionAction& row : MapOptionActions()) {
        if (!row.Key)
            continue;
        // A file without the key keeps the stored convention; a first start
        // begins with what the map does by default.
        const int initial = MapOptionInfo(row.Option).Default;
        // On a first start, a grouped row is checked when its Value is the option's default: a
        // default of 2 checks only the row with Value 2. An ungrouped row is checked when the
        // default is nonzero. Otherwise the row's KeyDefault applies.
        const bool byDefault =
            firstStart ? (row.Group ? initial == row.Value : initial != 0) : row.KeyDefault;
        const bool checked = ReadNumber(ini, Buttons, Key(row), byDefault ? 1 : 0, notes) != 0;
        if (QAction* action = A(QString::fromLatin1(row.Action)))
            action->setChecked(checked);
    }
    // Run after all keys are read, since the file may leave every action of a group unchecked.
    CheckEmptyGroups(A);
    // The bridge option is stored outside MapOptionActions and defaults to off.
    if (QAction* bridges = A(QStringLiteral("acUseBridges")))
        bridges->setChecked(ReadNumber(ini, Buttons, QStringLiteral("UseBridges"), 0, notes) != 0);

    Settings.DebugMenu =
        ReadNumber(ini, QStringLiteral("debug"), QStringLiteral("debug"), 0, notes) != 0;
    Settings.CheckForUpdateStartup =
        ReadNumber(ini, QStringLiteral("application"), QStringLiteral("CheckForUpdateStartup"), 1,
                   notes) != 0;
    const QString theme =
        ini.ReadString(QStringLiteral("application"), QStringLiteral("Theme"), QString());
    Settings.Theme = ParseTheme(theme);
    // A note is added only when text was stored and the parsed theme's text does not match it,
    // trimmed and lower-cased.
    if (!theme.isEmpty() && ThemeText(Settings.Theme) != theme.trimmed().toLower())
        notes << QStringLiteral("corvane.cfg: Theme=%1 is not system, light or dark; system used")
                     .arg(theme);
    Settings.Web = ReadWebSettings(ini);
    Settings.Intel = ReadIntelOptions(ini);
    // A missing value reads as "2x", matching the TSettings default.
    Settings.AntiAliasing = ParseAntiAliasing(ini.ReadString(
        QStringLiteral("OpenGL"), QStringLiteral("AntiAliasing"), QStringLiteral("2x")));

    Settings.HasMapView = false;
    // The view is read only when ViewLeft exists; the other three then default to 0.
    if (ini.ValueExists(MapSection, ViewKeys[0])) {
        int32_t v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = ReadNumber(ini, MapSection, ViewKeys[i], 0, notes);
        const TIntRect view{v[0], v[1], v[2], v[3]};
        if (IsUsableMapView(view)) {
            Settings.MapView = view;
            Settings.HasMapView = true;
        } else {
            notes << QStringLiteral("corvane.cfg: [map] view %1,%2,%3,%4 is not a usable view, "
                                    "the whole map shown")
                         .arg(v[0])
                         .arg(v[1])
                         .arg(v[2])
                         .arg(v[3]);
        }
    }
    return notes;
}

void SaveSettings(const QString& Path, const TActionLookup& A, const TSettings& Settings)
{
    // Opened from Path, so what this function does not write stays in the file.
    TIniFile ini(Path);
    ini.WriteInteger(QStringLiteral("fileScan"), QStringLiteral("limitDays"),
                     Settings.ScanLimitDays);
    // Only rows with a key are written; DebugMenu is never written.
    for (const TMapOptionAction& row : MapOptionActions())
        if (QAction* action = row.Key ? A(QString::fromLatin1(row.Action)) : nullptr)
            ini.WriteBool(Buttons, Key(row), action->isChecked());
    if (QAction* bridges = A(QStringLiteral("acUseBridges")))
        ini.WriteBool(Buttons, QStringLiteral("UseBridges"), bridges->isChecked());
    ini.WriteBool(QStringLiteral("application"), QStringLiteral("CheckForUpdateStartup"),
                  Settings.CheckForUpdateStartup);
    ini.WriteString(QStringLiteral("application"), QStringLiteral("Theme"),
                    ThemeText(Settings.Theme));
    ini.WriteString(QStringLiteral("OpenGL"), QStringLiteral("AntiAliasing"),
                    AntiAliasingText(Settings.AntiAliasing));
    WriteWebSettings(ini, Settings.Web);
    WriteIntelOptions(ini, Settings.Intel);
    // Without a view, nothing is written here, so any view already in the file stays.
    if (Settings.HasMapView) {
        const int32_t v[4] = {Settings.MapView.Left, Settings.MapView.Top, Settings.MapView.Right,
                              Settings.MapView.Bottom};
        for (int i = 0; i < 4; ++i)
            ini.WriteInteger(MapSection, ViewKeys[i], v[i]);
    }
    // The file is written here, after every key is set.
    ini.UpdateFile();
}
