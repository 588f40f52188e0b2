// The main window: the fatal start-up messages, start-up on the fixture
// universe, the settings reaching the map, the window styles, and shutdown
// writing the settings and the layout.
#include "forms/common/messagedialog.h"
#include "forms/main/mainform.h"
#include "forms/map/mapform.h"
#include "library/functions.h"
#include "library/inifile.h"
#include "map/galaxy.h"

#include "programhome.h"

#include "forms/inspectors/stationinspector.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/jumps/jumpplanner.h"
#include "forms/region3d/region3dwindow.h"
#include "forms/route/routeplanner.h"
#include "forms/search/systemsearch.h"
#include "forms/settings/theme.h"
#include "map/scene3d.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "../library/testfiles.h"
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <functional>

#include <unistd.h>

namespace {

QStringList Files(const QString& Dir)
{
    return QDir(Dir).entryList(QDir::Files, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(TDbTrouble)

class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void UnopenableDatabaseEndsWithOneMessage_data();
    void UnopenableDatabaseEndsWithOneMessage();
    void StartUpLoadsTheUniverseAndShutdownSaves();
    void CustomDbLackingColumnsIsReportedOnce();
    void WindowStylesMoveTheMap();
    void ThePlanComesBackAfterARestart();
    void FirstStartAndTheMapAcrossARestart();
    void BinarySettingsFileIsReplaced();
    void ReadOnlyFolderIsToldOnce();
    void FailedSaveIsReported();
    void FullDiskIsToldAndNothingIsDamaged();
    void ReadOnlyFileSystemIsToldOnce();
    void FullDiskAtStartIsNoDamage();
    void ReadOnlyCustomDbIsToldAtStart();
    void DatabaseTroubleHasItsAdvice_data();
    void DatabaseTroubleHasItsAdvice();
    void SettingsAreWrittenSoonAfterAChange();
    void ThemeReachesTheFrame_data();
    void ThemeReachesTheFrame();
    void FailuresCarryTheWarningSign();
    void Keyboard();
    void ExclusionShowsAtOnceEverywhere();
    void Region3DOpensWhereThePlayerLooks();
    void Region3DComesBackAfterARestart();
    void NoDisplayIsOneLine();
    void SecondProgramOnTheFolderEnds();
    void RegionCentralDataAtStartUp_data();
    void RegionCentralDataAtStartUp();
    void JumpPlannerReadsTheSignedInCharacters();
    void cleanup() { qunsetenv("CORVANE_HOME"); }
};

void TestMainForm::UnopenableDatabaseEndsWithOneMessage_data()
{
    QTest::addColumn<QByteArray>("mapContent");    // null: no file
    QTest::addColumn<QByteArray>("customContent"); // null: no file
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("whatToDo");
    QTest::newRow("map.db missing")
        << QByteArray() << QByteArray() << "fatal: unable to open map database"
        << "map.db"
        << "scripts/setup.sh";
    QTest::newRow("map.db not a database") << QByteArray("not a database at all\n") << QByteArray()
                                           << "fatal: unable to open map database"
                                           << "map.db"
                                           << "scripts/setup.sh";
    QTest::newRow("custom.db not a database")
        << QByteArray("valid") << QByteArray("garbage\x01\x02")
        << "fatal: unable to open custom database"
        << "custom.db"
        << "move it aside";
}

void TestMainForm::UnopenableDatabaseEndsWithOneMessage()
{
    QFETCH(QByteArray, mapContent);
    QFETCH(QByteArray, customContent);
    QFETCH(QString, message);
    QFETCH(QString, file);
    QFETCH(QString, whatToDo);
    QTemporaryDir dir;
    if (mapContent == "valid") {
        QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"), QString()));
        QVERIFY(QFile::remove(dir.filePath("custom.db")));
    } else if (!mapContent.isNull()) {
        QVERIFY(WriteFileBytes(dir.filePath("map.db"), mapContent));
    }
    if (!customContent.isNull())
        QVERIFY(WriteFileBytes(dir.filePath("custom.db"), customContent));
    const QStringList before = Files(dir.path());
    qputenv("CORVANE_HOME", dir.path().toUtf8());

    TMessages messages;
    {
        TMainForm form;
        QVERIFY(!form.DatabasesOpen());
        QVERIFY(!form.Model());
    }
    // One message: the fatal line as it always read, then the file and what
    // to do about it.
    QCOMPARE(messages.Texts.size(), 1);
    const QStringList lines = messages.Texts.first().split('\n');
    QCOMPARE(lines.first(), message);
    QVERIFY2(messages.Texts.first().contains(QDir::toNativeSeparators(dir.filePath(file))),
             qPrintable(messages.Texts.first()));
    QVERIFY2(messages.Texts.first().contains(whatToDo), qPrintable(messages.Texts.first()));
    QCOMPARE(Files(dir.path()), before); // no log, settings, layout or custom.db written
    if (!customContent.isNull())
        QCOMPARE(ReadFileBytes(dir.filePath("custom.db")), customContent);
}

void TestMainForm::CustomDbLackingColumnsIsReportedOnce()
{
    // A custom.db whose exclusions table lacks its threshold column: the
    // start-up tells the user once and the program goes on.
    QTemporaryDir dir;
    QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"), QString()));
    QVERIFY(QFile::remove(dir.filePath("custom.db")));
    QString schema = QString::fromUtf8(CustomSchemaSql);
    QVERIFY(schema.contains("  tresHold    INTEGER NOT NULL,\n"));
    schema.remove("  tresHold    INTEGER NOT NULL,\n");
    QVERIFY(TDbConnection::CreateDatabase(dir.filePath("custom.db"), schema));
    qputenv("CORVANE_HOME", dir.path().toUtf8());
    TMessages messages;
    TMainForm form;
    QVERIFY(form.DatabasesOpen());
    form.StartUp();
    QVERIFY(!form.IsStarting());
    QCOMPARE(messages.Texts.size(), 1);
    QVERIFY2(messages.Texts.first().contains("tresHold"), qPrintable(messages.Texts.first()));
    QTRY_VERIFY_WITH_TIMEOUT(form.Model()->Universe().Loader().LoadComplete, 20000);
    QVERIFY(form.Model()->Universe().Systems.Count() > 0);
}

void TestMainForm::StartUpLoadsTheUniverseAndShutdownSaves()
{
    QTemporaryDir dir;
    QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"),
                               QStringLiteral("universe_custom.sql")));
    QVERIFY(WriteFileBytes(dir.filePath("corvane.cfg"),
                           "; "
                           "kept\r\n[buttons]\r\nDrawJumps=1\r\nShowNames=1\r\nSmartNames="
                           "0\r\nSysClrRegion=0\r\nPreferLow=1\r\n"
                           "HotTrack=oops\r\n[debug]\r\ndebug=1\r\nbroken\x01line\r\n"));
    qputenv("CORVANE_HOME", dir.path().toUtf8());
    TMessages messages;
    {
        TMainForm form;
        QVERIFY(form.DatabasesOpen());
        QCOMPARE(form.windowTitle(), QStringLiteral("Corvane v") + GetVersionInfo("FileVersion"));
        form.show();
        form.StartUp();
        QVERIFY(!form.IsStarting());
        QTRY_VERIFY_WITH_TIMEOUT(form.Model()->Universe().Loader().LoadComplete, 20000);
        QVERIFY(form.Model()->Universe().Systems.Count() > 0);
        QVERIFY(!form.StatusText(1).isEmpty());

        // The settings reached the actions and the map.
        QVERIFY(form.OptionAction("acDrawJumps")->isChecked() &&
                form.Model()->Options().Values().ShowJumps);
        QVERIFY(form.OptionAction("acShowNames")->isChecked() &&
                form.Model()->Options().Values().AlwaysShowNames);
        QVERIFY(form.OptionAction("acSysClrSec")->isChecked());
        QCOMPARE(form.Model()->Options().Values().SystemColorMode, TSystemColorMode::BySecurity);
        QCOMPARE(int(form.Model()->Router().SecurityPreference), 1);
        QVERIFY(form.OptionAction("acHotTrack")->isChecked()); // "oops" reads as the default
        QVERIFY(form.Controls().DebugMenu->menuAction()->isVisible());
        const QString log = form.ApplicationLog().Lines().join('\n');
        QVERIFY(log.contains("HotTrack=oops"));
        QVERIFY(
            log.contains("broken?line")); // an ignored line, quoted without its control character

        // First start: MDI style, the map an MDI child shown in the default place.
        QVERIFY(form.Controls().acWindowMDI->isChecked());
        QVERIFY(qobject_cast<QMdiSubWindow*>(form.Controls().MapForm->parentWidget()));
        QVERIFY(form.Controls().acWindowMap2D->isChecked());
        QVERIFY(form.Controls().MapForm->Canvas());

        // Every tool bar button shows a picture.
        for (QAction* a : form.Controls().ToolBar->actions())
            if (!a->isSeparator() && a->objectName().startsWith("ac"))
                QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));

        // An action changes the map option it stands for.
        form.OptionAction("acDrawJumps")->trigger();
        QVERIFY(!form.Model()->Options().Values().ShowJumps);
        form.OptionAction("acSmartNames")->trigger();
        QVERIFY(!form.Model()->Options().Values().AlwaysShowNames &&
                form.Model()->Options().Values().SmartNames);
        // An option set anywhere else reaches the actions and the map: the
        // windows do not write the galaxy's fields themselves.
        const QImage shown = form.Controls().MapForm->Canvas()->copy();
        form.Model()->Options().Set(TMapOption::ShowJumps, 1);
        form.Model()->Options().Set(TMapOption::SecurityPreference, int(TSecurityPreference::High));
        QVERIFY(form.OptionAction("acDrawJumps")->isChecked());
        QVERIFY(form.OptionAction("acPreferHigh")->isChecked());
        QVERIFY(!form.OptionAction("acPreferEqual")->isChecked());
        QCOMPARE(form.Model()->Router().SecurityPreference, TSecurityPreference::High);
        QTRY_VERIFY(*form.Controls().MapForm->Canvas() != shown);
        form.Model()->Options().Set(TMapOption::ShowJumps, 0);
        QVERIFY(!form.OptionAction("acDrawJumps")->isChecked());
        form.OptionAction("acPreferSafest")->trigger();
        QCOMPARE(form.Model()->Router().SecurityPreference, TSecurityPreference::Safest);
        QVERIFY(form.Controls().ToolBar->actions().contains(form.OptionAction("acPreferSafest")));
        // The region central data was read after the universe; the analysis
        // tools are on once the loaders finished.
        QCOMPARE(form.Model()->Universe().FindSystemByName("Alpha1")->RegionJumps1,
                 (QVector<int32_t>{0, 1, 1}));
        QVERIFY(log.contains("regionCentral: histograms of 5 systems read"));
        QVERIFY(form.Controls().acCIRS->isEnabled() &&
                form.Controls().acRegionCentral->isEnabled());
        QMenu* tools = nullptr;
        for (QAction* a : form.menuBar()->actions())
            if (a->text().remove('&') == "Tools")
                tools = a->menu();
        QVERIFY(tools);
        QCOMPARE(
            tools->actions(),
            (QList<QAction*>{form.Controls().acCIRS, form.Controls().acShowRegions,
                             form.Controls().acRegionCentral, form.Controls().acImplantManage}));

        form.close();
        QVERIFY(!form.Model());
    }
    QVERIFY(messages.Texts.isEmpty());
    const QByteArray settings = ReadFileBytes(dir.filePath("corvane.cfg"));
    QVERIFY(settings.startsWith("; kept\r\n"));
    QVERIFY(settings.contains("DrawJumps=0\r\n"));
    QVERIFY(settings.contains("SmartNames=1\r\n"));
    QVERIFY(settings.contains("HotTrack=1\r\n"));
    QVERIFY(settings.contains("debug=1\r\n"));
    const QByteArray layout = ReadFileBytes(dir.filePath("layout.cfg"));
    QVERIFY(layout.startsWith("[application]\r\nMDIstyle=1\r\n"));
    QVERIFY(layout.contains("[MainForm]"));
    QVERIFY(layout.contains("[MapForm]"));
    QVERIFY(QFile::exists(dir.filePath("Corvane.log")));
}

