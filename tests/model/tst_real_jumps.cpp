// Capital jumps on the real universe: light years against figures worked
// out by hand from the export, plans against a plain breadth-first search
// over a range graph of all pairs written here, fatigue timelines by hand,
// and corvane-cli jump / jump-range.
#include "clirun.h"
#include "map/galaxy.h"
#include "model/jumpplanner.h"
#include "realuniverse.h"
#include "testseed.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <deque>

namespace {

// Light years in plain double arithmetic, apart from the model's.
double Ly(const TSystem* A, const TSystem* B)
{
    // Each coordinate is converted to double before subtracting, so this measure does not depend
    // on how the model stores or combines them. Neither pointer may be null.
    const double dx = double(A->X) - double(B->X), dy = double(A->Y) - double(B->Y),
                 dz = double(A->Z) - double(B->Z);
    // Dividing by this constant turns the straight-line distance between the two centres into
    // light years, the unit of the figures in LightYears_data. For example, Jita to Resbroko comes
    // out near 8.427.
    return std::sqrt(dx * dx + dy * dy + dz * dz) / 9460730472580800.0;
}

// Where a jump may end, as the rules say it, written out here.
bool OpenSystem(const TSystem* s)
{
    // The rule the planner must match: an ID below 31000000, security strictly below 0.45 on the
    // unrounded value, not Zarzakh, and not in one of these regions. A system with no region
    // passes the region test. The list is static, so it is built only once.
    static const QStringList closedRegions = {"Pochven", "A821-A", "J7HZ-F", "UUA-F4"};
    return s->SystemID < 31000000 && s->Security < 0.45 && s->Name != QLatin1String("Zarzakh") &&
           !(s->Region && closedRegions.contains(s->Region->Name));
}

// The fewest jumps from From to To over every pair within Range, or -1.
int LiteralJumps(const TUniverse& U, const TSystem* From, const TSystem* To, double Range,
                 const QSet<const TSystem*>& Avoid, bool StationsOnly)
{
    // Breadth-first search over an implicit complete graph: every open system within Range of the
    // current one is a neighbour. Each expansion therefore scans the whole universe, and a search
    // takes time quadratic in the number of systems. jumps doubles as the visited set. From counts
    // 0, so From == To answers 0.
    QHash<const TSystem*, int> jumps{{From, 0}};
    std::deque<const TSystem*> queue{From};
    while (!queue.empty()) {
        const TSystem* u = queue.front();
        queue.pop_front();
        // The answer is taken when To leaves the queue. In breadth-first order, that first exit
        // carries its fewest jumps. The check comes before the Avoid and station tests, so an
        // avoided or stationless To is still a valid end.
        if (u == To)
            return jumps[u];
        // From is exempt, so a start that is avoided or has no station can still be left. Any
        // other such system can be reached but is never jumped out of.
        if (u != From && (Avoid.contains(u) || (StationsOnly && u->Stations.isEmpty())))
            continue; // no midpoint
        for (const auto& line : U.Systems) {
            const TSystem* v = line.Object;
            // A system is marked when first queued, so it is never queued twice. Only open systems
            // are entered, so To must be open to be found. The 1e-9 slack lets a pair exactly at
            // Range count despite rounding in Ly.
            if (v == u || jumps.contains(v) || !OpenSystem(v) || Ly(u, v) > Range + 1e-9)
                continue;
            jumps[v] = jumps[u] + 1;
            queue.push_back(v);
        }
    }
    // The queue emptied without To leaving it: no chain of in-range open systems joins the two.
    return -1;
}

} // namespace

// The test functions share one loaded universe. They only read it and build their own planners, so
// nothing carries between them apart from the Home folder.
class TestRealJumps : public QObject {
    Q_OBJECT
    std::unique_ptr<TRealUniverse> Real;
    // Program folder for the command-line runs. It holds the linked real map.db and is removed
    // when the test object is destroyed.
    QTemporaryDir Home;
    TUniverse& U() { return Real->App.Galaxy().Universe(); }
    // Looks up a system by a name the tests expect to exist. A missing name stops the whole run
    // through qFatal, because callers use the returned pointer unchecked.
    TSystem* S(const char* Name)
    {
        TSystem* s = U().FindSystemByName(QString::fromLatin1(Name));
        if (!s)
            qFatal("no system %s", Name);
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Real = std::make_unique<TRealUniverse>();
        // If loading the real universe fails, this check fails initTestCase and none of the
        // class's test functions run.
        QVERIFY(Real->Ok);
        // corvane-cli's program folder: the real map.db, nothing else.
        QVERIFY(LinkRealMapDb(Home));
    }

