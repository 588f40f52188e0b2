// layout.cfg: windows and controls carried from one run to the next, damaged
// values brought back onto the screen, and the default arrangement.
#include "forms/common/positioner.h"
#include "forms/main/mainform.h"

#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "../library/testfiles.h"
#include <QTreeWidget>

#include <memory>

namespace {

// Tests TPositioner, which writes windows and their tagged controls to layout.cfg and reads them
// back, and ComputeDefaultLayout, which shares a screen area out among the standard windows. The
// cases write the file as raw bytes with WriteFileBytes, and after SaveLayout they read it back
// the same way to check exact sections and line endings. Window tags decide what is kept: 1 saves
// place and visibility, -1 saves a section that always says visible=0, and 0 writes no window
// section, although the window's controls follow their own tags. Notes collects one message for
// each value the positioner ignored or repaired. Work gives the primary screen's free area, and
// every top-level position here is taken from its corner.
QRect Work()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A top-level window with a tagged list view and page control.
struct TWindow {
    // The list and the tabs are children of Form, so they are deleted with it.
    std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
    QTreeWidget* List;
    QTabWidget* Pages;
    TWindow(const char* Name, int Tag)
    {
        Form->setObjectName(QString::fromLatin1(Name));
        SetWindowTag(Form.get(), Tag);
        List = new QTreeWidget(Form.get());
        // Control sections are named after the window and the control, such as
        // [SystemProps.StationList], so these object names are what the file stores.
        List->setObjectName("StationList");
        List->setColumnCount(3);
        // The control has its own tag of 1, so it is saved even under a window tagged 0.
        SetWindowTag(List, 1);
        Pages = new QTabWidget(Form.get());
        Pages->setObjectName("Pages");
        for (int i = 0; i < 3; ++i)
            Pages->addTab(new QWidget, QString::number(i));
        SetWindowTag(Pages, 1);
        // The window starts inside the free area, so its position can be compared with offsets
        // from the area's corner later.
        Form->setGeometry(Work().left() + 50, Work().top() + 60, 300, 200);
    }
};

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void RoundTripWindowsAndControls();
    void MaximisedWindowKeepsNoPlace();
    void DamagedValuesBringWindowsBack_data();
    void DamagedValuesBringWindowsBack();
    void ChildWindowStaysInsideTheArea();
    void NewWindowCoversNoOther_data();
    void NewWindowCoversNoOther();
    void StackingOrderComesBack();
    void MinimisedChildStaysInSight();
    void MainWindowIsNeverHidden();
    void DefaultLayoutOnAWideScreen_data();
    void DefaultLayoutOnAWideScreen();
};

void TestLayout::MainWindowIsNeverHidden()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.cfg");
    // Both sections ask to be hidden; only the tool window may follow that.
    QVERIFY(WriteFileBytes(path, "[MainForm]\nvisible=0\n[SystemProps]\nvisible=0\n"));
    QMainWindow main;
    main.setObjectName("MainForm");
    SetWindowTag(&main, 1);
    TWindow tool("SystemProps", 1);
    TPositioner positioner;
    positioner.AddWindow(&main);
    positioner.AddWindow(tool.Form.get());
    main.show();
    tool.Form->show();
    QVERIFY(positioner.LoadLayout(path));
    QVERIFY(main.isVisible());
    QVERIFY(!tool.Form->isVisible()); // a tool window may be hidden
    QCOMPARE(
        positioner.Notes,
        QStringList{"layout.cfg: [MainForm] visible=0 ignored: the main window is always shown"});
}

