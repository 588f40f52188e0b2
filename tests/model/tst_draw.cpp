// The 2D map drawn into a plain image: what lands on which pixels.
#include "mapgalaxy.h"
#include "model/colors.h"

#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// True when some pixel of Area satisfies Match.
bool AnyPixel(const QImage& Image, QRect Area, const std::function<bool(QColor)>& Match)
{
    Area = Area.intersected(Image.rect());
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (Match(Image.pixelColor(x, y)))
                return true;
    return false;
}

bool AnyPixel(const QImage& Image, QRect Area, TColor Color)
{
    return AnyPixel(Image, Area, [Color](QColor c) { return FromQColor(c) == Color; });
}

// Text is smoothed: its pixels are the colour at any brightness.
std::function<bool(QColor)> Hue(TColor Color)
{
    return [Color](QColor c) {
        if (c.value() < 90)
            return false;
        const QColor want = ToQColor(Color);
        const double scale = double(c.value()) / want.value();
        return std::abs(c.red() - want.red() * scale) < 40 &&
               std::abs(c.green() - want.green() * scale) < 40 &&
               std::abs(c.blue() - want.blue() * scale) < 40;
    };
}

QRect Around(QPoint p, int r)
{
    return QRect(p.x() - r, p.y() - r, 2 * r + 1, 2 * r + 1);
}

} // namespace

