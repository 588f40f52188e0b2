// Routes on the real universe, checked against a plain search written here
// and against fresh searches, under every preference and random exclusions.
#include "realuniverse.h"
#include "testseed.h"

#include "db/userstore.h"
#include "map/galaxy.h"
#include "model/bridges.h"
#include "model/wormholes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>
#include <queue>
#include <tuple>

namespace {

// The game's safer rule, in real numbers: 0.90 from security 0.45 up,
// e^(0.15 * 50) above 0.0, twice that at 0.0 and below.
double SaferCost(double security)
{
    // low is e^7.5, about 1808. A system at 0.45 or above costs 0.90, one above 0.0 about 1808,
    // and one at 0.0 or below about 3616. The 0.45 cut is on the raw security, not a rounded one.
    const double low = std::exp(0.15 * 50);
    return security >= 0.45 ? 0.90 : (security > 0.0 ? low : 2 * low);
}

// The cost of entering a system, worked out independently of the model.
double IndependentCost(const TSystem* s, int preference)
{
    // Under preference 3, the safer cost is scaled by the system's threshold, so an avoided system
    // costs more still.
    if (preference == 3)
        return s->Threshold() * SaferCost(s->Security);
    // Under the other preferences, a threshold other than 1 replaces the security cost entirely.
    if (s->Threshold() != 1)
        return s->Threshold();
    // Exact decimal band: security x 10 in extended precision, ties to even.
    const long double product = static_cast<long double>(s->Security) * 10.0L;
    // For example, 0.4502 gives 4.502, band 5, and 0.4466 gives 4.466, band 4. Only a product
    // exactly on .5 goes to the even band.
    long double band = std::nearbyintl(product); // default rounding mode: ties to even
    if (preference == 0)
        return band <= 4 ? 5 : 1;
    if (preference == 1)
        return band >= 6 ? 5 : 1;
    return 1;
}

// Least cost from one system to every other, blocked systems never entered.
// Bridges: the systems each system reaches by a jump bridge.
using TExtraEdges = QHash<const TSystem*, QList<const TSystem*>>;

QHash<const TSystem*, double> LeastCosts(const TGalaxy& g, const TSystem* from, int preference,
                                         const TExtraEdges& extra = {})
{
    // Dijkstra's algorithm with a min-heap and lazy deletion: stale heap entries are skipped when
    // popped rather than removed.
    QHash<const TSystem*, double> dist;
    using TItem = std::pair<double, const TSystem*>;
    std::priority_queue<TItem, std::vector<TItem>, std::greater<>> queue;
    // The start costs 0 and is always in the result, so callers check to != from before treating a
    // hit as a route.
    dist[from] = 0;
    queue.push({0, from});
    while (!queue.empty()) {
        const auto [d, u] = queue.top();
        queue.pop();
        // An entry whose cost exceeds the best known for u is left over from an earlier push.
        if (d > dist.value(u, std::numeric_limits<double>::infinity()))
            continue;
        QList<const TSystem*> next;
        for (const auto& jump : u->Jumps)
            next << jump->ToSystem;
        // Extra edges are followed only in the listed direction, so a two-way connection must
        // appear under both ends.
        next << extra.value(u);
        for (const TSystem* v : next) {
            // A system that is not passable is never entered, so it is neither reached nor
            // expanded. The start is exempt because it is seeded directly.
            if (!v->IsPassable())
                continue;
            // The cost is charged on entering v, matching the tests, which sum the found path from
            // the system after the source.
            const double nd = d + IndependentCost(v, preference);
            if (nd < dist.value(v, std::numeric_limits<double>::infinity())) {
                dist[v] = nd;
                queue.push({nd, v});
            }
        }
    }
    Q_UNUSED(g);
    return dist;
}

} // namespace

// The test functions share one universe and its router. Thresholds, KeepSearches and applied
// bridges or wormholes are put back by the function that changed them.
class TestRealRoute : public QObject {
    Q_OBJECT
    std::unique_ptr<TRealUniverse> U;
    TGalaxy& G() { return U->App.Galaxy(); }
    // Every system, filled once in initTestCase; Random draws from it uniformly and needs it
    // non-empty.
    QList<TSystem*> All;
    // Seeded once in initTestCase. All random choices in the class come from it, so they also
    // depend on the order in which the test functions run.
    QRandomGenerator Rng;

    TSystem* Random() { return All[Rng.bounded(int(All.size()))]; }

    // The real map.db in the test's program folder, for corvane-cli.
    bool LinkMap()
    {
        const QString map = U->Dir.filePath(QStringLiteral("map.db"));
        // Links the real map.db into the universe's folder only when it is absent, so several test
        // functions can call this.
        return QFile::exists(map) || QFile::link(QStringLiteral(CORVANE_REAL_MAP_DB), map);
    }