// The plan, its stops and their fixed marks, survives a restart; the route
// through it is shown again once the jump graph is built.
void TestMainForm::ThePlanComesBackAfterARestart()
{
    QTemporaryDir dir;
    QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"), QString()));
    qputenv("CORVANE_HOME", dir.path().toUtf8());
    TMessages messages;
    auto plan = [](const TMainForm& form) {
        QStringList lines;
        const TRoutePlan& p = form.Model()->Plan();
        for (int i = 0; i < p.Count(); ++i)
            lines << (p.Fixed(i) ? "*" : "") + p.System(i)->Name;
        return lines;
    };
    {
        TMainForm form;
        form.show();
        form.StartUp();
        QTRY_VERIFY_WITH_TIMEOUT(form.Model()->Universe().Loader().LoadComplete, 20000);
        TRoute route;
        for (const char* name : {"Alpha1", "Beta1", "Alpha3"}) {
            TSystem* s = form.Model()->Universe().FindSystemByName(QString::fromLatin1(name));
            route.Add(s->Name, TRouteSystem{s, rkWaypoint, s->Name != "Beta1"});
        }
        form.Controls().RouteForm->LoadIntoPlanner(route);
        QCOMPARE(plan(form), (QStringList{"*Alpha1", "Beta1", "*Alpha3"}));
        form.close();
    }
    {
        TMainForm form;
        form.show();
        form.StartUp();
        QCOMPARE(plan(form), (QStringList{"*Alpha1", "Beta1", "*Alpha3"}));
        QTRY_VERIFY_WITH_TIMEOUT(form.Model()->Universe().Loader().LoadComplete, 20000);
        QCOMPARE(form.Controls().RouteForm->Controls().planList->count(), 3);
        QVERIFY(form.Controls().RouteForm->Controls().routelist->topLevelItemCount() >= 3);
        QVERIFY(!form.Model()->Router().Unreachable);
        QVERIFY(form.Model()->Router().RoutePath.Count() >= 3);
        form.close();
    }
    QVERIFY(messages.Texts.isEmpty());
}

