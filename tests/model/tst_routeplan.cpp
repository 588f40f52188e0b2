// The route plan: its operations and what each one signals, the route
// through it, and changes that arrive while the optimiser runs.
#include "smallgalaxy.h"

#include "model/routeplan.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A plan written as names; a leading '*' marks a fixed stop.
QString Describe(const TRoutePlan& plan)
{
    QStringList lines;
    // Fixed stops are printed with a leading '*', the same notation TLine::Route reads, so a plan
    // can be written and read back as text.
    for (int i = 0; i < plan.Count(); ++i)
        lines << (plan.Fixed(i) ? QStringLiteral("*") : QString()) + plan.System(i)->Name;
    return lines.join(QLatin1Char(' '));
}

QStringList Names(const TRoute& route)
{
    QStringList names;
    for (const auto& e : route.Entries)
        names << e.Stop.System->Name;
    return names;
}

// A line S0 - S1 - ... - S9.
struct TLine : TSmallGalaxy {
    TLine()
    {
        TSystem* prev = nullptr;
        for (int i = 0; i < 10; ++i) {
            TSystem* s = Add(QStringLiteral("S%1").arg(i));
            if (prev)
                Link(prev, s);
            prev = s;
        }
        Finish();
    }
    // Looks a system up by its name in the universe. All ten S systems exist once the constructor
    // has run.
    TSystem* Sys(const QString& name) const { return Galaxy.Universe().FindSystemByName(name); }
    TRoute Route(const QString& text) const
    {
        // The text is split on spaces with empty parts skipped, so an empty text gives an empty
        // route. Each name becomes a waypoint, fixed when it starts with '*'.
        TRoute route;
        for (QString name : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool fixed = name.startsWith(QLatin1Char('*'));
            if (fixed)
                name.remove(0, 1);
            route.Add(name, TRouteSystem{Sys(name), rkWaypoint, fixed});
        }
        return route;
    }
    // QVERIFY inside a void helper returns only from Load. A failed load is recorded, but the
    // calling test goes on.
    void Load(TRoutePlan& plan, const QString& text) const { QVERIFY(plan.Load(Route(text))); }
    // Runs one operation written as words: "start S3", "insert 1 S3 *",
    // "move 0 2", "remove 1", "fix 1", "unfix 0", "clear", "load S1 *S2".
    bool Run(TRoutePlan& plan, const QString& op) const
    {
        // w[0] is the verb. insert marks the stop fixed when any fourth word is present, so
        // "insert 1 S7 *" fixes S7, and load passes the remaining words back through Route.
        const QStringList w = op.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString& verb = w[0];
        if (verb == "start")
            plan.SetStart(Sys(w[1]));
        else if (verb == "finish")
            plan.SetFinish(Sys(w[1]));
        else if (verb == "waypoint")
            plan.AddWaypoint(Sys(w[1]));
        else if (verb == "insert")
            return plan.Insert(w[1].toInt(), Sys(w[2]), w.size() > 3);
        else if (verb == "move")
            return plan.Move(w[1].toInt(), w[2].toInt());
        else if (verb == "remove")
            return plan.Remove(w[1].toInt());
        else if (verb == "fix" || verb == "unfix")
            return plan.SetFixed(w[1].toInt(), verb == "fix");
        else if (verb == "clear")
            return plan.Clear();
        else if (verb == "load")
            return plan.Load(Route(QStringList(w.mid(1)).join(QLatin1Char(' '))));
        // Run reports true after start, finish and waypoint, so through Run only the position
        // operations can be refused.
        return true;
    }
};

} // namespace

