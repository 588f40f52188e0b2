// The mouse on the 2D map, driven with surface coordinates: what it selects,
// which moves redraw, and how pan, zoom selection and drag zoom move the view.
#include "library/functions.h"
#include "mapgalaxy.h"

#include <QtTest>

namespace {

// Shorthand for the modifier argument of the mouse calls.
constexpr Qt::KeyboardModifiers NoKeys = Qt::NoModifier;

// A point inside R1's box (A, B, C) that is no system: the middle of A-B-C.
const QPoint InR1(150, 120);
// Outside every region box: R1 spans x 50..200, y 50..200; R2 x 50..500, y 200..500.
const QPoint Nowhere(300, 20);

} // namespace

// Each slot builds its own TMapGalaxy, feeds events straight to Galaxy.Input() in surface
// coordinates, and reads the effects from the Host's counters and fields.
class TestMouse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hotTrackingRedrawsOnlyWhenOn_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::newRow("tracking systems") << true;
        QTest::newRow("not tracking systems") << false;
    }
    void hotTrackingRedrawsOnlyWhenOn()
    {
        QFETCH(bool, tracking);
        TMapGalaxy m;
        m.Galaxy.Options().Set(TMapOption::HotTrackSystems, tracking);
        // The first move lands inside R1's box but on no system, so only HotRegion is set.
        m.Galaxy.Input().MapMouseMove(Qt::NoButton, NoKeys, InR1.x(), InR1.y());
        QCOMPARE(m.Galaxy.Input().HotRegion, m.R1);
        // Set before the hover so the tool tip checked below shows the value rounded to one
        // decimal without a sign.
        m.A->Security = -0.04; // shown as 0.0, never -0.0
        // Taken after the region move, so only the system hover is counted.
        const int before = m.Host.Redraws;
        const QPoint a = m.At(m.A);
        // One pixel off A's centre still hits A.
        m.Galaxy.Input().MapMouseMove(Qt::NoButton, NoKeys, a.x() + 1, a.y());
        QCOMPARE(m.Galaxy.Input().HotSystem, m.A);
        QCOMPARE(m.Host.Redraws - before, tracking ? 1 : 0);
        // Panel text, tool tip and focus are set whether or not tracking is on; only the redraw
        // depends on it.
        QCOMPARE(m.Host.Panel0, QString("A"));
        QCOMPARE(m.Host.ToolTip, QString("A - C1 - R1 - security 0.0"));
        QVERIFY(m.Host.ToolTipEnabled);
        QVERIFY(m.Host.MapFocused > 0);
        QCOMPARE(m.Galaxy.Input().MousePos, QPoint(a.x() + 1, a.y()));

        // Off the system: the tool tip goes, and a tracked hot system is dropped.
        m.Galaxy.Input().MapMouseMove(Qt::NoButton, NoKeys, InR1.x(), InR1.y());
        QCOMPARE(m.Host.Redraws - before, tracking ? 2 : 0);
        QCOMPARE(m.Host.Panel0, QString());
        QVERIFY(!m.Host.ToolTipEnabled);
        QCOMPARE(m.Galaxy.Input().HotSystem, tracking ? nullptr : m.A);
    }

    void regionChangeRedraws_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("redraws");
        QTest::newRow("nothing held") << int(Qt::NoButton) << int(Qt::NoModifier) << 1;
        QTest::newRow("shift held") << int(Qt::NoButton) << int(Qt::ShiftModifier) << 0;
        QTest::newRow("right button held") << int(Qt::RightButton) << int(Qt::NoModifier) << 0;
    }
    void regionChangeRedraws()
    {
        QFETCH(int, buttons);
        QFETCH(int, keys);
        QFETCH(int, redraws);
        TMapGalaxy m;
        m.Galaxy.Options().Set(TMapOption::HotTrackSystems, false);
        // Hot tracking is off and the cursor starts outside every box, so the only possible redraw
        // is the region change itself.
        m.Galaxy.Input().MapMouseMove(Qt::NoButton, NoKeys, Nowhere.x(), Nowhere.y());
        QCOMPARE(m.Galaxy.Input().HotRegion, nullptr);
        const int before = m.Host.Redraws;
        m.Galaxy.Input().MapMouseMove(Qt::MouseButtons(buttons), Qt::KeyboardModifiers(keys),
                                      InR1.x(), InR1.y());
        // HotRegion is updated even when a held button or Shift keeps the redraw back.
        QCOMPARE(m.Galaxy.Input().HotRegion, m.R1);
        QCOMPARE(m.Host.Redraws - before, redraws);
        // The same region again is no change.
        m.Galaxy.Input().MapMouseMove(Qt::NoButton, NoKeys, InR1.x() + 5, InR1.y());
        QCOMPARE(m.Host.Redraws - before, redraws);
    }

    void regionAtSkipsHiddenRegionsAndTakesTheFirst()
    {
        TMapGalaxy m;
        // On the shared edge y = 200 both boxes hold the point: R1 comes first.
        const QPoint c = m.At(m.C);
        // C lies on the edge both boxes share, so the answer depends on the order of the search.
        QCOMPARE(m.Galaxy.View().RegionAt(c.x(), c.y()), m.R1);
        m.R1->Visible = false;
        QCOMPARE(m.Galaxy.View().RegionAt(c.x(), c.y()), m.R2);
        QCOMPARE(m.Galaxy.View().RegionAt(Nowhere.x(), Nowhere.y()), nullptr);
    }

    void panMakesTheMapFollowTheMouse()
    {
        TMapGalaxy m;
        const TIntRect before = m.Galaxy.View().ViewRect;
        const QPoint a = m.At(m.A);
        m.Galaxy.Input().MapMouseDown(Qt::LeftButton, NoKeys, 100, 100);
        m.Galaxy.Input().MapMouseMove(Qt::LeftButton, NoKeys, 110, 95);
        m.Galaxy.Input().MapMouseMove(Qt::LeftButton, NoKeys, 130, 90);
        // The offset is the sum of both moves from the press point, not just the last step.
        QCOMPARE(m.At(m.A), a + QPoint(30, -10));
        // The width is unchanged: a pan never zooms.
        QCOMPARE(m.Galaxy.View().ViewRect.Right - m.Galaxy.View().ViewRect.Left,
                 before.Right - before.Left);
        QCOMPARE(m.Host.MapCursor, TMapCursor::SizeAll);
        QVERIFY(!m.Galaxy.Input().Dragging);
        // During the drag the jumps were left out; the release brings them back.
        const QPoint mid = (m.At(m.A) + m.At(m.B)) / 2;
        // While the button is down the A-B jump line is not drawn, leaving the background colour
        // at its midpoint.
        QCOMPARE(m.Pixel(mid), m.Galaxy.Universe().Palette().MapColors().Galaxy);
        const int redraws = m.Host.Redraws;
        m.Galaxy.Input().MapMouseUp(Qt::LeftButton, NoKeys, 130, 90);
        QCOMPARE(m.Host.Redraws, redraws + 1);
        QCOMPARE(m.Pixel(mid), m.Galaxy.Universe().Palette().MapColors().SysJump);
        QCOMPARE(m.Host.MapCursor, TMapCursor::Default);
    }

    void zoomSelectionZoomsOnRelease()
    {
        TMapGalaxy m;
        m.Galaxy.Options().Set(TMapOption::CursorMode, int(TCursorMode::ZoomSelect));
        m.Galaxy.Input().MapMouseDown(Qt::LeftButton, NoKeys, 40, 40);
        m.Galaxy.Input().MapMouseMove(Qt::LeftButton, NoKeys, 240, 140);
        // The selection is kept in screen coordinates, from the press point to the cursor.
        QCOMPARE(m.Galaxy.View().SelectionRect, (TIntRect{40, 40, 240, 140}));
        QCOMPARE(m.Host.MapCursor, TMapCursor::Drag);
        int white = 0; // the dotted rectangle's left edge...
        for (int y = 80; y < 100; ++y)
            white += m.Pixel(40, y) == 0xFFFFFF;
        // Between 5 and 19 of the 20 pixels are white: the edge is neither missing nor solid.
        QVERIFY(white >= 5 && white < 20);
        QCOMPARE(m.Galaxy.View().ViewRect,
                 (TIntRect{0, 0, 1000000, 1000000})); // ...over the old view
        m.Galaxy.Input().MapMouseUp(Qt::LeftButton, NoKeys, 240, 140);
        // Map 80000..480000 by 80000..280000, squared about its middle.
        QCOMPARE(m.Galaxy.View().ViewRect, (TIntRect{80000, -20000, 480000, 380000}));
        // After the release Left is back at the largest int, which is the value the test expects
        // when there is no selection.
        QCOMPARE(m.Galaxy.View().SelectionRect.Left, 2147483647);
        QCOMPARE(m.Host.MapCursor, TMapCursor::Default);
    }

    void selectionEndingWhereItStartedChangesNothing()
    {
        TMapGalaxy m;
        m.Galaxy.Options().Set(TMapOption::CursorMode, int(TCursorMode::ZoomSelect));
        m.Galaxy.Input().MapMouseDown(Qt::LeftButton, NoKeys, 120, 80);
        m.Galaxy.Input().MapMouseMove(Qt::LeftButton, NoKeys, 160, 80);
        m.Galaxy.Input().MapMouseMove(Qt::LeftButton, NoKeys, 120, 80);
        const int redraws = m.Host.Redraws;
        m.Galaxy.Input().MapMouseUp(Qt::LeftButton, NoKeys, 120, 80);
        QCOMPARE(m.Galaxy.View().ViewRect, (TIntRect{0, 0, 1000000, 1000000}));
        // A selection of no area neither zooms nor redraws.
        QCOMPARE(m.Host.Redraws, redraws);
    }

    // The rows fit a factor of 1 - 0.02 x dy: ten pixels up zooms in by 1.2, ten down out by 0.8.
    void dragZoomWithBothButtons_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("dy");
        QTest::addColumn<double>("factor");
        QTest::newRow("10 up, about the selected system") << true << -10 << 1.2;
        QTest::newRow("10 down, about the selected system") << true << 10 << 0.8;
        QTest::newRow("10 up, about the centre") << false << -10 << 1.2;
    }
    void dragZoomWithBothButtons()
    {
        QFETCH(bool, selected);
        QFETCH(int, dy);
        QFETCH(double, factor);
        TMapGalaxy m;
        // Reset first so the expected width is worked out from a known view.
        m.Galaxy.View().ResetView();
        const TIntRect reset = m.Galaxy.View().ViewRect;
        const QPoint b = m.At(m.B);
        // A press on B selects it; one at (300, 300) hits nothing and clears the selection.
        const QPoint start = selected ? b : QPoint(300, 300);
        m.Galaxy.Input().MapMouseDown(Qt::LeftButton, NoKeys, start.x(), start.y());
        QCOMPARE(m.Galaxy.Input().SelectedSystem, selected ? m.B : nullptr);
        // With nothing selected the zoom turns about (250, 250), the middle of the surface.
        const QPoint centre = selected ? b : QPoint(250, 250);
        // Map coordinates taken before the zoom, so the checks below can see whether the centre
        // stayed put.
        const QPoint mapCentre(m.Galaxy.View().WorldX(centre.x()),
                               m.Galaxy.View().WorldY(centre.y()));
        // Both buttons held turns the vertical move into a zoom; x is left unchanged.
        m.Galaxy.Input().MapMouseMove(Qt::LeftButton | Qt::RightButton, NoKeys, start.x(),
                                      start.y() + dy);
        // The old width divided by the factor, rounded half to even in long double.
        const int width =
            int(RoundHalfEven((reset.Right - reset.Left) / static_cast<long double>(factor)));
        // Each edge is rounded on its own.
        QVERIFY(std::abs(m.Galaxy.View().ViewRect.Right - m.Galaxy.View().ViewRect.Left - width) <=
                1);
        QCOMPARE(m.Galaxy.Input().LastDragPos, QPoint(start.x(), start.y() + dy));
        // The zoom's centre keeps its place on the screen.
        QVERIFY(std::abs(m.Galaxy.View().ScreenX(mapCentre.x()) - centre.x()) <= 1);
        QVERIFY(std::abs(m.Galaxy.View().ScreenY(mapCentre.y()) - centre.y()) <= 1);
    }

    void pressSelectsAndEmptyMapKeepsTheSelection()
    {
        TMapGalaxy m;
        const QPoint a = m.At(m.A);
        m.Galaxy.Input().MapMouseDown(Qt::LeftButton, NoKeys, a.x(), a.y());
        QCOMPARE(m.Galaxy.Input().SelectedSystem, m.A);
        QCOMPARE(m.Host.Selected, QList<TSystem*>{m.A});
        QCOMPARE(m.Galaxy.Input().MouseDownPos, a);

        // Set before the right press, which here asks the host to show R1 in 3D.
        m.Galaxy.Universe().Loader().LoadComplete = true;
        // This move makes R1 the hot region for the right press on empty map.
        m.Galaxy.Input().MapMouseMove(Qt::NoButton, NoKeys, InR1.x(), InR1.y());
        m.Galaxy.Input().MapMouseDown(Qt::RightButton, NoKeys, InR1.x(), InR1.y());
        QCOMPARE(m.Galaxy.Input().SelectedSystem, m.A);
        QCOMPARE(m.Host.Selected.size(), 1);
        QCOMPARE(m.Host.Shown3D.size(), 1);
        QCOMPARE(m.Host.Shown3D.first().first, m.R1);
        // No system is passed because the press hit none.
        QCOMPARE(m.Host.Shown3D.first().second, nullptr);

        // The middle button does nothing at all.
        const QPoint b = m.At(m.B);
        m.Galaxy.Input().MapMouseDown(Qt::MiddleButton, NoKeys, b.x(), b.y());
        QCOMPARE(m.Galaxy.Input().SelectedSystem, m.A);
        // MouseDownPos still holds the right press's point.
        QCOMPARE(m.Galaxy.Input().MouseDownPos, InR1);
    }
};

QTEST_MAIN(TestMouse)
#include "tst_mouse.moc"