void TestMainForm::WindowStylesMoveTheMap()
{
    QTemporaryDir dir;
    QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"), QString()));
    qputenv("CORVANE_HOME", dir.path().toUtf8());
    TMessages messages;
    QRect floatingPlace;
    {
        TMainForm form;
        form.show();
        form.StartUp();
        form.Controls().acWindowFloat->trigger();
        QVERIFY(!form.InMdiStyle());
        QVERIFY(form.Controls().MapForm->isWindow());
        QVERIFY(form.Controls().MapForm->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(form.Controls().MapForm->isVisible());
        QCOMPARE(form.maximumHeight(), form.Placement().StripHeight());
        // The default layout below the strip, the map the largest window.
        QVERIFY(form.Controls().MapForm->frameGeometry().top() > form.frameGeometry().bottom());
        QVERIFY(form.Controls().MapForm->width() > form.Controls().RouteForm->width());

        form.Controls().acWindowMap2D->trigger(); // hide
        QVERIFY(!form.Controls().MapForm->isVisible());
        form.Controls().acWindowMap2D->trigger(); // show again
        QVERIFY(form.Controls().MapForm->isVisible());
        form.Controls().MapForm->move(form.Controls().MapForm->pos() + QPoint(10, 20));
        floatingPlace = form.Controls().MapForm->geometry();
        form.close();
    }
    QVERIFY(
        ReadFileBytes(dir.filePath("layout.cfg")).startsWith("[application]\r\nMDIstyle=0\r\n"));
    {
        // The next start comes back floating, the map where it was left.
        TMainForm form;
        form.show();
        form.StartUp();
        QVERIFY(form.Controls().acWindowFloat->isChecked());
        QVERIFY(form.Controls().MapForm->isWindow());
        QCOMPARE(form.Controls().MapForm->geometry(), floatingPlace);

        QVERIFY(!form.Controls().AgentPropsForm->isVisible());
        form.Controls().acWindowMDI->trigger();
        QVERIFY(form.InMdiStyle());
        auto* sub = qobject_cast<QMdiSubWindow*>(form.Controls().MapForm->parentWidget());
        QVERIFY(sub);
        // The inspectors that were closed stay closed, and nothing lies
        // outside the area between the tool bar and the status bar.
        for (QWidget* inspector : {static_cast<QWidget*>(form.Controls().AgentPropsForm),
                                   static_cast<QWidget*>(form.Controls().StationPropsForm)})
            QVERIFY(!inspector->parentWidget()->isVisible());
        for (QWidget* window : {static_cast<QWidget*>(form.Controls().MapForm),
                                static_cast<QWidget*>(form.Controls().SystemProps),
                                static_cast<QWidget*>(form.Controls().RouteForm)})
            QVERIFY2(form.Controls().MdiArea->viewport()->rect().contains(
                         window->parentWidget()->geometry()),
                     qPrintable(window->objectName()));
        sub->close(); // closing the child minimises it, the window stays
        QVERIFY(sub->isMinimized());
        QVERIFY(!form.Controls().acWindowMap2D->isChecked());
        form.Controls().acWindowMap2D->trigger();
        QVERIFY(!sub->isMinimized());
        form.close();
    }
    QVERIFY(messages.Texts.isEmpty());
}

void TestMainForm::FirstStartAndTheMapAcrossARestart()
{
    TProgramHome home;
    QVERIFY(home.Ready);
    QVERIFY(!QFile::exists(home.FilePath("corvane.cfg")));
    TMessages messages;
    const auto start = [](TMainForm& Form) {
        Form.show();
        Form.StartUp();
        QTRY_VERIFY_WITH_TIMEOUT(Form.Model()->Universe().Loader().LoadComplete, 20000);
    };
    TIntRect shown;
    {
        TMainForm form;
        start(form);
        // A first start draws the jumps.
        QVERIFY(form.OptionAction("acDrawJumps")->isChecked());
        QVERIFY(form.Model()->Options().Values().ShowJumps);
        // Every switch in the menus shows its check mark (an icon would
        // take its place).
        std::function<void(QMenu*)> walk = [&](QMenu* Menu) {
            for (QAction* a : Menu->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (a->isCheckable())
                    QVERIFY2(!a->isIconVisibleInMenu(), qPrintable(a->objectName()));
            }
        };
        for (QAction* a : form.menuBar()->actions())
            if (a->menu())
                walk(a->menu());
        // Somewhere else than the whole map.
        TSystem* system = form.Model()->Universe().FindSystemByName("Alpha1");
        QVERIFY(system);
        form.Model()->View().ZoomToSystem(system);
        form.Model()->View().Pan(123, -45);
        shown = form.Model()->View().ViewRect;
        form.close();
    }
    QVERIFY(ReadFileBytes(home.FilePath("corvane.cfg")).contains("DrawJumps=1\r\n"));
    {
        TMainForm form;
        start(form);
        QCOMPARE(form.Model()->View().ViewRect, shown);
        form.close();
    }
    // A stored view that cannot be shown gives the whole map, with a note.
    TIniFile ini(home.FilePath("corvane.cfg"));
    ini.WriteInteger("map", "ViewRight", shown.Left - 5);
    ini.UpdateFile();
    {
        TMainForm form;
        start(form);
        const TIntRect restored = form.Model()->View().ViewRect;
        form.Model()->View().ResetView();
        QCOMPARE(restored, form.Model()->View().ViewRect);
        QVERIFY(form.ApplicationLog().Lines().join('\n').contains("is not a usable view"));
        form.close();
    }
    QVERIFY(messages.Texts.isEmpty());
}

void TestMainForm::BinarySettingsFileIsReplaced()
{
    TProgramHome home;
    QVERIFY(home.Ready);
    const QByteArray garbage("\x7f"
                             "ELF\x02\x01\x01\x00\x00\x00[buttons]\r\nDrawJumps=0\x00\xff\xfe",
                             29);
    QVERIFY(WriteFileBytes(home.FilePath("corvane.cfg"), garbage));
    TMessages messages;
    QStringList log;
    {
        TMainForm form;
        form.show();
        form.StartUp();
        // A first start's defaults, nothing read from the garbage.
        QVERIFY(form.OptionAction("acDrawJumps")->isChecked());
        log = form.ApplicationLog().Lines();
        form.close();
    }
    QVERIFY(messages.Texts.isEmpty());
    // The old file beside the new one, byte for byte; the new one clean text.
    QCOMPARE(ReadFileBytes(home.FilePath("corvane.cfg.bad")), garbage);
    const QByteArray clean = ReadFileBytes(home.FilePath("corvane.cfg"));
    QVERIFY(clean.startsWith("[fileScan]\r\n"));
    QVERIFY(IsPlainText(QString::fromLatin1(clean)) && !clean.contains("ELF"));
    // Said once, in one readable line.
    const QStringList about = log.filter("corvane.cfg");
    QCOMPARE(about.size(), 1);
    QVERIFY(about.first().contains("corvane.cfg.bad"));
    QVERIFY(!about.first().contains("ELF"));
}

void TestMainForm::ReadOnlyFolderIsToldOnce()
{
    TProgramHome home;
    QVERIFY(home.Ready);
    // The tests may run as root, for whom permission bits do not count: the
    // folder is made to refuse the file the program tries to create.
    QVERIFY(QDir(home.Path()).mkdir(".corvane-write-check"));
    TMessages messages;
    {
        TMainForm form;
        form.show();
        form.StartUp();
        QVERIFY(!form.FolderWritable());
        QCOMPARE(messages.Texts.size(), 1);
        QVERIFY(messages.Texts.first().contains("cannot be written"));
        QVERIFY(messages.Texts.first().contains("Notes, settings and the window layout"));
        QVERIFY(messages.Texts.first().contains(QDir::toNativeSeparators(home.Path())));
        form.close();
    }
    QCOMPARE(messages.Texts.size(), 1); // nothing more at exit
}

void TestMainForm::FailedSaveIsReported()
{
    TProgramHome home;
    QVERIFY(home.Ready);
    TMessages messages;
    {
        TMainForm form;
        form.show();
        form.StartUp();
        // Something takes the settings file's place while the program runs.
        QVERIFY(QDir(home.Path()).mkdir("corvane.cfg"));
        form.close();
        QCOMPARE(form.SaveFailures().size(), 1);
        QVERIFY(form.SaveFailures().first().startsWith("corvane.cfg not saved"));
    }
    QCOMPARE(messages.Texts.size(), 1);
    QVERIFY(messages.Texts.first().contains("corvane.cfg not saved"));
    QVERIFY(QFile::exists(home.FilePath("layout.cfg"))); // the others are saved all the same
}

namespace {

// A small file system of its own (tmpfs), when this machine lets the tests
// mount one (as root); unmounted when it goes.
struct TSmallDisk {
    QTemporaryDir MountPoint;
    bool Mounted = false;
    TSmallDisk()
    {
        Mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4m", "corvane-test",
                                              MountPoint.path()}) == 0;
    }
    ~TSmallDisk()
    {
        if (Mounted)
            QProcess::execute("umount", {"-l", MountPoint.path()});
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;
    QString Path() const { return MountPoint.path(); }
    bool MakeReadOnly() const
    {
        return QProcess::execute("mount", {"-o", "remount,ro", MountPoint.path()}) == 0;
    }
};

// Writes a file until the file system holding Folder has no room left.
void FillUp(const QString& Folder)
{
    QFile filler(QDir(Folder).filePath("filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(64 * 1024, 'f');
    while (filler.write(block) == block.size()) {}
    while (filler.write("f", 1) == 1) {}
}

} // namespace

void TestMainForm::FullDiskIsToldAndNothingIsDamaged()
{
    // A small file system of its own, filled up while the program runs.
    const TSmallDisk disk;
    if (!disk.Mounted)
        QSKIP("no small file system can be mounted here (that needs root)");
    const QString home = disk.Path();
    QVERIFY(MakeUniverseFolder(home, QStringLiteral("universe_map.sql"), QString()));
    qputenv("CORVANE_HOME", home.toUtf8());
    {
        TMessages first; // a first run leaves its settings and layout behind
        TMainForm form;
        form.show();
        form.StartUp();
        form.close();
        QCOMPARE(first.Texts, QStringList());
    }
    const QByteArray settings = ReadFileBytes(QDir(home).filePath("corvane.cfg"));
    const QByteArray layout = ReadFileBytes(QDir(home).filePath("layout.cfg"));
    QVERIFY(!settings.isEmpty() && !layout.isEmpty());

    TMessages messages;
    {
        TMainForm form;
        form.show();
        form.StartUp();
        QVERIFY(form.FolderWritable());
        QTRY_VERIFY(form.Controls().acSearchSystem->isEnabled());
        FillUp(home);

        // A note; then the log, however many lines come.
        TSystem* alpha = form.Model()->Universe().FindSystemByName("Alpha1");
        form.Controls().SystemProps->ShowSystem(alpha);
        form.Controls().SystemProps->Controls().notes->setPlainText(QString(20000, 'n'));
        form.Controls().SystemProps->ShowSystem(form.Model()->Universe().FindSystemByName("Beta1"));
        for (int i = 0; i < 5; ++i)
            form.Log(QStringLiteral("line %1").arg(i));
        QTRY_COMPARE(messages.Texts.filter("the log could not be saved").size(), 1);
        QCOMPARE(messages.Texts.filter("unable to save system Alpha1").size(), 1);
        QVERIFY2(messages.Texts.filter("the disk is full").size() >= 1,
                 qPrintable(messages.Texts.join("\n---\n")));
        form.OptionAction("acDrawJumps")->trigger(); // a setting to save at exit
        QVERIFY(form.isVisible());                   // and the program goes on
        form.close();
        QVERIFY(!form.SaveFailures().isEmpty());
    }
    QCOMPARE(messages.Texts.filter("the log could not be saved").size(), 1);
    QCOMPARE(messages.Texts.filter("not everything could be saved").size(), 1);
    QVERIFY(messages.Texts.filter("not everything could be saved")
                .first()
                .contains("No space left on device"));
    // What was on disk is whole.
    QCOMPARE(ReadFileBytes(QDir(home).filePath("corvane.cfg")), settings);
    QCOMPARE(ReadFileBytes(QDir(home).filePath("layout.cfg")), layout);
    QVERIFY(QFile::remove(QDir(home).filePath("filler")));
    QSqlDatabase::removeDatabase("integrity"); // none left from an earlier run
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "integrity");
        db.setDatabaseName(QDir(home).filePath("custom.db"));
        QVERIFY(db.open());
        QSqlQuery check(db);
        QVERIFY(check.exec("pragma integrity_check") && check.next());
        QCOMPARE(check.value(0).toString(), QString("ok"));
    }
    QSqlDatabase::removeDatabase("integrity");
}

