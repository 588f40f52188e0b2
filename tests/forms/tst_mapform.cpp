// The map window: its back buffer, the mouse handed to the galaxy, the
// wheel, and the context menu.
#include "fixtureuniverse.h"

#include "db/userstore.h"
#include "forms/map/mapform.h"
#include "map/galaxy.h"
#include "recordinghost.h"

#include "formlists.h"
#include <QAction>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Builds a mouse event at the widget-local point p, computes the matching global position from the
// widget, and delivers it with sendEvent, so the form's handlers have already run when this
// returns. The button argument is the one that changed and buttons is the set still held after the
// change, which is why a release passes Qt::NoButton or the other button still down.
void SendMouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// Gathers the object names of the menu's actions that are visible and not separators, in menu
// order. The tests compare these names rather than the texts, because several texts include the
// selected system's name.
QStringList VisibleItems(const QMenu& menu)
{
    QStringList names;
    for (QAction* a : menu.actions())
        if (a->isVisible() && !a->isSeparator())
            names << a->objectName();
    return names;
}

} // namespace

// Dir and App live for the whole run and are opened once in initTestCase. Form is rebuilt in init
// for every test, so the galaxy, its view and its input state carry over from one test to the next
// and init must reset them.
class TestMapForm : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    // App outlives every Form. cleanup points the view back at the app's own surface before the
    // form is destroyed, so the view never keeps a pointer to a deleted widget.
    std::unique_ptr<TRecordedApp> App;
    std::unique_ptr<TMapForm> Form;
    // Records each planner call as a string such as "start Alpha3", in call order. init clears the
    // list so each test sees only its own calls.
    TRecordingPlanner Planner;

    TGalaxy& Galaxy() { return App->Galaxy(); }
    TRecordingHost& Host() { return App->Host(); }
    // Converts a system's map coordinates to window pixels through the current view, so the result
    // depends on the zoom and pan in force at the time of the call. The name must exist, because
    // the found pointer is used without a check.
    QPoint ScreenPoint(const char* name)
    {
        const TSystem* s = Galaxy().Universe().FindSystemByName(name);
        return QPoint(Galaxy().View().ScreenX(s->MapX), Galaxy().View().ScreenY(s->MapY));
    }