class TestDraw : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markersInRegionOrSecurityColour_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("zoomed");
        QTest::addColumn<bool>("rgb32"); // else a 24-bit buffer, drawn through the painter alone
        QTest::newRow("region, pixel") << 0 << false << true;
        QTest::newRow("region, disc") << 0 << true << true;
        QTest::newRow("security, pixel") << 2 << false << true;
        QTest::newRow("security, disc") << 2 << true << true;
        QTest::newRow("region, pixel, 24-bit") << 0 << false << false;
    }
    void markersInRegionOrSecurityColour()
    {
        QFETCH(int, mode);
        QFETCH(bool, zoomed);
        QFETCH(bool, rgb32);
        TMapGalaxy m;
        if (!rgb32)
            m.Surface.Buffer = QImage(500, 500, QImage::Format_RGB888);
        m.Galaxy.Options().Set(TMapOption::SystemColorMode, mode);
        if (zoomed)
            m.CloseUp(m.B);
        else
            m.Galaxy.Redraw();
        const TColor want = mode == 0 ? TMapGalaxy::R1Color : m.B->SecurityColorValue;
        QCOMPARE(m.Pixel(m.At(m.B)), want);
        if (zoomed) // a disc of e = 10 pixels
            QCOMPARE(m.Pixel(m.At(m.B) + QPoint(6, 6)), want);
        else
            // (the name stands to the bottom right)
            QCOMPARE(m.Pixel(m.At(m.B) + QPoint(-2, -2)),
                     m.Galaxy.Universe().Palette().MapColors().Galaxy);
        QCOMPARE(m.Host.Redraws > 0, true);
    }

    // Markers land on the pixel the hit test computes, halves rounded to even.
    void markersSitWhereTheProjectionPutsThem_data()
    {
        QTest::addColumn<int>("delta"); // map units from the view's corner
        QTest::addColumn<int>("pixel");
        QTest::newRow("2.5 pixels") << 2560 << 2;
        QTest::newRow("3.5 pixels") << 3584 << 4;
        QTest::newRow("100.25 pixels") << 102656 << 100;
    }
    void markersSitWhereTheProjectionPutsThem()
    {
        QFETCH(int, delta);
        QFETCH(int, pixel);
        TMapGalaxy m;
        m.Surface.W = m.Surface.H = 512;
        m.Surface.CreateCanvas();
        // 524288 map units on 512 pixels: exactly 1024 units a pixel.
        const int32_t left = m.A->MapX - delta, top = m.A->MapY - delta;
        m.Galaxy.View().ViewRect = TIntRect{left, top, left + 524288, top + 524288};
        m.Galaxy.Redraw();
        QCOMPARE(m.At(m.A), QPoint(pixel, pixel));
        QCOMPARE(m.Pixel(pixel, pixel), TMapGalaxy::R1Color);
        QCOMPARE(m.Pixel(pixel + 1, pixel + 1), m.Galaxy.Universe().Palette().MapColors().Galaxy);
        QCOMPARE(m.Pixel(pixel - 1, pixel - 1), m.Galaxy.Universe().Palette().MapColors().Galaxy);
    }

    void jumpColours_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected"); // a colour key, or a system whose security colour
        QTest::newRow("inside a constellation") << 1 << "A"
                                                << "B"
                                                << "SysJump";
        QTest::newRow("between constellations") << 1 << "B"
                                                << "C"
                                                << "ConstJump";
        QTest::newRow("between regions") << 1 << "C"
                                         << "D"
                                         << "RegionJump";
        // Each jump is drawn from both ends; the end listed first is drawn last.
        QTest::newRow("security, A first") << 2 << "A"
                                           << "B"
                                           << "A";
        QTest::newRow("security, C first") << 2 << "C"
                                           << "D"
                                           << "C";
    }
    void jumpColours()
    {
        QFETCH(int, mode);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        TMapGalaxy m;
        m.Galaxy.Options().Set(TMapOption::JumpColorMode, mode);
        m.Galaxy.Redraw();
        const QPoint mid = (m.At(m.Galaxy.Universe().FindSystemByName(from)) +
                            m.At(m.Galaxy.Universe().FindSystemByName(to))) /
                           2;
        const TMapColors& c = m.Galaxy.Universe().Palette().MapColors();
        const TColor want =
            expected == "SysJump"     ? c.SysJump
            : expected == "ConstJump" ? c.ConstJump
            : expected == "RegionJump"
                ? c.RegionJump
                : m.Galaxy.Universe().FindSystemByName(expected)->SecurityColorValue;
        QCOMPARE(m.Pixel(mid), want);
    }

    void noJumpsUntilLoadedOrWhileDragging()
    {
        TMapGalaxy m;
        const QPoint mid = (m.At(m.A) + m.At(m.B)) / 2;
        m.Galaxy.Universe().Loader().Universe().Loader().JumpsLoaded = false;
        m.Galaxy.Redraw();
        QCOMPARE(m.Pixel(mid), m.Galaxy.Universe().Palette().MapColors().Galaxy);
        m.Galaxy.Universe().Loader().Universe().Loader().JumpsLoaded = true;
        m.Galaxy.Input().Dragging = true;
        m.Galaxy.Redraw();
        QCOMPARE(m.Pixel(mid), m.Galaxy.Universe().Palette().MapColors().Galaxy);
        m.Galaxy.Input().Dragging = false;
        m.Galaxy.Options().Set(TMapOption::ShowJumps, false);
        m.Galaxy.Redraw();
        QCOMPARE(m.Pixel(mid), m.Galaxy.Universe().Palette().MapColors().Galaxy);
        m.Galaxy.Options().Set(TMapOption::ShowJumps, true);
        m.Galaxy.Redraw();
        QCOMPARE(m.Pixel(mid), m.Galaxy.Universe().Palette().MapColors().SysJump);
    }

    void hotRing_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<bool>("zoomed");
        QTest::newRow("ring") << true << true;
        QTest::newRow("neighbour pixels") << true << false;
        QTest::newRow("not tracking, zoomed") << false << true;
        QTest::newRow("not tracking, pixel") << false << false;
    }
    void hotRing()
    {
        QFETCH(bool, tracking);
        QFETCH(bool, zoomed);
        TMapGalaxy m;
        m.Galaxy.Options().Set(TMapOption::HotTrackSystems, tracking);
        m.Galaxy.Input().HotSystem = m.A;
        if (zoomed)
            m.CloseUp(m.A);
        else
            m.Galaxy.Redraw();
        const QPoint a = m.At(m.A);
        const TColor over = m.Galaxy.Universe().Palette().MapColors().MouseOver;
        if (zoomed) { // e = 10: the ring lies 14 pixels out
            QCOMPARE(AnyPixel(m.Image(), QRect(a.x() - 16, a.y() - 1, 4, 3), over), tracking);
            QCOMPARE(
                m.Pixel(a + QPoint(0, -12)),
                m.Galaxy.Universe().Palette().MapColors().Galaxy); // filled with the background
        } else {
            QCOMPARE(m.Pixel(a + QPoint(1, 1)) == over, tracking);
            QCOMPARE(m.Pixel(a + QPoint(-1, 0)) == over, tracking);
        }
        QCOMPARE(m.Pixel(a), TMapGalaxy::R1Color);
    }

    // The static layers are kept as a picture between redraws; every kind of
    // change of what they show must drop it, so that the next redraw, which
    // reuses a kept picture, shows the change.
    void changesDropTheKeptPicture_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("view") << "view";
        QTest::newRow("option") << "option";
        QTest::newRow("colour") << "colour";
        QTest::newRow("route") << "route";
        QTest::newRow("region edited") << "region";
        QTest::newRow("character") << "character";
    }
    void changesDropTheKeptPicture()
    {
        QFETCH(QString, change);
        TMapGalaxy m;
        m.CloseUp(m.A); // e = 10
        const TMapColors& c = m.Galaxy.Universe().Palette().MapColors();
        const QPoint a = m.At(m.A);
        const QPoint east = a + QPoint(30, 0);     // on the jump A - B, clear of names
        const QPoint empty = a + QPoint(-60, -60); // nothing there
        QCOMPARE(m.Pixel(east), c.SysJump);
        QVERIFY(m.Galaxy.Renderer().HasValidPicture());
        const int paints = m.Galaxy.Renderer().StaticPaints();

        std::function<bool()> shown;
        if (change == "view") {
            m.CloseUp(m.B);
            const QPoint b = m.At(m.B);
            shown = [&m, b] { return m.Pixel(b + QPoint(6, 6)) == TMapGalaxy::R1Color; };
        } else if (change == "option") {
            m.Galaxy.Options().Set(TMapOption::ShowJumps, false);
            shown = [&] { return m.Pixel(east) == c.Galaxy; };
        } else if (change == "colour") {
            m.Galaxy.Universe().Palette().Colors().SetColor("Galaxy", 0x203040);
            m.Galaxy.ApplyColors();
            shown = [&] { return m.Pixel(empty) == TColor(0x203040); };
        } else if (change == "route") {
            TRoute route;
            for (TSystem* s : {m.A, m.B})
                route.Add(s->Name, TRouteSystem{s});
            m.Galaxy.Router().ShowRoute(route, false); // no redraw of its own
            shown = [&] { return m.Pixel(east) == c.Route; };
        } else if (change == "region") {
            m.Galaxy.SetRegionColor(m.R1, TMapGalaxy::R2Color);
            shown = [&] { return m.Pixel(a + QPoint(6, 6)) == TMapGalaxy::R2Color; };
        } else {
            m.Galaxy.Universe().CharacterLocations().Set("First", m.A->Name, false);
            shown = [&] { return m.Pixel(a + QPoint(0, 12)) == c.Character; };
        }
        m.Galaxy.Renderer().Redraw();
        QVERIFY(shown());
        QVERIFY(m.Galaxy.Renderer().StaticPaints() > paints);
    }

    // A hot-tracking move paints the ring over the kept picture: the static
    // layers are not painted again, and leaving the system restores the picture.
    void hotMovesPaintOverTheKeptPicture()
    {
        TMapGalaxy m;
        m.Galaxy.Options().Set(TMapOption::HotTrackSystems, true);
        m.Galaxy.Options().Set(TMapOption::NameMode, int(TNameMode::Always));
        m.CloseUp(m.A);
        const QPoint a = m.At(m.A);
        const QPoint beside = a + QPoint(60, 60); // in A's region, on no system
        m.Galaxy.Input().MapMouseMove(Qt::NoButton, Qt::NoModifier, beside.x(), beside.y());
        const QImage before = m.Image().copy();
        const int paints = m.Galaxy.Renderer().StaticPaints();
        const TColor over = m.Galaxy.Universe().Palette().MapColors().MouseOver;
        const int redraws = m.Host.Redraws;

        m.Galaxy.Input().MapMouseMove(Qt::NoButton, Qt::NoModifier, a.x(), a.y());
        QCOMPARE(m.Host.Redraws, redraws + 1);
        QVERIFY(AnyPixel(m.Image(), QRect(a.x() - 16, a.y() - 1, 4, 3), over));
        QCOMPARE(m.Pixel(a), TMapGalaxy::R1Color);
        // The name, drawn again over the ring's background.
        QVERIFY(
            AnyPixel(m.Image(), QRect(a.x() + 10, a.y() + 10, 30, 20), Hue(TMapGalaxy::R1Color)));

        m.Galaxy.Input().MapMouseMove(Qt::NoButton, Qt::NoModifier, beside.x(), beside.y());
        QCOMPARE(m.Host.Redraws, redraws + 2);
        QCOMPARE(m.Galaxy.Renderer().StaticPaints(), paints);
        QCOMPARE(m.Image(), before);
    }

    void exclusionRingAndBand_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("avoided") << AvoidedThreshold << false;
        QTest::newRow("blocked") << BlockedThreshold << true;
    }
    void exclusionRingAndBand()
    {
        QFETCH(int, threshold);
        QFETCH(bool, blocked);
        TMapGalaxy m;
        m.A->SetThreshold(threshold);
        m.CloseUp(m.A); // e = 10
        const TColor mark = blocked ? m.Galaxy.Universe().Palette().MapColors().Block
                                    : m.Galaxy.Universe().Palette().MapColors().Avoid;
        const QPoint a = m.At(m.A);
        QCOMPARE(m.Pixel(a + QPoint(9, 0)), mark); // ring
        QCOMPARE(m.Pixel(a), mark);                // band through the centre
        QCOMPARE(m.Pixel(a + QPoint(-4, 4)),
                 m.Galaxy.Universe().Palette().MapColors().Galaxy == mark ? mark
                                                                          : TMapGalaxy::R1Color);
        QCOMPARE(m.Pixel(a + QPoint(4, -4)), TMapGalaxy::R1Color); // outer colour off the band
    }

    void routeLegsMarkersAndLegend_data()
    {
        QTest::addColumn<int>("jumpMode");
        QTest::newRow("route colour") << 1;
        QTest::newRow("security colour") << 2;
    }
    void routeLegsMarkersAndLegend()
    {
        QFETCH(int, jumpMode);
        TMapGalaxy m;
        m.Galaxy.Options().Set(TMapOption::JumpColorMode, jumpMode);
        const TMapColors& c = m.Galaxy.Universe().Palette().MapColors();
        m.Galaxy.Redraw();
        // Without a route only the zoom line: nothing above the last line.
        QVERIFY(!AnyPixel(m.Image(), QRect(5, 400, 50, 60), Hue(c.Legend1)));
        QVERIFY(AnyPixel(m.Image(), QRect(5, 470, 50, 30), Hue(c.Legend1)));
        QVERIFY(AnyPixel(m.Image(), QRect(60, 470, 60, 30), Hue(c.Legend2)));

        m.SetRoute({m.A, m.B, m.C});
        m.Galaxy.Redraw();
        const QPoint mid = (m.At(m.A) + m.At(m.B)) / 2;
        QCOMPARE(m.Pixel(mid), jumpMode == 1 ? c.Route : m.B->SecurityColorValue);
        QCOMPARE(m.Pixel(m.At(m.A)), c.Route);
        QVERIFY(AnyPixel(m.Image(), QRect(5, 400, 50, 60), Hue(c.Legend1)));
        QVERIFY(AnyPixel(m.Image(), QRect(60, 400, 60, 60), Hue(c.Legend2)));

        // Zoomed in: the start has a lime centre, the finish a red one.
        m.CloseUp(m.A);
        QCOMPARE(m.Pixel(m.At(m.A)), TColor(0x00FF00));
        QCOMPARE(m.Pixel(m.At(m.A) + QPoint(-10, 0)), c.Route);
        m.CloseUp(m.C);
        QCOMPARE(m.Pixel(m.At(m.C)), TColor(0x0000FF));
    }

    void legendStepsAsideFromTheRoute()
    {
        TMapGalaxy m;
        const TMapColors& c = m.Galaxy.Universe().Palette().MapColors();
        const QRect bottomLeft(0, 380, 130, 120), bottomRight(370, 380, 130, 120);
        // A route that ends where the legend stands: the legend moves to
        // the bottom right; the route's systems stay in sight.
        m.D->MapX = 30000;
        m.D->MapY = 960000; // pixel (15, 480)
        m.SetRoute({m.C, m.D});
        m.Galaxy.Redraw();
        QVERIFY(!AnyPixel(m.Image(), bottomLeft.adjusted(30, 0, 0, 0), Hue(c.Legend1)));
        QVERIFY(AnyPixel(m.Image(), bottomRight, Hue(c.Legend1)));
        QVERIFY(AnyPixel(m.Image(), bottomRight, Hue(c.Legend2)));
        // Both lower corners taken: the top left.
        m.E->MapX = 990000;
        m.E->MapY = 990000;
        m.SetRoute({m.C, m.D, m.E});
        m.Galaxy.Redraw();
        QVERIFY(!AnyPixel(m.Image(), bottomRight.adjusted(0, 0, -30, 0), Hue(c.Legend1)));
        QVERIFY(AnyPixel(m.Image(), QRect(0, 0, 130, 120), Hue(c.Legend1)));
    }

    // The legend, the characters' names and the system names never cover
    // each other: a name that would steps to another corner of its marker,
    // or is left out.  Route names come before the others.
    void namesStepAsideFromTheLegendCharactersAndEachOther_data()
    {
        QTest::addColumn<bool>("route");
        QTest::newRow("no route") << false;
        QTest::newRow("route through the crowd") << true;
    }
    void namesStepAsideFromTheLegendCharactersAndEachOther()
    {
        QFETCH(bool, route);
        TMapGalaxy m;
        m.D->MapX = 20000;
        m.D->MapY = 940000; // pixel (10, 470): its name would stand on the legend
        // A crowd about B: four systems a pixel or two apart.
        TSystem* crowd[] = {m.System(6, "Fa", 0.5, 20000001, 10000001, 404, 102),
                            m.System(7, "Gb", 0.5, 20000001, 10000001, 398, 104),
                            m.System(8, "Hc", 0.5, 20000001, 10000001, 402, 96)};
        // H up and left of C: its name would run under C's character.
        TSystem* h = m.System(9, "Hotel", 0.5, 20000002, 10000001, 320, 340);
        m.Galaxy.Universe().CharacterLocations().Set("Pilotname", m.C->Name, false);
        if (route)
            m.SetRoute({m.A, m.B, crowd[0], m.C});
        m.Galaxy.Redraw();

        const auto& labels = m.Galaxy.Renderer().Labels();
        const QRect legend = m.Galaxy.Renderer().LegendBox();
        QVERIFY(!legend.isNull());
        QStringList names;
        for (size_t i = 0; i < labels.size(); ++i) {
            names << labels[i].Text;
            QVERIFY2(!labels[i].Box.intersects(legend), qPrintable(labels[i].Text));
            for (size_t j = i + 1; j < labels.size(); ++j)
                QVERIFY2(!labels[i].Box.intersects(labels[j].Box),
                         qPrintable(labels[i].Text + " / " + labels[j].Text));
        }
        // Those with room keep their names: Hotel stepped aside from the
        // character, E from the surface's corner, and D from the legend
        // while it is one line high (the route's figures leave D no room).
        QList<const TSystem*> named{h, m.E};
        if (!route)
            named << m.D;
        for (const TSystem* s : named)
            QVERIFY2(names.contains(s->Name), qPrintable(s->Name));
        QVERIFY(names.contains("Pilotname"));
        if (route) // every route system is named, in the route's own kind
            for (const TSystem* s : {m.A, m.B, crowd[0], m.C})
                QVERIFY(std::any_of(labels.begin(), labels.end(), [&](const auto& l) {
                    return l.Text == s->Name && l.Kind == TMapRenderer::TLabelKind::RouteName;
                }));
        // The names seen are those written: D's name is not on the legend.
        QVERIFY(
            AnyPixel(m.Image(), legend, Hue(m.Galaxy.Universe().Palette().MapColors().Legend1)));
    }

    void namesReadWhenARegionFillsTheView_data()
    {
        QTest::addColumn<int>("nameMode");
        QTest::addColumn<bool>("names");
        QTest::newRow("smart") << int(TNameMode::Smart) << true;
        QTest::newRow("hidden") << int(TNameMode::Hidden) << false;
    }
    void namesReadWhenARegionFillsTheView()
    {
        // Five small markers in view: smart names show them, in at least
        // the smallest readable size and with a dark shadow.
        QFETCH(int, nameMode);
        QFETCH(bool, names);
        TMapGalaxy m;
        m.Galaxy.Options().Set(TMapOption::NameMode, nameMode);
        m.Galaxy.Redraw();
        const QRect label(m.At(m.B).x() + 1, m.At(m.B).y() + 1, 20, 14);
        QCOMPARE(AnyPixel(m.Image(), label, Hue(m.B->Region->Color)), names);
    }

    void oneSystemRouteHasARedCentreAndNoLeg()
    {
        TMapGalaxy m;
        m.SetRoute({m.B});
        m.CloseUp(m.B);
        QCOMPARE(m.Pixel(m.At(m.B)), TColor(0x0000FF));
        QCOMPARE(m.Pixel(m.At(m.B) + QPoint(-10, 0)),
                 m.Galaxy.Universe().Palette().MapColors().Route);
    }

    void unreachableBanner()
    {
        TMapGalaxy m;
        const QRect banner(150, 440, 200, 25);
        m.Galaxy.Redraw();
        QVERIFY(!AnyPixel(m.Image(), banner, Hue(0x0000FF)));
        m.Galaxy.Router().Unreachable = true;
        m.Galaxy.Redraw();
        QVERIFY(AnyPixel(m.Image(), banner, Hue(0x0000FF)));
        QVERIFY(AnyPixel(m.Image(), banner, Hue(0x800000)));
    }

    void bridgesBowBesideTheirSystemsWhileARegionIsShown()
    {
        TMapGalaxy m;
        const auto bridge = Hue(FromQColor(QColor(80, 220, 255)));
        const QPoint a = m.At(m.A), d = m.At(m.D);
        // Half-way along the bow: a tenth of the way's length to the side.
        const QPoint bow = (a + d) / 2 + QPoint(-(d - a).y(), (d - a).x()) / 10;
        m.Galaxy.Redraw();
        QVERIFY(!AnyPixel(m.Image(), Around(bow, 4), bridge));
        m.Galaxy.Router().Bridges = {{m.A, m.D, true, QString()}};
        m.Galaxy.Redraw();
        QVERIFY(AnyPixel(m.Image(), Around(bow, 4), bridge));
        // Both ends in hidden regions: no bow.
        m.Galaxy.ShowRegions([](const TRegion*) { return false; });
        QVERIFY(!AnyPixel(m.Image(), Around(bow, 4), bridge));
    }

    void regionBoxFollowsTheHotRegionWhenTracked_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("hot, tracked") << true << false;
        QTest::newRow("hot, not tracked") << false << false;
        QTest::newRow("highlighted in the list") << false << true;
    }
    void regionBoxFollowsTheHotRegionWhenTracked()
    {
        QFETCH(bool, tracking);
        QFETCH(bool, highlighted);
        TMapGalaxy m;
        m.Galaxy.Options().Set(TMapOption::HotTrackRegions, tracking);
        m.Galaxy.Input().HotRegion = m.R2;
        m.R2->Highlighted = highlighted;
        m.Galaxy.Redraw();
        // R2 spans D (50, 200) to E (500, 500): its left edge runs down x = 50.
        QCOMPARE(m.Pixel(50, 350) == TMapGalaxy::R2Color, tracking || highlighted);
    }

    void characterEventsRedrawOnlyOnChange_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("redraws");
        QTest::newRow("same system again") << "A" << false << 0;
        QTest::newRow("another system") << "B" << false << 1;
        QTest::newRow("hidden now") << "A" << true << 1;
    }
    void characterEventsRedrawOnlyOnChange()
    {
        QFETCH(QString, target);
        QFETCH(bool, hidden);
        QFETCH(int, redraws);
        TMapGalaxy m;
        m.Galaxy.Universe().CharacterLocations().Set("Pilot", "A", false);
        QSignalSpy changed(&m.Galaxy, &TGalaxy::CharactersChanged);
        const int before = m.Host.Redraws;
        m.Galaxy.Universe().CharacterLocations().Set("pilot", target, hidden);
        QCOMPARE(m.Host.Redraws - before, redraws);
        QCOMPARE(int(changed.size()), redraws);
        QCOMPARE(m.Galaxy.Universe().CharacterLocations().ByName("Pilot")->System->Name, target);
    }

    void charactersSkipHiddenAndStackNames()
    {
        TMapGalaxy m;
        const auto add = [&](const char* name, TSystem* s, bool hidden) {
            m.Galaxy.Universe().CharacterLocations().Set(name, s->Name, hidden);
        };
        add("Ghost", m.A, true);
        m.CloseUp(m.A);
        const QPoint a = m.At(m.A);
        const TColor ring = m.Galaxy.Universe().Palette().MapColors().Character;
        QVERIFY(!AnyPixel(m.Image(), Around(a + QPoint(0, 12), 2), ring));
        add("First", m.A, false);
        add("Second", m.A, false);
        m.Galaxy.Redraw();
        QVERIFY(AnyPixel(m.Image(), Around(a + QPoint(0, 12), 2), ring)); // the cross
        // Names end at the system's x: the first above the marker, the
        // second one text line (about 30 pixels at 20 points) lower.
        const TColor text = m.Galaxy.Universe().Palette().MapColors().CharacterText;
        const QRect firstName(a.x() - 60, a.y() - 45, 40, 25);
        const QRect secondName(a.x() - 60, a.y() - 12, 40, 20);
        QVERIFY(AnyPixel(m.Image(), firstName, Hue(text)));
        QVERIFY(AnyPixel(m.Image(), secondName, Hue(text)));
        QVERIFY(!AnyPixel(m.Image(), QRect(a.x() + 2, a.y() - 45, 60, 25), Hue(text)));
        m.Galaxy.Options().Set(TMapOption::ShowCharacters, false);
        m.Galaxy.Redraw();
        QVERIFY(!AnyPixel(m.Image(), firstName, Hue(text)));
    }
};

QTEST_MAIN(TestDraw)
#include "tst_draw.moc"