void TestMainForm::ReadOnlyFileSystemIsToldOnce()
{
    // Read-only for root as well: custom.db (with its write-ahead log) is
    // still read, the log and the settings fail, and the user hears of it
    // once.
    const TSmallDisk disk;
    if (!disk.Mounted)
        QSKIP("no small file system can be mounted here (that needs root)");
    QVERIFY(MakeUniverseFolder(disk.Path(), QStringLiteral("universe_map.sql"), QString()));
    qputenv("CORVANE_HOME", disk.Path().toUtf8());
    {
        TMessages first; // a first run leaves custom.db with its write-ahead log set up
        TMainForm form;
        form.show();
        form.StartUp();
        form.close();
    }
    QVERIFY(disk.MakeReadOnly());
    TMessages messages;
    {
        TMainForm form;
        QVERIFY(form.DatabasesOpen());
        form.show();
        form.StartUp();
        QVERIFY(!form.FolderWritable());
        form.Log("one more line");
        QTest::qWait(2 * TAppLog::WriteIntervalMs);
        form.close();
        QVERIFY(form.Application()
                    .FolderLocked()); // the lock file of the first run, locked for reading
    }
    QCOMPARE(messages.Texts.size(), 1);
    QVERIFY(messages.Texts.first().contains("cannot be written"));
}