    // Runs corvane-cli on the test's folder: standard output and error.
    std::pair<QString, QString> Cli(const QStringList& Args, int& ExitCode,
                                    const QByteArray& Input = {})
    {
        QProcess p;
        p.start(QStringLiteral(CORVANE_BIN_DIR "/corvane-cli"),
                Args + QStringList{QStringLiteral("--home"), U->Dir.path()});
        // The input is written and the channel closed, so a command reading standard input sees
        // its end; with no Input it sees an empty stream.
        p.write(Input);
        p.closeWriteChannel();
        // Waits at most 60 seconds; the exit code and output are read whatever happened.
        p.waitForFinished(60000);
        ExitCode = p.exitCode();
        return {QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    void RandomExclusions(QList<TSystem*>& excluded)
    {
        // Earlier exclusions are undone first, so they never pile up across calls.
        for (TSystem* s : excluded)
            s->SetThreshold(1);
        excluded.clear();
        // Between 0 and 39 draws, alternately avoided and blocked. A system drawn twice keeps its
        // last threshold and appears twice in the list, which the later reset tolerates.
        const int count = Rng.bounded(40);
        for (int i = 0; i < count; ++i) {
            TSystem* s = Random();
            s->SetThreshold(i % 2 ? AvoidedThreshold : BlockedThreshold);
            excluded << s;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        Rng.seed(TestSeed(91));
        U = std::make_unique<TRealUniverse>();
        QVERIFY(U->Ok);
        for (const auto& line : G().Universe().Systems)
            All << line.Object;
    }

    void cheapestAgainstIndependentSearch()
    {
        QList<TSystem*> excluded;
        for (int round = 0; round < 60; ++round) {
            // Preferences cycle through all four, and exclusions are redrawn every fifth round, so
            // each set is tried under several preferences.
            const int preference = round % 4;
            G().Router().SecurityPreference = TSecurityPreference(preference);
            if (round % 5 == 0)
                RandomExclusions(excluded);
            TSystem* from = Random();
            // One independent search from this source answers all 20 destinations.
            const auto least = LeastCosts(G(), from, preference);
            for (int k = 0; k < 20; ++k) {
                TSystem* to = Random();
                const bool found = G().Router().FindRoute(from, to);
                // The test expects FindRoute to report nothing when to == from, while LeastCosts
                // always holds the start.
                const bool reachable = to != from && least.contains(to);
                QCOMPARE(found, reachable);
                if (!found)
                    continue;
                // From the source (last) to the destination (first).
                double cost = 0;
                // FoundPath lists the destination first, so walking down from the last index goes
                // source to destination. Each step is checked to be a real gate into a passable
                // system, and its entering cost is added.
                for (int i = G().Router().FoundPath.Count() - 1; i > 0; --i) {
                    TSystem* a = G().Router().FoundPath.Objects(i);
                    TSystem* b = G().Router().FoundPath.Objects(i - 1);
                    QVERIFY2(a->FindJump(b), "the route uses a jump that does not exist");
                    QVERIFY2(b->IsPassable(), "the route enters a blocked system");
                    cost += IndependentCost(b, preference);
                }
                // The path must run exactly from to to. Ties may give a different path from the
                // independent search, so only the cost is compared, to a relative 1e-9 for sums
                // added in another order.
                QCOMPARE(G().Router().FoundPath.Objects(0), to);
                QCOMPARE(G().Router().FoundPath.Last(), from);
                // The same sum in another order: equal up to rounding.
                QVERIFY2(std::abs(cost - least.value(to)) <= 1e-9 * least.value(to),
                         qPrintable(QStringLiteral("%1 -> %2: %3 instead of %4")
                                        .arg(from->Name, to->Name)
                                        .arg(cost, 0, 'f', 4)
                                        .arg(least.value(to), 0, 'f', 4)));
            }
        }
        // Thresholds are restored so later test functions see a universe with no exclusions.
        for (TSystem* s : excluded)
            s->SetThreshold(1);
    }

    // Identical answers, ties included, with preference and threshold
    // changes between queries.
    void keptSearchesMatchFreshOnes()
    {
        QList<TSystem*> excluded;
        QList<TSystem*> sources;
        // Only eight sources, so most queries start where a search was already kept and can reuse
        // it.
        for (int i = 0; i < 8; ++i)
            sources << Random();
        for (int round = 0; round < 300; ++round) {
            // Preference and exclusions change at different periods, so kept searches must follow
            // both kinds of change rather than serve answers computed before them.
            if (round % 50 == 0)
                G().Router().SecurityPreference = TSecurityPreference(Rng.bounded(4));
            if (round % 60 == 0)
                RandomExclusions(excluded);
            TSystem* from = sources[Rng.bounded(int(sources.size()))];
            TSystem* to = Random();
            G().Router().KeepSearches = true;
            // RouteLength and FindRoute run once with keeping on and again with it off. Lengths,
            // results and path texts must match exactly, ties included.
            const int32_t kept = G().Router().RouteLength(from, to);
            const bool keptFound = G().Router().FindRoute(from, to);
            QStringList keptPath;
            for (const auto& line : G().Router().FoundPath)
                keptPath << line.Text;
            G().Router().KeepSearches = false;
            QCOMPARE(G().Router().RouteLength(from, to), kept);
            QCOMPARE(G().Router().FindRoute(from, to), keptFound);
            QStringList freshPath;
            for (const auto& line : G().Router().FoundPath)
                freshPath << line.Text;
            QCOMPARE(keptPath, freshPath);
        }
        // Keeping is left on, its setting before this test, for the functions that follow.
        G().Router().KeepSearches = true;
        for (TSystem* s : excluded)
            s->SetThreshold(1);
    }

    // Random bridges, one way and both ways, against the plain search with
    // their edges added; kept searches against fresh ones on the same graph.
    void bridgesAgainstIndependentSearch()
    {
        // Forty random bridges between distinct systems. extra mirrors them for LeastCosts, with a
        // two-way bridge listed under both ends.
        std::vector<TJumpBridge> bridges;
        TExtraEdges extra;
        while (bridges.size() < 40) {
            TSystem* a = Random();
            TSystem* b = Random();
            if (a == b)
                continue;
            // The size is read before the push, so the first bridge is two-way, the second
            // one-way, and so on.
            bridges.push_back({a, b, bridges.size() % 2 == 0, QString()});
            extra[a] << b;
            if (bridges.back().TwoWay)
                extra[b] << a;
        }
        // The set is installed in the router. An empty set removes the bridges, which the end of
        // this test relies on.
        QVERIFY(ApplyBridges(G().Router(), bridges));
        auto bridged = [&](const TSystem* a, const TSystem* b) {
            return extra.value(a).contains(b);
        };
        for (int round = 0; round < 40; ++round) {
            const int preference = round % 4;
            G().Router().SecurityPreference = TSecurityPreference(preference);
            // Half of the searches start or end at a bridge, where it counts.
            const TJumpBridge& near = bridges[size_t(round)];
            TSystem* from = round % 2 ? near.From : Random();
            const auto least = LeastCosts(G(), from, preference, extra);
            for (int k = 0; k < 12; ++k) {
                // k stays below 12, so the index is valid; every third target is a bridge's end.
                TSystem* to = k % 3 == 0 ? bridges[size_t(k)].To : Random();
                const bool found = G().Router().FindRoute(from, to);
                QCOMPARE(found, to != from && least.contains(to));
                if (!found)
                    continue;
                QStringList keptPath;
                double cost = 0;
                for (int i = G().Router().FoundPath.Count() - 1; i > 0; --i) {
                    TSystem* a = G().Router().FoundPath.Objects(i);
                    TSystem* b = G().Router().FoundPath.Objects(i - 1);
                    // A hop is valid by a gate or by a bridge in its stored direction; a one-way
                    // bridge used backwards fails here.
                    QVERIFY2(a->FindJump(b) || bridged(a, b), "a hop by neither gate nor bridge");
                    cost += IndependentCost(b, preference);
                }
                QVERIFY(std::abs(cost - least.value(to)) <= 1e-9 * least.value(to));
                for (const auto& line : G().Router().FoundPath)
                    keptPath << line.Text;
                // The same query with keeping off must give the same path; keeping is then turned
                // back on for the next query.
                G().Router().KeepSearches = false;
                QVERIFY(G().Router().FindRoute(from, to));
                QStringList freshPath;
                for (const auto& line : G().Router().FoundPath)
                    freshPath << line.Text;
                G().Router().KeepSearches = true;
                QCOMPARE(keptPath, freshPath);
            }
        }
        // One bridge from Jita to Amarr: there in one jump, back the long way.
        TSystem* jita = G().Universe().FindSystemByName(QStringLiteral("Jita"));
        TSystem* amarr = G().Universe().FindSystemByName(QStringLiteral("Amarr"));
        G().Router().SecurityPreference = TSecurityPreference::Shortest;
        QVERIFY(ApplyBridges(G().Router(), {}));
        // Measured with no bridges installed. RouteLength counts systems, so a single bridge jump
        // below gives 2.
        const int32_t without = G().Router().RouteLength(amarr, jita);
        QVERIFY(ApplyBridges(G().Router(), {{jita, amarr, false, QString()}}));
        QCOMPARE(G().Router().RouteLength(jita, amarr), 2);
        // The bridge is one-way, so Amarr to Jita keeps its gate length.
        QCOMPARE(G().Router().RouteLength(amarr, jita), without);
        QVERIFY(ApplyBridges(G().Router(), {}));
        // With the bridges cleared, Jita to Amarr takes the same length as the reverse trip
        // measured before.
        QCOMPARE(G().Router().RouteLength(jita, amarr), without);
    }

    // Wormhole connections through Thera, some expired and some too small,
    // with random exclusions (Thera itself among them at times): the least
    // cost under every preference against the plain search with only the
    // usable connections added, and never a hop by an unusable one.
    void wormholesAgainstIndependentSearch()
    {
        // Thera is wormhole space and starts off the map. Applying travel edges puts it on, and
        // clearing them takes it off again.
        TSystem* thera = G().Universe().FoundSystem(TheraID);
        QVERIFY(thera && thera->IsWormholeSpace());
        QVERIFY(!thera->OnMap);
        const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        std::vector<TWormholeLink> links;
        // A draw of Thera itself is skipped, so there may be fewer than 30 links.
        for (int i = 0; i < 30; ++i) {
            TSystem* other = Random();
            if (other == thera)
                continue;
            // Every third expired a minute ago, every fourth too small.
            links.push_back({0, thera, other, QStringLiteral("T-%1").arg(i),
                             QStringLiteral("K-%1").arg(i), QStringLiteral("Q063"),
                             i % 4 == 0 ? TShipSize::Medium : TShipSize::XLarge,
                             now.addSecs(i % 3 == 0 ? -60 : 3600), false});
        }
        // Indices divisible by 3 have expired and those divisible by 4 are Medium, too small for
        // Large. Of 0 to 29, the 15 divisible by neither can be usable, fewer if Thera was drawn
        // for any of them.
        const std::vector<TWormholeLink> usable = UsableWormholes(links, now, TShipSize::Large);
        QVERIFY(usable.size() > 5 && usable.size() < links.size());
        TExtraEdges extra;
        // A wormhole is crossed both ways, so each usable link adds an edge under both ends.
        for (const TWormholeLink& w : usable) {
            extra[w.From] << w.To;
            extra[w.To] << w.From;
        }
        // No bridges, only the usable wormholes.
        QVERIFY(ApplyTravelEdges(G().Router(), {}, usable));
        QVERIFY(thera->OnMap);
        QList<TSystem*> excluded;
        for (int round = 0; round < 24; ++round) {
            const int preference = round % 4;
            G().Router().SecurityPreference = TSecurityPreference(preference);
            RandomExclusions(excluded);
            // On rounds 4, 9, 14 and 19 Thera itself is excluded: blocked on even rounds and
            // avoided on odd ones. The next RandomExclusions call resets it with the rest.
            if (round % 5 == 4) {
                thera->SetThreshold(round % 2 ? AvoidedThreshold : BlockedThreshold);
                excluded << thera;
            }
            // Odd rounds start at a wormhole's far end and odd k aims at one, so many routes have
            // a reason to pass through Thera.
            TSystem* from = round % 2 ? usable[size_t(round) % usable.size()].To : Random();
            const auto least = LeastCosts(G(), from, preference, extra);
            for (int k = 0; k < 8; ++k) {
                TSystem* to = k % 2 ? usable[size_t(k + round) % usable.size()].To : Random();
                const bool found = G().Router().FindRoute(from, to);
                QCOMPARE(found, to != from && least.contains(to));
                if (!found)
                    continue;
                double cost = 0;
                for (int i = G().Router().FoundPath.Count() - 1; i > 0; --i) {
                    TSystem* a = G().Router().FoundPath.Objects(i);
                    TSystem* b = G().Router().FoundPath.Objects(i - 1);
                    // Each hop must be a gate or one of the usable links; a hop over an expired or
                    // too-small link fails here.
                    QVERIFY2(a->FindJump(b) || extra.value(a).contains(b),
                             "a hop by neither a gate nor a usable wormhole");
                    cost += IndependentCost(b, preference);
                }
                QVERIFY(std::abs(cost - least.value(to)) <= 1e-9 * least.value(to));
            }
        }
        // Undoes the last round's exclusions and draws a new set, which the loop below undoes in
        // turn, leaving all thresholds at 1.
        RandomExclusions(excluded);
        for (TSystem* s : excluded)
            s->SetThreshold(1);
        G().Router().SecurityPreference = TSecurityPreference::Shortest;
        // Empty travel edges remove the wormholes and take Thera off the map again.
        QVERIFY(ApplyTravelEdges(G().Router(), {}, {}));
        QVERIFY(!thera->OnMap);
    }

    // Connections from the service's answer kept in custom.db, listed and
    // routed through by corvane-cli.
    void wormholesFromTheCommandLine()
    {
        QVERIFY(LinkMap());
        auto cli = [this](const QStringList& args, int& exitCode, const QByteArray& input = {}) {
            return Cli(args, exitCode, input);
        };
        const QString now = QStringLiteral("2026-05-01T12:00:00Z");
        // Builds one connection in the service's JSON form. QString::arg fills the lowest-numbered
        // placeholder left, so the chain fills the id, size and expiry, the id again, the system
        // and then the signature. The Thera side's signature is THR- followed by the id.
        auto entry = [](int id, int in, const char* sig, const char* size, const char* expires) {
            return QStringLiteral(
                       "{\"id\": %1, \"signature_type\": \"wormhole\", \"wh_type\": \"Q063\", "
                       "\"max_ship_size\": \"%2\", \"expires_at\": \"%3\", "
                       "\"remaining_hours\": 5, \"out_system_id\": 31000005, "
                       "\"out_system_name\": \"Thera\", \"out_signature\": \"THR-%4\", "
                       "\"in_system_id\": %5, \"in_system_name\": \"x\", "
                       "\"in_region_name\": \"y\", \"in_signature\": \"%6\", "
                       "\"completed\": true}")
                .arg(id)
                .arg(QLatin1String(size), QLatin1String(expires))
                .arg(id)
                .arg(in)
                .arg(QLatin1String(sig));
        };
        // Jita (30000142) and Amarr (30002187) each one wormhole from Thera;
        // a third to Dodixie expired; a fourth names no system.
        const QByteArray answer =
            QStringLiteral("[%1, %2, %3, %4]")
                .arg(entry(1, 30000142, "JIT-001", "large", "2026-05-01T18:30:00Z"),
                     entry(2, 30002187, "AMA-002", "xlarge", "2026-05-01T20:00:00.000Z"),
                     entry(3, 30002659, "DOD-003", "large", "2026-05-01T11:00:00Z"),
                     entry(4, 39999999, "NON-004", "large", "2026-05-01T18:00:00Z"))
                .toUtf8();
        int exitCode = -1;
        // An object where a list is expected is rejected with status 2.
        auto [out, err] = cli({"wormholes", "import", "-", "--now", now}, exitCode, "{\"no\": 1}");
        QCOMPARE(exitCode, 2);
        QVERIFY2(err.contains("not a list"), qPrintable(err));
        std::tie(out, err) = cli({"wormholes", "import", "-", "--now", now}, exitCode, answer);
        QCOMPARE(exitCode, 0);
        // Entry 3 has expired by --now and entry 4 names a system outside the universe. Both are
        // skipped with a message, and the import still succeeds with the other two.
        QVERIFY2(err.contains("entry 3 (id 3): expired") &&
                     err.contains("entry 4 (id 4): system 39999999 is not in the universe"),
                 qPrintable(err));
        QCOMPARE(out, QStringLiteral("wormhole connections imported: 2, skipped 2\n"));
        // A failed import changes nothing.
        std::tie(out, err) = cli({"wormholes", "import", "-"}, exitCode, "[1, 2");
        QCOMPARE(exitCode, 2);
        std::tie(out, err) = cli({"wormholes", "list", "--json", "--now", now}, exitCode);
        const QJsonArray rows = QJsonDocument::fromJson(out.toUtf8()).array();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]["from"].toString(), QStringLiteral("Thera"));
        QCOMPARE(rows[0]["to"].toString(), QStringLiteral("Jita"));
        QCOMPARE(rows[0]["signature"].toString(), QStringLiteral("THR-1"));
        QCOMPARE(rows[0]["type"].toString(), QStringLiteral("Q063"));
        QCOMPARE(rows[0]["max_ship_size"].toString(), QStringLiteral("large"));
        QCOMPARE(rows[0]["expires_at"].toString(), QStringLiteral("2026-05-01T18:30:00Z"));
        // Imported connections are marked as fetched.
        QCOMPARE(rows[0]["source"].toString(), QStringLiteral("fetched"));

        std::tie(out, err) = cli({"route", "Jita", "Amarr", "--json"}, exitCode);
        // The route by gates alone gives the baseline jump count.
        const int gates = QJsonDocument::fromJson(out.toUtf8())["jumps"].toInt();
        QVERIFY(gates > 2);
        std::tie(out, err) =
            cli({"route", "Jita", "Amarr", "--wormholes", "--now", now, "--json"}, exitCode);
        QCOMPARE(exitCode, 0);
        QJsonObject route = QJsonDocument::fromJson(out.toUtf8()).object();
        // With wormholes the route is Jita, Thera, Amarr. The hop into Thera carries the Jita
        // side's signature, and the hop out carries connection 2's Thera-side signature.
        QCOMPARE(route["jumps"].toInt(), 2);
        QCOMPARE(route["saved_jumps"].toInt(), gates - 2);
        const QJsonArray hops = route["systems"].toArray();
        QCOMPARE(hops[1]["name"].toString(), QStringLiteral("Thera"));
        QCOMPARE(hops[1]["kind"].toString(), QStringLiteral("wormhole"));
        QCOMPARE(hops[1]["signature"].toString(), QStringLiteral("JIT-001"));
        QCOMPARE(hops[2]["kind"].toString(), QStringLiteral("wormhole"));
        QCOMPARE(hops[2]["signature"].toString(), QStringLiteral("THR-2"));
        // Too big a ship for the Jita side, or too late: by gates.
        for (const QStringList& extra : {QStringList{"--ship-size", "xlarge", "--now", now},
                                         QStringList{"--now", "2026-05-01T19:00:00Z"}}) {
            // An xlarge ship cannot use the large Jita connection, and the later --now falls after
            // that connection expires. Either way the route goes back to gates and saves nothing.
            std::tie(out, err) = cli(
                QStringList{"route", "Jita", "Amarr", "--wormholes", "--json"} + extra, exitCode);
            route = QJsonDocument::fromJson(out.toUtf8()).object();
            QCOMPARE(route["jumps"].toInt(), gates);
            QCOMPARE(route["saved_jumps"].toInt(), 0);
        }
        // Thera avoided like any system: back to the gates.
        std::tie(out, err) = cli(
            {"route", "Jita", "Amarr", "--wormholes", "--now", now, "--block", "Thera", "--json"},
            exitCode);
        // Blocking Thera removes both wormhole hops, as it would for any other system.
        QCOMPARE(QJsonDocument::fromJson(out.toUtf8())["jumps"].toInt(), gates);
        std::tie(out, err) = cli({"route", "Jita", "Amarr", "--ship-size", "huge"}, exitCode);
        QCOMPARE(exitCode, 2);
        QVERIFY(err.contains("unknown ship size: huge"));
        // Clearing deletes both stored connections and leaves the list empty.
        std::tie(out, err) = cli({"wormholes", "clear"}, exitCode);
        QCOMPARE(out, QStringLiteral("wormhole connections deleted: 2\n"));
        std::tie(out, err) = cli({"wormholes", "list", "--now", now}, exitCode);
        QCOMPARE(out, QString());
    }

    // Bridges kept in the folder's custom.db, through corvane-cli.
    void bridgesFromTheCommandLine()
    {
        QVERIFY(LinkMap());
        auto cli = [this](const QStringList& args, int& exitCode, const QByteArray& input = {}) {
            return Cli(args, exitCode, input);
        };
        int exitCode = -1;
        // An unknown name: nothing is stored.
        auto [out, err] =
            cli({"bridges", "import", "-"}, exitCode, "Jita <-> Amarr\nJita --> Nowhere\n");
        QCOMPARE(exitCode, 2);
        QVERIFY(err.contains("unknown system: Nowhere"));
        std::tie(out, err) = cli({"bridges", "list"}, exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(out, QString());

        const QString file = U->Dir.filePath(QStringLiteral("bridges.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first line uses the UTF-8 bytes of » as its arrow and names the bridge after " - ".
        // The second repeats it with -->, so the import counts it as already known, and the list
        // shows » read as a one-way arrow.
        f.write("Jita \xc2\xbb Amarr - Express\nJita --> Amarr\n");
        f.close();
        std::tie(out, err) = cli({"bridges", "import", file}, exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(out, QStringLiteral("1 bridges imported, 1 already known\n"));
        std::tie(out, err) = cli({"bridges", "list"}, exitCode);
        QCOMPARE(out, QStringLiteral("Jita --> Amarr - Express\n"));
        std::tie(out, err) = cli({"route", "Jita", "Amarr", "--bridges"}, exitCode);
        QCOMPARE(exitCode, 0);
        // With bridges, Jita to Amarr is one jump, and the plain output marks the bridged hop.
        QVERIFY2(out.endsWith("jumps: 1\n"), qPrintable(out));
        QVERIFY2(out.contains("Amarr\t1.0\tby jump bridge\n"), qPrintable(out));
        std::tie(out, err) = cli({"route", "Jita", "Amarr", "--bridges", "--json"}, exitCode);
        const QJsonArray hops = QJsonDocument::fromJson(out.toUtf8())["systems"].toArray();
        QCOMPARE(hops.size(), 2);
        QCOMPARE(hops[0]["bridge"].toBool(), false);
        // In JSON only the hop reached by bridge has bridge set; the start has false.
        QCOMPARE(hops[1]["bridge"].toBool(), true);
        // Text to paste into a chat says which hop is a bridge.
        std::tie(out, err) =
            cli({"route", "Jita", "Amarr", "--bridges", "--format", "text"}, exitCode);
        QCOMPARE(out, QStringLiteral("Jita (0.9)\nAmarr (1.0) by jump bridge\n"));
        std::tie(out, err) = cli({"route", "Jita", "Amarr"}, exitCode);
        // Without --bridges the stored bridge is ignored and the route goes by gates.
        QVERIFY(!out.endsWith("jumps: 1\n"));
        std::tie(out, err) = cli({"bridges", "clear"}, exitCode);
        QCOMPARE(exitCode, 0);
        std::tie(out, err) = cli({"bridges", "list", "--json"}, exitCode);
        // An empty JSON list prints as brackets on separate lines.
        QCOMPARE(out.trimmed(), QStringLiteral("[\n]"));
        std::tie(out, err) = cli({"bridges", "export"}, exitCode);
        // bridges export is refused with status 2 and a message naming export.
        QCOMPARE(exitCode, 2);
        QVERIFY(err.contains("export"));
    }

    // A blocked region cuts off what lies inside it; avoided, its systems
    // cost as avoided systems, against the plain search.
    void regionExclusions()
    {
        TSystem* jita = G().Universe().FindSystemByName(QStringLiteral("Jita"));
        TSystem* amarr = G().Universe().FindSystemByName(QStringLiteral("Amarr"));
        TRegion* domain = amarr->Region;
        G().Router().SecurityPreference = TSecurityPreference::Shortest;
        // The exclusion is stored for the whole region and reaches its systems only after
        // LoadThresholds.
        G().Universe().UserStore->StoreRegionExclusion(domain->RegionID, BlockedThreshold,
                                                       QString());
        G().Universe().LoadThresholds();
        QVERIFY(!amarr->IsPassable());
        QVERIFY(!G().Router().FindRoute(jita, amarr));
        // Odd preferences avoid the region and even ones block it. Each setting is reloaded before
        // searching, and LeastCosts sees it through each system's threshold.
        for (int preference = 0; preference < 4; ++preference) {
            G().Router().SecurityPreference = TSecurityPreference(preference);
            G().Universe().UserStore->StoreRegionExclusion(
                domain->RegionID, preference % 2 ? AvoidedThreshold : BlockedThreshold, QString());
            G().Universe().LoadThresholds();
            TSystem* from = Random();
            const auto least = LeastCosts(G(), from, preference);
            for (int k = 0; k < 20; ++k) {
                // Half of the targets inside the region.
                TSystem* to = k % 2 ? Random() : domain->Systems[k % domain->Systems.size()];
                const bool found = G().Router().FindRoute(from, to);
                QCOMPARE(found, to != from && least.contains(to));
                if (!found)
                    continue;
                double cost = 0;
                // Summed from the system after the start to the destination, as LeastCosts charges
                // it.
                for (int i = G().Router().FoundPath.Count() - 1; i > 0; --i)
                    cost += IndependentCost(G().Router().FoundPath.Objects(i - 1), preference);
                QVERIFY(std::abs(cost - least.value(to)) <= 1e-9 * least.value(to));
            }
        }
        // Removing the exclusion and reloading makes Amarr passable again, and the route comes
        // back.
        G().Universe().UserStore->RemoveRegionExclusion(domain->RegionID);
        G().Universe().LoadThresholds();
        QVERIFY(amarr->IsPassable());
        G().Router().SecurityPreference = TSecurityPreference::Shortest;
        QVERIFY(G().Router().FindRoute(jita, amarr));
    }

    // Jita to Amarr: the high-security preference still takes the short cut
    // through low-security Ahbazon, "Safest" goes the long way round and
    // never leaves high security space.
    void safestStaysInHighSecurity()
    {
        TSystem* jita = G().Universe().FindSystemByName(QStringLiteral("Jita"));
        TSystem* amarr = G().Universe().FindSystemByName(QStringLiteral("Amarr"));
        QVERIFY(jita && amarr);
        // Returns the route's names source first, since FoundPath is destination first and each
        // name is prepended, with the lowest security on it. With no route the list is empty and
        // lowest stays 1.0.
        auto route = [&](TSecurityPreference preference) {
            G().Router().SecurityPreference = preference;
            QStringList names;
            double lowest = 1.0;
            if (G().Router().FindRoute(jita, amarr))
                for (const auto& line : G().Router().FoundPath) {
                    names.prepend(line.Text);
                    lowest = std::min(lowest, line.Object->Security);
                }
            return std::pair{names, lowest};
        };
        const auto [high, highLowest] = route(TSecurityPreference::High);
        QVERIFY(high.contains(QStringLiteral("Ahbazon")));
        // The high preference charges 5 only for bands 4 and under, so one low-security system can
        // still beat a long detour through systems costing 1 each.
        QVERIFY(highLowest < 0.45);
        const auto [safest, safestLowest] = route(TSecurityPreference::Safest);
        QCOMPARE(safest.first(), QStringLiteral("Jita"));
        QCOMPARE(safest.last(), QStringLiteral("Amarr"));
        QVERIFY2(safestLowest >= 0.45, qPrintable(safest.join(QStringLiteral(" "))));
        // 45 jumps, 46 systems with Jita; the command-line answers below expect the same figures.
        QCOMPARE(safest.size() - 1, 45);
        // Avoiding a system on it keeps it in high security space too.
        TSystem* onRoute = G().Universe().FindSystemByName(safest[safest.size() / 2]);
        onRoute->SetThreshold(AvoidedThreshold);
        const auto [avoiding, avoidingLowest] = route(TSecurityPreference::Safest);
        onRoute->SetThreshold(1);
        QVERIFY(!avoiding.contains(onRoute->Name));
        QVERIFY(avoidingLowest >= 0.45);
        G().Router().SecurityPreference = TSecurityPreference::Shortest;

        // corvane-cli gives the same route.
        const QString map = U->Dir.filePath(QStringLiteral("map.db"));
        // The same linking as LinkMap.
        QVERIFY(QFile::exists(map) || QFile::link(QStringLiteral(CORVANE_REAL_MAP_DB), map));
        auto cli = [&](const QStringList& args, int& exitCode) {
            QProcess p;
            p.start(QStringLiteral(CORVANE_BIN_DIR "/corvane-cli"),
                    QStringList{QStringLiteral("route")} + args +
                        QStringList{QStringLiteral("--home"), U->Dir.path()});
            p.waitForFinished(60000);
            exitCode = p.exitCode();
            return std::pair{p.readAllStandardOutput(), p.readAllStandardError()};
        };
        int exitCode = -1;
        const auto [json, jsonErr] =
            cli({"Jita", "Amarr", "--prefer", "safest", "--format", "json"}, exitCode);
        QCOMPARE(exitCode, 0);
        const QJsonObject answer = QJsonDocument::fromJson(json).object();
        QCOMPARE(answer.value("jumps").toInt(), 45);
        QCOMPARE(answer.value("systems").toArray().size(), 46);
        // 45 high and 0 low over 45 jumps: every entered system is counted, and the start is not.
        QCOMPARE(answer.value("entered").toObject().value("high").toInt(), 45);
        QCOMPARE(answer.value("entered").toObject().value("low").toInt(), 0);
        QVERIFY(answer.value("entered").toObject().value("lowest").toDouble() >= 0.45);
        QVERIFY(answer.contains("safer_alternative"));
        // The key is present but null when the route is already the safe one.
        QVERIFY(answer.value("safer_alternative").isNull()); // it is the safe route
        // "Prefer High Security" goes through Ahbazon: the safe route is offered.
        const auto [high45, highErr] =
            cli({"Jita", "Amarr", "--prefer", "high", "--json"}, exitCode);
        QCOMPARE(exitCode, 0);
        const QJsonObject highAnswer = QJsonDocument::fromJson(high45).object();
        QVERIFY(highAnswer.value("entered").toObject().value("low").toInt() > 0);
        // Under the high preference low-security systems are entered, so the 45-jump safe route is
        // offered as the alternative.
        QCOMPARE(highAnswer.value("safer_alternative").toObject().value("jumps").toInt(), 45);
        const auto [links, linksErr] =
            cli({"Jita", "Amarr", "--prefer", "safest", "--format", "links"}, exitCode);
        QCOMPARE(exitCode, 0);
        // Each system becomes a link carrying its ID and name; only the two ends are checked.
        QVERIFY(links.startsWith("<url=showinfo:5//30000142>Jita</url> "));
        QVERIFY(links.trimmed().endsWith("<url=showinfo:5//30002187>Amarr</url>"));
        const auto [text, textErr] =
            cli({"Jita", "Amarr", "--prefer", "safest", "--format", "text"}, exitCode);
        QCOMPARE(exitCode, 0);
        // The text format prints one line per system, 46 here.
        QCOMPARE(QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts).size(), 46);
        // Bad values are named.
        for (const QStringList& bad : {QStringList{"Jita", "Amarr", "--prefer", "safe"},
                                       QStringList{"Jita", "Amarr", "--format", "csv"}}) {
            const auto [out, err] = cli(bad, exitCode);
            QCOMPARE(exitCode, 2);
            // Each bad value is rejected with status 2, and the value itself appears in the error
            // text.
            QVERIFY2(err.contains(bad.last().toUtf8()), err.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestRealRoute)
#include "tst_real_route.moc"
