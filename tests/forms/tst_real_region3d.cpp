// The 3D region map on the real universe, drawn by OpenGL (Xvfb with Mesa's
// software renderer): a region is shown, a sphere pressed at its projected
// pixel reaches the system inspector, hovering lights its neighbours, and
// the context menu adds it to the route planner; the route is drawn three
// pixels wide and a region shown again is drawn from the objects kept.
#include "forms/inspectors/systeminspector.h"
#include "forms/region3d/region3dwindow.h"
#include "map/galaxy.h"
#include "map/scene3d.h"

#include "formlists.h"
#include "realuniverse.h"
#include "shots.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWindow>

class TestRealRegion3d : public QObject {
    Q_OBJECT
    std::unique_ptr<TRealUniverse> U;
    TGalaxy& G() { return U->App.Galaxy(); }

private slots:
    void initTestCase()
    {
        U = std::make_unique<TRealUniverse>();
        QVERIFY(U->Ok);
    }
    void pickHoverAndMenu();
    void routeDrawnWide();
};

void TestRealRegion3d::pickHoverAndMenu()
{
    TSystemProps inspector;
    inspector.SetGalaxy(&G());
    TRecordingPlanner planner;
    TRegion3dForm form;
    form.SetGalaxy(&G());
    form.SetRoutePlanner(&planner);
    QObject::connect(&form, &TRegion3dForm::ShowSystemRequested,
                     [&](TSystem* System) { inspector.ShowSystem(System); });
    TSystem* jita = G().Universe().FindSystemByName("Jita");
    QVERIFY(jita);
    form.ShowRegion(jita->Region, nullptr);
    form.resize(900, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(form.HasView(), "no OpenGL under Xvfb");
    QVERIFY(!form.Controls().NoViewLabel->isVisible());
    QWindow* viewer = form.ViewerWindow();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTest::qWait(500);

    TRegionScene& scene = *form.Scene();
    const QPoint at = scene.Project(scene.SystemPosition(jita), viewer->size()).toPoint();
    QVERIFY(QRect(QPoint(0, 0), viewer->size()).contains(at));

    // Hovering Jita shows names three jumps out although names are off.
    form.Controls().btnDrawNames->click();
    TSystem* far = nullptr; // a system of the region more than three jumps away
    for (TSystem* s : std::as_const(jita->Region->Systems))
        if (G().Router().RouteLength(jita, s) > 6)
            far = s;
    QVERIFY(far);
    QTest::mouseMove(viewer, at);
    TSystem* neighbour = jita->Jumps.front()->ToSystem;
    QTRY_VERIFY(scene.Object(scene.LabelOf(neighbour)).Visible);
    QVERIFY(!scene.Object(scene.LabelOf(far)).Visible);

    QTest::mousePress(viewer, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, at);
    QTRY_COMPARE(inspector.ShownSystem(), jita);
    QCOMPARE(scene.TargetPosition(), scene.SystemPosition(jita));

    if (const QString dir = ShotsFolder(); !dir.isEmpty()) {
        QTest::qWait(1500);
        form.screen()->grabWindow(0).save(dir + QStringLiteral("/region3d.png"));
    }

    // A right click on empty space: the menu still acts on Jita.
    QTest::mousePress(viewer, Qt::RightButton, {}, QPoint(2, 2));
    QCOMPARE(form.ClickedSystem(), jita);
    form.Controls().AddtoRoutePlanner1->trigger();
    QCOMPARE(planner.Calls, QStringList({"waypoint Jita"}));
    QTest::mouseRelease(viewer, Qt::RightButton, {}, QPoint(2, 2));
    form.Controls().PopupMenu1->close();
    form.SetGalaxy(nullptr);
}

namespace {

// How many pixels of a line of colour Color cross the row or column (the
// one more across the line) through the middle of From-To on the screen.
int LineThickness(const QImage& Shot, QPointF From, QPointF To, QColor Color)
{
    const QPointF mid = (From + To) / 2;
    const bool steep = std::abs(To.y() - From.y()) > std::abs(To.x() - From.x());
    auto close = [&](QColor c) {
        return std::abs(c.red() - Color.red()) < 60 && std::abs(c.green() - Color.green()) < 60 &&
               std::abs(c.blue() - Color.blue()) < 60;
    };
    int count = 0;
    for (int d = -8; d <= 8; ++d) {
        const QPoint at = steep ? QPoint(qRound(mid.x()) + d, qRound(mid.y()))
                                : QPoint(qRound(mid.x()), qRound(mid.y()) + d);
        if (Shot.rect().contains(at) && close(Shot.pixelColor(at)))
            ++count;
    }
    return count;
}

} // namespace

// The route's lines are drawn three pixels wide, the others one: a core
// OpenGL context draws every GL line one pixel wide.  Then the scene is
// shown after another region, from the objects kept.
void TestRealRegion3d::routeDrawnWide()
{
    TSystem* jita = G().Universe().FindSystemByName("Jita");
    TSystem* perimeter = G().Universe().FindSystemByName("Perimeter");
    TSystem* dodixie = G().Universe().FindSystemByName("Dodixie");
    QVERIFY(jita && perimeter && dodixie);
    TJump* onRoute = jita->FindJump(perimeter);
    QVERIFY(onRoute);
    onRoute->OnRoute = true;

    TRegion3dForm form;
    form.SetAntiAliasing(QStringLiteral("none"));
    form.SetGalaxy(&G());
    form.Controls().btnDrawNames->click();
    form.ShowRegion(jita->Region, jita);
    form.resize(900, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(form.HasView(), "no OpenGL under Xvfb");
    QWindow* viewer = form.ViewerWindow();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    TRegionScene& scene = *form.Scene();
    // Close enough that the jump is long on the screen.
    for (int notch = 0; notch < 12; ++notch)
        form.FormMouseWheel(120);

    const QColor route = ToQColor(G().Universe().Palette().MapColors().Route);
    auto shot = [&] {
        const QPoint origin = viewer->mapToGlobal(QPoint(0, 0));
        return viewer->screen()
            ->grabWindow(0, origin.x(), origin.y(), viewer->width(), viewer->height())
            .toImage();
    };
    auto on = [&](const TSystem* s) {
        return scene.Project(scene.SystemPosition(s), viewer->size());
    };
    QTRY_VERIFY_WITH_TIMEOUT(LineThickness(shot(), on(jita), on(perimeter), route) >= 3, 10000);

    // Off the route the same line is drawn one pixel wide in its kind's colour.
    onRoute->OnRoute = false;
    form.RefreshScene();
    const QColor kind = ToQColor(TRegionScene::JumpKind(onRoute, jita) == TJumpKind::Constellation
                                     ? G().Universe().Palette().MapColors().ConstJump
                                     : G().Universe().Palette().MapColors().SysJump);
    QTRY_VERIFY_WITH_TIMEOUT(LineThickness(shot(), on(jita), on(perimeter), route) == 0, 10000);
    const int thin = LineThickness(shot(), on(jita), on(perimeter), kind);
    QVERIFY2(thin >= 1 && thin <= 2, qPrintable(QString::number(thin)));

    // Another region, then this one again: Jita's sphere is drawn in its
    // region's colour where it stands (no lines to mistake for it).
    form.Controls().btnIntraCon->click();
    form.Controls().btnInterCon->click();
    form.Controls().btnInterReg->click();
    form.ShowRegion(dodixie->Region, dodixie);
    form.ShowRegion(jita->Region, jita);
    const QColor sphere = ToQColor(jita->Region->Color & 0xFFFFFF);
    // Lit, so darker or lighter than the colour itself, but of its hue; a
    // few pixels either way for the screen grab's rounding.
    auto sphereAt = [&](QPointF At) {
        const QImage image = shot();
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const QPoint p = At.toPoint() + QPoint(dx, dy);
                if (!image.rect().contains(p))
                    continue;
                const QColor c = image.pixelColor(p);
                if (c.saturation() > 100 && c.value() > 60 && std::abs(c.hue() - sphere.hue()) < 20)
                    return true;
            }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(sphereAt(on(jita)), 10000);

    // The names, white, appear with the button (whichever way their
    // mirrored triangles wind).
    auto whitePixels = [&] {
        const QImage image = shot().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                n += qRed(line[x]) > 180 && qGreen(line[x]) > 180 && qBlue(line[x]) > 180;
        }
        return n;
    };
    const int without = whitePixels();
    form.Controls().btnDrawNames->click();
    QTRY_VERIFY_WITH_TIMEOUT(whitePixels() > without + 500, 10000);
    form.SetGalaxy(nullptr);
}

QTEST_MAIN(TestRealRegion3d)
#include "tst_real_region3d.moc"
