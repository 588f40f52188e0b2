// The 2D map's projection and viewport, computed against a surface size.
#include "map/galaxy.h"
#include "recordinghost.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A galaxy without databases: systems are added by hand on a 0..1000 grid
// of database coordinates, which normalise to 0..1000000.
struct TGrid {
    // Holds the colour config file handed to the galaxy, and is gone when the test ends.
    QTemporaryDir Dir;
    // Counts redraws in Redraws, which zeroSizedSelectionChangesNothing reads before and after a
    // zoom.
    TRecordingHost Host;
    // Wider than tall. With the aspect kept, the view's square is 600 pixels, with a 100-pixel
    // margin left and right.
    TFixedSurface Surface{800, 600};
    // Members are built in declaration order, so Dir, Host and Surface already exist when Galaxy's
    // constructor uses them.
    TGalaxy Galaxy{&Host, &Surface, Dir.filePath("colors.cfg")};
    TRegion* Region;
    TConstellation* Constellation;

    // Every axis spans 0..1000 database units, so a coordinate of 250 normalises to 250000, a
    // quarter of the 0..1000000 map range.
    TGrid()
    {
        Host.Attach(Galaxy);
        Galaxy.Universe().Dims.MinX = 0;
        Galaxy.Universe().Dims.MaxX = 1000;
        Galaxy.Universe().Dims.MinZ = 0;
        Galaxy.Universe().Dims.MaxZ = 1000;
        Galaxy.Universe().Dims.MinY = 0;
        Galaxy.Universe().Dims.MaxY = 1000;
        Galaxy.Universe().SystemsByID.assign(100, nullptr);
        // The extent starts inside out, so the first system added replaces it and each later one
        // only widens it. normalisesEachAxisOnItsOwn sees it end as the box of its three systems.
        Galaxy.Universe().MapExtent = TIntRect{2147483647, 2147483647, -2147483647, -2147483647};
        Region = Galaxy.Universe().AddRegion(10000001, "R", 0);
        Constellation = Galaxy.Universe().AddConstellation(20000001, "C");
        // The constellation and region are linked both ways by hand, and Add files each system
        // under their ids 20000001 and 10000001.
        Constellation->Region = Region;
        Region->Constellations.append(Constellation);
    }
    // Adds system 30000000 + n, named "S<n>", at database coordinates x and z. The map's X comes
    // from x and its Y from z, each scaled by that axis's dims.
    TSystem* Add(int n, long double x, long double z)
    {
        return Galaxy.Universe().AddSystem(30000000 + n, QStringLiteral("S%1").arg(n), 1, 1, -1,
                                           0.5, 20000001, 10000001, x, z, 0);
    }
};

} // namespace

// Registers TIntRect with Qt's metatype system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(TIntRect)