void TestMainForm::ReadOnlyCustomDbIsToldAtStart()
{
    // custom.db alone refuses writes (the folder takes them): read-only
    // for root too through a read-only bind mount of the file.
    TProgramHome home;
    QVERIFY(home.Ready);
    {
        TMessages first; // a first run sets custom.db up
        TMainForm form;
        form.show();
        form.StartUp();
        form.close();
    }
    const QString custom = home.FilePath("custom.db");
    bool mounted = false;
    if (::geteuid() == 0) {
        mounted = QProcess::execute("mount", {"--bind", custom, custom}) == 0;
        if (!mounted)
            QSKIP("no bind mount here to make a file read-only for root");
        if (QProcess::execute("mount", {"-o", "remount,ro,bind", custom}) != 0) {
            QProcess::execute("umount", {custom});
            QSKIP("no read-only bind mount here");
        }
    } else {
        QVERIFY(QFile::setPermissions(custom, QFileDevice::ReadOwner));
    }
    TMessages messages;
    {
        TMainForm form;
        QVERIFY(form.DatabasesOpen());
        form.show();
        form.StartUp();
        // Told at once, with the warning sign, before anything is typed.
        QCOMPARE(messages.Texts.size(), 1);
        QVERIFY2(messages.Texts.first().contains("custom.db cannot be written") &&
                     messages.Texts.first().contains("changes to them cannot be saved"),
                 qPrintable(messages.Texts.first()));
        QCOMPARE(messages.Warnings, QList<bool>{true});
        // A note typed anyway stays in the window when the inspector moves on.
        TSystemProps* inspector = form.Controls().SystemProps;
        TUniverse& u = form.Model()->Universe();
        inspector->ShowSystem(u.FindSystemByName("Beta2"));
        inspector->Controls().notes->setPlainText("typed on a read-only file");
        inspector->ShowSystem(u.FindSystemByName("Alpha1"));
        QCOMPARE(inspector->Controls().notes->toPlainText(),
                 QStringLiteral("typed on a read-only file"));
        QVERIFY(inspector->HasUnsavedEdits());
        form.close();
    }
    if (mounted)
        QProcess::execute("umount", {custom});
}

