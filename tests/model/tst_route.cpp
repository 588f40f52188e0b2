// Routes on small graphs: entry costs, the cheapest route, routes through
// stops, kept searches against fresh ones, and the waypoint optimiser.
#include "smallgalaxy.h"
#include "testseed.h"

#include "model/permute.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Builds a plan with every system as a waypoint named after the system. A stop is fixed only when
// its index is listed in fixed, so MakePlan(stops) fixes none of them.
TRoute MakePlan(const QList<TSystem*>& stops, const QList<int>& fixed = {})
{
    TRoute plan;
    for (int i = 0; i < stops.size(); ++i)
        plan.Add(stops[i]->Name, TRouteSystem{stops[i], rkWaypoint, fixed.contains(i)});
    return plan;
}

// Lists the system names of a route's entries in order. Most checks compare this list, which shows
// the routed systems in path order.
QStringList Names(const TRoute& route)
{
    QStringList names;
    for (const auto& e : route.Entries)
        names << e.Stop.System->Name;
    return names;
}

// A line S0 - S1 - ... - S(n-1).
void MakeLine(TSmallGalaxy& g, int n)
{
    TSystem* prev = nullptr;
    for (int i = 0; i < n; ++i) {
        TSystem* s = g.Add(QStringLiteral("S%1").arg(i));
        if (prev)
            g.Link(prev, s);
        prev = s;
    }
    // Finish is called only after every link is made. searchesWaitForTheGraph shows that searches
    // fail until it runs.
    g.Finish();
}

// Routes a whole plan and returns the number of systems in the resulting path, or -1 when
// BuildRoute fails. Tests use it to compare plans by length and to tell unroutable plans apart.
int32_t RouteSystems(TGalaxy& g, const TRoute& stops)
{
    TRoute path;
    return g.Router().BuildRoute(stops, path) ? path.Count() : -1;
}

} // namespace

