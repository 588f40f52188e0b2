/*
 * Loads and stores the user's preferences in corvane.cfg through TIniFile and collects readable
 * notes about anything that could not be used. The table from MapOptionActions drives which
 * actions are read and written: rows with a Key are stored under [buttons], and rows with a Group
 * take part in the radio-group fix-up. LoadSettings first sets the stored checks, then makes sure
 * each radio group has a checked action, then reads the plain values. SaveSettings writes the same
 * keys (but not debug) and calls UpdateFile once at the end.
 */
#include "forms/settings.h"

#include "library/inifile.h"
#include "map/mapoptions.h"

#include <QAction>
#include <QActionGroup>

#include <climits>

namespace {

const QString Buttons = QStringLiteral("buttons");

// Reads an integer, noting a value that is there but is not a number.
int ReadNumber(const TIniFile& Ini, const QString& Section, const QString& Key, int Default,
               QStringList& Notes)
{
    // A missing key is no problem. A present value is flagged only when reading it with two
    // different defaults returns each default. For example, "abc" gives INT_MIN and then INT_MAX,
    // so it is noted, while "5" gives 5 both times and is not.
    if (Ini.ValueExists(Section, Key) && Ini.ReadInteger(Section, Key, INT_MIN) == INT_MIN &&
        Ini.ReadInteger(Section, Key, INT_MAX) == INT_MAX) {
        Notes << QStringLiteral("corvane.cfg: [%1] %2=%3 is not a number, default %4 used")
                     .arg(Section, Key, Ini.ReadString(Section, Key, QString()))
                     .arg(Default);
    }
    // Read once more with the real default, so an unreadable value yields Default.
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
    // Stored checks can leave a group with no checked action. A group is only inspected through
    // the action of a row that belongs to it.
    for (const TMapOptionAction& row : MapOptionActions()) {
        QAction* action = row.Group ? Actions(QString::fromLatin1(row.Action)) : nullptr;
        QActionGroup* group = action ? action->actionGroup() : nullptr;
        if (!group || group->checkedAction())
            continue;
        QAction* fallback = nullptr;
        // The fallback is the first member of the same group that has no Key and whose action the
        // lookup finds. If there is none, the row's own action is checked.
        for (const TMapOptionAction& other : MapOptionActions())
            if (other.Group && qstrcmp(other.Group, row.Group) == 0 && !other.Key && !fallback)
                fallback = Actions(QString::fromLatin1(other.Action));
        (fallback ? fallback : action)->setChecked(true);
    }
}

} // namespace

TAntiAliasing ParseAntiAliasing(const QString& Text)
{
    // Lower-casing lets "2xHQ", as AntiAliasingText writes it, read back as Samples2HQ. Unknown
    // text, such as "8x", gives Default.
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

QStringList LoadSettings(const QString& Path, const TActionLookup& A, TSettings& Settings)
{
    QStringList notes;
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
        const bool checked = ReadNumber(ini, Buttons, Key(row), row.KeyDefault ? 1 : 0, notes) != 0;
        if (QAction* action = A(QString::fromLatin1(row.Action)))
            action->setChecked(checked);
    }
    // This must run after the stored checks, because those checks decide which groups are still
    // empty.
    CheckEmptyGroups(A);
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
    // A note is added when the text, trimmed and lower-cased, is not the text of the theme it
    // parsed to. So "Dark " passes without a note.
    if (!theme.isEmpty() && ThemeText(Settings.Theme) != theme.trimmed().toLower())
        notes << QStringLiteral("corvane.cfg: Theme=%1 is not system, light or dark; system used")
                     .arg(theme);
    Settings.Web = ReadWebSettings(ini);
    // A missing key reads as "2x", so the default mode is Samples2.
    Settings.AntiAliasing = ParseAntiAliasing(ini.ReadString(
        QStringLiteral("OpenGL"), QStringLiteral("AntiAliasing"), QStringLiteral("2x")));
    return notes;
}

void SaveSettings(const QString& Path, const TActionLookup& A, const TSettings& Settings)
{
    TIniFile ini(Path);
    ini.WriteInteger(QStringLiteral("fileScan"), QStringLiteral("limitDays"),
                     Settings.ScanLimitDays);
    // Only rows with a Key are written. Rows without one are set by the group fix-up on the next
    // load.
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
    // Nothing reaches the disk until this call, after every key has been set.
    ini.UpdateFile();
}