void TestMainForm::FullDiskAtStartIsNoDamage()
{
    // custom.db with its write-ahead log set up by a first run; then the
    // disk fills, and the log's files cannot be made at the next start.
    const TSmallDisk disk;
    if (!disk.Mounted)
        QSKIP("no small file system can be mounted here (that needs root)");
    const QString home = disk.Path();
    QVERIFY(MakeUniverseFolder(home, QStringLiteral("universe_map.sql"), QString()));
    qputenv("CORVANE_HOME", home.toUtf8());
    {
        TMessages first;
        TMainForm form;
        form.show();
        form.StartUp();
        form.close();
    }
    FillUp(home);
    TMessages messages;
    {
        TMainForm form;
        if (form.DatabasesOpen()) {
            form.show();
            form.StartUp();
            form.close();
        }
    }
    // One message, and it does not tell the user to move custom.db aside.
    QCOMPARE(messages.Texts.size(), 1);
    const QString& message = messages.Texts.first();
    QVERIFY2(message.startsWith("fatal: unable to open custom database") &&
                 message.contains("The disk that holds it is full") &&
                 !message.contains("move it aside"),
             qPrintable(message));
}

void TestMainForm::DatabaseTroubleHasItsAdvice_data()
{
    QTest::addColumn<bool>("map");
    QTest::addColumn<TDbTrouble>("trouble");
    QTest::addColumn<QString>("advice");
    QTest::newRow("full disk") << false << TDbTrouble::DiskFull
                               << "The disk that holds it is full. Free some space";
    QTest::newRow("read-only") << false << TDbTrouble::ReadOnly
                               << "The file or its folder cannot be written";
    QTest::newRow("locked") << false << TDbTrouble::InUse
                            << "Another program holds the file locked";
    QTest::newRow("disk error") << false << TDbTrouble::DiskError
                                << "copy the file to a safe place";
    QTest::newRow("damaged") << false << TDbTrouble::Damaged
                             << "Restore it from a copy, or move it aside";
    QTest::newRow("something else") << false << TDbTrouble::Other << "keep a copy of it";
    QTest::newRow("map.db damaged") << true << TDbTrouble::Damaged << "Build it again";
    QTest::newRow("map.db on a full disk") << true << TDbTrouble::DiskFull << "Free some space";
}

void TestMainForm::DatabaseTroubleHasItsAdvice()
{
    QFETCH(bool, map);
    QFETCH(TDbTrouble, trouble);
    QFETCH(QString, advice);
    QTemporaryDir dir;
    QVERIFY(WriteFileBytes(dir.filePath("map.db"), "x"));
    qputenv("CORVANE_HOME", dir.path().toUtf8());
    const QString message = FatalDatabaseMessage(map, dir.filePath(map ? "map.db" : "custom.db"),
                                                 "disk I/O error", trouble);
    QVERIFY2(message.contains(advice), qPrintable(message));
    QVERIFY(message.contains("disk I/O error"));
    // Only a damaged file is worth moving aside.
    QCOMPARE(message.contains("move"), trouble == TDbTrouble::Damaged);
}

void TestMainForm::SettingsAreWrittenSoonAfterAChange()
{
    // Written while the program runs, not only at a clean exit: a crash
    // keeps what was set.
    TProgramHome home;
    QVERIFY(home.Ready);
    TMessages messages;
    TMainForm form;
    form.show();
    form.StartUp();
    QAction* jumps = form.OptionAction("acDrawJumps");
    const bool drawn = jumps->isChecked();
    const QByteArray after = QByteArray("DrawJumps=") + (drawn ? "0" : "1");
    jumps->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(ReadFileBytes(home.FilePath("corvane.cfg")).contains(after), 20000);
    QVERIFY(QFile::exists(home.FilePath("layout.cfg")));
    form.close();
    QVERIFY(messages.Texts.isEmpty());
}

void TestMainForm::ThemeReachesTheFrame_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << "acThemeDark" << true;
    QTest::newRow("light") << "acThemeLight" << false;
}

// What the frame around the windows draws (menu bar, tool bar, status bar
// and the title bars of the inactive MDI windows) follows
// a theme chosen at run time, and comes back so after a restart.
void TestMainForm::ThemeReachesTheFrame()
{
    QFETCH(QString, action);
    QFETCH(bool, dark);
    TProgramHome home;
    QVERIFY(home.Ready);
    TMessages messages;
    auto lightness = [](QWidget* Widget, int Height) {
        const QImage picture =
            Widget->grab(QRect(0, 0, Widget->width(), Height > 0 ? Height : Widget->height()))
                .toImage();
        // The right end of a bar, the left quarter of a title bar: no text.
        const int x =
            qobject_cast<QMdiSubWindow*>(Widget) ? picture.width() / 4 : picture.width() - 3;
        return QColor(picture.pixel(x, picture.height() / 2)).lightness();
    };
    auto check = [&](TMainForm& Form, const char* When) {
        QList<QPair<QString, int>> parts{{"menu bar", lightness(Form.menuBar(), 0)},
                                         {"tool bar", lightness(Form.findChild<QToolBar*>(), 0)},
                                         {"status bar", lightness(Form.statusBar(), 0)}};
        // The active window's title bar has the highlight colour.
        const QMdiArea* area = Form.findChild<QMdiArea*>();
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->isVisible() && sub != area->activeSubWindow())
                parts.append({sub->windowTitle(), lightness(sub, 6)});
        for (const auto& [part, value] : parts)
            QVERIFY2(dark ? value < 100 : value > 140,
                     qPrintable(QStringLiteral("%1, %2: lightness %3").arg(part, When).arg(value)));
    };
    {
        TMainForm form;
        form.show();
        form.StartUp();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.findChild<QAction*>(action)->trigger();
        check(form, "switched");
        form.close();
    }
    TMainForm again;
    again.show();
    again.StartUp();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    check(again, "after a restart");
    again.close();
    ApplyTheme(TTheme::System); // for the tests that follow
}

void TestMainForm::FailuresCarryTheWarningSign()
{
    TProgramHome home;
    QVERIFY(home.Ready);
    TMessages messages;
    TMainForm form;
    form.ReportError("the exclusion of Alpha1 was not saved: the disk is full");
    InfoDialog("the latest available version is 1.0");
    QCOMPARE(messages.Warnings, (QList<bool>{true, false}));
}

