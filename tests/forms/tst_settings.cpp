// corvane.cfg: defaults, unreadable values, the radio groups and the lines
// the program does not own.
#include "forms/common/reportlist.h"
#include "forms/settings/settings.h"
#include "forms/settings/theme.h"
#include "map/mapoptions.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include "../library/testfiles.h"

#include <map>
#include <memory>

namespace {

// The stored actions, and the other actions of their radio groups, as the
// option table makes them; named here by their key (or their action name
// without "ac").
struct TActionSet {
    // Owner is the parent of every action and group made here, so they are all deleted together
    // with the set.
    QObject Owner;
    // Keyed by the option key, or by the action name without its first two letters; Checked()
    // reads this map and the tests flip states through it.
    std::map<QString, QAction*> Actions;
    // Keyed by the action's text, which is the full action name; this is the only map the lookup
    // from Bound() searches.
    std::map<QString, QAction*> ByAction;

    TActionSet()
    {
        // One group per group name, made the first time that name appears, so the rows that share
        // a name become one exclusive radio group.
        std::map<QString, QActionGroup*> groups;
        for (const TMapOptionAction& row : MapOptionActions()) {
            // A row with neither a key nor a group gets no action, so it is neither stored nor
            // part of any radio group.
            if (!row.Key && !row.Group)
                continue;
            auto* a = new QAction(QString::fromLatin1(row.Action), &Owner);
            a->setCheckable(true);
            const int initial = MapOptionInfo(row.Option).Default;
            // A grouped row starts checked only when the option's default equals that row's value;
            // a plain toggle starts checked when its default is non-zero.
            a->setChecked(row.Group ? initial == row.Value : initial != 0);
            if (row.Group) {
                // The reference points into the map, so a group made on the next line is stored
                // under this name for later rows.
                QActionGroup*& g = groups[QString::fromLatin1(row.Group)];
                if (!g)
                    g = new QActionGroup(&Owner);
                g->addAction(a);
            }
            // The key wins when the row has one; otherwise an action such as "acNoNames" is listed
            // as "NoNames".
            const QString name =
                row.Key ? QString::fromLatin1(row.Key) : QString::fromLatin1(row.Action).mid(2);
            Actions[name] = a;
            ByAction[a->text()] = a;
        }
        // UseBridges is added by hand rather than from the table, and it starts unchecked, so it
        // is checked only when a file turns it on.
        auto* bridges = new QAction(QStringLiteral("acUseBridges"), &Owner);
        bridges->setCheckable(true);
        Actions[QStringLiteral("UseBridges")] = bridges;
        ByAction[bridges->text()] = bridges;
    }

    // The returned lookup captures this, so it must not outlive the set; a name that is not in
    // ByAction gives nullptr.
    TActionLookup Bound() const
    {
        return [this](const QString& Name) {
            const auto it = ByAction.find(Name);
            return it == ByAction.end() ? nullptr : it->second;
        };
    }

    // The list is sorted so it compares equal to expectations built with Sorted(), whatever order
    // they were written in.
    QStringList Checked() const
    {
        QStringList names;
        for (const auto& [name, action] : Actions)
            if (action->isChecked())
                names << name;
        names.sort();
        return names;
    }
};

// Takes the list by value and returns a sorted copy, so the caller's list is left unchanged.
QStringList Sorted(QStringList List)
{
    List.sort();
    return List;
}

// These are the states after loading a file that exists but sets none of these keys; a first start
// with no file checks DrawJumps as well.
const QStringList DefaultChecked =
    Sorted({"HotTrack", "ShowCharacters", "RouteZoom", "RouteNames", "SysClrRegion", "PreferEqual",
            "SmartNames", "CursorPan", "JmpClrType", "RegionHotTrack"});

// Example: Swap(DefaultChecked, "PreferEqual", "PreferHigh") drops PreferEqual, adds PreferHigh
// and re-sorts; an empty To only removes.
QStringList Swap(QStringList List, const QString& From, const QString& To)
{
    List.removeAll(From);
    if (!To.isEmpty())
        List << To;
    return Sorted(List);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void LoadGivesCheckedStates_data();
    void LoadGivesCheckedStates();
    void SaveKeepsOtherLinesAndWritesEveryKey();
    void AntiAliasingRoundTrip_data();
    void AntiAliasingRoundTrip();
    void ThemeRoundTrip_data();
    void ThemeRoundTrip();
    void ThemeAppliesToOpenWindows_data();
    void ThemeAppliesToOpenWindows();
};

void TestSettings::LoadGivesCheckedStates_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<bool>("noted"); // something was logged as ignored

