// The 3D region map window without OpenGL (the offscreen platform has
// none): it says so, the scene still follows, the buttons reach the scene,
// the menu acts on the last sphere pressed, and the anti-aliasing text
// round trip.  The glyph atlas the names are drawn from.
#include "forms/region3d/glyphatlas.h"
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
    void namesFromTheGlyphAtlas_data();
    void namesFromTheGlyphAtlas();
    void glyphAtlasKeepsItsGlyphsAsItGrows();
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

namespace {

// Whether the atlas has ink (more than faint edge) inside Cell.
bool HasInk(const QImage& Image, const QRect& Cell)
{
    for (int y = Cell.top(); y <= Cell.bottom(); ++y)
        for (int x = Cell.left(); x <= Cell.right(); ++x)
            if (qAlpha(Image.pixel(x, y)) > 128)
                return true;
    return false;
}

} // namespace

void TestRegion3dForm::namesFromTheGlyphAtlas_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("glyphs");
    QTest::newRow("Jita") << "Jita" << 4;
    QTest::newRow("digits and dash") << "0-HDC8" << 6;
    QTest::newRow("space") << "New Caldari" << 10;
    QTest::newRow("repeated letters") << "Amamake" << 7;
    QTest::newRow("accent") << QStringLiteral("Ämber") << 5;
    QTest::newRow("empty") << "" << 0;
}

// Every glyph with ink gets a quad, left to right, whose cell holds ink and
// has the quad's own proportions (no stretched or borrowed glyph); cells of
// different glyphs never overlap; the same letter twice is one cell.
void TestRegion3dForm::namesFromTheGlyphAtlas()
{
    QFETCH(QString, name);
    QFETCH(int, glyphs);
    TGlyphAtlas atlas;
    atlas.Layout(QStringLiteral("Amarr")); // glyphs already there
    const std::vector<TGlyphAtlas::TQuad> quads = atlas.Layout(name);
    QCOMPARE(int(quads.size()), glyphs);
    const QImage& image = atlas.Image();
    const float em = float(atlas.PixelSize());
    for (size_t i = 0; i < quads.size(); ++i) {
        const TGlyphAtlas::TQuad& q = quads[i];
        QVERIFY(!q.Cell.isEmpty());
        QVERIFY(image.rect().contains(q.Cell));
        QVERIFY2(HasInk(image, q.Cell), qPrintable(QString::number(i)));
        QCOMPARE(qRound((q.Right - q.Left) * em), q.Cell.width());
        QCOMPARE(qRound((q.Top - q.Bottom) * em), q.Cell.height());
        // On the baseline, within the line's height (descenders below it).
        QVERIFY(q.Bottom > -0.4f && q.Top < 1.3f);
        if (i > 0)
            QVERIFY(q.Left > quads[i - 1].Left);
        for (size_t j = 0; j < i; ++j)
            QVERIFY(quads[j].Cell == q.Cell || !quads[j].Cell.intersects(q.Cell));
    }
    if (name == QStringLiteral("Amamake")) {
        QCOMPARE(quads[1].Cell, quads[3].Cell);
        QCOMPARE(quads[2].Cell, quads[4].Cell);
    }
}

// Glyphs drawn before the image grows are where they were after it.
void TestRegion3dForm::glyphAtlasKeepsItsGlyphsAsItGrows()
{
    TGlyphAtlas atlas;
    const std::vector<TGlyphAtlas::TQuad> first = atlas.Layout(QStringLiteral("Jita"));
    const QImage before = atlas.Image();
    const int generation = atlas.Generation();
    QString many;
    for (char16_t c = 0x21; c < 0x17f; ++c)
        if (QChar(c).isPrint() && !QChar(c).isSpace())
            many += QChar(c);
    const std::vector<TGlyphAtlas::TQuad> more = atlas.Layout(many);
    QVERIFY(more.size() > 250);
    QVERIFY(atlas.Image().height() > before.height());
    QVERIFY(atlas.Generation() > generation);
    for (const TGlyphAtlas::TQuad& q : first)
        QCOMPARE(atlas.Image().copy(q.Cell), before.copy(q.Cell));
    const std::vector<TGlyphAtlas::TQuad> again = atlas.Layout(QStringLiteral("Jita"));
    QCOMPARE(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        QCOMPARE(again[i].Cell, first[i].Cell);
    for (const TGlyphAtlas::TQuad& q : more)
        QVERIFY(atlas.Image().rect().contains(q.Cell));
}

QTEST_MAIN(TestRegion3dForm)
#include "tst_region3d.moc"