void TestLayout::RoundTripWindowsAndControls()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.cfg");
    QVERIFY(WriteFileBytes(path, "[application]\r\nMDIstyle=0\r\n"));
    // Tags 1, -1 and 0 cover the three kinds of saving.
    TWindow a("SystemProps", 1), b("SearchAgentForm", -1), c("Unsaved", 0);
    TPositioner positioner;
    for (TWindow* w : {&a, &b, &c})
        positioner.AddWindow(w->Form.get());
    a.Form->show();
    b.Form->show();
    a.Form->setGeometry(Work().left() + 70, Work().top() + 80, 320, 240);
    a.List->setColumnWidth(1, 77);
    a.Pages->setCurrentIndex(2);
    // Saved after the changes above, so the file holds a 320 by 240 window, column width 77 and
    // tab 2.
    positioner.SaveLayout(path);

    const QByteArray saved = ReadFileBytes(path);
    QVERIFY(saved.startsWith("[application]\r\nMDIstyle=0\r\n"));
    QVERIFY(saved.contains("[SystemProps.StationList]"));
    QVERIFY(saved.contains("columnWidth1=77"));
    QVERIFY(saved.contains(
        "[SearchAgentForm]\r\nmaximize=0\r\nvisible=0\r\n")); // tag -1: never visible
    QVERIFY(!saved.contains("[Unsaved]"));
    QVERIFY(saved.contains("[Unsaved.Pages]")); // controls follow their own tag

    // Everything is changed so that the load below has to restore each value.
    a.Form->setGeometry(Work().left() + 5, Work().top() + 5, 200, 150);
    a.List->setColumnWidth(1, 20);
    a.Pages->setCurrentIndex(0);
    b.Form->hide();
    positioner.LoadLayout(path);
    QCOMPARE(a.Form->geometry(), QRect(Work().left() + 70, Work().top() + 80, 320, 240));
    QCOMPARE(a.List->columnWidth(1), 77);
    QCOMPARE(a.Pages->currentIndex(), 2);
    QVERIFY(a.Form->isVisible());
    QVERIFY(!b.Form->isVisible()); // visibility of tag -1 is not restored
    // Values that are all in range leave no notes.
    QVERIFY(positioner.Notes.isEmpty());
}

void TestLayout::MaximisedWindowKeepsNoPlace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.cfg");
    TWindow a("MapForm", 1);
    TPositioner positioner;
    positioner.AddWindow(a.Form.get());
    a.Form->showMaximized();
    positioner.SaveLayout(path);
    const QByteArray saved = ReadFileBytes(path);
    QVERIFY(saved.contains("[MapForm]\r\nmaximize=1\r\nvisible=1\r\n"));
    // A maximised window saves no position or size, only maximize=1.
    QVERIFY(!saved.contains("left="));

    a.Form->showNormal();
    positioner.LoadLayout(path);
    // Loading maximises the window again after showNormal.
    QVERIFY(a.Form->isMaximized());
}

void TestLayout::DamagedValuesBringWindowsBack_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<bool>("noted");
    // Every row expects a note; each damage must be repaired and reported.
    QTest::newRow("off every screen")
        << QByteArray("left=-40000\ntop=90000\nwidth=300\nheight=200\n") << true;
    QTest::newRow("absurd size") << QByteArray("left=0\ntop=0\nwidth=2000000000\nheight=99999\n")
                                 << true;
    QTest::newRow("nothing left of it")
        << QByteArray("left=10\ntop=10\nwidth=-5\nheight=0\n") << true;
    QTest::newRow("not numbers") << QByteArray("left=abc\ntop=1e9\nwidth=\x01\x02\nheight=$zz\n")
                                 << true;
    // These bytes replace the keys altogether and include a NUL and bytes that are not text.
    QTest::newRow("binary garbage")
        << QByteArrayLiteral("\xff\xfe\x00\x01garbage\n\x89PNG\r\n\x1a\n") << true;
}

void TestLayout::DamagedValuesBringWindowsBack()
{
    QFETCH(QByteArray, section);
    QFETCH(bool, noted);
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.cfg");
    // This header uses LF endings, unlike the CRLF the positioner writes, so reading must accept
    // both.
    QVERIFY(WriteFileBytes(path, "[MapForm]\nvisible=1\n" + section));
    TWindow a("MapForm", 1);
    TPositioner positioner;
    positioner.AddWindow(a.Form.get());
    a.Form->show(); // its frame is known
    positioner.LoadLayout(path);
    // frameGeometry includes the title bar and border, so the whole window, not only its inside,
    // must fit in the free area.
    QVERIFY2(Work().contains(a.Form->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(a.Form->x())
                                                                      .arg(a.Form->y())
                                                                      .arg(a.Form->width())
                                                                      .arg(a.Form->height())));
    // A zero or negative saved size is raised to at least the positioner's minimum.
    QVERIFY(a.Form->width() >= TPositioner::MinimumWidth &&
            a.Form->height() >= TPositioner::MinimumHeight);
    QVERIFY(a.Form->isVisible());
    QCOMPARE(!positioner.Notes.isEmpty(), noted);
}