    // A first start draws the jumps; a file without the key keeps them off.
    QTest::newRow("missing file: a first start, DrawJumps checked")
        << QByteArray() << Sorted(DefaultChecked + QStringList{"DrawJumps"}) << false;
    // A file that exists but lacks DrawJumps leaves it unchecked, unlike the first start.
    QTest::newRow("file without the key: DrawJumps unchecked")
        << QByteArray("[buttons]\r\nHotTrack=1\r\n") << DefaultChecked << false;
    // A value that is not a number leaves DrawJumps unchecked and produces a note.
    QTest::newRow("yes is not a number")
        << QByteArray("[buttons]\r\nDrawJumps=yes\r\n") << DefaultChecked << true;
    // Any non-zero number reads as checked; the save test shows that 2 is written back as 1.
    QTest::newRow("2 reads as true") << QByteArray("[buttons]\nDrawJumps=2\n")
                                     << Sorted(DefaultChecked + QStringList{"DrawJumps"}) << false;
    QTest::newRow("PreferHigh takes over from the default PreferEqual")
        << QByteArray("[buttons]\nPreferHigh=1\n")
        << Swap(DefaultChecked, "PreferEqual", "PreferHigh") << false;
    // Two members of one group are both set, and the expected result has only PreferSafest
    // checked.
    QTest::newRow("PreferSafest takes over")
        << QByteArray("[buttons]\nPreferEqual=1\nPreferSafest=1\n")
        << Swap(DefaultChecked, "PreferEqual", "PreferSafest") << false;
    QTest::newRow("jump bridges on") << QByteArray("[buttons]\nUseBridges=1\n")
                                     << Sorted(DefaultChecked + QStringList{"UseBridges"}) << false;
    // When every preference reads as 0, PreferEqual is still the one checked.
    QTest::newRow("no preference checked falls back to PreferEqual")
        << QByteArray("[buttons]\nPreferEqual=0\nPreferHigh=0\nPreferLow=0\n") << DefaultChecked
        << false;
    // With ShowNames and SmartNames both 0, NoNames ends up as the checked member.
    QTest::newRow("no name mode hides names")
        << QByteArray("[buttons]\nShowNames=0\nSmartNames=0\n")
        << Swap(DefaultChecked, "SmartNames", "NoNames") << false;
    // Section and key names are matched without regard to case.
    QTest::newRow("system colour by security")
        << QByteArray("[BUTTONS]\nsysclrregion=0\n")
        << Swap(DefaultChecked, "SysClrRegion", "SysClrSec") << false;
    QTest::newRow("zoom selection cursor")
        << QByteArray("[buttons]\nCursorPan=0\n") << Swap(DefaultChecked, "CursorPan", "CursorZoom")
        << false;
    QTest::newRow("jump colour by security")
        << QByteArray("[buttons]\nJmpClrType=0\n")
        << Swap(DefaultChecked, "JmpClrType", "JmpClrSec") << false;
    // The explicit length of 28 keeps the embedded zero bytes, which would otherwise end the array
    // at the first byte; the broken section header means DrawJumps is not applied.
    QTest::newRow("binary garbage")
        << QByteArray("\x00\x01\xff\xfe[buttons\x07]\nDrawJumps\x00=1\n\x89PNG\r\n", 28)
        << DefaultChecked << true;
}

