// The map view's actions move the bound galaxy's view, within the zoom
// limits, and do nothing once the galaxy is gone.
#include "../common/mapgalaxy.h"
#include "forms/map/mapviewactions.h"

#include <QAction>
#include <QtTest>

#include <memory>

// Each test builds its own galaxy and owner, so no view state passes between tests.
class TestMapViewActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zoomAndResetMoveTheBoundView()
    {
        TMapGalaxy m;
        QObject owner;
        TMapViewActions actions(&owner, QStringLiteral("map"));
        m.Galaxy.View().ResetView();
        const TIntRect full = m.Galaxy.View().ViewRect;
        // The view's width in map units: zooming in narrows it and zooming out widens it.
        const auto width = [&] {
            return m.Galaxy.View().ViewRect.Right - m.Galaxy.View().ViewRect.Left;
        };

        actions.ZoomInAction()->trigger(); // unbound: nothing moves
        QCOMPARE(width(), full.Right - full.Left);

        actions.Bind(&m.Galaxy);
        actions.ZoomInAction()->trigger();
        QVERIFY(width() < full.Right - full.Left);
        // Two zoom-outs after one zoom-in leave the view wider than full, so the reset below must
        // restore the starting width exactly, not just move one step.
        actions.ZoomOutAction()->trigger();
        actions.ZoomOutAction()->trigger();
        QVERIFY(width() > full.Right - full.Left);
        actions.ResetAction()->trigger();
        QCOMPARE(width(), full.Right - full.Left);
    }

    // Forty zoom-outs push past the outer limit, and ZoomPercent settles at 440 or above but below
    // 880. Sixty zoom-ins then settle at 2 or below but never at 0.
    void zoomStopsAtItsLimits()
    {
        TMapGalaxy m;
        QObject owner;
        TMapViewActions actions(&owner, QStringLiteral("map"));
        actions.Bind(&m.Galaxy);
        for (int i = 0; i < 40; ++i)
            actions.ZoomOutAction()->trigger();
        QVERIFY(m.Galaxy.View().ZoomPercent >= 440);
        QVERIFY(m.Galaxy.View().ZoomPercent < 440 * 2);
        for (int i = 0; i < 60; ++i)
            actions.ZoomInAction()->trigger();
        QVERIFY(m.Galaxy.View().ZoomPercent <= 2);
        QVERIFY(m.Galaxy.View().ZoomPercent > 0);
    }

    // The galaxy is destroyed at the end of the inner block while it is still bound. The test
    // passes if the triggers after it return without touching that galaxy.
    void aGalaxyThatIsGoneIsLeftAlone()
    {
        QObject owner;
        TMapViewActions actions(&owner, QStringLiteral("map"));
        {
            auto m = std::make_unique<TMapGalaxy>();
            actions.Bind(&m->Galaxy);
        }
        actions.ResetAction()->trigger(); // must not touch the freed galaxy
        actions.ZoomInAction()->trigger();
    }

    // The object names are what menus and shortcuts look actions up by. The actions are parented
    // to the owner passed in, and the constructor's second argument becomes their "category"
    // property.
    void actionsCarryTheirNamesForTheMenusAndShortCuts()
    {
        QObject owner;
        TMapViewActions actions(&owner, QStringLiteral("map"));
        QCOMPARE(actions.ResetAction()->objectName(), QStringLiteral("acZoom100"));
        QCOMPARE(actions.ZoomInAction()->objectName(), QStringLiteral("acZoomIN"));
        QCOMPARE(actions.ZoomOutAction()->objectName(), QStringLiteral("acZoomOUT"));
        QCOMPARE(actions.ResetAction()->parent(), &owner);
        QCOMPARE(actions.ResetAction()->property("category").toString(), QStringLiteral("map"));
    }
};

QTEST_MAIN(TestMapViewActions)
#include "tst_mapviewactions.moc"
