// The 3D region map's scene without a window: positions, the region centre
// and the camera, lines by kind and route, objects kept between showings,
// the mouse (zoom ratios, presses, hovering and its depth rule).
#include "fixtureuniverse.h"
#include "smallgalaxy.h"

#include "map/galaxy.h"
#include "map/scene3d.h"
#include "recordinghost.h"

#include <QtTest>

#include <cmath>

namespace {

// A universe whose coordinate ranges do not start at zero, so the constant
// of each axis differs from the middle of the map.
struct TOffsetGalaxy {
    QTemporaryDir Dir;
    TRecordingHost Host;
    TFixedSurface Surface;
    TGalaxy Galaxy{&Host, &Surface, Dir.filePath("colors.cfg")};
    TOffsetGalaxy()
    {
        Galaxy.Universe().SystemsByID.assign(8, nullptr);
        // X -100..300, Z 0..1000, Y (height) -50..50
        Galaxy.Universe().Dims = TDims{-100, 300, 0, 1000, -50, 50};
        Galaxy.Universe().AddRegion(10000001, "R", 0x00FF00);
        TConstellation* c = Galaxy.Universe().AddConstellation(20000001, "C");
        c->Region = Galaxy.Universe().RegionByID(10000001);
        c->Region->Constellations.append(c);
        Add(1, "West", 0, 250, -20);
        Add(2, "East", 300, 1000, 50);
    }
    void Add(int n, const char* Name, long double x, long double z, long double y)
    {
        Galaxy.Universe().AddSystem(FirstSystemID + n, Name, 1, 1, -1, 0.5, 20000001, 10000001, x,
                                    z, y);
    }
};

QString Text(QVector3D v)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(v.x(), 0, 'f', 1)
        .arg(v.y(), 0, 'f', 1)
        .arg(v.z(), 0, 'f', 1);
}

bool Near(float a, float b)
{
    return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b));
}

} // namespace