void TestSettings::LoadGivesCheckedStates()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, checked);
    QFETCH(bool, noted);
    // The directory and everything in it are removed when the test returns.
    QTemporaryDir dir;
    const QString path = dir.filePath("corvane.cfg");
    // Null content writes no file at all, which stands for a first start.
    if (!content.isNull())
        QVERIFY(WriteFileBytes(path, content));
    TActionSet actions;
    TSettings settings;
    // The returned notes list the lines that were ignored; an empty list means nothing was
    // rejected.
    const QStringList notes = LoadSettings(path, actions.Bound(), settings);
    QCOMPARE(actions.Checked(), checked);
    QCOMPARE(!notes.isEmpty(), noted);
    // Settings with no matching line keep their defaults in every row.
    QCOMPARE(settings.ScanLimitDays, 30);
    QVERIFY(settings.CheckForUpdateStartup);
    QVERIFY(!settings.DebugMenu);
    QVERIFY(!QFile::exists(path) || !content.isNull()); // reading never creates the file
}

void TestSettings::SaveKeepsOtherLinesAndWritesEveryKey()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("corvane.cfg");
    // The file uses CRLF line ends and holds a comment, an unknown key in [buttons] and sections
    // the program does not read, all of which must survive a save.
    QVERIFY(WriteFileBytes(
        path, "; my notes\r\n[debug]\r\ndebug=1\r\n[buttons]\r\nDrawJumps=2\r\nFancy=keep me\r\n"
              "[fileScan]\r\nlimitDays=7\r\n[other]\r\nx = 1\r\n"));
    TActionSet actions;
    TSettings settings;
    LoadSettings(path, actions.Bound(), settings);
    QVERIFY(settings.DebugMenu);
    QCOMPARE(settings.ScanLimitDays, 7);
    // Checking PreferLow unchecks the other members of its exclusive group, which is why
    // PreferEqual is saved as 0.
    actions.Actions["PreferLow"]->setChecked(true);
    SaveSettings(path, actions.Bound(), settings);

    const QByteArray saved = ReadFileBytes(path);
    for (const char* kept :
         {"; my notes\r\n", "[debug]\r\ndebug=1\r\n", "Fancy=keep me\r\n", "[other]\r\nx = 1\r\n"})
        QVERIFY2(saved.contains(kept), kept);
    // DrawJumps=2 is read as true and written back as 1.
    QVERIFY(saved.contains("DrawJumps=1\r\n"));
    QVERIFY(saved.contains("limitDays=7\r\n"));
    // The members of one group are written one after another in this order, each ending in CRLF.
    QVERIFY(saved.contains("PreferEqual=0\r\nPreferHigh=0\r\nPreferLow=1\r\n"));
    QVERIFY(saved.contains("PreferSafest=0\r\n"));
    QVERIFY(saved.contains("UseBridges=0\r\n"));
    QVERIFY(saved.contains("CheckForUpdateStartup=1\r\n"));
    // The existing debug=1 line is kept, and the debug menu state is never written as 0.
    QVERIFY(!saved.contains("debug=0"));

    // What was written reads back to the same states.
    TActionSet again;
    TSettings settingsAgain;
    // What was just saved loads again without a single note.
    QVERIFY(LoadSettings(path, again.Bound(), settingsAgain).isEmpty());
    QCOMPARE(again.Checked(), actions.Checked());
}

void TestSettings::AntiAliasingRoundTrip_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("written");
    // Reading ignores case, and the value is written back in one fixed spelling; text that matches
    // no mode, such as "abc", becomes Default and is saved as "default".
    QTest::newRow("4XHQ") << "4XHQ" << int(TAntiAliasing::Samples4HQ) << "4xHQ";
    QTest::newRow("4x") << "4x" << int(TAntiAliasing::Samples4) << "4x";
    QTest::newRow("none") << "None" << int(TAntiAliasing::None) << "none";
    QTest::newRow("abc") << "abc" << int(TAntiAliasing::Default) << "default";
}

