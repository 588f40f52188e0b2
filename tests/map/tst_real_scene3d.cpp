// The 3D region map's scene on the real universe: every region shown once,
// then again.
#include "realuniverse.h"

#include "map/galaxy.h"
#include "map/scene3d.h"

#include <QtTest>

class TestRealScene3D : public QObject {
    Q_OBJECT
    std::unique_ptr<TRealUniverse> U;
    TGalaxy& G() { return U->App.Galaxy(); }

private Q_SLOTS:
    void initTestCase()
    {
        U = std::make_unique<TRealUniverse>();
        QVERIFY(U->Ok);
    }

    void everyRegionOnceThenAgain()
    {
        TRegionScene scene(G());
        for (const auto& line : G().Universe().Regions) {
            TRegion* region = line.Object;
            QVERIFY(scene.ShowRegion(region, nullptr));
            scene.TakeChanges();
            // What is visible is the region's spheres and labels and the
            // lines of their jumps, each line ending at its two systems.
            int spheres = 0;
            for (const TObject3D& o : scene.Objects()) {
                if (!o.Visible)
                    continue;
                if (o.Kind == TObject3DKind::Line) {
                    // Made for a jump from a system of this region, or for
                    // the jump of another region into it.
                    const TSystem* to = o.Jump->ToSystem;
                    const TSystem* from = nullptr;
                    for (TSystem* s : std::as_const(region->Systems))
                        if (s->FindJump(to) == o.Jump)
                            from = s;
                    QVERIFY(from || to->Region == region);
                    if (from)
                        QCOMPARE(o.From, scene.SystemPosition(from));
                    QCOMPARE(o.To, scene.SystemPosition(to));
                } else {
                    QCOMPARE(o.System->Region, region);
                    spheres += o.Kind == TObject3DKind::Sphere ? 1 : 0;
                }
            }
            QCOMPARE(spheres, region->Systems.size());
            QVERIFY(scene.ZMin <= scene.ZMax);
        }
        // One sphere and one label per system, one line per pair of jumps.
        const size_t made = scene.Objects().size();
        QCOMPARE(made, size_t(2 * 5433 + 13776 / 2)); // Thera included

        TSystem* jita = G().Universe().FindSystemByName("Jita");
        QVERIFY(jita);
        QVERIFY(scene.ShowRegion(jita->Region, jita));
        QCOMPARE(scene.Objects().size(), made);
        QCOMPARE(scene.TargetPosition(), scene.SystemPosition(jita));
        // Neighbouring systems are drawn apart: spheres of radius 1000 do
        // not swallow each other.
        QVERIFY(scene.Object(scene.SphereOf(jita)).Visible);
        for (const auto& jump : jita->Jumps)
            QVERIFY((scene.SystemPosition(jump->ToSystem) - scene.SystemPosition(jita)).length() >
                    2000);
    }
};

QTEST_GUILESS_MAIN(TestRealScene3D)
#include "tst_real_scene3d.moc"