class TestProjection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalisesEachAxisOnItsOwn()
    {
        TGrid g;
        // Only Z is stretched to 0..2000, so z = 250 normalises to 250 / 2000 × 1000000 = 125000,
        // while x = 250 still gives 250000.
        g.Galaxy.Universe().Dims.MaxZ = 2000;
        TSystem* s = g.Add(1, 250, 250);
        QCOMPARE(s->MapX, 250000);
        QCOMPARE(s->MapY, 125000);
        g.Add(2, 0, 0);
        g.Add(3, 1000, 2000);
        QCOMPARE(g.Galaxy.Universe().MapExtent, (TIntRect{0, 0, 1000000, 1000000}));
        // Axis 2 still maps 1000 to 1000000: the wider Z range did not change its scale.
        QCOMPARE(g.Galaxy.Universe().NormalizeCoordinate(2, 1000), 1000000);
    }

    void resetViewAndZoomSteps()
    {
        TGrid g;
        g.Galaxy.Universe().MapExtent = TIntRect{0, 0, 1000000, 1000000};
        // ResetView frames the extent with a 50000 margin on every side, 5% of its 1000000 width.
        // That gives a 1100000-wide view, shown as 110%.
        g.Galaxy.View().ResetView();
        QCOMPARE(g.Galaxy.View().ViewRect, (TIntRect{-50000, -50000, 1050000, 1050000}));
        QCOMPARE(g.Galaxy.View().ZoomPercent, 110);
        // Each step divides the width by 1.5 and rounds: 1100000 / 1.5 = 733333.3 gives 733333,
        // then 488888.7 gives 488889. The percents are these widths as a share of 1000000,
        // rounded: 733333 gives 73 and 144856 gives 14.
        const int widths[] = {733333, 488889, 325926, 217284, 144856};
        const int percents[] = {73, 49, 33, 22, 14};
        const int diameters[] = {0, 1, 1, 2, 3};
        // Zooming about the view's corner keeps that corner; the width is
        // then exactly the rounded quotient.
        for (int i = 0; i < 5; ++i) {
            g.Galaxy.View().ZoomAt(g.Galaxy.View().ViewRect.Left, g.Galaxy.View().ViewRect.Top,
                                   1.5);
            QCOMPARE(g.Galaxy.View().ViewRect.Right - g.Galaxy.View().ViewRect.Left, widths[i]);
            QCOMPARE(g.Galaxy.View().ZoomPercent, percents[i]);
            g.Galaxy.View().NoteSystemDrawn();
            QCOMPARE(g.Galaxy.View().SystemDiameter, diameters[i]);
        }
    }

    void zoomAtKeepsThePointAndAWidth()
    {
        TGrid g;
        g.Galaxy.Universe().MapExtent = TIntRect{0, 0, 1000000, 1000000};
        g.Galaxy.View().ResetView();
        const int32_t sx = 200, sy = 300;
        // Screen pixel (200, 300) is turned into map units, so the zoom below can be checked to
        // keep that same map point under the same pixel.
        const int32_t wx = g.Galaxy.View().WorldX(sx), wy = g.Galaxy.View().WorldY(sy);
        g.Galaxy.View().ZoomAt(wx, wy, 2.0);
        // Integer rounding of the view rect lets the point drift by at most one pixel on each
        // axis.
        QVERIFY(qAbs(g.Galaxy.View().ScreenX(wx) - sx) <= 1);
        QVERIFY(qAbs(g.Galaxy.View().ScreenY(wy) - sy) <= 1);
        // However deep the zoom, the view keeps a positive size.
        for (int i = 0; i < 60; ++i) {
            g.Galaxy.View().ZoomAt(wx, wy, 1.5);
            QVERIFY(g.Galaxy.View().ViewRect.Right > g.Galaxy.View().ViewRect.Left);
            QVERIFY(g.Galaxy.View().ViewRect.Bottom > g.Galaxy.View().ViewRect.Top);
        }
        // The deepest view is at most 2 units wide, yet still more than zero.
        QVERIFY(g.Galaxy.View().ViewRect.Right - g.Galaxy.View().ViewRect.Left <= 2);
        const TIntRect before = g.Galaxy.View().ViewRect;
        g.Galaxy.View().ZoomAt(wx, wy, 0); // refused: the view would turn inside out
        // A negative factor is refused as well, so neither call moves the view.
        g.Galaxy.View().ZoomAt(wx, wy, -2);
        QCOMPARE(g.Galaxy.View().ViewRect, before);
    }

    void zeroSizedSelectionChangesNothing_data()
    {
        // Each row is a selected rectangle with one side of zero length: Left equals Right, or Top
        // equals Bottom.
        QTest::addColumn<TIntRect>("rect");
        QTest::newRow("zero width") << TIntRect{100, 100, 100, 900};
        QTest::newRow("zero height") << TIntRect{100, 500, 900, 500};
    }

    void zeroSizedSelectionChangesNothing()
    {
        QFETCH(TIntRect, rect);
        TGrid g;
        g.Galaxy.View().ViewRect = TIntRect{0, 0, 1000, 1000};
        const int redraws = g.Host.Redraws;
        // A degenerate selection must neither change the view nor ask the host for a redraw.
        g.Galaxy.View().ZoomToRect(rect, 0);
        QCOMPARE(g.Galaxy.View().ViewRect, (TIntRect{0, 0, 1000, 1000}));
        QCOMPARE(g.Host.Redraws, redraws);
    }

    void keepAspectUsesTheSmallerSide()
    {
        TGrid g; // 800 x 600: the view's 600-pixel square stands in the middle
        g.Galaxy.View().ViewRect = TIntRect{0, 0, 1000000, 1000000};
        // The 1000000-wide view maps onto the 600-pixel square that starts at x = 100. World 0
        // lands at 100 and 1000000 at 100 + 600 = 700. Y has no offset, since the surface is 600
        // tall.
        QCOMPARE(g.Galaxy.View().ScreenX(0), 100);
        QCOMPARE(g.Galaxy.View().ScreenX(1000000), 700);
        QCOMPARE(g.Galaxy.View().ScreenY(1000000), 600);
        // Hit tests and the map under the mouse go through the same offset.
        QCOMPARE(g.Galaxy.View().WorldX(100), 0);
        QCOMPARE(g.Galaxy.View().WorldX(700), 1000000);
        TSystem* beyond = g.Add(1, 1150, 500); // x = 790 on the surface
        QCOMPARE(g.Galaxy.View().ScreenX(beyond->MapX), 790);
        // MapX 1150000 is past the view's right edge, yet its pixel 790 is still on the 800-wide
        // surface. So the system counts as visible and is hit at (790, 300), where z = 500 gives Y
        // 300.
        QVERIFY(g.Galaxy.View().IsSystemVisible(beyond));
        g.Galaxy.View().SystemDiameter = 4;
        QCOMPARE(g.Galaxy.View().SystemAt(790, 300), beyond);
        // Without the aspect kept, each axis is stretched on its own: X over all 800 pixels and Y
        // over 600, with no offset.
        g.Galaxy.Options().Set(TMapOption::KeepAspect, false);
        QCOMPARE(g.Galaxy.View().ScreenX(1000000), 800);
        QCOMPARE(g.Galaxy.View().WorldX(800), 1000000);
        QCOMPARE(g.Galaxy.View().WorldY(600), 1000000);
        // Hiding the system's region makes it invisible even though it lies on the surface.
        beyond->Region->Visible = false;
        QVERIFY(!g.Galaxy.View().IsSystemVisible(beyond));
    }

    // Dragging the map moves it with the mouse, offset or not.
    void panFollowsTheMouse()
    {
        TGrid g;                                                   // 800 x 600
        g.Galaxy.View().ViewRect = TIntRect{0, 0, 600000, 600000}; // 1000 units a pixel
        // Pressing at (400, 300) and moving to (430, 280) drags by +30 and -20 pixels. At 1000
        // units a pixel the view shifts by -30000 and +20000, and the 100-pixel offset cancels out
        // of the difference.
        g.Galaxy.Input().MapMouseDown(Qt::LeftButton, Qt::NoModifier, 400, 300);
        const int32_t under = g.Galaxy.View().WorldX(400);
        g.Galaxy.Input().MapMouseMove(Qt::LeftButton, Qt::NoModifier, 430, 280);
        QCOMPARE(g.Galaxy.View().WorldX(430), under);
        QCOMPARE(g.Galaxy.View().ViewRect, (TIntRect{-30000, 20000, 570000, 620000}));
    }

    // "-" and the wheel stop at the legend's 25%, however often they are used.
    void zoomOutIsBounded()
    {
        TGrid g;
        g.Galaxy.Universe().MapExtent = TIntRect{0, 0, 1000000, 1000000};
        g.Galaxy.View().ResetView();
        // From the 1100000-wide reset view, dividing by 0.66 passes 4400000 within four steps
        // (1666667, 2525253, 3826141, 5797183), so the later steps only meet the cap.
        for (int i = 0; i < 20; ++i)
            g.Galaxy.View().ZoomAboutCentre(0.66);
        // The cap is 4400000, four times the reset view's width.
        QCOMPARE(g.Galaxy.View().ViewRect.Right - g.Galaxy.View().ViewRect.Left, 4400000);
        // ZoomPercent is brought up to date before it is compared with the limit.
        g.Galaxy.View().UpdateZoomPercent();
        QCOMPARE(g.Galaxy.View().ZoomPercent, TMapView::MaxZoomOutPercent);
        g.Galaxy.View().ZoomAboutCentre(1.5); // and zooming in still works from there
        QVERIFY(g.Galaxy.View().ViewRect.Right - g.Galaxy.View().ViewRect.Left < 4400000);
    }

    void zoomAboutTheMiddleOfTheShownMap_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<bool>("dragZoom");
        QTest::addColumn<QPoint>("middle");
        QTest::newRow("wide") << 1000 << 600 << true << false << QPoint(500, 300);
        QTest::newRow("wide, drag zoom") << 1000 << 600 << true << true << QPoint(500, 300);
        QTest::newRow("tall") << 600 << 1000 << true << false << QPoint(300, 500);
        QTest::newRow("tall, drag zoom") << 600 << 1000 << true << true << QPoint(300, 500);
        QTest::newRow("square") << 600 << 600 << true << false << QPoint(300, 300);
        QTest::newRow("wide, aspect not kept") << 1000 << 600 << false << true << QPoint(500, 300);
    }
    void zoomAboutTheMiddleOfTheShownMap()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(bool, keepAspect);
        QFETCH(bool, dragZoom);
        QFETCH(QPoint, middle);
        TGrid g;
        g.Surface.W = w;
        g.Surface.H = h;
        // Systems at the two corners make the extent 0..1000000, whose middle 500000 is the point
        // tracked on screen.
        g.Add(1, 0, 0);
        g.Add(2, 1000, 1000);
        g.Galaxy.Options().Set(TMapOption::KeepAspect, keepAspect);
        g.Galaxy.View().ResetView();
        // Gives the pixel where the universe's middle is drawn. It should stay at the surface's
        // centre through every zoom.
        const auto shownAt = [&g] {
            return QPoint(g.Galaxy.View().ScreenX(500000), g.Galaxy.View().ScreenY(500000));
        };
        QCOMPARE(shownAt(), middle);
        QCOMPARE(g.Galaxy.View().CentreX(), 500000);
        QCOMPARE(g.Galaxy.View().CentreY(), 500000);
        for (int step = 0; step < 4; ++step) {
            const int width = g.Galaxy.View().ViewRect.Right - g.Galaxy.View().ViewRect.Left;
            if (dragZoom) {
                // Both buttons, 10 pixels up, on empty map: in by 1.2.
                g.Galaxy.Input().MapMouseDown(Qt::LeftButton, Qt::NoModifier, 5, 20);
                QVERIFY(!g.Galaxy.Input().SelectedSystem);
                g.Galaxy.Input().MapMouseMove(Qt::LeftButton | Qt::RightButton, Qt::NoModifier, 5,
                                              10);
            } else {
                g.Galaxy.View().ZoomAboutCentre(1.5);
            }
            QVERIFY(g.Galaxy.View().ViewRect.Right - g.Galaxy.View().ViewRect.Left < width);
            // The universe's middle keeps its place on the screen.
            QVERIFY2((shownAt() - middle).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("step %1: %2,%3")
                                    .arg(step)
                                    .arg(shownAt().x())
                                    .arg(shownAt().y())));
        }
        // Zooming out by 0.66 must keep the middle in place too.
        g.Galaxy.View().ZoomAboutCentre(0.66);
        QVERIFY((shownAt() - middle).manhattanLength() <= 2);
    }

    void zoomToRectSquaresTheView()
    {
        TGrid g;
        // The corners are put in order to 0..1000 by 0..2000. The taller side wins, so the width
        // grows to 2000 about x = 500, giving -500..1500.
        g.Galaxy.View().ZoomToRect(TIntRect{1000, 2000, 0, 0}, 0); // corners in any order
        QCOMPARE(g.Galaxy.View().ViewRect, (TIntRect{-500, 0, 1500, 2000}));
        QCOMPARE(g.Galaxy.View().SelectionRect.Left, 2147483647);
    }

    void hitTestTakesTheFirstInListOrder()
    {
        TGrid g;
        // The first system sits 3 database units right of the second: 3000 map units, or 1.8
        // pixels at 600 pixels per 1000000. So both are within reach of a click on the second.
        TSystem* first = g.Add(1, 503, 500);
        TSystem* second = g.Add(2, 500, 500);
        g.Galaxy.View().ViewRect = TIntRect{0, 0, 1000000, 1000000};
        g.Galaxy.View().SystemDiameter = 4; // radius 4 pixels
        const int32_t x = g.Galaxy.View().ScreenX(second->MapX),
                      y = g.Galaxy.View().ScreenY(second->MapY);
        // Both are in range, and SystemAt returns the first in list order even though the second
        // is nearer.
        QCOMPARE(g.Galaxy.View().SystemAt(x, y), first);
        QCOMPARE(g.Galaxy.View().SystemAt(x - 4, y), second); // only the second is in range
        // Ten pixels to the left is out of reach of both.
        QCOMPARE(g.Galaxy.View().SystemAt(x - 10, y), nullptr);
    }

    void routeAndRegionRects()
    {
        TGrid g;
        TSystem* a = g.Add(1, 100, 200);
        TSystem* b = g.Add(2, 300, 50);
        // These rects run from the lowest coordinate to one past the highest. X 100000..300000
        // becomes 100000..300001, and Y 50000..200000 becomes 50000..200001.
        QCOMPARE(g.Galaxy.View().ConstellationRect(g.Constellation),
                 (TIntRect{100000, 50000, 300001, 200001}));
        QCOMPARE(g.Galaxy.View().RegionRect(g.Region), (TIntRect{100000, 50000, 300001, 200001}));
        g.Galaxy.Router().RoutePath.Add(a->Name, a);
        QCOMPARE(g.Galaxy.Router().RouteRect(),
                 g.Galaxy.Universe().MapExtent); // one system is no route
        g.Galaxy.Router().RoutePath.Add(b->Name, b);
        // The route rect bounds the two systems without the extra unit that the constellation and
        // region rects add.
        QCOMPARE(g.Galaxy.Router().RouteRect(), (TIntRect{100000, 50000, 300000, 200000}));
    }

    void zoomToSystemAndPan()
    {
        TGrid g;
        TSystem* s = g.Add(1, 500, 250);
        g.Galaxy.View().ZoomToSystem(s);
        // Alone: the narrowest view, the system in its middle.
        QCOMPARE(g.Galaxy.View().ViewRect.Right - g.Galaxy.View().ViewRect.Left,
                 TMapView::MinSystemZoomWidth);
        QCOMPARE((g.Galaxy.View().ViewRect.Left + g.Galaxy.View().ViewRect.Right) / 2, 500000);
        const TIntRect before = g.Galaxy.View().ViewRect;
        // Pan adds its arguments to all four edges in map units, not pixels.
        g.Galaxy.View().Pan(10, -20);
        QCOMPARE(g.Galaxy.View().ViewRect, (TIntRect{before.Left + 10, before.Top - 20,
                                                     before.Right + 10, before.Bottom - 20}));
    }

    // Zooming to a system shows the systems it has jumps to, not the system
    // alone; a far jump does not zoom the view out to the whole map.
    void zoomToSystemShowsItsNeighbours_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dz");
        QTest::addColumn<bool>("neighbourShown");
        // dx and dz are database units, so 10 gives 10000 map units. 400 puts the neighbour 400000
        // units away, too far for it to fit.
        QTest::newRow("near") << 10 << 5 << true;
        QTest::newRow("farther, up") << 0 << -40 << true;
        QTest::newRow("across the map") << 400 << 0 << false;
    }
    void zoomToSystemShowsItsNeighbours()
    {
        QFETCH(int, dx);
        QFETCH(int, dz);
        QFETCH(bool, neighbourShown);
        TGrid g;
        TSystem* s = g.Add(1, 500, 500);
        TSystem* n = g.Add(2, 500 + dx, 500 + dz);
        // The system's Jumps list owns the new jump through its unique_ptr.
        s->Jumps.push_back(std::make_unique<TJump>(n));
        g.Galaxy.View().ZoomToSystem(s);
        QVERIFY(g.Galaxy.View().ViewRect.Right - g.Galaxy.View().ViewRect.Left <=
                TMapView::MaxSystemZoomWidth);
        QCOMPARE(g.Galaxy.View().IsSystemVisible(n), neighbourShown);
        QCOMPARE(g.Galaxy.View().ScreenX(s->MapX), 400); // the middle of the 800 x 600 surface
        QCOMPARE(g.Galaxy.View().ScreenY(s->MapY), 300);
    }
};

// Runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestProjection)
#include "tst_projection.moc"