class TestRoutePlan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row loads before, runs op and checks four things: whether op was accepted, the plan
    // afterwards, the fine-grained signals in the order they came (empty when none came), and how
    // often Changed came.
    void operations_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("signal"); // the fine-grained signal and its arguments
        QTest::addColumn<int>("changed");    // how often Changed came
        // By system: start first and fixed, finish last and fixed, a
        // waypoint before the finish and free.
        QTest::newRow("start on empty") << ""
                                        << "start S1" << true << "*S1"
                                        << "inserted 0" << 1;
        // start inserts at index 0 and fixes the stop, and finish appends a fixed stop. waypoint
        // inserts before the last stop when there are at least two and appends otherwise: on "*S1"
        // it lands at 1, and on "*S1 S5 *S9" at 2.
        QTest::newRow("start in front") << "S2 S3"
                                        << "start S1" << true << "*S1 S2 S3"
                                        << "inserted 0" << 1;
        QTest::newRow("finish on empty") << ""
                                         << "finish S1" << true << "*S1"
                                         << "inserted 0" << 1;
        QTest::newRow("finish behind") << "*S1"
                                       << "finish S4" << true << "*S1 *S4"
                                       << "inserted 1" << 1;
        QTest::newRow("waypoint on empty") << ""
                                           << "waypoint S2" << true << "S2"
                                           << "inserted 0" << 1;
        QTest::newRow("waypoint on one stop") << "*S1"
                                              << "waypoint S2" << true << "*S1 S2"
                                              << "inserted 1" << 1;
        QTest::newRow("waypoint before the finish") << "*S1 S5 *S9"
                                                    << "waypoint S2" << true << "*S1 S5 S2 *S9"
                                                    << "inserted 2" << 1;
        // finish accepts a system equal to the last stop and adds it again.
        QTest::newRow("the same system again") << "*S1"
                                               << "finish S1" << true << "*S1 *S1"
                                               << "inserted 1" << 1;
        // By position.
        QTest::newRow("insert") << "S1 S2"
                                << "insert 1 S7 *" << true << "S1 *S7 S2"
                                << "inserted 1" << 1;
        QTest::newRow("insert at the end") << "S1"
                                           << "insert 1 S7" << true << "S1 S7"
                                           << "inserted 1" << 1;
        // Index 2 is past the end of a one-stop plan. Inserts are accepted only at positions 0 to
        // Count.
        QTest::newRow("insert out of range") << "S1"
                                             << "insert 2 S7" << false << "S1"
                                             << "" << 0;
        // The fixed mark travels with its stop, and the signal carries the from and to indices.
        QTest::newRow("move forward keeps the mark") << "*S1 S2 S3"
                                                     << "move 0 2" << true << "S2 S3 *S1"
                                                     << "moved 0 2" << 1;
        QTest::newRow("move back") << "S1 S2 *S3"
                                   << "move 2 0" << true << "*S3 S1 S2"
                                   << "moved 2 0" << 1;
        // Moving a stop onto its own place is accepted, but no signal is sent.
        QTest::newRow("move in place") << "S1 S2"
                                       << "move 1 1" << true << "S1 S2"
                                       << "" << 0;
        // Both indices must lie inside the plan, so index 2 is refused on a two-stop plan.
        QTest::newRow("move out of range") << "S1 S2"
                                           << "move 0 2" << false << "S1 S2"
                                           << "" << 0;
        QTest::newRow("remove") << "S1 S2 S3"
                                << "remove 1" << true << "S1 S3"
                                << "removed 1" << 1;
        QTest::newRow("remove out of range") << "S1"
                                             << "remove 1" << false << "S1"
                                             << "" << 0;
        // Fixing or unfixing sends FixedChanged but never Changed. Fixing a stop that is already
        // fixed sends nothing.
        QTest::newRow("fix") << "S1 S2"
                             << "fix 1" << true << "S1 *S2"
                             << "fixed 1" << 0;
        QTest::newRow("fix a fixed stop") << "*S1"
                                          << "fix 0" << true << "*S1"
                                          << "" << 0;
        QTest::newRow("unfix") << "*S1 *S2"
                               << "unfix 0" << true << "S1 *S2"
                               << "fixed 0" << 0;
        // clear and load each send Reset once instead of one signal per stop, along with a single
        // Changed.
        QTest::newRow("clear") << "*S1 S2"
                               << "clear" << true << ""
                               << "reset" << 1;
        QTest::newRow("load") << "S1"
                              << "load S4 *S5 S4" << true << "S4 *S5 S4"
                              << "reset" << 1;
    }
    void operations()
    {
        QFETCH(QString, before);
        QFETCH(QString, op);
        QFETCH(bool, accepted);
        QFETCH(QString, after);
        QFETCH(QString, signal);
        QFETCH(int, changed);
        TLine g;
        TRoutePlan plan;
        g.Load(plan, before);

        // Each lambda appends to seen, so the joined list also checks the order in which the
        // signals came.
        QStringList seen;
        connect(&plan, &TRoutePlan::StopInserted, this,
                [&](int i) { seen << QStringLiteral("inserted %1").arg(i); });
        connect(&plan, &TRoutePlan::StopRemoved, this,
                [&](int i) { seen << QStringLiteral("removed %1").arg(i); });
        connect(&plan, &TRoutePlan::StopMoved, this,
                [&](int f, int t) { seen << QStringLiteral("moved %1 %2").arg(f).arg(t); });
        connect(&plan, &TRoutePlan::FixedChanged, this,
                [&](int i) { seen << QStringLiteral("fixed %1").arg(i); });
        connect(&plan, &TRoutePlan::Reset, this, [&] { seen << QStringLiteral("reset"); });
        QSignalSpy changes(&plan, &TRoutePlan::Changed);

        QCOMPARE(g.Run(plan, op), accepted);
        QCOMPARE(Describe(plan), after);
        QCOMPARE(seen.join(QLatin1Char(',')), signal);
        QCOMPARE(int(changes.size()), changed);
    }

    void kindsAndRouteFollowPositions()
    {
        TLine g;
        TRoutePlan plan;
        g.Load(plan, "S1 *S2 S3 S4");
        // AsRoute keeps the plan's order and copies each stop's Kind and Fixed flag.
        const TRoute route = plan.AsRoute();
        QCOMPARE(Names(route), QStringList({"S1", "S2", "S3", "S4"}));
        QList<int> kinds;
        for (int i = 0; i < route.Count(); ++i) {
            QCOMPARE(route.Stop(i).Kind, plan.Kind(i));
            QCOMPARE(route.Stop(i).Fixed, i == 1);
            kinds << route.Stop(i).Kind;
        }
        // Kinds follow positions, not fixed marks: the first stop is the start, the last the
        // finish, and the rest waypoints, even though only S2 is fixed.
        QCOMPARE(kinds, QList<int>({rkStart, rkWaypoint, rkWaypoint, rkFinish}));
        g.Load(plan, "S1");
        QCOMPARE(plan.Kind(0), rkStart); // one stop is a start, not a finish
    }

    void pathThroughThePlan_data()
    {
        // S9 is blocked in every row, and only the last plan reaches it. Legs are joined so that a
        // shared stop appears once: S0 S2 S4 gives five systems, not six.
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("path");
        QTest::newRow("legs joined once") << "S0 S2 S4" << true << "S0 S1 S2 S3 S4";
        QTest::newRow("a stop twice in a row adds no leg") << "S0 S0 S2" << true << "S0 S1 S2";
        QTest::newRow("round trip") << "S2 S4 S2" << true << "S2 S3 S4 S3 S2";
        QTest::newRow("one stop") << "S3" << true << "";
        // Plans with no leg to travel count as found and give an empty path.
        QTest::newRow("one system twice") << "S3 S3" << true << "";
        // The leg to the blocked S9 fails, and the path keeps S0 to S2.
        QTest::newRow("a blocked leg keeps the legs before") << "S0 S2 S9" << false << "S0 S1 S2";
    }
    void pathThroughThePlan()
    {
        QFETCH(QString, plan);
        QFETCH(bool, found);
        QFETCH(QString, path);
        TLine g;
        g.Sys("S9")->SetThreshold(BlockedThreshold);
        TRoutePlan p;
        g.Load(p, plan);
        TRoute route;
        QCOMPARE(p.BuildPath(g.Galaxy.Router(), route), found);
        QCOMPARE(Names(route).join(QLatin1Char(' ')), path);
    }

    // Changes that arrive while the optimiser runs: stops added by system
    // land in the result, in order; changes by position are refused.
    void changesWhileOptimising_data()
    {
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<QString>("after");
        // The run turns "*S0 S7 S3 S5 *S9" into "*S0 S3 S5 S7 *S9".
        QTest::newRow("a new start")
            << QStringList{"start S1"} << QStringList{"true"} << "*S1 *S0 S3 S5 S7 *S9";
        QTest::newRow("a new finish")
            << QStringList{"finish S8"} << QStringList{"true"} << "*S0 S3 S5 S7 *S9 *S8";
        QTest::newRow("a waypoint")
            << QStringList{"waypoint S2"} << QStringList{"true"} << "*S0 S3 S5 S7 S2 *S9";
        // Queued stops are applied in the order they arrived: S2 before S9, then S1 in front, then
        // S4 after S2.
        QTest::newRow("several, in order")
            << QStringList{"waypoint S2", "start S1", "waypoint S4"}
            << QStringList{"true", "true", "true"} << "*S1 *S0 S3 S5 S7 S2 S4 *S9";
        // Every position operation returns false and leaves the plan as the optimiser made it.
        QTest::newRow("by position: refused")
            << QStringList{"remove 1", "move 1 2", "insert 0 S4", "fix 1", "clear", "load S4"}
            << QStringList{"false", "false", "false", "false", "false", "false"}
            << "*S0 S3 S5 S7 *S9";
    }
    void changesWhileOptimising()
    {
        QFETCH(QStringList, ops);
        QFETCH(QStringList, accepted);
        QFETCH(QString, after);
        TLine g;
        TRoutePlan plan;
        g.Load(plan, "*S0 S7 S3 S5 *S9");
        QSignalSpy changes(&plan, &TRoutePlan::Changed);
        QStringList answers;
        // queued starts at -1, so if the callback never runs the final comparison fails.
        int queued = -1;
        const bool done = plan.Optimise([&](const TRoute& stops) {
            // The messages the optimiser lets through arrive here.
            for (const QString& op : ops)
                answers << (g.Run(plan, op) ? "true" : "false");
            // QueuedCount is read inside the callback, while the added stops are still waiting.
            queued = plan.QueuedCount();
            // QVERIFY returns on failure, which a lambda returning TRoute cannot do. The void
            // lambdas called at once give it a place to return from.
            [&] { QVERIFY(plan.Optimising()); }();
            [&] { QVERIFY(!plan.Optimise([](const TRoute& r) { return r; })); }(); // no nesting
            // The plan takes this result and then applies the queued additions on top of it.
            return g.Galaxy.Router().OptimiseStops(stops);
        });
        QVERIFY(done);
        QVERIFY(!plan.Optimising());
        QCOMPARE(answers, accepted);
        QCOMPARE(Describe(plan), after);
        QCOMPARE(plan.QueuedCount(), 0);
        // Only start, finish and waypoint are queued, so the count equals the number of ops with
        // those verbs.
        QCOMPARE(queued, int(ops.filter(QRegularExpression("^(start|finish|waypoint)")).size()));
        QCOMPARE(int(changes.size()), 1); // one recompute for the run and what it queued
    }

    void optimiserResultMustKeepEveryStop()
    {
        TLine g;
        TRoutePlan plan;
        g.Load(plan, "S1 S2 S3");
        QSignalSpy changes(&plan, &TRoutePlan::Changed);
        // A result that lost a stop is not taken.
        QVERIFY(!plan.Optimise([](const TRoute& stops) {
            // The returned route lacks one of the plan's stops, so Optimise returns false, and the
            // plan and Changed stay as they were.
            TRoute fewer = stops;
            fewer.Delete(1);
            return fewer;
        }));
        QCOMPARE(Describe(plan), QStringLiteral("S1 S2 S3"));
        QCOMPARE(int(changes.size()), 0);
        // A failing run leaves the plan, but not the stops queued meanwhile.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, plan.Optimise([&](const TRoute&) -> TRoute {
            // S7, added while the run is going, is queued. The exception ends the run, yet S7
            // still lands before the finish S3, and Changed comes once.
            plan.AddWaypoint(g.Sys("S7"));
            throw std::runtime_error("stop");
        }));
        // After the throw, Optimising is false again, so later runs are not refused as nested.
        QVERIFY(!plan.Optimising());
        QCOMPARE(Describe(plan), QStringLiteral("S1 S2 S7 S3"));
        QCOMPARE(int(changes.size()), 1);
    }
};

QTEST_GUILESS_MAIN(TestRoutePlan)
#include "tst_routeplan.moc"
