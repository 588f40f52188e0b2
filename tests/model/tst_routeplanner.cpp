// The route planner without any window: the route it publishes as the plan
// changes, the safer alternative it offers, and the optimiser as a job
// (progress, cancel, closing during a run).
#include "smallgalaxy.h"

#include "model/bridges.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QStringList Names(const TRoute& route)
{
    QStringList names;
    for (const auto& e : route.Entries)
        names << e.Stop.System->Name;
    return names;
}

QStringList Shown(const TGalaxy& galaxy)
{
    QStringList names;
    for (const auto& line : galaxy.Router().RoutePath)
        names.prepend(line.Object->Name); // finish first
    return names;
}

QString Describe(const TRoutePlan& plan)
{
    QStringList lines;
    for (int i = 0; i < plan.Count(); ++i)
        lines << (plan.Fixed(i) ? QStringLiteral("*") : QString()) + plan.System(i)->Name;
    return lines.join(QLatin1Char(' '));
}

// A grid of Side x Side systems G<row>_<column>, each linked to its right
// and lower neighbour: many routes, and optimiser runs with many candidates.
struct TGrid : TSmallGalaxy {
    static constexpr int Side = 8;
    TGrid() : TSmallGalaxy(Side * Side + 8)
    {
        for (int r = 0; r < Side; ++r)
            for (int c = 0; c < Side; ++c) {
                TSystem* s = Add(QStringLiteral("G%1_%2").arg(r).arg(c));
                if (c > 0)
                    Link(At(r, c - 1), s);
                if (r > 0)
                    Link(At(r - 1, c), s);
            }
        Finish();
    }
    TSystem* At(int r, int c) const
    {
        return Galaxy.Universe().FindSystemByName(QStringLiteral("G%1_%2").arg(r).arg(c));
    }
    // "*" before a name fixes the stop.
    TRoute Stops(const QStringList& names) const
    {
        TRoute route;
        for (QString name : names) {
            const bool fixed = name.startsWith(QLatin1Char('*'));
            if (fixed)
                name.remove(0, 1);
            route.Add(name,
                      TRouteSystem{Galaxy.Universe().FindSystemByName(name), rkWaypoint, fixed});
        }
        return route;
    }
};

// Scattered free waypoints between fixed ends: thousands of candidates.
const QStringList LongRun{"*G0_0", "G7_1", "G2_6", "G5_5", "G1_3",
                          "G6_7",  "G3_0", "G4_2", "G0_7", "*G7_7"};

} // namespace

class TestRoutePlanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each change of the plan reaches the planner's listeners and the
    // maps' route at once; a route that appears asks to be framed, later
    // edits keep the view.
    void publishesAsThePlanChanges_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("jumps"); // -1: no route
        QTest::addColumn<bool>("zoom");
        QTest::newRow("start alone: no route") << "start G0_0" << -1 << false;
        QTest::newRow("finish: the route appears") << "finish G0_3" << 3 << true;
        QTest::newRow("waypoint: view kept") << "waypoint G1_1" << 5 << false;
        QTest::newRow("remove: view kept") << "remove 1" << 3 << false;
        QTest::newRow("clear: the route goes") << "clear" << -1 << false;
    }
    void publishesAsThePlanChanges()
    {
        QFETCH(QString, op);
        QFETCH(int, jumps);
        QFETCH(bool, zoom);
        TGrid g;
        TRoutePlan& plan = g.Galaxy.Plan();
        TRoutePlanner& planner = g.Galaxy.Planner();
        // The rows before this one, then this one, watched.
        const QStringList ops{"start G0_0", "finish G0_3", "waypoint G1_1", "remove 1", "clear"};
        auto run = [&](const QString& o) {
            const QStringList w = o.split(QLatin1Char(' '));
            if (w[0] == "start")
                plan.SetStart(g.Galaxy.Universe().FindSystemByName(w[1]));
            else if (w[0] == "finish")
                plan.SetFinish(g.Galaxy.Universe().FindSystemByName(w[1]));
            else if (w[0] == "waypoint")
                plan.AddWaypoint(g.Galaxy.Universe().FindSystemByName(w[1]));
            else if (w[0] == "remove")
                plan.Remove(w[1].toInt());
            else
                plan.Clear();
        };
        for (const QString& o : ops.mid(0, ops.indexOf(op)))
            run(o);
        QSignalSpy published(&planner, &TRoutePlanner::RouteChanged);
        QSignalSpy mapsHeard(&g.Galaxy, &TGalaxy::RouteChanged);
        run(op);
        QCOMPARE(published.count(), 1);
        QCOMPARE(published.first().first().toBool(), zoom);
        QCOMPARE(mapsHeard.count(), 1);
        const QStringList route = Names(planner.Route());
        QCOMPARE(route.size() - 1, jumps);
        if (jumps > 0) {
            QCOMPARE(route.first(), QStringLiteral("G0_0"));
            QCOMPARE(route.last(), QStringLiteral("G0_3"));
        }
        QCOMPARE(Shown(g.Galaxy), route);
        QVERIFY(!planner.Unreachable());
        QVERIFY(!g.Galaxy.Router().Unreachable);
    }

    void unreachableKeepsTheLegsBefore()
    {
        TGrid g;
        // G0_3 cut off: its neighbours blocked.
        for (TSystem* s : {g.At(0, 2), g.At(0, 4), g.At(1, 3)})
            s->SetThreshold(BlockedThreshold);
        g.Galaxy.Plan().Load(g.Stops({"G0_0", "G1_1", "G0_3"}));
        const TRoutePlanner& planner = g.Galaxy.Planner();
        QVERIFY(planner.Unreachable());
        QVERIFY(g.Galaxy.Router().Unreachable); // the map's banner
        QCOMPARE(Names(planner.Route()).first(), QStringLiteral("G0_0"));
        QCOMPARE(Names(planner.Route()).last(), QStringLiteral("G1_1"));
        QVERIFY(!planner.SaferAlternative().Offered());
    }

    // From A to B through L (0.4), or round through a chain of high
    // security systems; under "Prefer High Security" six or more round make
    // L the cheaper way.
    void saferAlternative_data()
    {
        QTest::addColumn<int>("round"); // high-security systems round L; 0: no way round
        QTest::addColumn<int>("preference");
        QTest::addColumn<int>("jumps");   // of the planned route
        QTest::addColumn<int>("offered"); // the Safest route's jumps, -1 none
        QTest::addColumn<QString>("text");
        const int high = int(TSecurityPreference::High);
        QTest::newRow("high through L: the way round is offered")
            << 8 << high << 2 << 9 << "avoid L (0.4): Safest is 9 jumps";
        QTest::newRow("high round L already") << 4 << high << 5 << -1 << "";
        QTest::newRow("no way round L") << 0 << high << 2 << -1 << "";
        QTest::newRow("shortest: chosen knowingly")
            << 8 << int(TSecurityPreference::Shortest) << 2 << -1 << "";
        QTest::newRow("safest itself") << 8 << int(TSecurityPreference::Safest) << 9 << -1 << "";
    }
    void saferAlternative()
    {
        QFETCH(int, round);
        QFETCH(int, preference);
        QFETCH(int, jumps);
        QFETCH(int, offered);
        QFETCH(QString, text);
        TSmallGalaxy g(round + 8);
        TSystem* a = g.Add("A");
        TSystem* l = g.Add("L", 0.4);
        TSystem* b = g.Add("B");
        g.Link(a, l);
        g.Link(l, b);
        TSystem* prev = a;
        for (int i = 0; i < round; ++i) {
            TSystem* h = g.Add(QStringLiteral("H%1").arg(i), 0.8);
            g.Link(prev, h);
            prev = h;
        }
        if (round > 0)
            g.Link(prev, b);
        g.Finish();
        g.Galaxy.Router().SecurityPreference = TSecurityPreference(preference);
        g.Galaxy.Plan().SetStart(a);
        g.Galaxy.Plan().SetFinish(b);
        const TSaferAlternative& safer = g.Galaxy.Planner().SaferAlternative();
        QCOMPARE(safer.Jumps, offered);
        QCOMPARE(SaferAlternativeText(safer), text);
        // The planned route is the preference's own, whatever was offered.
        QCOMPARE(g.Galaxy.Planner().Route().Count() - 1, jumps);
        QCOMPARE(g.Galaxy.Router().SecurityPreference, TSecurityPreference(preference));
    }

    // A job's copy of the router finds the router's paths, bridges, costs
    // and blocks included, and keeps them when the router's change later.
    void aCopyRoutesAsTheRouterDoes()
    {
        TGrid g;
        TRouter& router = g.Galaxy.Router();
        QVERIFY(ApplyBridges(router, {TJumpBridge{g.At(0, 1), g.At(6, 6), false, {}}}));
        g.At(3, 3)->SetThreshold(AvoidedThreshold);
        g.At(4, 4)->SetThreshold(BlockedThreshold);
        router.SecurityPreference = TSecurityPreference::High;
        g.At(2, 5)->Security = 0.2;
        const std::unique_ptr<TRouter> copy = router.CopyForJob();
        QVERIFY(copy && copy->IsCopy());
        auto paths = [&](TRouter& r) {
            QStringList all;
            for (int from = 0; from < TGrid::Side * TGrid::Side; from += 3)
                for (int to = 0; to < TGrid::Side * TGrid::Side; to += 5) {
                    TSystem* a = g.At(from / TGrid::Side, from % TGrid::Side);
                    TSystem* b = g.At(to / TGrid::Side, to % TGrid::Side);
                    QStringList path;
                    if (r.FindRoute(a, b))
                        for (const auto& line : r.FoundPath)
                            path << line.Object->Name;
                    all << path.join(QLatin1Char(' '));
                }
            return all;
        };
        const QStringList expected = paths(router);
        QVERIFY(expected.filter(QStringLiteral("G6_6 G0_1")).size() > 0); // the bridge is taken
        QCOMPARE(paths(*copy), expected);
        // Changes after the copy was made do not reach it.
        g.At(3, 3)->SetThreshold(1);
        router.SecurityPreference = TSecurityPreference::Shortest;
        QVERIFY(paths(router) != expected);
        QCOMPARE(paths(*copy), expected);
    }

    // The job's order is the one the router finds on the main thread (its
    // copy has the same graph, bridges and costs), it reports progress, and
    // the plan refuses changes by position meanwhile.
    void optimiserRunsAsAJob_data()
    {
        QTest::addColumn<bool>("bridge");
        QTest::addColumn<bool>("avoid");
        QTest::newRow("gates") << false << false;
        QTest::newRow("a bridge across the grid") << true << false;
        QTest::newRow("an avoided system") << false << true;
    }
    void optimiserRunsAsAJob()
    {
        QFETCH(bool, bridge);
        QFETCH(bool, avoid);
        TGrid g;
        if (bridge)
            QVERIFY(
                ApplyBridges(g.Galaxy.Router(), {TJumpBridge{g.At(0, 1), g.At(6, 6), true, {}}}));
        if (avoid)
            g.At(3, 3)->SetThreshold(AvoidedThreshold);
        TRoutePlan& plan = g.Galaxy.Plan();
        TRoutePlanner& planner = g.Galaxy.Planner();
        plan.Load(g.Stops(LongRun));
        const QStringList expected = Names(g.Galaxy.Router().OptimiseStops(plan.AsRoute()));
        QSignalSpy progress(&planner, &TRoutePlanner::OptimiseProgress);
        QSignalSpy finished(&planner, &TRoutePlanner::OptimiseFinished);
        QSignalSpy published(&planner, &TRoutePlanner::RouteChanged);
        QVERIFY(planner.StartOptimise());
        QVERIFY(planner.Optimising());
        QVERIFY(!planner.StartOptimise()); // one run at a time
        QVERIFY(!plan.Remove(1));
        planner.WaitForOptimise();
        QVERIFY(!planner.Optimising());
        QCOMPARE(finished.count(), 1);
        QVERIFY(finished.first().first().toBool());
        QCOMPARE(Names(plan.AsRoute()), expected);
        QCOMPARE(published.count(), 1);
        QVERIFY(published.first().first().toBool()); // framed as a loaded route
        QVERIFY(!progress.isEmpty());                // delivered before the end
        QCOMPARE(progress.last().first().toInt(), planner.Route().Count() - 1);
    }

    // Cancelled, the run leaves the plan, the route and the maps as they
    // were; a stop added meanwhile still lands.
    void cancelledRunChangesNothing_data()
    {
        QTest::addColumn<bool>("addStop");
        QTest::newRow("nothing added") << false;
        QTest::newRow("a stop added meanwhile") << true;
    }
    void cancelledRunChangesNothing()
    {
        QFETCH(bool, addStop);
        TGrid g;
        TRoutePlan& plan = g.Galaxy.Plan();
        TRoutePlanner& planner = g.Galaxy.Planner();
        plan.Load(g.Stops(LongRun));
        const QString before = Describe(plan);
        const QStringList routeBefore = Names(planner.Route());
        const QStringList shownBefore = Shown(g.Galaxy);
        QSignalSpy changed(&plan, &TRoutePlan::Changed);
        QSignalSpy finished(&planner, &TRoutePlanner::OptimiseFinished);
        QVERIFY(planner.StartOptimise());
        if (addStop)
            plan.AddWaypoint(g.At(3, 3));
        planner.CancelOptimise();
        planner.WaitForOptimise();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!finished.first().first().toBool());
        QCOMPARE(Describe(plan),
                 addStop ? QString(before).replace(" *G7_7", " G3_3 *G7_7") : before);
        QCOMPARE(changed.count(), addStop ? 1 : 0);
        if (!addStop) {
            QCOMPARE(Names(planner.Route()), routeBefore);
            QCOMPARE(Shown(g.Galaxy), shownBefore);
        }
        QVERIFY(!plan.Optimising());
        QVERIFY(plan.Remove(1)); // the plan takes changes again
    }

    // Closing the program during a run: the run is cancelled and waited for
    // before the router and the universe go.
    void closingDuringARun()
    {
        auto g = std::make_unique<TGrid>();
        g->Galaxy.Plan().Load(g->Stops(LongRun));
        QVERIFY(g->Galaxy.Planner().StartOptimise());
        g.reset();
    }

    // A reload frees the systems a run reads: it ends the run first.
    void reloadEndsARun()
    {
        TGrid g;
        g.Galaxy.Plan().Load(g.Stops(LongRun));
        QSignalSpy finished(&g.Galaxy.Planner(), &TRoutePlanner::OptimiseFinished);
        QVERIFY(g.Galaxy.Planner().StartOptimise());
        g.Galaxy.Router().Reset();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!g.Galaxy.Planner().Optimising());
        QVERIFY(g.Galaxy.Planner().Route().IsEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRoutePlanner)
#include "tst_routeplanner.moc"