void TestMainForm::Keyboard()
{
    TProgramHome home;
    QVERIFY(home.Ready);
    TMessages messages;
    TMainForm form;
    form.show();
    form.StartUp();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_VERIFY_WITH_TIMEOUT(form.Controls().acSearchSystem->isEnabled(), 20000);

    // Every menu opens with Alt and a letter of its own.
    QSet<QChar> letters;
    for (QAction* entry : form.menuBar()->actions()) {
        const qsizetype amp = entry->text().indexOf('&');
        QVERIFY2(amp >= 0, qPrintable(entry->text()));
        letters.insert(entry->text().at(amp + 1).toLower());
    }
    QCOMPARE(letters.size(), form.menuBar()->actions().size());
    // Entries of the visible menus read as titles ("Exit", never "exit").
    for (QAction* entry : form.menuBar()->actions()) {
        if (!entry->menu() || !entry->isVisible())
            continue;
        for (QAction* item : entry->menu()->actions()) {
            const QString text = QString(item->text()).remove('&');
            if (!item->isSeparator() && !text.isEmpty())
                QVERIFY2(!text.at(0).isLower(), qPrintable(text));
        }
    }

    // "+" and "-" zoom the map about its centre (the share of the map in
    // view shrinks and grows).
    const int shown = form.Model()->View().ZoomPercent;
    QTest::keyClick(&form, Qt::Key_Plus);
    QVERIFY(form.Model()->View().ZoomPercent < shown);
    QTest::keyClick(&form, Qt::Key_Minus);
    QTest::keyClick(&form, Qt::Key_Minus);
    QVERIFY(form.Model()->View().ZoomPercent > shown);

    // F1: the search window with the cursor in its box; Esc closes it.
    QTest::keyClick(&form, Qt::Key_F1);
    QVERIFY(form.Controls().SearchForm->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), form.Controls().SearchForm->Controls().edSystem);
    QTest::keyClick(form.Controls().SearchForm->Controls().edSystem, Qt::Key_Escape);
    QVERIFY(!form.Controls().SearchForm->isVisible());

    // The About box: version, universe data, program folder.
    form.Controls().acAbout->trigger();
    QCOMPARE(messages.Texts.size(), 1);
    const QString about = messages.Texts.first();
    QVERIFY(about.contains("Corvane v" + GetVersionInfo("FileVersion")));
    QVERIFY(about.contains(QStringLiteral("%1 systems").arg(form.Model()->Universe().SystemCount)));
    QVERIFY(about.contains(QDir::toNativeSeparators(home.Path())));

    // Ctrl+Q ends the program the orderly way.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!form.Model());
    QVERIFY(QFile::exists(home.FilePath("corvane.cfg")));
}

void TestMainForm::ExclusionShowsAtOnceEverywhere()
{
    TProgramHome home;
    QVERIFY(home.Ready);
    TMessages messages;
    TMainForm form;
    form.show();
    form.StartUp();
    TSystem* system = form.Model()->Universe().FindSystemByName("Alpha2");
    form.Controls().SystemProps->ShowSystem(system);
    form.Controls().SystemProps->Controls().notes->setPlainText("being typed");
    auto exclusion = [&] {
        const QList<QTreeWidgetItem*> rows =
            form.Controls().SystemProps->Controls().props->findItems("exclude", Qt::MatchExactly,
                                                                     0);
        return rows.isEmpty() ? QString() : rows.first()->text(1);
    };
    form.Model()->View().ZoomToSystem(system); // close enough for the markers
    form.Model()->Redraw();
    const QImage before = form.Controls().MapForm->Canvas()->copy();

    // With no route planned, the map shows the avoided system at once.
    form.Controls().RouteForm->StoreExclusion(system, AvoidedThreshold, "gate camp");
    QCOMPARE(exclusion(), QStringLiteral("avoid system"));
    QVERIFY(*form.Controls().MapForm->Canvas() != before);
    form.Controls().RouteForm->StoreExclusion(system, BlockedThreshold, "gate camp");
    QCOMPARE(exclusion(), QStringLiteral("system is blocked"));
    form.Controls().RouteForm->RemoveExclusion(system);
    QCOMPARE(exclusion(), QString());
    QCOMPARE(*form.Controls().MapForm->Canvas(), before);
    QCOMPARE(form.Controls().SystemProps->Controls().notes->toPlainText(),
             QStringLiteral("being typed"));
    form.close();
}

void TestMainForm::Region3DOpensWhereThePlayerLooks()
{
    TProgramHome home;
    QVERIFY(home.Ready);
    TMessages messages;
    TMainForm form;
    form.show();
    form.StartUp();
    QTRY_VERIFY_WITH_TIMEOUT(form.Controls().acRegion3D->isEnabled(), 20000);
    TSystem* alpha2 = form.Model()->Universe().FindSystemByName("Alpha2");
    TSystem* beta1 = form.Model()->Universe().FindSystemByName("Beta1");

    // Nothing picked yet: a system near the middle of the 2D map, never one
    // without a region; then the inspector's system; then the selection.
    TSystem* start = form.Region3DStartSystem();
    QVERIFY(start && start->Region);
    form.Controls().SystemProps->ShowSystem(beta1);
    QCOMPARE(form.Region3DStartSystem(), beta1);
    form.Model()->Input().SetSelectedSystem(alpha2);
    QCOMPARE(form.Region3DStartSystem(), alpha2);

    // F11 opens it on that region, inside the screen's work area; F11 again
    // closes it and a region shown stays.
    QVERIFY(!form.Controls().Region3dForm->Scene()->CurrentRegion);
    form.Controls().acRegion3D->trigger();
    QVERIFY(form.Controls().Region3dForm->isVisible());
    QCOMPARE(form.Controls().Region3dForm->Scene()->CurrentRegion, alpha2->Region);
    QVERIFY(form.Placement().WorkArea().contains(form.Controls().Region3dForm->frameGeometry()));
    form.Model()->Input().SetSelectedSystem(beta1);
    form.Controls().acRegion3D->trigger();
    QVERIFY(!form.Controls().Region3dForm->isVisible());
    form.Controls().acRegion3D->trigger();
    QCOMPARE(form.Controls().Region3dForm->Scene()->CurrentRegion, alpha2->Region);
    form.close();
}

