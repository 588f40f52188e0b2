// What a built route says about itself: security classes, the summary line
// under the route list, and the texts the route is copied as.
#include "smallgalaxy.h"

#include "model/routeinfo.h"

#include <QtTest>

class TestRouteInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void securityClass_data()
    {
        QTest::addColumn<double>("security");
        QTest::addColumn<int>("expected");
        const int high = int(TSecurityClass::High), low = int(TSecurityClass::Low),
                  null = int(TSecurityClass::Null);
        // A stored 0.45 is shown as 0.5 and is high security.
        QTest::newRow("0.45") << 0.45 << high;
        QTest::newRow("0.449") << 0.449 << low;
        QTest::newRow("0.05") << 0.05 << low;
        QTest::newRow("0.0") << 0.0 << null;
        QTest::newRow("-0.99") << -0.99 << null;
        QTest::newRow("1.0") << 1.0 << high;
    }

    void securityClass()
    {
        QFETCH(double, security);
        QFETCH(int, expected);
        QCOMPARE(int(SecurityClass(security)), expected);
    }

    void summaryAndTexts()
    {
        TSmallGalaxy g;
        TRoute path;
        for (const auto& [name, security] :
             {std::pair{"Jita", 0.946}, std::pair{"Niyabainen", 0.45}, std::pair{"Ahbazon", 0.35},
              std::pair{"HED-GP", -0.04}, std::pair{"Jita", 0.946}}) {
            TSystem* s = g[name] ? g[name] : g.Add(QString::fromLatin1(name), security);
            path.Add(s->Name, TRouteSystem{s, rkWaypoint, true});
        }
        // Gates all the way but for the last hop, a jump bridge.
        for (int i = 1; i + 1 < path.Count(); ++i)
            g.Link(path.Stop(i - 1).System, path.Stop(i).System);
        const TRouteSecurity summary = RouteSecurity(path);
        // The first system is left, not entered; the last one comes back.
        QCOMPARE(summary.High, 2);
        QCOMPARE(summary.Low, 1);
        QCOMPARE(summary.Null, 1);
        QCOMPARE(summary.Lowest, -0.04);
        QCOMPARE(RouteSecurityText(summary),
                 QStringLiteral("enters 2 high, 1 low, 1 null sec; lowest 0.0"));
        QCOMPARE(RouteSecurityText(RouteSecurity(TRoute())), QString());

        QCOMPARE(RouteAsText(path), QStringLiteral("Jita (0.9)\n"
                                                   "Niyabainen (0.5)\n"
                                                   "Ahbazon (0.3)\n"
                                                   "HED-GP (0.0)\n"
                                                   "Jita (0.9) by jump bridge\n"));
        QCOMPARE(RouteAsLinks(path), QStringLiteral("<url=showinfo:5//30000001>Jita</url> "
                                                    "<url=showinfo:5//30000002>Niyabainen</url> "
                                                    "<url=showinfo:5//30000003>Ahbazon</url> "
                                                    "<url=showinfo:5//30000004>HED-GP</url> "
                                                    "<url=showinfo:5//30000001>Jita</url>"));
        QCOMPARE(RouteAsText(TRoute()), QString());
        QCOMPARE(RouteAsLinks(TRoute()), QString());
    }
};

QTEST_GUILESS_MAIN(TestRouteInfo)
#include "tst_routeinfo.moc"