class TestScene3D : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    std::unique_ptr<TRecordedApp> App;
    std::unique_ptr<TRegionScene> Scene;

    TGalaxy& G() { return App->Galaxy(); }
    TSystem* Sys(const char* Name)
    {
        return G().Universe().FindSystemByName(QString::fromLatin1(Name));
    }
    TRegion* Region(const char* Name)
    {
        for (const auto& line : G().Universe().Regions)
            if (line.Object->Name == QLatin1String(Name))
                return line.Object;
        return nullptr;
    }
    const TObject3D& LineBetween(const char* A, const char* B)
    {
        return Scene->Object(Scene->LineOf(Sys(A)->FindJump(Sys(B))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(MakeUniverseFolder(Dir.path(), QStringLiteral("universe_map.sql"), QString()));
        App = std::make_unique<TRecordedApp>();
        TAppOptions o;
        o.MapPath = Dir.filePath(QStringLiteral("map.db"));
        o.CustomPath = Dir.filePath(QStringLiteral("custom.db"));
        o.TimeoutMs = 20000;
        QVERIFY2(App->Open(o), qPrintable(App->Error()));
    }
    void init()
    {
        for (const auto& line : G().Universe().Systems)
            for (const auto& jump : line.Object->Jumps)
                jump->OnRoute = false;
        Scene = std::make_unique<TRegionScene>(G());
    }

    void positions_data();
    void positions();
    void sphereAndLabel();
    void regionCentreAndCamera_data();
    void regionCentreAndCamera();
    void linesByKindAndButtons();
    void routeHighlight_data();
    void routeHighlight();
    void returningReusesObjects();
    void zoomRatios_data();
    void zoomRatios();
    void orbitAndEyeMoveKeepAim();
    void pressesSelectAndKeepTheClickedObject();
    void hoverLightsThreeJumpsOut();
    void targetIsSeenAtTheMiddle();
};

void TestScene3D::positions_data()
{
    QTest::addColumn<bool>("offset");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QVector3D>("expected");
    // Fixture: X 0..500, Z 0..250, Y 0..10, so every axis constant is 500000.
    QTest::newRow("Alpha1 mid height") << false << "Alpha1" << QVector3D(500000, 500000, 0);
    QTest::newRow("Alpha2 lowest") << false << "Alpha2" << QVector3D(300000, 300000, 166667);
    QTest::newRow("Alpha3 highest") << false << "Alpha3" << QVector3D(100000, 100000, -166667);
    QTest::newRow("Beta2 far corner") << false << "Beta2" << QVector3D(-300000, -300000, 166667);
    // Offset: the constants are 750000 (X), 500000 (Z) and 1000000 (Y).
    QTest::newRow("West") << true << "West" << QVector3D(500000, 250000, 233333);
    QTest::newRow("East") << true << "East" << QVector3D(-250000, -500000, 0);
}

void TestScene3D::positions()
{
    QFETCH(bool, offset);
    QFETCH(QString, system);
    QFETCH(QVector3D, expected);
    TOffsetGalaxy o;
    TGalaxy& g = offset ? o.Galaxy : G();
    TRegionScene scene(g);
    QCOMPARE(Text(scene.SystemPosition(g.Universe().FindSystemByName(system))), Text(expected));
}

void TestScene3D::sphereAndLabel()
{
    QVERIFY(Scene->ShowRegion(Region("Beta"), nullptr));
    const TObject3D& sphere = Scene->Object(Scene->SphereOf(Sys("Beta1")));
    QCOMPARE(sphere.Kind, TObject3DKind::Sphere);
    QCOMPARE(sphere.Position, QVector3D(-100000, -100000, 166667));
    QCOMPARE(sphere.Scale, QVector3D(2000, 2000, 2000));
    QCOMPARE(sphere.Color, TColor(255)); // Beta's colour
    QCOMPARE(sphere.System, Sys("Beta1"));
    QVERIFY(sphere.Visible);
    const TObject3D& label = Scene->Object(Scene->LabelOf(Sys("Beta1")));
    QCOMPARE(label.Kind, TObject3DKind::Label);
    // Names grow with the region, mirrored to read from the camera, set off
    // from the sphere in proportion.
    const float scale = Scene->LabelScale;
    QVERIFY(scale >= TRegionScene::SphereScale);
    QCOMPARE(label.Scale, QVector3D(-scale, scale, scale));
    // In the view the region opens in, on a 1280x800 screen's 3D window, a
    // name's em is at least 12 pixels high: readable.
    const QSize view(900, 560);
    const double em = Scene->Project(label.Position, view).y() -
                      Scene->Project(label.Position + QVector3D(0, scale, 0), view).y();
    QVERIFY2(em >= 12, qPrintable(QString::number(em)));
    const float offset = TRegionScene::LabelOffset * scale / TRegionScene::SphereScale;
    QCOMPARE(label.Position, QVector3D(-100000 - offset, -100000 + offset, 166667));
    QCOMPARE(label.Color, TColor(0xFFFFFF));
    QVERIFY(label.Visible);
    // Systems of other regions get no objects.
    QCOMPARE(Scene->SphereOf(Sys("Alpha1")), -1);
}

void TestScene3D::regionCentreAndCamera_data()
{
    QTest::addColumn<QString>("system"); // "" none
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QVector3D>("target");
    QTest::addColumn<QVector3D>("camera");
    // Alpha: x and y 100000..500000, z -166667..166667; ZMin -166667.  The
    // camera stands where the whole region fits the view about the target:
    // 2.2 times a system's reach across in front of it (the field of view's
    // half height is half the distance), for the system that needs most.
    QTest::newRow("region only") << "" << false << QVector3D(300000, 300000, 0)
                                 << QVector3D(300000, 302000, -606667);
    QTest::newRow("with a system") << "Alpha2" << false << QVector3D(300000, 300000, 166667)
                                   << QVector3D(300000, 302000, -606667);
    QTest::newRow("with a corner system")
        << "Alpha1" << false << QVector3D(500000, 500000, 0) << QVector3D(500000, 502000, -1046667);
    QTest::newRow("reset") << "Alpha1" << true << QVector3D(300000, 300000, 0)
                           << QVector3D(300000, 302000, -606667);
}

void TestScene3D::regionCentreAndCamera()
{
    QFETCH(QString, system);
    QFETCH(bool, reset);
    QFETCH(QVector3D, target);
    QFETCH(QVector3D, camera);
    TSystem* aimed = system.isEmpty() ? nullptr : G().Universe().FindSystemByName(system);
    // The camera is moved away first: showing and resetting aim anew.
    QVERIFY(Scene->ShowRegion(Region(reset ? "Alpha" : "Beta"), reset ? aimed : nullptr));
    Scene->Orbit(30, 40);
    Scene->Wheel(360);
    if (reset)
        Scene->ResetCamera();
    else
        QVERIFY(Scene->ShowRegion(Region("Alpha"), aimed));
    QCOMPARE(Text(Scene->RegionCentre), Text(QVector3D(300000, 300000, 0)));
    QCOMPARE(double(Scene->ZMin), -166667.0);
    QCOMPARE(double(Scene->ZMax), 166667.0);
    QCOMPARE(Text(Scene->TargetPosition()), Text(target));
    QVERIFY2((Scene->Camera.Position - camera).length() < 1,
             qPrintable(Text(Scene->Camera.Position)));
    QCOMPARE(Scene->Camera.Up, QVector3D(0, 1, 0));
    // Every system of the region is in the view the camera frames.
    for (const TSystem* s : std::as_const(Region("Alpha")->Systems)) {
        const QPointF p = Scene->Project(Scene->SystemPosition(s), QSize(800, 600));
        QVERIFY2(QRectF(0, 0, 800, 600).contains(p), qPrintable(s->Name));
    }
}

void TestScene3D::linesByKindAndButtons()
{
    QVERIFY(Scene->ShowRegion(Region("Alpha"), nullptr));
    const TMapColors& c = G().Universe().Palette().MapColors();
    // One line for a jump and its reverse.
    QCOMPARE(Scene->LineOf(Sys("Alpha1")->FindJump(Sys("Alpha2"))),
             Scene->LineOf(Sys("Alpha2")->FindJump(Sys("Alpha1"))));
    QCOMPARE(LineBetween("Alpha1", "Alpha2").Color, c.SysJump);
    QCOMPARE(LineBetween("Alpha2", "Alpha3").Color, c.ConstJump);
    const TObject3D& out = LineBetween("Alpha3", "Beta1");
    QCOMPARE(out.Color, c.RegionJump);
    // Beta1 has no sphere: the line ends where it would stand.
    QCOMPARE(Scene->SphereOf(Sys("Beta1")), -1);
    QCOMPARE(out.From, Scene->SystemPosition(Sys("Alpha3")));
    QCOMPARE(out.To, Scene->SystemPosition(Sys("Beta1")));
    QCOMPARE(out.Width, 1.0f);
    for (const TObject3D& o : Scene->Objects())
        QVERIFY(o.Visible);

    struct {
        bool TRegionScene::TButtons::*Button;
        const char *A, *B;
    } const cases[] = {
        {&TRegionScene::TButtons::IntraCon, "Alpha1", "Alpha2"},
        {&TRegionScene::TButtons::InterCon, "Alpha2", "Alpha3"},
        {&TRegionScene::TButtons::InterReg, "Alpha1", "Beta2"},
    };
    for (const auto& k : cases) {
        Scene->Buttons.*k.Button = false;
        Scene->RefreshScene();
        int hidden = 0;
        for (const TObject3D& o : Scene->Objects())
            hidden += o.Visible ? 0 : 1;
        QVERIFY2(!LineBetween(k.A, k.B).Visible, k.A);
        QCOMPARE(hidden, k.Button == &TRegionScene::TButtons::InterReg ? 2 : 1);
        Scene->Buttons.*k.Button = true;
    }
    Scene->Buttons.DrawNames = false;
    Scene->RefreshScene();
    QVERIFY(!Scene->Object(Scene->LabelOf(Sys("Alpha2"))).Visible);
    QVERIFY(Scene->Object(Scene->SphereOf(Sys("Alpha2"))).Visible);
}

void TestScene3D::routeHighlight_data()
{
    QTest::addColumn<bool>("forward"); // Alpha1 -> Alpha2 flagged
    QTest::addColumn<bool>("reverse"); // Alpha2 -> Alpha1 flagged
    QTest::addColumn<bool>("drawRoute");
    QTest::addColumn<bool>("highlighted");
    QTest::newRow("forward flag") << true << false << true << true;
    QTest::newRow("reverse flag") << false << true << true << true;
    QTest::newRow("no flag") << false << false << true << false;
    QTest::newRow("route button up") << true << true << false << false;
}

void TestScene3D::routeHighlight()
{
    QFETCH(bool, forward);
    QFETCH(bool, reverse);
    QFETCH(bool, drawRoute);
    QFETCH(bool, highlighted);
    Scene->Buttons.IntraCon = false; // a route line shows although its kind is hidden
    QVERIFY(Scene->ShowRegion(Region("Alpha"), nullptr));
    Sys("Alpha1")->FindJump(Sys("Alpha2"))->OnRoute = forward;
    Sys("Alpha2")->FindJump(Sys("Alpha1"))->OnRoute = reverse;
    Scene->Buttons.DrawRoute = drawRoute;
    Scene->RefreshScene();
    const TObject3D& line = LineBetween("Alpha1", "Alpha2");
    QCOMPARE(line.Color, highlighted ? G().Universe().Palette().MapColors().Route
                                     : G().Universe().Palette().MapColors().SysJump);
    QCOMPARE(line.Width, highlighted ? 3.0f : 1.0f);
    QCOMPARE(line.Visible, highlighted);

    // Shown again after another region, the route is there at once.
    QVERIFY(Scene->ShowRegion(Region("Beta"), nullptr));
    QVERIFY(!LineBetween("Alpha1", "Alpha2").Visible);
    QVERIFY(Scene->ShowRegion(Region("Alpha"), nullptr));
    QCOMPARE(LineBetween("Alpha1", "Alpha2").Visible, highlighted);
}

void TestScene3D::returningReusesObjects()
{
    QVERIFY(Scene->ShowRegion(Region("Alpha"), Sys("Alpha1")));
    const int alpha1 = Scene->SphereOf(Sys("Alpha1"));
    const size_t afterAlpha = Scene->Objects().size();
    // 3 spheres, 3 labels, lines: Alpha1-Alpha2, Alpha2-Alpha3, Alpha3-Beta1, Alpha1-Beta2
    QCOMPARE(afterAlpha, size_t(10));
    QCOMPARE(Scene->TakeChanges().size(), afterAlpha);

    QVERIFY(Scene->ShowRegion(Region("Beta"), nullptr));
    // Beta adds 2 spheres, 2 labels and the Beta1-Beta2 line; its lines to
    // Alpha are the ones Alpha made.
    QCOMPARE(Scene->Objects().size(), afterAlpha + 5);
    QVERIFY(!Scene->Object(alpha1).Visible);
    Scene->TakeChanges();

    QVERIFY(Scene->ShowRegion(Region("Alpha"), Sys("Alpha3")));
    QCOMPARE(Scene->Objects().size(), afterAlpha + 5); // nothing new
    QCOMPARE(Scene->SphereOf(Sys("Alpha1")), alpha1);
    const std::vector<int> changed = Scene->TakeChanges();
    for (int id : changed)
        QVERIFY(size_t(id) < Scene->Objects().size());
    QVERIFY(Scene->Object(alpha1).Visible);
    QVERIFY(!Scene->Object(Scene->SphereOf(Sys("Beta1"))).Visible);
    QCOMPARE(Text(Scene->TargetPosition()), Text(Scene->SystemPosition(Sys("Alpha3"))));

    // Another system of the region shown does not move the camera.
    const QVector3D camera = Scene->Camera.Position;
    QVERIFY(!Scene->ShowRegion(Region("Alpha"), Sys("Alpha1")));
    QCOMPARE(Scene->Camera.Position, camera);
    QVERIFY(Scene->TakeChanges().empty());
}

void TestScene3D::zoomRatios_data()
{
    QTest::addColumn<QList<int>>("wheel");  // deltas
    QTest::addColumn<QList<int>>("dragDy"); // both buttons, mouse moved down by these
    QTest::addColumn<double>("ratio");
    QTest::newRow("notch up") << QList<int>{120} << QList<int>{} << 1 / 1.1;
    QTest::newRow("notch down") << QList<int>{-120} << QList<int>{} << 1.1;
    QTest::newRow("up then down") << QList<int>{120, -120} << QList<int>{} << 1.0;
    QTest::newRow("half notch") << QList<int>{60} << QList<int>{} << 1 / std::sqrt(1.1);
    QTest::newRow("drag down 40") << QList<int>{} << QList<int>{40} << 1.1;
    QTest::newRow("drag up 80") << QList<int>{} << QList<int>{-80} << 1 / 1.21;
    QTest::newRow("drag down and up") << QList<int>{} << QList<int>{25, -25} << 1.0;
}

void TestScene3D::zoomRatios()
{
    QFETCH(QList<int>, wheel);
    QFETCH(QList<int>, dragDy);
    QFETCH(double, ratio);
    QVERIFY(Scene->ShowRegion(Region("Alpha"), nullptr));
    const float before = Scene->DistanceToTarget();
    const QVector3D target = Scene->TargetPosition();
    for (int delta : wheel)
        Scene->Wheel(delta);
    QPoint at(100, 100);
    Scene->MouseDown(Qt::LeftButton | Qt::RightButton, at, -1);
    for (int dy : dragDy) {
        at.ry() += dy;
        QVERIFY(Scene->MouseMove(Qt::LeftButton | Qt::RightButton, Qt::NoModifier, at));
    }
    QVERIFY2(Near(Scene->DistanceToTarget(), float(before * ratio)),
             qPrintable(QString::number(Scene->DistanceToTarget() / before)));
    QCOMPARE(Scene->TargetPosition(), target);
}

void TestScene3D::orbitAndEyeMoveKeepAim()
{
    QVERIFY(Scene->ShowRegion(Region("Alpha"), nullptr));
    const QVector3D target = Scene->TargetPosition();
    const float distance = Scene->DistanceToTarget();
    Scene->MouseDown(Qt::LeftButton, QPoint(50, 50), -1);
    // Orbiting right by 90 degrees brings the camera to the +x side
    // (looking along +z, +x is on the left of the picture).
    QVERIFY(Scene->MouseMove(Qt::LeftButton, Qt::NoModifier, QPoint(140, 50)));
    QVERIFY(Near(Scene->DistanceToTarget(), distance));
    QVERIFY(Scene->Camera.Position.x() > target.x() + distance * 0.9f);
    // Dragging down lifts the camera over the target.
    Scene->MouseMove(Qt::LeftButton, Qt::NoModifier, QPoint(140, 80));
    QVERIFY(Scene->Camera.Position.y() > target.y() + distance * 0.4f);
    QVERIFY(Near(Scene->DistanceToTarget(), distance));

    // With a modifier key nothing moves, but the last position follows.
    const QVector3D camera = Scene->Camera.Position;
    QVERIFY(!Scene->MouseMove(Qt::LeftButton, Qt::ShiftModifier, QPoint(0, 0)));
    QCOMPARE(Scene->Camera.Position, camera);
    QCOMPARE(Scene->LastMouse, QPoint(0, 0));

    // The right button moves the camera 100 units a pixel, still aimed.
    QVERIFY(Scene->MouseMove(Qt::RightButton, Qt::NoModifier, QPoint(-10, 0)));
    QVERIFY(Near((Scene->Camera.Position - camera).length(), 1000));
    QCOMPARE(Scene->TargetPosition(), target);
}

void TestScene3D::pressesSelectAndKeepTheClickedObject()
{
    QVERIFY(Scene->ShowRegion(Region("Alpha"), nullptr));
    const int alpha2 = Scene->SphereOf(Sys("Alpha2"));
    const int alpha3 = Scene->SphereOf(Sys("Alpha3"));
    QCOMPARE(Scene->MouseDown(Qt::LeftButton, QPoint(1, 2), alpha2), Sys("Alpha2"));
    QCOMPARE(Scene->LastMouse, QPoint(1, 2));
    QCOMPARE(Scene->SelectedObject, alpha2);
    QCOMPARE(Scene->TargetPosition(), Scene->Object(alpha2).Position);
    // The same sphere again selects nothing new.
    QCOMPARE(Scene->MouseDown(Qt::LeftButton, QPoint(1, 2), alpha2), nullptr);
    // Empty space keeps the clicked object for the menu.
    QCOMPARE(Scene->MouseDown(Qt::RightButton, QPoint(5, 5), -1), nullptr);
    QCOMPARE(Scene->ClickedObject, alpha2);
    QCOMPARE(Scene->LastMouse, QPoint(5, 5));
    // The right button on another sphere: clicked, not selected nor aimed at.
    QCOMPARE(Scene->MouseDown(Qt::RightButton, QPoint(5, 5), alpha3), nullptr);
    QCOMPARE(Scene->ClickedObject, alpha3);
    QCOMPARE(Scene->SelectedObject, alpha2);
    QCOMPARE(Scene->TargetPosition(), Scene->Object(alpha2).Position);
    // Both buttons: not exactly the left one.
    QCOMPARE(Scene->MouseDown(Qt::LeftButton | Qt::RightButton, QPoint(), alpha3), nullptr);
}

void TestScene3D::hoverLightsThreeJumpsOut()
{
    // S0 - S1 - S2 - S3 - S4 - S5 in one constellation, names and its
    // jumps hidden by the buttons.
    TSmallGalaxy g;
    QList<TSystem*> s;
    for (int i = 0; i < 6; ++i)
        s << g.Add(QStringLiteral("S%1").arg(i));
    for (int i = 0; i + 1 < 6; ++i)
        g.Link(s[i], s[i + 1]);
    TRegionScene scene(g.Galaxy);
    scene.Buttons.DrawNames = false;
    scene.Buttons.IntraCon = false;
    QVERIFY(scene.ShowRegion(g.Region, nullptr));
    auto names = [&] {
        QString shown;
        for (TSystem* x : s)
            shown += scene.Object(scene.LabelOf(x)).Visible ? QLatin1Char('1') : QLatin1Char('0');
        return shown;
    };
    auto jumps = [&] {
        QString shown;
        for (int i = 0; i + 1 < 6; ++i)
            shown += scene.Object(scene.LineOf(s[i]->FindJump(s[i + 1]))).Visible
                         ? QLatin1Char('1')
                         : QLatin1Char('0');
        return shown;
    };
    QCOMPARE(names(), QStringLiteral("000000"));
    scene.Hover(scene.SphereOf(s[0]));
    QCOMPARE(names(), QStringLiteral("111100"));
    QCOMPARE(jumps(), QStringLiteral("11100"));
    // Empty space: the highlight stays.
    scene.Hover(-1);
    QCOMPARE(names(), QStringLiteral("111100"));
    // Onto S5: S0's neighbourhood goes back to the buttons' choice.
    scene.Hover(scene.SphereOf(s[5]));
    QCOMPARE(names(), QStringLiteral("001111"));
    QCOMPARE(jumps(), QStringLiteral("00111"));
    scene.HighlightFrom(s[5], false);
    QCOMPARE(names(), QStringLiteral("000000"));
    QCOMPARE(jumps(), QStringLiteral("00000"));
    // A route line stays drawn as route when the highlight leaves.
    s[1]->FindJump(s[2])->OnRoute = true;
    scene.Hover(scene.SphereOf(s[1]));
    scene.HighlightFrom(s[1], false);
    QCOMPARE(jumps(), QStringLiteral("01000"));
}

void TestScene3D::targetIsSeenAtTheMiddle()
{
    QVERIFY(Scene->ShowRegion(Region("Alpha"), Sys("Alpha2")));
    const QSize size(800, 600);
    const QPointF middle = Scene->Project(Scene->TargetPosition(), size);
    QVERIFY(std::fabs(middle.x() - 400) < 0.5 && std::fabs(middle.y() - 300) < 0.5);
    // +x is on the left of the picture, +y at the top: the 2D map's way.
    const QPointF alpha1 = Scene->Project(Scene->SystemPosition(Sys("Alpha1")), size);
    const QPointF alpha3 = Scene->Project(Scene->SystemPosition(Sys("Alpha3")), size);
    QVERIFY(alpha1.x() < alpha3.x());
    QVERIFY(alpha1.y() < alpha3.y());
    QCOMPARE(Sys("Alpha1")->MapX < Sys("Alpha3")->MapX, true);

    // Picking: the sphere under its own pixel, nothing beside it, nothing
    // hidden.
    const int sphere = Scene->SphereOf(Sys("Alpha1"));
    QCOMPARE(Scene->PickAt(alpha1.toPoint(), size), sphere);
    QCOMPARE(Scene->PickAt(alpha1.toPoint() + QPoint(3, 0), size), sphere);
    QCOMPARE(Scene->PickAt(alpha1.toPoint() + QPoint(12, 0), size), -1);
    Scene->ShowRegion(Region("Beta"), nullptr);
    QCOMPARE(Scene->PickAt(alpha1.toPoint(), size), -1);
}

QTEST_GUILESS_MAIN(TestScene3D)
#include "tst_scene3d.moc"