    void LightYears_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("ly");
        // sqrt(dx^2 + dy^2 + dz^2) / 9460730472580800 of the export's centres.
        QTest::newRow("Jita - Amarr") << "Jita"
                                      << "Amarr" << 20.278354818;
        QTest::newRow("1DQ1-A - Jita") << "1DQ1-A"
                                       << "Jita" << 50.851497541;
        QTest::newRow("Jita - Resbroko") << "Jita"
                                         << "Resbroko" << 8.426966775;
        QTest::newRow("Resbroko - Amamake") << "Resbroko"
                                            << "Amamake" << 4.320102301;
        QTest::newRow("Tama - Amamake") << "Tama"
                                        << "Amamake" << 13.894438851;
        QTest::newRow("Jita - Ignoitton") << "Jita"
                                          << "Ignoitton" << 5.678898724;
        QTest::newRow("Sakht - Tama") << "Sakht"
                                      << "Tama" << 34.323097502;
    }
    void LightYears()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, ly);
        const TSystem* A = U().FindSystemByName(a);
        const TSystem* B = U().FindSystemByName(b);
        QVERIFY(A && B);
        // ::LightYears is the model's own measure. It must agree with the hand-worked figure to
        // within 1e-8 ly and give exactly the same value in both directions.
        QVERIFY(std::fabs(::LightYears(A, B) - ly) < 1e-8);
        QCOMPARE(::LightYears(A, B), ::LightYears(B, A));
    }

    void Closed_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("reason");
        // reason is the text ClosedReason must return. An empty reason marks a system where a jump
        // may end, and Closed checks that against Allowed.
        QTest::newRow("high security") << "Jita"
                                       << "high security 0.9";
        // Unrounded: 0.4502 is high security, 0.4466 is not.
        QTest::newRow("0.4502") << "Pemene"
                                << "high security 0.5";
        // Ayeroilen at 0.4466 is below the 0.45 limit, so it is open and has an empty reason.
        // Pemene above is closed on its raw 0.4502, while its reason text shows the rounded 0.5.
        QTest::newRow("0.4466") << "Ayeroilen"
                                << "";
        QTest::newRow("Pochven") << "Kino"
                                 << "Pochven";
        QTest::newRow("Zarzakh") << "Zarzakh"
                                 << "Zarzakh";
        QTest::newRow("low security") << "Amamake"
                                      << "";
        QTest::newRow("null security") << "1DQ1-A"
                                       << "";
    }
    void Closed()
    {
        QFETCH(QString, system);
        QFETCH(QString, reason);
        TSystem* s = U().FindSystemByName(system);
        QVERIFY(s);
        TJumpPlanner planner(U(), TJumpRules());
        // Both calls must agree with each other: a non-empty reason exactly when Allowed is false.
        QCOMPARE(planner.ClosedReason(s), reason);
        QCOMPARE(planner.Allowed(s), reason.isEmpty());
    }

    // Every system of the universe, in or out, against the rule written here.
    void ClosedEverywhere()
    {
        TJumpPlanner planner(U(), TJumpRules());
        int open = 0;
        for (const auto& line : U().Systems) {
            // bool adds as 0 or 1, so open counts the systems the hand-written rule opens.
            QCOMPARE(planner.Allowed(line.Object), OpenSystem(line.Object));
            open += OpenSystem(line.Object);
        }
        // The bounds catch a rule that opens almost nothing or every system.
        QVERIFY(open > 3000 && open < U().Systems.Count());
    }

    // Random pairs: the plan has the fewest jumps the plain search finds,
    // each leg in range and ending where a jump may end.
    void PlansAgainstPlainSearch_data()
    {
        QTest::addColumn<QString>("ship");
        QTest::addColumn<int>("jdc");
        QTest::addColumn<bool>("stationsOnly");
        QTest::addColumn<int>("avoid"); // random systems avoided
        QTest::newRow("jump freighter, level 4") << "jump-freighter" << 4 << false << 0;
        QTest::newRow("carrier, level 5, stations only") << "carrier" << 5 << true << 0;
        QTest::newRow("black ops, level 0, avoiding") << "black-ops" << 0 << false << 300;
    }
    void PlansAgainstPlainSearch()
    {
        QFETCH(QString, ship);
        QFETCH(int, jdc);
        QFETCH(bool, stationsOnly);
        QFETCH(int, avoid);
        // A new generator per row with the same seed through TestSeed, so each row draws its pairs
        // and avoided systems from the same start.
        QRandomGenerator random(TestSeed(20261217));
        const TJumpRules rules;
        TJumpPlanner planner(U(), rules);
        const int n = U().Systems.Count();
        TJumpRequest request;
        request.Ship = rules.Ship(ship);
        // The jdc column fills the first skill; the other two stay at 5.
        request.Skills = {jdc, 5, 5};
        request.StationsOnly = stationsOnly;
        // Avoided systems are drawn with replacement, so there may be fewer than avoid distinct
        // ones. From or to may be among them. Both ends stay usable because avoidance applies only
        // to midpoints.
        for (int i = 0; i < avoid; ++i)
            request.Avoid.insert(U().Systems.Objects(int(random.bounded(n))));
        // The range comes from the ship and skills, and the same value is given to LiteralJumps,
        // so both searches work on one graph.
        const double range = request.Ship->Range(request.Skills);
        int found = 0;
        for (int pair = 0; pair < 25; ++pair) {
            TSystem* from = U().Systems.Objects(int(random.bounded(n)));
            TSystem* to = nullptr;
            // from may be any system, open or not. to must be open or no plan could end there, so
            // the loop redraws until it is.
            while (!to || !OpenSystem(to))
                to = U().Systems.Objects(int(random.bounded(n)));
            request.Stops = {from, to};
            const TJumpPlan plan = planner.Plan(request);
            const int literal = LiteralJumps(U(), from, to, range, request.Avoid, stationsOnly);
            const QByteArray what = (from->Name + " -> " + to->Name).toUtf8();
            // A plan must exist exactly when the plain search finds a chain; LiteralJumps returns
            // -1 for none.
            QVERIFY2(plan.Found == (literal >= 0), what.constData());
            if (!plan.Found)
                continue;
            ++found;
            // Only the leg count is compared: several routes may tie on fewest jumps, so the
            // systems themselves are checked leg by leg below.
            QVERIFY2(int(plan.Legs.size()) == literal, what.constData());
            const TSystem* at = from;
            for (const TJumpLeg& leg : plan.Legs) {
                // Legs must chain: each starts where the previous one ended, beginning at from
                // and, after the loop, ending at to.
                QCOMPARE(leg.From, at);
                QVERIFY(Ly(leg.From, leg.To) <= range + 1e-9);
                QVERIFY(std::fabs(leg.Ly - Ly(leg.From, leg.To)) < 1e-9);
                QVERIFY(OpenSystem(leg.To));
                // As in LiteralJumps, the Avoid and station rules apply only to midpoints. The
                // final leg may land in an avoided or stationless destination.
                if (leg.To != to) {
                    QVERIFY(!request.Avoid.contains(leg.To));
                    QVERIFY(!stationsOnly || !leg.To->Stations.isEmpty());
                }
                at = leg.To;
            }
            QCOMPARE(at, to);
            // Preferring less fatigue: never more fatigue, never more than
            // twice the jumps.
            request.PreferLessFatigue = true;
            const TJumpPlan rested = planner.Plan(request);
            // The flag is reset at once, so the next pair is planned on the fewest-jumps rule
            // again.
            request.PreferLessFatigue = false;
            QVERIFY(rested.Found);
            QVERIFY(rested.ArrivalFatigue <= plan.ArrivalFatigue + 1e-9);
            // The floor of 2 allows a one-jump plan to be split in two when that lowers fatigue.
            QVERIFY(rested.Legs.size() <= std::max<size_t>(2 * plan.Legs.size(), 2));
        }
        qInfo("%d of 25 pairs had a route", found);
    }

    // The timeline of a plan forced through waypoints, figured by hand.
    void Timeline()
    {
        const TJumpRules rules;
        TJumpPlanner planner(U(), rules);
        TJumpRequest request;
        request.Ship = rules.Ship(QStringLiteral("jump-freighter"));
        // These levels are the ones CliJson passes as --jdc 4 --jfc 4 --jf 3, so its fuel and
        // fatigue repeat the figures here.
        request.Skills = {4, 4, 3};
        // Three stops force a waypoint: the plan must pass Resbroko, which gives exactly two legs.
        request.Stops = {S("Jita"), S("Resbroko"), S("Amamake")};
        const TJumpPlan plan = planner.Plan(request);
        QVERIFY(plan.Found);
        QCOMPARE(plan.Legs.size(), size_t(2));
        // The hand-worked Jita - Resbroko and Resbroko - Amamake rows of LightYears_data.
        const double d1 = 8.426966775, d2 = 4.320102301;
        // Jita -> Resbroko: factor 1 + d1 x 0.1; fatigue 10 x factor.
        const TJumpLeg& a = plan.Legs[0];
        QVERIFY(std::fabs(a.Reactivation - 1.8426966775) < 1e-8);
        QVERIFY(std::fabs(a.Fatigue - 18.426966775) < 1e-7);
        // The request starts with no fatigue, so the first jump needs no wait.
        QCOMPARE(a.Wait, 0.0);
        QCOMPARE(a.Fuel, 16635LL); // 4700 x d1 x 0.6 x 0.7 = 16634.83
        // Resbroko -> Amamake after the wait: 18.427 - 1.843 = 16.584 left,
        // reactivation its tenth (1.658) above 1 + d2 x 0.1 (1.432).
        const TJumpLeg& b = plan.Legs[1];
        // The wait before the second leg equals the first leg's reactivation, and fatigue drains
        // by that many minutes.
        QVERIFY(std::fabs(b.Wait - 1.8426966775) < 1e-8);
        QVERIFY(std::fabs(b.Reactivation - 1.6584270098) < 1e-8);
        // Fatigue after the second jump is what remains, 16.584, multiplied by that leg's factor 1
        // + d2 x 0.1 = 1.432.
        QVERIFY(std::fabs(b.Fatigue - 16.584270098 * 1.4320102301) < 1e-6); // 23.7488
        QCOMPARE(b.Fuel, 8528LL); // 4700 x d2 x 0.42 = 8527.88
        QVERIFY(std::fabs(plan.TotalLy - (d1 + d2)) < 1e-8);
        // Plan totals follow from the legs: fuel is their sum, arrival fatigue is the last leg's,
        // and travel time is the sum of waits, 0 + 1.843.
        QCOMPARE(plan.Fuel, a.Fuel + b.Fuel);
        QCOMPARE(plan.ArrivalFatigue, b.Fatigue);
        QCOMPARE(plan.TravelMinutes, b.Wait);

        // Black ops at 250 minutes: the tenth of the fatigue is the wait,
        // and fatigue stays at its cap.
        request.Ship = rules.Ship(QStringLiteral("black-ops"));
        request.Skills = {5, 2, 5};
        // Starting at 250 minutes, the reactivation is its tenth, 25. Then 250 x 1.432 = 358 would
        // pass the cap, so fatigue stops at 300.
        request.Fatigue = 250;
        request.Stops = {S("Resbroko"), S("Amamake")};
        const TJumpPlan capped = planner.Plan(request);
        QVERIFY(capped.Found);
        QCOMPARE(capped.Legs.size(), size_t(1));
        QCOMPARE(capped.Legs[0].Reactivation, 25.0);
        QCOMPARE(capped.Legs[0].Fatigue, 300.0);
        QCOMPARE(capped.Legs[0].Fuel, 2420LL); // 700 x d2 x 0.8 = 2419.26
        // The single leg adds no travel time even though the jump starts with 250 minutes of
        // fatigue.
        QCOMPARE(capped.TravelMinutes, 0.0);
    }

    void NoPlan_data()
    {
        QTest::addColumn<QString>("ship");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("error");
        QTest::newRow("high security") << "titan"
                                       << "Amarr"
                                       << "no jump may end in Amarr (high security 1.0)";
        QTest::newRow("Pochven") << "titan"
                                 << "Kino"
                                 << "no jump may end in Kino (Pochven)";
        QTest::newRow("out of reach") << "tiny"
                                      << "Amamake"
                                      << "no jump route from Resbroko to Amamake within 0.16 ly";
    }
    void NoPlan()
    {
        QFETCH(QString, ship);
        QFETCH(QString, to);
        QFETCH(QString, error);
        TJumpRules rules;
        // The default rules text plus one line adding a ship class called tiny. Parse must accept
        // it, and the built-in classes stay available for the titan rows.
        QVERIFY(rules.Parse(TJumpRules::DefaultText() + "ship tiny 0.1 1 0\n", "test"));
        TJumpPlanner planner(U(), rules);
        TJumpRequest request;
        request.Ship = rules.Ship(ship);
        // One set of skills for every row. For tiny they give the 0.16 ly range quoted in the
        // expected error, far below the 4.32 ly from Resbroko to Amamake.
        request.Skills = {3, 0, 0};
        request.Stops = {S("Resbroko"), U().FindSystemByName(to)};
        const TJumpPlan plan = planner.Plan(request);
        QVERIFY(!plan.Found);
        // The error names a closed destination with the ClosedReason text, or, for an open but
        // unreachable one, the start, end and range.
        QCOMPARE(plan.Error, error);
        QVERIFY(plan.Legs.empty());
    }

    // jump-range: every open system within range, nearest first, as the
    // plain measure over all systems finds them.
    void InRange()
    {
        TJumpPlanner planner(U(), TJumpRules());
        const TSystem* centre = S("1DQ1-A");
        // InRange lists closed systems too, each with its Allowed flag; only the centre itself is
        // left out.
        const auto found = planner.InRange(centre, 7.0);
        int literal = 0;
        for (const auto& line : U().Systems)
            literal += line.Object != centre && Ly(centre, line.Object) <= 7.0;
        QCOMPARE(int(found.size()), literal);
        for (size_t i = 0; i < found.size(); ++i) {
            QVERIFY(found[i].Ly <= 7.0);
            QCOMPARE(found[i].Allowed, OpenSystem(found[i].System));
            if (i > 0)
                QVERIFY(found[i - 1].Ly <= found[i].Ly);
        }
    }

    void Cli_data()
    {
        QTest::addColumn<bool>("range");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err"); // a part of standard error
        QTest::newRow("unknown class")
            << false << QStringList{"Resbroko", "Amamake", "--ship", "barge"} << 2
            << "unknown ship class: barge";
        QTest::newRow("skill out of range")
            << false << QStringList{"Resbroko", "Amamake", "--ship", "carrier", "--jfc", "6"} << 2
            << "bad --jfc level: 6";
        QTest::newRow("fatigue out of range")
            << false << QStringList{"Resbroko", "Amamake", "--ship", "carrier", "--fatigue", "-1"}
            << 2 << "bad fatigue: -1";
        QTest::newRow("unknown system")
            << false << QStringList{"Resbroko", "Nowhere", "--ship", "carrier"} << 2
            << "unknown system: Nowhere";
        QTest::newRow("unknown via")
            << false << QStringList{"Resbroko", "Amamake", "--via", "Nowhere", "--ship", "carrier"}
            << 2 << "unknown system: Nowhere";
        QTest::newRow("no ship") << false << QStringList{"Resbroko", "Amamake"} << 2
                                 << "--ship CLASS is required";
        QTest::newRow("no route") << false << QStringList{"Resbroko", "Amarr", "--ship", "titan"}
                                  << 1 << "no jump may end in Amarr";
        QTest::newRow("range: bad skill")
            << true << QStringList{"1DQ1-A", "--ship", "titan", "--jdc", "x"} << 2
            << "bad --jdc level: x";
        QTest::newRow("range: unknown system")
            << true << QStringList{"Nowhere", "--ship", "titan"} << 2 << "unknown system: Nowhere";
    }
    void Cli()
    {
        QFETCH(bool, range);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, err);
        // Every run gets --home with the folder linked in initTestCase, so the command reads the
        // real map.
        const TRun run = Run(range ? RunJumpRange : RunJump,
                             args + QStringList{QStringLiteral("--home"), Home.path()});
        // Per the rows, 2 marks bad input and 1 a well-formed request with no route.
        QCOMPARE(run.Status, status);
        // Only a part of standard error is required, so extra wording around the message does not
        // fail the test.
        QVERIFY2(run.Err.contains(err), qPrintable(run.Err));
    }

    // The command's answer is the planner's, under the keys scripts read.
    void CliJson()
    {
        const TRun run =
            Run(RunJump, {"--home", Home.path(), "Jita", "Amamake", "--via", "Resbroko", "--ship",
                          "jump-freighter", "--jdc", "4", "--jfc", "4", "--jf", "3", "--json"});
        QCOMPARE(run.Status, 0);
        const QJsonObject o = QJsonDocument::fromJson(run.Out.toUtf8()).object();
        // QJsonObject keeps its keys sorted, so comparing with an alphabetical list checks the
        // exact set of keys, none missing and none extra.
        QCOMPARE(o.keys(), QStringList({"fatigue_from", "fatigue_minutes", "fuel", "jumps", "legs",
                                        "range_ly", "ship", "start_fatigue_minutes", "total_ly",
                                        "travel_minutes"}));
        QVERIFY(o["fatigue_from"].isNull()); // not read from a character
        QCOMPARE(o["start_fatigue_minutes"].toDouble(), 0.0);
        QCOMPARE(o["ship"].toString(), QStringLiteral("jump-freighter"));
        // The jump freighter's range at --jdc 4, as the command reports it.
        QCOMPARE(o["range_ly"].toDouble(), 9.0);
        QCOMPARE(o["jumps"].toInt(), 2);
        // Same ship, skills and stops as the first half of Timeline, so the fuel is the sum of its
        // two legs there.
        QCOMPARE(o["fuel"].toInteger(), 16635 + 8528);
        const QJsonArray legs = o["legs"].toArray();
        QCOMPARE(legs.size(), 2);
        const QJsonObject leg = legs[1].toObject();
        QCOMPARE(leg.keys(), QStringList({"fatigue_minutes", "from", "fuel", "ly",
                                          "reactivation_minutes", "to", "wait_minutes"}));
        QCOMPARE(leg["from"].toString(), QStringLiteral("Resbroko"));
        QCOMPARE(leg["to"].toString(), QStringLiteral("Amamake"));
        // With two legs, the totals follow the last leg: arrival fatigue is its fatigue, and
        // travel time is its wait, because the first wait is 0.
        QCOMPARE(o["fatigue_minutes"].toDouble(), leg["fatigue_minutes"].toDouble());
        QCOMPARE(o["travel_minutes"].toDouble(), leg["wait_minutes"].toDouble());

        const TRun ranged =
            Run(RunJumpRange, {"1DQ1-A", "--ship", "carrier", "--json", "--home", Home.path()});
        QCOMPARE(ranged.Status, 0);
        const QJsonArray rows = QJsonDocument::fromJson(ranged.Out.toUtf8()).array();
        TJumpPlanner planner(U(), TJumpRules());
        int open = 0;
        // The command is expected to print only systems where a jump may end. The expected count
        // is therefore the Allowed entries within the 7 ly this comparison takes for the carrier
        // run.
        for (const TJumpReach& r : planner.InRange(S("1DQ1-A"), 7.0))
            open += r.Allowed;
        QCOMPARE(rows.size(), open);
        QCOMPARE(rows[0].toObject().keys(),
                 QStringList({"allowed", "ly", "region", "security", "system"}));
        // Rows come nearest first, so this names the closest open system to 1DQ1-A.
        QCOMPARE(rows[0].toObject()["system"].toString(), QStringLiteral("8WA-Z6"));
    }

    // A damaged jumpships.cfg in the program folder: the line is named and
    // the built-in table answers.
    void CliDamagedRules()
    {
        // A separate folder, so the broken jumpships.cfg never reaches the other command-line
        // tests, which use Home.
        QTemporaryDir home;
        QVERIFY(LinkRealMapDb(home));
        QFile file(home.filePath(QStringLiteral("jumpships.cfg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first entry is valid; the second has a word where the base range goes.
        file.write("ship carrier 3.5 3000 0\nship titan three 3000 0\n");
        file.close();
        const TRun run =
            Run(RunJumpRange, {"1DQ1-A", "--ship", "supercarrier", "--home", home.path()});
        // The run still succeeds: the damaged line is reported by file and number, and
        // supercarrier, which the file never names, comes from the built-in table.
        QCOMPARE(run.Status, 0);
        QVERIFY2(run.Err.contains(QLatin1String("jumpships.cfg:2: bad base range three")),
                 qPrintable(run.Err));
        QVERIFY(!run.Out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRealJumps)
#include "tst_real_jumps.moc"