// The 3D map open at exit opens again once the next start has loaded the
// universe, on a region; closed at exit, it stays closed.
void TestMainForm::Region3DComesBackAfterARestart()
{
    QTemporaryDir dir;
    QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"), QString()));
    qputenv("CORVANE_HOME", dir.path().toUtf8());
    TMessages messages;
    // Each start: is the 3D map open once loaded, and is it left open at exit?
    const struct {
        bool OpenAtStart, OpenAtExit;
    } starts[] = {{false, true}, {true, false}, {false, false}};
    for (const auto& start : starts) {
        TMainForm form;
        form.show();
        form.StartUp();
        QTRY_VERIFY_WITH_TIMEOUT(form.Controls().acRegion3D->isEnabled(), 20000);
        TRegion3dForm* region3d = form.Controls().Region3dForm;
        QCOMPARE(region3d->isVisible(), start.OpenAtStart);
        QCOMPARE(form.Controls().acRegion3D->isChecked(), start.OpenAtStart);
        if (start.OpenAtStart)
            QVERIFY(region3d->Scene()->CurrentRegion);
        if (start.OpenAtExit != start.OpenAtStart)
            form.Controls().acRegion3D->trigger();
        QCOMPARE(region3d->isVisible(), start.OpenAtExit);
        form.close();
    }
    QVERIFY(messages.Texts.isEmpty());
}

void TestMainForm::NoDisplayIsOneLine()
{
    const QString program = QStringLiteral(CORVANE_BIN_DIR "/corvane");
    if (!QFileInfo::exists(program))
        QSKIP("the desktop program is not built");
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert("CORVANE_HOME", dir.path());
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(program, {});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(run.readAllStandardError());
    QCOMPARE(err.count('\n'), 1);
    for (const char* part : {"no display", "xvfb-run", "corvane-cli", "desktop session"})
        QVERIFY2(err.contains(QLatin1String(part)), qPrintable(err));
    QVERIFY(QDir(dir.path()).isEmpty()); // nothing written
}

void TestMainForm::SecondProgramOnTheFolderEnds()
{
    const QString program = QStringLiteral(CORVANE_BIN_DIR "/corvane");
    if (!QFileInfo::exists(program))
        QSKIP("the desktop program is not built");
    TProgramHome home;
    QVERIFY(home.Ready);
    const QString lockFile = home.FilePath(TProgramLock::FileName);
    // A lock file left behind by a program that is gone is taken over.
    QVERIFY(WriteFileBytes(lockFile, "999999\n"));

    // The first program, in a process of its own, holds the folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVANE_HOME", home.Path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(program, {});
    QVERIFY(first.waitForStarted());
    const QByteArray firstPid = QByteArray::number(first.processId()) + '\n';
    QTRY_COMPARE_WITH_TIMEOUT(ReadFileBytes(lockFile), firstPid, 20000);

    // The second ends before opening anything, with one message naming the
    // folder, and writes nothing: no log, no settings, no lock of its own.
    TMessages messages;
    {
        TMainForm second;
        QVERIFY(!second.DatabasesOpen());
        QVERIFY(!second.Application().FolderLocked());
        QCOMPARE(second.ApplicationLog().Lines(), QStringList());
    }
    QCOMPARE(messages.Texts, QStringList{AlreadyRunningMessage(home.Path())});
    QVERIFY(messages.Texts.first().startsWith("Corvane is already running on the program folder " +
                                              QDir::toNativeSeparators(home.Path())));
    QCOMPARE(ReadFileBytes(lockFile), firstPid);
    QCOMPARE(first.state(), QProcess::Running);

    // Killed, the first leaves its lock file behind; the next program takes
    // the folder over.
    first.kill();
    QVERIFY(first.waitForFinished());
    QVERIFY(QFileInfo::exists(lockFile));
    messages.Texts.clear();
    TMainForm next;
    QVERIFY(next.DatabasesOpen());
    QVERIFY(next.Application().FolderLocked());
    QCOMPARE(ReadFileBytes(lockFile),
             QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    QCOMPARE(messages.Texts, QStringList());
}

void TestMainForm::RegionCentralDataAtStartUp_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("logged");
    QTest::newRow("missing") << QByteArray() << QStringList{"error: regionCentral data not found"}
                             << "error: regionCentral data not found";
    QTest::newRow("damaged: logged with file and line")
        << QByteArray("<regionCentral>\n<region>\n<regionID>ten</regionID>\n</region>\n"
                      "</regionCentral>\n")
        << QStringList() << "regionCentral.xml: line 3: 'ten' is not a valid integer value";
}

void TestMainForm::RegionCentralDataAtStartUp()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, messages);
    QFETCH(QString, logged);
    QTemporaryDir dir;
    QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"), QString()));
    const QString data = dir.filePath("data/regionCentral.xml");
    QVERIFY(QFile::remove(data));
    if (!content.isNull())
        QVERIFY(WriteFileBytes(data, content));
    qputenv("CORVANE_HOME", dir.path().toUtf8());
    TMessages shown;
    TMainForm form;
    // The user reads a message for a while: the background load ends
    // meanwhile, and everything waiting for it still hears of it.
    SetDialogRunner([&](TDialogForm& Dialog) {
        shown.Texts << Dialog.Controls().hdrlabel->text();
        QSignalSpy loaded(form.Model(), &TGalaxy::LoadCompleted);
        loaded.wait(10000);
        return TDialogResult::OK;
    });
    form.show();
    form.StartUp();
    QVERIFY(!form.IsStarting());
    QCOMPARE(shown.Texts, messages);
    QTRY_VERIFY(form.findChild<QAction*>("acJumpPlanner")->isEnabled());
    QVERIFY(form.ApplicationLog().Lines().join('\n').contains(logged));
    QVERIFY(form.Model()->Universe().FindSystemByName("Alpha1")->RegionJumps1.isEmpty());
    form.close();
}

// The jump planner's "From Character" offers the characters signed in to
// the game's web API.
void TestMainForm::JumpPlannerReadsTheSignedInCharacters()
{
    QTemporaryDir dir;
    QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"), QString()));
    QVERIFY(WriteFileBytes(dir.filePath("corvane.cfg"),
                           "[esi]\nClientId=c\nCharacter.90000009=Ann Pilot\n"));
    qputenv("CORVANE_HOME", dir.path().toUtf8());
    TMainForm form;
    auto* planner = form.findChild<TJumpPlannerForm*>();
    QVERIFY(planner);
    QMenu* menu = planner->Controls().btnFatigueFrom->menu();
    Q_EMIT menu->aboutToShow();
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Ann Pilot"));
    QVERIFY(menu->actions().first()->isEnabled());
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
