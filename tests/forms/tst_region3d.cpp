// The 3D region map window without OpenGL (the offscreen platform has
// none): it says so, the scene still follows, the buttons reach the scene,
// the menu acts on the last sphere pressed, and the anti-aliasing text
// round trip.
#include "forms/region3d/region3dwindow.h"
#include "map/galaxy.h"
#include "map/scene3d.h"

#include "fixtureuniverse.h"
#include "formlists.h"
#include "smallgalaxy.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolButton>

class TestRegion3dForm : public QObject {
    Q_OBJECT
private slots:
    void antiAliasingText_data();
    void antiAliasingText();
    void withoutOpenGLTheWindowSaysSoAndTheSceneFollows();
    void buttonsAndMenu();
};

void TestRegion3dForm::antiAliasingText_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("written");
    QTest::newRow("4xhq") << "4xhq"
                          << "4xHQ";
    QTest::newRow("4XHQ") << "4XHQ"
                          << "4xHQ";
    QTest::newRow("4x") << "4x"
                        << "4x";
    QTest::newRow("2xHq") << "2xHq"
                          << "2xHQ";
    QTest::newRow("2X") << "2X"
                        << "2x";
    QTest::newRow("None") << "None"
                          << "none";
    QTest::newRow("abc") << "abc"
                         << "default";
    QTest::newRow("empty") << ""
                           << "default";
}

void TestRegion3dForm::antiAliasingText()
{
    QFETCH(QString, setting);
    QFETCH(QString, written);
    TRegion3dForm form;
    QCOMPARE(form.GetAntiAliasing(), QStringLiteral("2x")); // before any setting
    form.SetAntiAliasing(setting);
    QCOMPARE(form.GetAntiAliasing(), written);
}

void TestRegion3dForm::withoutOpenGLTheWindowSaysSoAndTheSceneFollows()
{
    TSmallGalaxy g;
    TSystem* a = g.Add("A");
    TSystem* b = g.Add("B");
    g.Link(a, b);
    TRegion3dForm form;
    QStringList probed;
    form.SetOpenGLProbe([&](const QSurfaceFormat& Format, QSurfaceFormat&) {
        probed << QString::number(Format.samples());
        return false;
    });
    form.SetAntiAliasing(QStringLiteral("4x"));
    form.SetGalaxy(&g.Galaxy);
    form.ShowRegion(g.Region, b); // before the window is shown
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.HasView());
    QVERIFY(form.Controls().NoViewLabel->isVisible());
    QVERIFY(form.Controls().NoViewLabel->text().contains(QStringLiteral("OpenGL")));
    // 4x was asked for, then the default: the mode falls back.
    QCOMPARE(probed, QStringList({"4", "-1"}));
    QCOMPARE(form.GetAntiAliasing(), QStringLiteral("default"));
    QCOMPARE(form.windowTitle(), QStringLiteral("3D Region Map - R"));
    QCOMPARE(form.Scene()->CurrentRegion, g.Region);
    QCOMPARE(form.Scene()->TargetPosition(), form.Scene()->SystemPosition(b));
    // The mouse still works on the scene.
    const float distance = form.Scene()->DistanceToTarget();
    form.FormMouseWheel(120);
    QVERIFY(form.Scene()->DistanceToTarget() < distance);
    form.SetGalaxy(nullptr);
    QCOMPARE(form.Scene(), nullptr);
    form.ShowRegion(g.Region, nullptr); // no model: nothing happens
}

void TestRegion3dForm::buttonsAndMenu()
{
    TSmallGalaxy g;
    TSystem* a = g.Add("A");
    TSystem* b = g.Add("B");
    g.Link(a, b);
    TRegion3dForm form;
    TRecordingPlanner planner;
    form.SetGalaxy(&g.Galaxy);
    form.SetRoutePlanner(&planner);
    form.ShowRegion(g.Region, nullptr);
    TRegionScene& scene = *form.Scene();
    for (QToolButton* button :
         {form.Controls().btnDrawNames, form.Controls().btnIntraCon, form.Controls().btnInterCon,
          form.Controls().btnInterReg, form.Controls().btnDrawRoute})
        QVERIFY(button->isChecked());
    form.Controls().btnDrawNames->click();
    QVERIFY(!scene.Buttons.DrawNames);
    QVERIFY(!scene.Object(scene.LabelOf(a)).Visible);
    form.Controls().btnIntraCon->click();
    QVERIFY(!scene.Object(scene.LineOf(a->FindJump(b))).Visible);
    // A new route reaches the scene through the model's signal.
    TRoute route;
    route.Add(TRouteSystem{a});
    route.Add(TRouteSystem{b});
    g.Galaxy.Router().ShowRoute(route, false);
    QCOMPARE(scene.Object(scene.LineOf(a->FindJump(b))).Width, 3.0f);
    g.Galaxy.Router().ClearRoute();
    QVERIFY(scene.Object(scene.LineOf(a->FindJump(b))).Width < 3.0f);

    // The menu acts on the last sphere pressed, also after a press on
    // empty space.
    QCOMPARE(form.ClickedSystem(), nullptr);
    scene.MouseDown(Qt::RightButton, QPoint(), scene.SphereOf(b));
    scene.MouseDown(Qt::RightButton, QPoint(), -1);
    QCOMPARE(form.ClickedSystem(), b);
    form.Controls().AddtoRoutePlanner1->trigger();
    QCOMPARE(planner.Calls, QStringList({"waypoint B"}));
    form.Controls().Selecton2DMap1->trigger();
    const TIntRect view = g.Galaxy.View().ViewRect; // zoomed in about B
    QVERIFY(view.Right - view.Left <= TMapView::MaxSystemZoomWidth);
    QVERIFY(view.Left < b->MapX && b->MapX < view.Right);
    QCOMPARE(form.Controls().Selecton2DMap1->text(), QStringLiteral("Select on 2D Map"));
    QCOMPARE(form.Controls().AddtoRoutePlanner1->text(), QStringLiteral("Add to Route Planner"));
}

QTEST_MAIN(TestRegion3dForm)
#include "tst_region3d.moc"