void TestLayout::ChildWindowStaysInsideTheArea()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.cfg");
    QVERIFY(WriteFileBytes(path,
                           "[MapForm]\nleft=5000\ntop=-3000\nwidth=300\nheight=200\nvisible=1\n"));
    QMdiArea area;
    area.resize(800, 500);
    auto* map = new QWidget;
    map->setObjectName("MapForm");
    SetWindowTag(map, 1);
    QMdiSubWindow* sub = area.addSubWindow(map);
    area.show();
    TPositioner positioner;
    positioner.AddWindow(map);
    // For an MDI child, FrameOf returns the QMdiSubWindow around it, and that frame is what gets
    // moved.
    QCOMPARE(TPositioner::FrameOf(map), sub);
    sub->setGeometry(20, 30, 250, 150); // its default place
    positioner.LoadLayout(path);
    // The place outside the area is dropped rather than pulled inside, so the default place stays,
    // with one note.
    QCOMPARE(sub->geometry(), QRect(20, 30, 250, 150));
    QCOMPARE(positioner.Notes.size(), 1);
}

void TestLayout::NewWindowCoversNoOther_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QList<QRect>>("others");
    QTest::addColumn<QRect>("onTop"); // the window it must not cover; null: none
    // Tiled 800 by 500: the map fills the top left at 600 by 350, the inspector sits under it, and
    // the planner takes the 200 wide column on the right.
    const QRect map(0, 0, 600, 350), inspector(0, 350, 600, 150), planner(600, 0, 200, 500);
    // The other window at x 400 to 500 does not touch the wanted place, so it is kept.
    QTest::newRow("free") << QRect(100, 100, 200, 100) << QList<QRect>{QRect(400, 0, 100, 100)}
                          << QRect();
    // The wanted place lies exactly on another window, and there is room beside it.
    QTest::newRow("on another, room beside it")
        << QRect(0, 0, 300, 200) << QList<QRect>{QRect(0, 0, 300, 200)} << QRect(0, 0, 300, 200);
    // The area is tiled: a place that covers one window, not two.
    QTest::newRow("tiled, over the other inspector")
        << QRect(0, 350, 300, 150) << QList<QRect>{map, inspector, planner, QRect(0, 350, 300, 150)}
        << QRect(0, 350, 300, 150);
    // Here the wanted place covers only part of the inspector; it is kept as it is, because every
    // place in a tiled area covers some window.
    QTest::newRow("tiled, nothing on top")
        << QRect(0, 350, 300, 150) << QList<QRect>{map, inspector, planner} << QRect();
}

void TestLayout::NewWindowCoversNoOther()
{
    QFETCH(QRect, wanted);
    QFETCH(QList<QRect>, others);
    QFETCH(QRect, onTop);
    const QRect area(0, 0, 800, 500);
    // FreePlace keeps the size and stays inside the area; the cases above decide whether the
    // position may change.
    const QRect place = TPositioner::FreePlace(wanted, others, area);
    QCOMPARE(place.size(), wanted.size());
    QVERIFY(area.contains(place));
    if (onTop.isNull())
        QCOMPARE(place, wanted); // a place that covers no more than needed is kept
    else
        QVERIFY(!place.intersects(onTop));
}