// Each slot builds its own TSmallGalaxy, so no preference, threshold or kept search carries over
// from one test to the next.
class TestRoute : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The columns high, low, none and safest give the expected EntryCost for preferences 0 to 3,
    // and band is security times ten, rounded. The rows read as follows: a low band costs 5 under
    // high, a high band costs 5 under low, none costs 1 everywhere, and safest costs 2009 for low
    // and 4018 for null. The threshold multiplies every cost, so 0.3 with threshold 10 gives 2009
    // × 10 = 20090 under safest.
    void entryCost_data()
    {
        QTest::addColumn<double>("security");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("none");
        QTest::addColumn<int>("safest");
        // A stored 0.45 lies just above 0.45 and rounds into band 5; the
        // product rounded to double first would be exactly 4.5 and give 4.
        QTest::newRow("0.45") << 0.45 << 1 << 5 << 1 << 1 << 1 << 1;
        QTest::newRow("0.449") << 0.449 << 1 << 4 << 5 << 1 << 1 << 2009;
        QTest::newRow("0.55") << 0.55 << 1 << 6 << 1 << 5 << 1 << 1;
        QTest::newRow("0.35") << 0.35 << 1 << 3 << 5 << 1 << 1 << 2009;
        // 0.25 × 10 is exactly 2.5. The expected band of 2 shows that an exact tie rounds to the
        // even neighbour.
        QTest::newRow("0.25 exact half to even") << 0.25 << 1 << 2 << 5 << 1 << 1 << 2009;
        QTest::newRow("0.95") << 0.95 << 1 << 9 << 1 << 5 << 1 << 1;
        // 0.0 lands in band 0 and is priced like the negative row, at 4018 under safest, not as
        // low security.
        QTest::newRow("0.0 is null sec") << 0.0 << 1 << 0 << 5 << 1 << 1 << 4018;
        QTest::newRow("null sec") << -0.3 << 1 << -3 << 5 << 1 << 1 << 4018;
        QTest::newRow("avoided") << 1.0 << 10 << 10 << 10 << 10 << 10 << 10;
        QTest::newRow("avoided low sec") << 0.3 << 10 << 3 << 10 << 10 << 10 << 20090;
        // Safest would give 4018 × 1000000, which is beyond int range. The expected 2147483646
        // stops one below the blocked value, so the system can still be routed through.
        QTest::newRow("heavy threshold stays passable")
            << -1.0 << 1000000 << -10 << 1000000 << 1000000 << 1000000 << 2147483646;
        // The blocked threshold comes back unchanged under every preference, whatever the
        // security.
        QTest::newRow("blocked") << 0.1 << 2147483647 << 1 << 2147483647 << 2147483647 << 2147483647
                                 << 2147483647;
    }

    void entryCost()
    {
        QFETCH(double, security);
        QFETCH(int, threshold);
        QFETCH(int, band);
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(int, none);
        QFETCH(int, safest);
        TSmallGalaxy g;
        TSystem* s = g.Add("S", security);
        s->SetThreshold(threshold);
        // SecurityBand is checked only on rows with threshold 1.
        if (threshold == 1)
            QCOMPARE(TRouter::SecurityBand(security), band);
        // An unknown preference routes without one.
        const int expected[] = {high, low, none, safest, none};
        for (uint8_t preference = 0; preference < 5; ++preference) {
            g.Galaxy.Router().SecurityPreference = TSecurityPreference(preference);
            QCOMPARE(g.Galaxy.Router().EntryCost(s), expected[preference]);
        }
    }

    void neighboursAndIdenticalEnds()
    {
        TSmallGalaxy g;
        TSystem* a = g.Add("A");
        TSystem* b = g.Add("B");
        g.Link(a, b);
        g.Finish();
        QVERIFY(g.Galaxy.Router().FindRoute(a, b));
        // Path() lists the found route from the destination back to the start.
        QCOMPARE(g.Path(), (QStringList{"B", "A"}));
        QCOMPARE(g.Galaxy.Router().RouteLength(a, b), 2);
        // RouteLength answers with the system count, 2 here, and FoundPath is empty after it.
        QCOMPARE(g.Galaxy.Router().FoundPath.Count(), 0);
        // A route from a system to itself fails. The path then holds only that system, and
        // RouteLength gives -1.
        QVERIFY(!g.Galaxy.Router().FindRoute(a, a));
        QCOMPARE(g.Path(), QStringList{"A"});
        QCOMPARE(g.Galaxy.Router().RouteLength(a, a), -1);
    }

    // From A to B either through L (security 0.4) or round through a chain
    // of high-security systems.
    void preferenceAndExclusions_data()
    {
        QTest::addColumn<int>("detour"); // high-security systems on the way round
        QTest::addColumn<int>("preference");
        QTest::addColumn<int>("lThreshold"); // threshold of L
        QTest::addColumn<bool>("viaL");
        // Costs follow entryCost. The way via L costs L's entry plus B's, and the way round costs
        // one per H plus one for B. Under high preference L (band 4) costs 5, so via L totals 6:
        // four H total 5 and win, six H total 7 and lose. Under shortest with L's threshold at 10,
        // L costs 10 and via L totals 11, against 9 for eight round and 12 for eleven.
        QTest::newRow("shortest takes L") << 4 << 2 << 1 << true;
        QTest::newRow("high: four round beat L") << 4 << 0 << 1 << false;
        QTest::newRow("high: six round lose to L") << 6 << 0 << 1 << true;
        QTest::newRow("low: L is wanted") << 2 << 1 << 1 << true;
        QTest::newRow("avoided L, eight round") << 8 << 2 << 10 << false;
        QTest::newRow("avoided L, eleven round") << 11 << 2 << 10 << true;
        QTest::newRow("blocked L") << 20 << 2 << 2147483647 << false;
        // Safest: one low-security system weighs as much as 2009 high ones.
        QTest::newRow("safest: 2000 round beat L") << 2000 << 3 << 1 << false;
        QTest::newRow("safest: 2020 round lose to L") << 2020 << 3 << 1 << true;
        QTest::newRow("safest: avoided L, 2020 round") << 2020 << 3 << 10 << false;
    }

    void preferenceAndExclusions()
    {
        QFETCH(int, detour);
        QFETCH(int, preference);
        QFETCH(int, lThreshold);
        QFETCH(bool, viaL);
        TSmallGalaxy g(detour + 8);
        TSystem* a = g.Add("A");
        TSystem* l = g.Add("L", 0.4);
        TSystem* b = g.Add("B");
        g.Link(a, l);
        g.Link(l, b);
        TSystem* prev = a;
        // The H chain runs from A to B beside the two-hop way through L, with every H at security
        // 0.8.
        for (int i = 0; i < detour; ++i) {
            TSystem* h = g.Add(QStringLiteral("H%1").arg(i), 0.8);
            g.Link(prev, h);
            prev = h;
        }
        g.Link(prev, b);
        g.Finish();
        g.Galaxy.Router().SecurityPreference = TSecurityPreference(preference);
        // The threshold is changed after Finish, and the next search still sees it.
        l->SetThreshold(lThreshold);
        QVERIFY(g.Galaxy.Router().FindRoute(a, b));
        QCOMPARE(g.Path().contains("L"), viaL);
        // Via L the path is A, L, B. The way round holds A, every H and B.
        QCOMPARE(g.Galaxy.Router().FoundPath.Count(), viaL ? 3 : detour + 2);
    }

    void blockedDestinationAndStart()
    {
        TSmallGalaxy g;
        TSystem* a = g.Add("A");
        TSystem* b = g.Add("B");
        TSystem* c = g.Add("C");
        g.Link(a, b);
        g.Link(b, c);
        g.Finish();
        // With the destination blocked the search fails, and the path holds only the destination.
        c->SetThreshold(BlockedThreshold);
        QVERIFY(!g.Galaxy.Router().FindRoute(a, c));
        QCOMPARE(g.Path(), QStringList{"C"});
        // A blocked start is still left from.
        c->SetThreshold(1);
        a->SetThreshold(BlockedThreshold);
        QVERIFY(g.Galaxy.Router().FindRoute(a, c));
        QCOMPARE(g.Path(), (QStringList{"C", "B", "A"}));
    }

    void searchesWaitForTheGraph()
    {
        TSmallGalaxy g;
        TSystem* a = g.Add("A");
        TSystem* b = g.Add("B");
        g.Link(a, b);
        QVERIFY(!g.Galaxy.Router().FindRoute(a, b)); // still busy: no graph yet
        QCOMPARE(g.Path(), QStringList{"B"});
        TSystem outsider(&g.Galaxy.Universe()); // no vertex stands for it
        g.Finish();
        // After Finish, a system that has no vertex still makes the search fail.
        QVERIFY(!g.Galaxy.Router().FindRoute(&outsider, b));
        QCOMPARE(g.Path(), QStringList{"B"}); // an error leaves the path alone
    }

    // The route the maps show changes only when a route is shown: the
    // searches of distance columns and tools, failing or not, leave it and
    // its banner alone.
    void searchesLeaveTheShownRouteAlone_data()
    {
        QTest::addColumn<bool>("unreachable"); // the shown route stops short
        QTest::newRow("route shown") << false;
        QTest::newRow("legs before a failing one") << true;
    }
    // The spy is connected after ShowRoute, so it counts only signals sent by the searches that
    // follow.
    void searchesLeaveTheShownRouteAlone()
    {
        QFETCH(bool, unreachable);
        TSmallGalaxy g;
        TSystem* a = g.Add("A");
        TSystem* b = g.Add("B");
        TSystem* c = g.Add("C");
        TSystem* d = g.Add("D");
        g.Link(a, b);
        g.Link(b, c);
        g.Finish();
        TRoute shown;
        for (TSystem* s : {a, b, c})
            shown.Add(s->Name, TRouteSystem{s, rkWaypoint, true});
        g.Galaxy.Router().ShowRoute(shown, unreachable);
        QSignalSpy routeChanged(&g.Galaxy, &TGalaxy::RouteChanged);
        QCOMPARE(g.Galaxy.Router().RouteLength(c, a), 3);  // found, then cleared
        QCOMPARE(g.Galaxy.Router().RouteLength(a, d), -1); // no way to D
        QVERIFY(!g.Galaxy.Router().FindRoute(b, b));       // one-system path
        QVERIFY(g.Galaxy.Router().FindRoute(b, a));
        TRoute path;
        // BuildRoute writes into the local path. RoutePath still lists the shown stops as C, B, A,
        // and Unreachable keeps the flag given to ShowRoute.
        QVERIFY(g.Galaxy.Router().BuildRoute(shown, path));
        QStringList names;
        for (const auto& line : g.Galaxy.Router().RoutePath)
            names << line.Object->Name;
        QCOMPARE(names, (QStringList{"C", "B", "A"}));
        QCOMPARE(g.Galaxy.Router().Unreachable, unreachable);
        QCOMPARE(routeChanged.count(), 0);
    }

    void buildRoute()
    {
        TSmallGalaxy g;
        MakeLine(g, 5);
        TRoute path;
        // Only S0, S2 and S4 are planned, and BuildRoute fills in S1 and S3. Entry 2 is the
        // planned S2, and it is expected to carry Fixed even though MakePlan fixed no stop.
        QVERIFY(g.Galaxy.Router().BuildRoute(MakePlan({g["S0"], g["S2"], g["S4"]}), path));
        QCOMPARE(Names(path), (QStringList{"S0", "S1", "S2", "S3", "S4"}));
        QVERIFY(path.Stop(2).Fixed);
        // Two equal stops in a row make the whole build fail.
        QVERIFY(!g.Galaxy.Router().BuildRoute(MakePlan({g["S0"], g["S0"], g["S2"]}), path));
        // A single stop has no leg to route, so the build succeeds with an empty path.
        QVERIFY(g.Galaxy.Router().BuildRoute(MakePlan({g["S0"]}), path));
        QVERIFY(path.IsEmpty());
        // A failing second leg keeps the first.
        g["S4"]->SetThreshold(BlockedThreshold);
        // The leg S2 to S4 fails because S4 is blocked, and the path keeps the finished leg S0 to
        // S2.
        QVERIFY(!g.Galaxy.Router().BuildRoute(MakePlan({g["S0"], g["S2"], g["S4"]}), path));
        QCOMPARE(Names(path), (QStringList{"S0", "S1", "S2"}));
    }

    // Kept searches answer exactly as fresh ones, across changes of the
    // preference and of thresholds between queries.
    void keptSearchesMatchFreshOnes()
    {
        TSmallGalaxy g(400);
        QRandomGenerator random(TestSeed(400));
        auto* rng = &random;
        const double securities[] = {-0.5, 0.1, 0.35, 0.45, 0.5, 0.55, 0.9, 1.0};
        QList<TSystem*> systems;
        for (int i = 0; i < 300; ++i)
            systems << g.Add(QStringLiteral("N%1").arg(i), securities[rng->bounded(8)]);
        // Linking each system to a random earlier one forms a tree. The graph is therefore
        // connected before the 200 extra random links are added.
        for (int i = 1; i < 300; ++i)
            g.Link(systems[i], systems[rng->bounded(i)]);
        for (int i = 0; i < 200; ++i)
            g.Link(systems[rng->bounded(300)], systems[rng->bounded(300)]);
        g.Finish();
        for (int round = 0; round < 400; ++round) {
            // bounded(3) yields only preferences 0 to 2, and the preference changes every 40
            // rounds.
            if (round % 40 == 0)
                g.Galaxy.Router().SecurityPreference = TSecurityPreference(rng->bounded(3));
            // Every 25 rounds one system gets a threshold of 1, 10 or blocked, so kept searches
            // must notice threshold changes made between queries.
            if (round % 25 == 0) {
                TSystem* s = systems[rng->bounded(300)];
                const int32_t thresholds[] = {1, 10, BlockedThreshold};
                s->SetThreshold(thresholds[rng->bounded(3)]);
            }
            // Few sources, many targets: most queries read a kept search.
            TSystem* from = systems[rng->bounded(12)];
            TSystem* to = systems[rng->bounded(300)];
            // Each pair is asked twice, first with kept searches on and then with them off. The
            // result and the path must agree.
            g.Galaxy.Router().KeepSearches = true;
            const bool kept = g.Galaxy.Router().FindRoute(from, to);
            const QStringList keptPath = g.Path();
            g.Galaxy.Router().KeepSearches = false;
            const bool fresh = g.Galaxy.Router().FindRoute(from, to);
            QCOMPARE(kept, fresh);
            QCOMPARE(keptPath, g.Path());
        }
        // With searches kept, 50 queries from the same source may start at most one new search, so
        // SearchesRun grows by 0 or 1.
        g.Galaxy.Router().KeepSearches = true;
        const int64_t before = g.Galaxy.Router().SearchesRun;
        for (int i = 0; i < 50; ++i)
            g.Galaxy.Router().RouteLength(systems[0], systems[i]);
        QVERIFY(g.Galaxy.Router().SearchesRun - before <= 1);
    }

    void permuterEnumeratesEveryMove()
    {
        TSmallGalaxy g;
        MakeLine(g, 3);
        TPermuter permuter;
        permuter.Init(MakePlan({g["S0"], g["S1"], g["S2"]}));
        TRoute candidate;
        QStringList orders;
        // Next fills candidate and returns false once every move has been produced.
        while (permuter.Next(candidate))
            orders << Names(candidate).join("");
        // The sequence starts and ends with the plan's own order and reads as swaps with
        // backtracking. It swaps the first pair, then the last pair, undoes both, and repeats the
        // same from the other side. For three stops that gives nine candidates, with the original
        // order appearing three times.
        QCOMPARE(orders, (QStringList{"S0S1S2", "S1S0S2", "S1S2S0", "S1S0S2", "S0S1S2", "S0S2S1",
                                      "S2S0S1", "S0S2S1", "S0S1S2"}));
    }

    void optimiser_data()
    {
        QTest::addColumn<QStringList>("plan");
        QTest::addColumn<QList<int>>("fixed");
        QTest::addColumn<QStringList>("expected");
        // On the line S0 to S9, the jumps between two stops equal the gap between their indices.
        // S0 S7 S3 S5 S9 takes 7 + 4 + 2 + 4 = 17 jumps, and the sorted order takes 9.
        QTest::newRow("anchors keep their places")
            << QStringList{"S0", "S7", "S3", "S5", "S9"} << QList<int>{0, 4}
            << QStringList{"S0", "S3", "S5", "S7", "S9"};
        QTest::newRow("nothing fixed: all may move")
            << QStringList{"S5", "S0", "S9"} << QList<int>{} << QStringList{"S0", "S5", "S9"};
        QTest::newRow("two fixed stops stay")
            << QStringList{"S9", "S0"} << QList<int>{0, 1} << QStringList{"S9", "S0"};
        // With stops 0, 2 and 4 fixed, S6 and S2 each sit alone between fixed stops, so there is
        // nothing to reorder.
        QTest::newRow("a fixed stop splits the plan")
            << QStringList{"S0", "S6", "S4", "S2", "S9"} << QList<int>{0, 2, 4}
            << QStringList{"S0", "S6", "S4", "S2", "S9"};
        QTest::newRow("already optimal")
            << QStringList{"S1", "S2", "S3"} << QList<int>{0} << QStringList{"S1", "S2", "S3"};
        // An order with a stop twice in a row cannot be routed: it never
        // wins, so a round trip keeps its return.
        QTest::newRow("round trip keeps its return")
            << QStringList{"S0", "S5", "S0"} << QList<int>{} << QStringList{"S0", "S5", "S0"};
        QTest::newRow("return leg behind a fixed start")
            << QStringList{"S0", "S3", "S7", "S3"} << QList<int>{0}
            << QStringList{"S0", "S3", "S7", "S3"};
        // S0 S0 S5 cannot be routed, as buildRoute shows. Moving the free second S0 to the end
        // gives S0 S5 S0, which can be routed.
        QTest::newRow("a stop twice in a row is kept")
            << QStringList{"S0", "S0", "S5"} << QList<int>{0} << QStringList{"S0", "S5", "S0"};
        // S9 is blocked (the '!'): only an order that leaves from it can be
        // routed, and an order that cannot never beats one that can.
        QTest::newRow("the first order cannot be routed")
            << QStringList{"S0", "!S9", "S5"} << QList<int>{} << QStringList{"S9", "S5", "S0"};
        // With S0 fixed in front, every order has to enter the blocked S9, so the plan comes back
        // as given.
        QTest::newRow("no order can be routed: the plan stays")
            << QStringList{"S0", "!S9", "S5"} << QList<int>{0} << QStringList{"S0", "S9", "S5"};
    }

    void optimiser()
    {
        QFETCH(QStringList, plan);
        QFETCH(QList<int>, fixed);
        QFETCH(QStringList, expected);
        TSmallGalaxy g;
        MakeLine(g, 10);
        QList<TSystem*> stops;
        // A leading '!' is stripped from the name, and that system is blocked before the plan is
        // built.
        for (QString name : plan) {
            const bool blocked = name.startsWith(QLatin1Char('!'));
            if (blocked)
                name.remove(0, 1);
            stops << g.Galaxy.Universe().FindSystemByName(name);
            if (blocked)
                stops.last()->SetThreshold(BlockedThreshold);
        }
        QList<int32_t> progress;
        // The callback records every jump count the optimiser reports, in order.
        g.Galaxy.Router().OnOptimizeProgress = [&progress](int32_t jumps) { progress << jumps; };
        const TRoute input = MakePlan(stops, fixed);
        const TRoute result = g.Galaxy.Router().OptimiseStops(input);
        QCOMPARE(Names(result), expected);
        for (int i : fixed)
            QCOMPARE(result.Stop(i).System, stops[i]);
        const int32_t before = RouteSystems(g.Galaxy, input); // -1: cannot be routed
        // An unroutable input has no length to compare, so only a routable input is checked for
        // not growing.
        QVERIFY(before < 0 || RouteSystems(g.Galaxy, result) <= before);
        // S1 S2 S3 is already the best order, and the single expected report is its 2 jumps.
        if (QByteArray(QTest::currentDataTag()) == "already optimal")
            QCOMPARE(progress, QList<int32_t>{2});
        for (int32_t jumps : progress)
            QVERIFY2(jumps >= 0, "only routes that can be completed are reported");
    }

    void optimiserNeverLengthensRandomPlans()
    {
        TSmallGalaxy g(200);
        QRandomGenerator random(TestSeed(200));
        auto* rng = &random;
        QList<TSystem*> systems;
        for (int i = 0; i < 120; ++i)
            systems << g.Add(QStringLiteral("N%1").arg(i));
        for (int i = 1; i < 120; ++i)
            g.Link(systems[i], systems[rng->bounded(i)]);
        g.Finish();
        for (int round = 0; round < 20; ++round) {
            // Half of the plans visit some system twice (round trips).
            const bool repeats = round % 2 == 1;
            QList<TSystem*> stops;
            QList<int> fixed;
            while (stops.size() < 6) {
                TSystem* s = systems[rng->bounded(120)];
                // In repeat rounds, about a third of the picks reuse an earlier stop. Otherwise a
                // system already in the plan is drawn again.
                if (repeats && !stops.isEmpty() && rng->bounded(3) == 0)
                    s = stops[rng->bounded(int(stops.size()))];
                else if (stops.contains(s))
                    continue;
                // The same system twice in a row is drawn again, because such a plan cannot be
                // routed.
                if (!stops.isEmpty() && stops.last() == s)
                    continue;
                // About one stop in three is fixed, recorded by its index in the plan.
                if (rng->bounded(3) == 0)
                    fixed << int(stops.size());
                stops << s;
            }
            const TRoute input = MakePlan(stops, fixed);
            const TRoute result = g.Galaxy.Router().OptimiseStops(input);
            QVERIFY(RouteSystems(g.Galaxy, result) <= RouteSystems(g.Galaxy, input));
            QVERIFY(RouteSystems(g.Galaxy, result) > 0); // the input can be routed, so can this
            for (int i : fixed)
                QCOMPARE(result.Stop(i).System, stops[i]);
            // The same stops, every one of them, in some order.
            QStringList before = Names(input), after = Names(result);
            before.sort();
            after.sort();
            QCOMPARE(after, before);
        }
    }
};

QTEST_GUILESS_MAIN(TestRoute)
#include "tst_route.moc"
