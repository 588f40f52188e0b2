// The main window: the fatal start-up messages, start-up on the fixture
// universe, the settings reaching the map, the window styles, and shutdown
// writing the settings and the layout.
#include "forms/main.h"
#include "forms/map.h"
#include "forms/mydialog.h"
#include "library/functions.h"
#include "map/uGalaxy.h"

#include "fixtureuniverse.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include "../library/testfiles.h"
#include <QToolBar>

namespace {

// Every message the program shows, instead of a blocking dialog.
struct TMessages {
    QStringList Texts;
    TMessages()
    {
        SetDialogRunner([this](TDialogForm& Form) {
            Texts << Form.hdrlabel->text();
            return TDialogResult::OK;
        });
    }
    ~TMessages() { SetDialogRunner({}); }
};

QStringList Files(const QString& Dir)
{
    return QDir(Dir).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void UnopenableDatabaseEndsWithOneMessage_data();
    void UnopenableDatabaseEndsWithOneMessage();
    void StartUpLoadsTheUniverseAndShutdownSaves();
    void WindowStylesMoveTheMap();
    void cleanup() { qunsetenv("CORVANE_HOME"); }
};

void TestMainForm::UnopenableDatabaseEndsWithOneMessage_data()
{
    QTest::addColumn<QByteArray>("mapContent");    // null: no file
    QTest::addColumn<QByteArray>("customContent"); // null: no file
    QTest::addColumn<QString>("message");
    QTest::newRow("map.db missing")
        << QByteArray() << QByteArray() << "fatal: unable to open map database";
    QTest::newRow("map.db not a database") << QByteArray("not a database at all\n") << QByteArray()
                                           << "fatal: unable to open map database";
    QTest::newRow("custom.db not a database")
        << QByteArray("valid") << QByteArray("garbage\x01\x02")
        << "fatal: unable to open custom database";
}

void TestMainForm::UnopenableDatabaseEndsWithOneMessage()
{
    QFETCH(QByteArray, mapContent);
    QFETCH(QByteArray, customContent);
    QFETCH(QString, message);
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
        QVERIFY(!form.Galaxy);
    }
    QCOMPARE(messages.Texts, QStringList{message});
    QCOMPARE(Files(dir.path()), before); // no log, settings, layout or custom.db written
    if (!customContent.isNull())
        QCOMPARE(ReadFileBytes(dir.filePath("custom.db")), customContent);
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
        QVERIFY(!form.Starting);
        QTRY_VERIFY_WITH_TIMEOUT(form.Galaxy->LoadComplete, 20000);
        QVERIFY(form.Galaxy->Systems.Count() > 0);
        QVERIFY(!form.StatusText(1).isEmpty());

        // The settings reached the actions and the map.
        QVERIFY(form.OptionAction("acDrawJumps")->isChecked() && form.Galaxy->ShowJumps);
        QVERIFY(form.OptionAction("acShowNames")->isChecked() && form.Galaxy->AlwaysShowNames);
        QVERIFY(form.OptionAction("acSysClrSec")->isChecked());
        QCOMPARE(form.Galaxy->SystemColorMode, TSystemColorMode::BySecurity);
        QCOMPARE(int(form.Galaxy->SecurityPreference), 1);
        QVERIFY(form.OptionAction("acHotTrack")->isChecked()); // "oops" reads as the default
        QVERIFY(form.DebugMenu->menuAction()->isVisible());
        const QString log = form.AppLog.Lines().join('\n');
        QVERIFY(log.contains("HotTrack=oops"));
        QVERIFY(
            log.contains("broken?line")); // an ignored line, quoted without its control character

        // First start: MDI style, the map an MDI child shown in the default place.
        QVERIFY(form.acWindowMDI->isChecked());
        QVERIFY(qobject_cast<QMdiSubWindow*>(form.MapForm->parentWidget()));
        QVERIFY(form.acWindowMap2D->isChecked());
        QVERIFY(form.MapForm->Canvas());

        // Every tool bar button shows a picture.
        for (QAction* a : form.ToolBar->actions())
            if (!a->isSeparator() && a->objectName().startsWith("ac"))
                QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));

        // An action changes the map option it stands for.
        form.OptionAction("acDrawJumps")->trigger();
        QVERIFY(!form.Galaxy->ShowJumps);
        form.OptionAction("acSmartNames")->trigger();
        QVERIFY(!form.Galaxy->AlwaysShowNames && form.Galaxy->SmartNames);
        form.close();
        QVERIFY(!form.Galaxy);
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
        form.acWindowFloat->trigger();
        QVERIFY(!form.MDIStyle);
        QVERIFY(form.MapForm->isWindow());
        QVERIFY(form.MapForm->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(form.MapForm->isVisible());
        QCOMPARE(form.maximumHeight(), form.StripHeight());
        QCOMPARE(form.MapForm->width(), form.MapForm->height()); // the default square

        form.acWindowMap2D->trigger(); // hide
        QVERIFY(!form.MapForm->isVisible());
        form.acWindowMap2D->trigger(); // show again
        QVERIFY(form.MapForm->isVisible());
        form.MapForm->move(form.MapForm->pos() + QPoint(10, 20));
        floatingPlace = form.MapForm->geometry();
        form.close();
    }
    QVERIFY(
        ReadFileBytes(dir.filePath("layout.cfg")).startsWith("[application]\r\nMDIstyle=0\r\n"));
    {
        // The next start comes back floating, the map where it was left.
        TMainForm form;
        form.show();
        form.StartUp();
        QVERIFY(form.acWindowFloat->isChecked());
        QVERIFY(form.MapForm->isWindow());
        QCOMPARE(form.MapForm->geometry(), floatingPlace);

        form.acWindowMDI->trigger();
        QVERIFY(form.MDIStyle);
        auto* sub = qobject_cast<QMdiSubWindow*>(form.MapForm->parentWidget());
        QVERIFY(sub);
        sub->close(); // closing the child minimises it, the window stays
        QVERIFY(sub->isMinimized());
        QVERIFY(!form.acWindowMap2D->isChecked());
        form.acWindowMap2D->trigger();
        QVERIFY(!sub->isMinimized());
        form.close();
    }
    QVERIFY(messages.Texts.isEmpty());
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