void TestSettings::AntiAliasingRoundTrip()
{
    QFETCH(QString, stored);
    QFETCH(int, mode);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvane.cfg");
    // The input uses LF line ends, but the saved line is expected to end in CRLF.
    QVERIFY(WriteFileBytes(path, "[OpenGL]\nAntiAliasing=" + stored.toUtf8() + "\n"));
    TActionSet actions;
    TSettings settings;
    LoadSettings(path, actions.Bound(), settings);
    QCOMPARE(int(settings.AntiAliasing), mode);
    SaveSettings(path, actions.Bound(), settings);
    QVERIFY(ReadFileBytes(path).contains("AntiAliasing=" + written.toUtf8() + "\r\n"));
}

void TestSettings::ThemeRoundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("noted"); // a note for the log
    // With no file the theme is System.
    QTest::newRow("no file") << QByteArray() << int(TTheme::System) << "system" << false;
    QTest::newRow("dark") << QByteArray("[application]\nTheme=dark\n") << int(TTheme::Dark)
                          << "dark" << false;
    // Spaces around the key and the value are trimmed, and case is ignored.
    QTest::newRow("Light, spaces")
        << QByteArray("[application]\nTheme = Light \n") << int(TTheme::Light) << "light" << false;
    // An unknown value falls back to System, and the note quotes the rejected line.
    QTest::newRow("unknown") << QByteArray("[application]\nTheme=blue\n") << int(TTheme::System)
                             << "system" << true;
}

void TestSettings::ThemeRoundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(int, theme);
    QFETCH(QString, written);
    QFETCH(bool, noted);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvane.cfg");
    if (!file.isNull())
        QVERIFY(WriteFileBytes(path, file));
    TActionSet actions;
    TSettings settings;
    const QStringList notes = LoadSettings(path, actions.Bound(), settings);
    QCOMPARE(int(settings.Theme), theme);
    QCOMPARE(notes.join('\n').contains("Theme=blue"), noted);
    SaveSettings(path, actions.Bound(), settings);
    // Saving writes an [application] section even when the file had none before.
    QVERIFY(ReadFileBytes(path).contains("[application]\r\n"));
    QVERIFY(ReadFileBytes(path).contains("Theme=" + written.toUtf8() + "\r\n"));
}

void TestSettings::ThemeAppliesToOpenWindows_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << int(TTheme::Dark) << true;
    QTest::newRow("light") << int(TTheme::Light) << false;
}

// A window open while the theme changes follows at once, its tinted report
// lists too: text stays readable on their background.
void TestSettings::ThemeAppliesToOpenWindows()
{
    QFETCH(int, theme);
    QFETCH(bool, dark);
    // The style and window colour at start are kept so the System case can be checked against
    // them.
    const QString startStyle = QApplication::style()->name();
    const QColor startWindow = QApplication::palette().color(QPalette::Window);
    QTreeWidget list;
    // A report list is a widget whose palette the theme sets, so it shows whether an open window
    // follows the change.
    SetUpReportList(&list, {"Name", "Jumps"}, {100, 50}, {1});
    list.show();
    ApplyTheme(TTheme(theme));
    // Dark and Light both switch to the Fusion style.
    QCOMPARE(QApplication::style()->name().toLower(), QString("fusion"));
    QCOMPARE(DarkPalette(), dark);
    QCOMPARE(list.palette().color(QPalette::Base), ListBase());
    const int contrast = qAbs(list.palette().color(QPalette::Base).lightness() -
                              list.palette().color(QPalette::Text).lightness());
    // The lightness difference between background and text must exceed 120; on failure the
    // measured value is printed.
    QVERIFY2(contrast > 120, qPrintable(QString::number(contrast)));
    // A dark theme gives a list background whose lightness is below the midpoint of 128.
    QCOMPARE(list.palette().color(QPalette::Base).lightness() < 128, dark);

    // System: back to what the program started with.
    ApplyTheme(TTheme::System);
    // System restores the style and window colour from the start, while the list still matches
    // ListBase().
    QCOMPARE(QApplication::style()->name(), startStyle);
    QCOMPARE(QApplication::palette().color(QPalette::Window), startWindow);
    QCOMPARE(list.palette().color(QPalette::Base), ListBase());
}

// QTEST_MAIN creates the QApplication that the widget test needs before any slot runs.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