private Q_SLOTS:
    // Writes the map database from the SQL fixture into the temporary folder with no custom data,
    // then opens the app on the map, custom and colour files there. If opening fails, the app's
    // error text becomes the failure message.
    void initTestCase()
    {
        QVERIFY(MakeUniverseFolder(Dir.path(), "universe_map.sql", ""));
        App = std::make_unique<TRecordedApp>();
        QVERIFY2(App->Open({Dir.filePath("map.db"), Dir.filePath("custom.db"),
                            Dir.filePath("colors.cfg")}),
                 qPrintable(App->Error()));
    }

    // Gives each test a fresh 400x300 form. The form becomes the view's drawing surface before
    // SetGalaxy binds it. The view is reset only after the window is exposed. The selection, hot
    // region and hidden regions are cleared because earlier tests leave them set, and regionItems
    // hides regions.
    void init()
    {
        Form = std::make_unique<TMapForm>();
        Form->resize(400, 300);
        Galaxy().View().Surface = Form.get();
        Form->SetGalaxy(&Galaxy());
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        Galaxy().View().ResetView();
        Galaxy().Input().SelectedSystem = nullptr;
        Galaxy().Input().HotRegion = nullptr;
        for (const auto& line : Galaxy().Universe().Regions)
            line.Object->Visible = true;
        Planner.Calls.clear();
    }

    // Hands the view back to the app's surface first, then deletes the form. In the other order
    // the view would briefly point at a destroyed widget.
    void cleanup()
    {
        Galaxy().View().Surface = &App->MapSurface();
        Form.reset();
    }

    // The crosshair cursor and mouse tracking are checked together because, without tracking, Qt
    // delivers moves only while a button is held, and plain moves would never reach the galaxy.
    // The back buffer must match the client size and follow each resize.
    void windowAndBuffer()
    {
        QCOMPARE(Form->windowTitle(), QString("2D Corvane"));
        QCOMPARE(Form->objectName(), QString("MapForm"));
        QCOMPARE(Form->cursor().shape(), Qt::CrossCursor);
        QVERIFY(Form->hasMouseTracking());
        QVERIFY(Form->Canvas());
        QCOMPARE(Form->Canvas()->size(), QSize(400, 300));

        // The host's redraw counter keeps counting across tests, so only its growth after the
        // resize is checked.
        const int redraws = Host().Redraws;
        Form->resize(320, 200);
        QCOMPARE(Form->Canvas()->size(), QSize(320, 200));
        QCOMPARE(Form->ClientWidth(), 320);
        QVERIFY(Host().Redraws > redraws);
    }

    // A press and release on Beta1 selects it, and the host is told the same pointer. A move with
    // no button sets the mouse position, the hot system, the first status panel and an enabled
    // tool tip that starts with the system, its constellation and its region.
    void clickAndMoveReachTheGalaxy()
    {
        const QPoint beta = ScreenPoint("Beta1");
        SendMouse(*Form, QEvent::MouseButtonPress, beta, Qt::LeftButton, Qt::LeftButton);
        SendMouse(*Form, QEvent::MouseButtonRelease, beta, Qt::LeftButton, Qt::NoButton);
        QVERIFY(Galaxy().Input().SelectedSystem);
        QCOMPARE(Galaxy().Input().SelectedSystem->Name, QString("Beta1"));
        QCOMPARE(Host().Selected.last(), Galaxy().Input().SelectedSystem);

        const QPoint alpha = ScreenPoint("Alpha2");
        SendMouse(*Form, QEvent::MouseMove, alpha, Qt::NoButton, Qt::NoButton);
        QCOMPARE(Galaxy().Input().MousePos, alpha);
        QCOMPARE(Galaxy().Input().HotSystem->Name, QString("Alpha2"));
        QCOMPARE(Host().Panel0, QString("Alpha2"));
        QVERIFY(Host().ToolTipEnabled);
        QVERIFY(Host().ToolTip.startsWith("Alpha2 - A-One - Alpha"));

        // The host passes the tool tip on to the window.
        Form->SetMapToolTip(Host().ToolTip, true);
        QCOMPARE(Form->toolTip(), Host().ToolTip);
        // Passing false clears the tip whatever text comes with it.
        Form->SetMapToolTip("stale", false);
        QVERIFY(Form->toolTip().isEmpty());
    }

    // The first row is a plain right click. The second row presses the left button and drags while
    // the right button is held.
    void rightReleaseOpensTheMenu_data()
    {
        QTest::addColumn<bool>("dragZoom");
        QTest::newRow("right click") << false;
        QTest::newRow("drag zoom with both buttons") << true;
    }

    // The menu must not open on the right press, only on the right release, and a both-button drag
    // zoom suppresses it. In both rows the right press has already selected the system under the
    // cursor, and ZoomToSystem is shown for it.
    void rightReleaseOpensTheMenu()
    {
        QFETCH(bool, dragZoom);
        const QPoint p = ScreenPoint("Alpha1");
        SendMouse(*Form, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
        QVERIFY(!Form->Controls().PopupMenu1->isVisible());
        if (dragZoom) {
            SendMouse(*Form, QEvent::MouseButtonPress, p, Qt::LeftButton,
                      Qt::LeftButton | Qt::RightButton);
            SendMouse(*Form, QEvent::MouseMove, p - QPoint(0, 10), Qt::NoButton,
                      Qt::LeftButton | Qt::RightButton);
            // The left button is released while the right is still held, so the buttons after this
            // event are just RightButton.
            SendMouse(*Form, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::RightButton);
        }
        SendMouse(*Form, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
        QCOMPARE(Form->Controls().PopupMenu1->isVisible(), !dragZoom);
        QCOMPARE(Galaxy().Input().SelectedSystem->Name, QString("Alpha1"));
        QCOMPARE(Form->Controls().ZoomToSystem->isVisible(), true);
        // Closes the popup so the next row or test does not start with a menu open.
        Form->Controls().PopupMenu1->hide();
    }

    // Each wheel-down call raises ZoomPercent. At 440 or above, a further wheel-down still returns
    // true, meaning the event is handled, but the view width stays the same.
    void wheelZoomsOutOnlyTo440()
    {
        // Places the stored mouse position at the centre of the 400x300 window, because the wheel
        // calls below take no position of their own.
        Galaxy().Input().MousePos = QPoint(200, 150);
        int steps = 0;
        // steps caps the loop at 100 calls, so a zoom that never reaches 440 fails the check below
        // instead of hanging.
        while (Galaxy().View().ZoomPercent < 440 && steps++ < 100)
            QVERIFY(Form->FormMouseWheelDown());
        QVERIFY(Galaxy().View().ZoomPercent >= 440);
        const TIntRect before = Galaxy().View().ViewRect;
        QVERIFY(Form->FormMouseWheelDown());
        QCOMPARE(Galaxy().View().ViewRect.Right - Galaxy().View().ViewRect.Left,
                 before.Right - before.Left);

        // Zooming in has no limit.
        for (int i = 0; i < 40; ++i)
            Form->FormMouseWheelUp();
        // Forty wheel-up calls from the outer limit narrow the view to under 10 map units wide.
        QVERIFY(Galaxy().View().ViewRect.Right - Galaxy().View().ViewRect.Left < 10);
    }

    void wheelNeedsTheFocus_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("focused") << true;
        QTest::newRow("not focused") << false;
    }

    // The wheel event is sent straight to the form, bypassing any focus routing. A zoom, seen as a
    // narrower ViewRect, is expected only when the form has focus. QTRY_COMPARE waits because
    // focus changes can arrive through the event loop.
    void wheelNeedsTheFocus()
    {
        QFETCH(bool, focused);
        Form->activateWindow();
        if (focused)
            Form->setFocus();
        else
            Form->clearFocus();
        QTRY_COMPARE(Form->hasFocus(), focused);
        const TIntRect before = Galaxy().View().ViewRect;
        // An angle delta of (0, 120) is one notch of the wheel rolled forward, which zooms in
        // here.
        QWheelEvent e(QPointF(200, 150), Form->mapToGlobal(QPointF(200, 150)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Form.get(), &e);
        const bool zoomed = Galaxy().View().ViewRect.Right - Galaxy().View().ViewRect.Left <
                            before.Right - before.Left;
        QCOMPARE(zoomed, focused);
    }

    // Each row gives the selected system, the threshold set on it, whether a region is hot,
    // whether a planner is attached, the items expected to be visible, and which exclusions are
    // stored in custom.db. The two "always" items appear in every row.
    void menuVisibility_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<bool>("hotRegion");
        QTest::addColumn<bool>("planner");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("stored"); // exclusions in custom.db: "region", "own+region"
        const QStringList always{"ShowAllRegions", "ResetMap"};
        const QStringList region{"ZoomToRegion", "OnlyShowThisRegion", "HideThisRegion"};
        QTest::newRow("nothing") << "" << 1 << false << true << always << QString();
        QTest::newRow("system, not excluded")
            << "Alpha1" << 1 << false << true
            << QStringList{"SetAsStart", "SetAsFinish", "AddAsWaypoint", "AddToExcludeList",
                           "ZoomToSystem"} +
                   always
            << QString();
        // A threshold of 10 on the selected system swaps AddToExcludeList for
        // RemoveFromExcludeList.
        QTest::newRow("system, avoided")
            << "Alpha1" << 10 << false << true
            << QStringList{"SetAsStart", "SetAsFinish", "AddAsWaypoint", "RemoveFromExcludeList",
                           "ZoomToSystem"} +
                   always
            << QString();
        // With no planner, the three route items and both exclude items are hidden, and
        // ZoomToSystem is the only system item left.
        QTest::newRow("system, no planner")
            << "Alpha1" << 1 << false << false << QStringList{"ZoomToSystem"} + always << QString();
        // The region items need a hot region, and ExcludeRegionItem also needs a planner.
        QTest::newRow("hot region")
            << "" << 1 << true << true << region + QStringList{"ExcludeRegionItem"} + always
            << QString();
        QTest::newRow("hot region, no planner")
            << "" << 1 << true << false << region + always << QString();
        // With both a selected system and a hot region, the system items and the region items
        // appear together.
        QTest::newRow("blocked system and hot region")
            << "Beta2" << BlockedThreshold << true << true
            << QStringList{"SetAsStart",    "SetAsFinish",
                           "AddAsWaypoint", "RemoveFromExcludeList",
                           "ZoomToSystem",  "ExcludeRegionItem"} +
                   region + always
            << QString();
        // A system avoided only with its region has no line of its own to
        // remove: it can be added (blocked, say) like any other.
        QTest::newRow("system avoided with its region")
            << "Alpha1" << 10 << false << true
            << QStringList{"SetAsStart", "SetAsFinish", "AddAsWaypoint", "AddToExcludeList",
                           "ZoomToSystem"} +
                   always
            << QString("region");
        // With a stored line of the system's own, the remove item is back, as in the plain avoided
        // row.
        QTest::newRow("system avoided on its own and with its region")
            << "Alpha1" << 10 << false << true
            << QStringList{"SetAsStart", "SetAsFinish", "AddAsWaypoint", "RemoveFromExcludeList",
                           "ZoomToSystem"} +
                   always
            << QString("own+region");
    }

    // Stored exclusions go into custom.db before the popup. The scope guard removes them when the
    // function exits, including the early return a failed QCOMPARE makes. Any row with a non-empty
    // stored value must name a system, since s is dereferenced.
    void menuVisibility()
    {
        QFETCH(QString, system);
        QFETCH(int, threshold);
        QFETCH(bool, hotRegion);
        QFETCH(bool, planner);
        QFETCH(QStringList, visible);
        QFETCH(QString, stored);
        TSystem* s = system.isEmpty() ? nullptr : Galaxy().Universe().FindSystemByName(system);
        TUserStore& store = *Galaxy().Universe().UserStore;
        if (stored.contains("region"))
            store.StoreRegionExclusion(s->Region->RegionID, threshold, "camps");
        if (stored.contains("own"))
            store.StoreExclusion(s->SystemID, threshold, "gate camp");
        const auto unstore = qScopeGuard([&] {
            if (stored.contains("region"))
                store.RemoveRegionExclusion(s->Region->RegionID);
            if (stored.contains("own"))
                store.RemoveExclusion(s->SystemID);
        });
        // The threshold is changed only for the PopupMenu1Popup call and restored right after,
        // because the universe is shared by later tests. With no system, the saved value 1 is
        // never used.
        const int oldThreshold = s ? s->Threshold() : 1;
        if (s)
            s->SetThreshold(threshold);
        Galaxy().Input().SelectedSystem = s;
        // Regions.Objects(1) is the second loaded region, the same one routeItemsCallThePlanner
        // and regionItems use.
        Galaxy().Input().HotRegion = hotRegion ? Galaxy().Universe().Regions.Objects(1) : nullptr;
        Form->SetRoutePlanner(planner ? &Planner : nullptr);
        Form->PopupMenu1Popup();
        if (s)
            s->SetThreshold(oldThreshold);
        // Both lists are sorted because only the set of visible items is checked, not their order
        // in the menu.
        QStringList shown = VisibleItems(*Form->Controls().PopupMenu1);
        shown.sort();
        visible.sort();
        QCOMPARE(shown, visible);
        // When the route items are shown, their texts name the selected system.
        if (s && planner) {
            QCOMPARE(Form->Controls().SetAsStart->text(),
                     QString("set %1 as route start").arg(system));
            QCOMPARE(Form->Controls().SetAsFinish->text(),
                     QString("set %1 as route finish").arg(system));
            QCOMPARE(Form->Controls().AddAsWaypoint->text(),
                     QString("add %1 as route waypoint").arg(system));
        }
    }

    // The route actions are triggered directly without opening the menu, and each reaches the
    // planner with the selected system. The add and remove exclude actions both fire here, giving
    // "exclude" then "include". PopupMenu1Popup runs before the region item fires, and after it
    // the item's text names the hot region.
    void routeItemsCallThePlanner()
    {
        Form->SetRoutePlanner(&Planner);
        Galaxy().Input().SelectedSystem = Galaxy().Universe().FindSystemByName("Alpha3");
        for (QAction* a : {Form->Controls().SetAsStart, Form->Controls().SetAsFinish,
                           Form->Controls().AddAsWaypoint, Form->Controls().AddToExcludeList,
                           Form->Controls().RemoveFromExcludeList})
            a->trigger();
        Galaxy().Input().HotRegion = Galaxy().Universe().Regions.Objects(1);
        Form->PopupMenu1Popup();
        QCOMPARE(Form->Controls().ExcludeRegionItem->text(),
                 QStringLiteral("exclude %1 from routes").arg(Galaxy().Input().HotRegion->Name));
        Form->Controls().ExcludeRegionItem->trigger();
        QCOMPARE(
            Planner.Calls,
            (QStringList{"start Alpha3", "finish Alpha3", "waypoint Alpha3", "exclude Alpha3",
                         "include Alpha3", "exclude region " + Galaxy().Input().HotRegion->Name}));
    }

    // OnlyShowThisRegion leaves only the hot region visible, and HideThisRegion then hides the hot
    // region too. ResetMapItem emits ResetMapRequested exactly once. The connected handler resets
    // the view, and afterwards both regions are visible again.
    void regionItems()
    {
        TRegion* alpha = Galaxy().Universe().Regions.Objects(0);
        TRegion* beta = Galaxy().Universe().Regions.Objects(1);
        Galaxy().Input().HotRegion = beta;
        Form->Controls().OnlyShowThisRegion->trigger();
        QVERIFY(!alpha->Visible);
        QVERIFY(beta->Visible);
        Form->Controls().HideThisRegion->trigger();
        QVERIFY(!beta->Visible);

        // Zooms in first, so the reset has a view to undo.
        Galaxy().View().ZoomToSystem(Galaxy().Universe().FindSystemByName("Alpha1"));
        int resets = 0;
        QObject::connect(Form.get(), &TMapForm::ResetMapRequested, [&] {
            ++resets;
            Galaxy().View().ResetView();
        });
        Form->Controls().ResetMapItem->trigger();
        QCOMPARE(resets, 1);
        QVERIFY(alpha->Visible && beta->Visible);
    }
};

// Creates the QApplication, then runs each private slot in turn, with init before and cleanup
// after every test function.
QTEST_MAIN(TestMapForm)
#include "tst_mapform.moc"