// The MDI children come back stacked as they were, the top one active.
void TestLayout::StackingOrderComesBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.cfg");
    const QStringList names{"MapForm", "SystemProps", "RouteForm"};
    // All three windows start with the same place and tag 1, so each is saved and the last one
    // added ends on top.
    auto open = [&](QMdiArea& Area, TPositioner& Positioner) {
        for (const QString& name : names) {
            auto* w = new QWidget;
            w->setObjectName(name);
            SetWindowTag(w, 1);
            Area.addSubWindow(w)->setGeometry(20, 20, 300, 200);
            Positioner.AddWindow(w);
        }
        Area.resize(800, 500);
        Area.show();
    };
    // StackingOrder lists windows from bottom to top, so the last name is the window on top.
    auto stacking = [](QMdiArea& Area) {
        QStringList order;
        for (QMdiSubWindow* sub : Area.subWindowList(QMdiArea::StackingOrder))
            order << sub->widget()->objectName();
        return order;
    };
    {
        // This scope destroys the first area and positioner before the second pair is made from
        // the same file.
        QMdiArea area;
        TPositioner positioner;
        open(area, positioner);
        area.setActiveSubWindow(area.subWindowList().at(1)); // SystemProps on top
        area.subWindowList().at(0)->raise();                 // then the map
        // From bottom to top: RouteForm, then SystemProps, then MapForm.
        QCOMPARE(stacking(area), (QStringList{"RouteForm", "SystemProps", "MapForm"}));
        positioner.SaveLayout(path);
    }
    QMdiArea area;
    TPositioner positioner;
    open(area, positioner); // as made: the route planner on top
    QCOMPARE(stacking(area).last(), QStringLiteral("RouteForm"));
    QVERIFY(positioner.LoadLayout(path));
    QCOMPARE(stacking(area), (QStringList{"RouteForm", "SystemProps", "MapForm"}));
    // After loading, the window on top, MapForm, is also the active one.
    QCOMPARE(area.activeSubWindow()->widget()->objectName(), QStringLiteral("MapForm"));
}

// A minimised child never ends outside the area, where nothing reaches it.
void TestLayout::MinimisedChildStaysInSight()
{
    QMdiArea area;
    area.resize(800, 500);
    auto* w = new QWidget;
    QMdiSubWindow* sub = area.addSubWindow(w);
    area.show();
    sub->showMinimized();
    sub->move(300, 900); // below the area's bottom
    // KeepMinimisedInside moves the minimised window back into the viewport and leaves it
    // minimised.
    TPositioner::KeepMinimisedInside(&area);
    QVERIFY(area.viewport()->rect().contains(sub->geometry()));
    QVERIFY(sub->isMinimized());
}

void TestLayout::DefaultLayoutOnAWideScreen_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("map");
    QTest::addColumn<QRect>("planner");
    QTest::addColumn<QRect>("inspector");
    QTest::addColumn<QRect>("agent");
    QTest::addColumn<QRect>("station");
    // Floating style on 1280x800 below a 92 pixel strip: the planner column
    // 0.22 of the width, the inspector row 0.3 of the height but at least
    // 240 pixels (what the inspector needs).
    QTest::newRow("1280 floating")
        << QRect(0, 92, 1280, 708) << QRect(0, 92, 998, 468) << QRect(998, 92, 282, 708)
        << QRect(0, 560, 998, 240) << QRect(0, 560, 499, 240) << QRect(499, 560, 499, 240);
    // 0.3 x 915 = 274.5 rounds to 274.
    QTest::newRow("1600 MDI") << QRect(0, 0, 1600, 915) << QRect(0, 0, 1248, 641)
                              << QRect(1248, 0, 352, 915) << QRect(0, 641, 1248, 274)
                              << QRect(0, 641, 624, 274) << QRect(624, 641, 624, 274);
    // A small area: nobody takes more than half of it.
    QTest::newRow("small") << QRect(10, 20, 400, 300) << QRect(10, 20, 200, 150)
                           << QRect(210, 20, 200, 300) << QRect(10, 170, 200, 150)
                           << QRect(10, 170, 100, 150) << QRect(110, 170, 100, 150);
}

void TestLayout::DefaultLayoutOnAWideScreen()
{
    QFETCH(QRect, area);
    const TDefaultLayout l = ComputeDefaultLayout(area);
    // QTEST compares each field with the column of the same name in the current data row.
    QTEST(l.Map, "map");
    QTEST(l.RoutePlanner, "planner");
    QTEST(l.SystemInspector, "inspector");
    QTEST(l.AgentInspector, "agent");
    QTEST(l.StationInspector, "station");
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
