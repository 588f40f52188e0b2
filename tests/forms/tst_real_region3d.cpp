// The 3D region map on the real universe, drawn by OpenGL (Xvfb with Mesa's
// software renderer): a region is shown, a sphere pressed at its projected
// pixel reaches the system inspector, hovering lights its neighbours, and
// the context menu adds it to the route planner.
#include "forms/SysProps.h"
#include "forms/region3D.h"
#include "map/scene3d.h"
#include "map/uGalaxy.h"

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
    TGalaxy& G() { return U->Session.Galaxy(); }

private slots:
    void initTestCase()
    {
        U = std::make_unique<TRealUniverse>();
        QVERIFY(U->Ok);
    }
    void pickHoverAndMenu();
};

void TestRealRegion3d::pickHoverAndMenu()
{
    TSystemProps inspector;
    inspector.SetGalaxy(&G());
    TRecordingPlanner planner;
    TRegion3dForm form;
    form.SetGalaxy(&G());
    form.SetRoutePlanner(&planner);
    form.OnShowSystem = [&](TSystem* System) { inspector.ShowSystem(System); };
    TSystem* jita = G().FindSystemByName("Jita");
    QVERIFY(jita);
    form.ShowRegion(jita->Region, nullptr);
    form.resize(900, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(form.HasView(), "no OpenGL under Xvfb");
    QVERIFY(!form.NoViewLabel->isVisible());
    QWindow* viewer = form.ViewerWindow();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTest::qWait(500);

    TRegionScene& scene = *form.Scene();
    const QPoint at = scene.Project(scene.SystemPosition(jita), viewer->size()).toPoint();
    QVERIFY(QRect(QPoint(0, 0), viewer->size()).contains(at));

    // Hovering Jita shows names three jumps out although names are off.
    form.btnDrawNames->click();
    TSystem* far = nullptr; // a system of the region more than three jumps away
    for (TSystem* s : std::as_const(jita->Region->Systems))
        if (G().RouteLength(jita, s) > 6)
            far = s;
    QVERIFY(far);
    QTest::mouseMove(viewer, at);
    TSystem* neighbour = jita->Jumps.front()->ToSystem;
    QTRY_VERIFY(scene.Object(scene.LabelOf(neighbour)).Visible);
    QVERIFY(!scene.Object(scene.LabelOf(far)).Visible);

    QTest::mousePress(viewer, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, at);
    QTRY_COMPARE(inspector.CurrentSystem, jita);
    QCOMPARE(scene.TargetPosition(), scene.SystemPosition(jita));

    if (const QString dir = ShotsFolder(); !dir.isEmpty()) {
        QTest::qWait(1500);
        form.screen()->grabWindow(0).save(dir + QStringLiteral("/region3d.png"));
    }

    // A right click on empty space: the menu still acts on Jita.
    QTest::mousePress(viewer, Qt::RightButton, {}, QPoint(2, 2));
    QCOMPARE(form.ClickedSystem(), jita);
    form.AddtoRoutePlanner1->trigger();
    QCOMPARE(planner.Calls, QStringList({"waypoint Jita"}));
    QTest::mouseRelease(viewer, Qt::RightButton, {}, QPoint(2, 2));
    form.PopupMenu1->close();
    form.SetGalaxy(nullptr);
}

QTEST_MAIN(TestRealRegion3d)
#include "tst_real_region3d.moc"
