// Routes on the real universe, checked against a plain search written here
// and against fresh searches, under every preference and random exclusions.
#include "realuniverse.h"
#include "testseed.h"

#include "db/userstore.h"
#include "map/galaxy.h"
#include "model/bridges.h"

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
    const double low = std::exp(0.15 * 50);
    return security >= 0.45 ? 0.90 : (security > 0.0 ? low : 2 * low);
}

// The cost of entering a system, worked out independently of the model.
double IndependentCost(const TSystem* s, int preference)
{
    if (preference == 3)
        return s->Threshold() * SaferCost(s->Security);
    if (s->Threshold() != 1)
        return s->Threshold();
    // Exact decimal band: security x 10 in extended precision, ties to even.
    const long double product = static_cast<long double>(s->Security) * 10.0L;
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
    QHash<const TSystem*, double> dist;
    using TItem = std::pair<double, const TSystem*>;
    std::priority_queue<TItem, std::vector<TItem>, std::greater<>> queue;
    dist[from] = 0;
    queue.push({0, from});
    while (!queue.empty()) {
        const auto [d, u] = queue.top();
        queue.pop();
        if (d > dist.value(u, std::numeric_limits<double>::infinity()))
            continue;
        QList<const TSystem*> next;
        for (const auto& jump : u->Jumps)
            next << jump->ToSystem;
        next << extra.value(u);
        for (const TSystem* v : next) {
            if (!v->IsPassable())
                continue;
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

class TestRealRoute : public QObject {
    Q_OBJECT
    std::unique_ptr<TRealUniverse> U;
    TGalaxy& G() { return U->App.Galaxy(); }
    QList<TSystem*> All;
    QRandomGenerator Rng;

    TSystem* Random() { return All[Rng.bounded(int(All.size()))]; }

    void RandomExclusions(QList<TSystem*>& excluded)
    {
        for (TSystem* s : excluded)
            s->SetThreshold(1);
        excluded.clear();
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
            const int preference = round % 4;
            G().Router().SecurityPreference = TSecurityPreference(preference);
            if (round % 5 == 0)
                RandomExclusions(excluded);
            TSystem* from = Random();
            const auto least = LeastCosts(G(), from, preference);
            for (int k = 0; k < 20; ++k) {
                TSystem* to = Random();
                const bool found = G().Router().FindRoute(from, to);
                const bool reachable = to != from && least.contains(to);
                QCOMPARE(found, reachable);
                if (!found)
                    continue;
                // From the source (last) to the destination (first).
                double cost = 0;
                for (int i = G().Router().FoundPath.Count() - 1; i > 0; --i) {
                    TSystem* a = G().Router().FoundPath.Objects(i);
                    TSystem* b = G().Router().FoundPath.Objects(i - 1);
                    QVERIFY2(a->FindJump(b), "the route uses a jump that does not exist");
                    QVERIFY2(b->IsPassable(), "the route enters a blocked system");
                    cost += IndependentCost(b, preference);
                }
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
        for (TSystem* s : excluded)
            s->SetThreshold(1);
    }

    // Identical answers, ties included, with preference and threshold
    // changes between queries.
    void keptSearchesMatchFreshOnes()
    {
        QList<TSystem*> excluded;
        QList<TSystem*> sources;
        for (int i = 0; i < 8; ++i)
            sources << Random();
        for (int round = 0; round < 300; ++round) {
            if (round % 50 == 0)
                G().Router().SecurityPreference = TSecurityPreference(Rng.bounded(4));
            if (round % 60 == 0)
                RandomExclusions(excluded);
            TSystem* from = sources[Rng.bounded(int(sources.size()))];
            TSystem* to = Random();
            G().Router().KeepSearches = true;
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
        G().Router().KeepSearches = true;
        for (TSystem* s : excluded)
            s->SetThreshold(1);
    }

    // Random bridges, one way and both ways, against the plain search with
    // their edges added; kept searches against fresh ones on the same graph.
    void bridgesAgainstIndependentSearch()
    {
        std::vector<TJumpBridge> bridges;
        TExtraEdges extra;
        while (bridges.size() < 40) {
            TSystem* a = Random();
            TSystem* b = Random();
            if (a == b)
                continue;
            bridges.push_back({a, b, bridges.size() % 2 == 0, QString()});
            extra[a] << b;
            if (bridges.back().TwoWay)
                extra[b] << a;
        }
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
                    QVERIFY2(a->FindJump(b) || bridged(a, b), "a hop by neither gate nor bridge");
                    cost += IndependentCost(b, preference);
                }
                QVERIFY(std::abs(cost - least.value(to)) <= 1e-9 * least.value(to));
                for (const auto& line : G().Router().FoundPath)
                    keptPath << line.Text;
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
        const int32_t without = G().Router().RouteLength(amarr, jita);
        QVERIFY(ApplyBridges(G().Router(), {{jita, amarr, false, QString()}}));
        QCOMPARE(G().Router().RouteLength(jita, amarr), 2);
        QCOMPARE(G().Router().RouteLength(amarr, jita), without);
        QVERIFY(ApplyBridges(G().Router(), {}));
        QCOMPARE(G().Router().RouteLength(jita, amarr), without);
    }

    // Bridges kept in the folder's custom.db, through corvane-cli.
    void bridgesFromTheCommandLine()
    {
        const QString map = U->Dir.filePath(QStringLiteral("map.db"));
        QVERIFY(QFile::exists(map) || QFile::link(QStringLiteral(CORVANE_REAL_MAP_DB), map));
        auto cli = [&](const QStringList& args, int& exitCode, const QByteArray& input = {}) {
            QProcess p;
            p.start(QStringLiteral(CORVANE_BIN_DIR "/corvane-cli"),
                    args + QStringList{QStringLiteral("--home"), U->Dir.path()});
            p.write(input);
            p.closeWriteChannel();
            p.waitForFinished(60000);
            exitCode = p.exitCode();
            return std::pair{QString::fromUtf8(p.readAllStandardOutput()),
                             QString::fromUtf8(p.readAllStandardError())};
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
        f.write("Jita \xc2\xbb Amarr - Express\nJita --> Amarr\n");
        f.close();
        std::tie(out, err) = cli({"bridges", "import", file}, exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(out, QStringLiteral("1 bridges imported, 1 already known\n"));
        std::tie(out, err) = cli({"bridges", "list"}, exitCode);
        QCOMPARE(out, QStringLiteral("Jita --> Amarr - Express\n"));
        std::tie(out, err) = cli({"route", "Jita", "Amarr", "--bridges"}, exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY2(out.endsWith("jumps: 1\n"), qPrintable(out));
        QVERIFY2(out.contains("Amarr\t1.0\tby jump bridge\n"), qPrintable(out));
        std::tie(out, err) = cli({"route", "Jita", "Amarr", "--bridges", "--json"}, exitCode);
        const QJsonArray hops = QJsonDocument::fromJson(out.toUtf8())["systems"].toArray();
        QCOMPARE(hops.size(), 2);
        QCOMPARE(hops[0]["bridge"].toBool(), false);
        QCOMPARE(hops[1]["bridge"].toBool(), true);
        // Text to paste into a chat says which hop is a bridge.
        std::tie(out, err) =
            cli({"route", "Jita", "Amarr", "--bridges", "--format", "text"}, exitCode);
        QCOMPARE(out, QStringLiteral("Jita (0.9)\nAmarr (1.0) by jump bridge\n"));
        std::tie(out, err) = cli({"route", "Jita", "Amarr"}, exitCode);
        QVERIFY(!out.endsWith("jumps: 1\n"));
        std::tie(out, err) = cli({"bridges", "clear"}, exitCode);
        QCOMPARE(exitCode, 0);
        std::tie(out, err) = cli({"bridges", "list", "--json"}, exitCode);
        QCOMPARE(out.trimmed(), QStringLiteral("[\n]"));
        std::tie(out, err) = cli({"bridges", "export"}, exitCode);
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
        G().Universe().UserStore->StoreRegionExclusion(domain->RegionID, BlockedThreshold,
                                                       QString());
        G().Universe().LoadThresholds();
        QVERIFY(!amarr->IsPassable());
        QVERIFY(!G().Router().FindRoute(jita, amarr));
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
                for (int i = G().Router().FoundPath.Count() - 1; i > 0; --i)
                    cost += IndependentCost(G().Router().FoundPath.Objects(i - 1), preference);
                QVERIFY(std::abs(cost - least.value(to)) <= 1e-9 * least.value(to));
            }
        }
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
        QVERIFY(highLowest < 0.45);
        const auto [safest, safestLowest] = route(TSecurityPreference::Safest);
        QCOMPARE(safest.first(), QStringLiteral("Jita"));
        QCOMPARE(safest.last(), QStringLiteral("Amarr"));
        QVERIFY2(safestLowest >= 0.45, qPrintable(safest.join(QStringLiteral(" "))));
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
        QCOMPARE(answer.value("entered").toObject().value("high").toInt(), 45);
        QCOMPARE(answer.value("entered").toObject().value("low").toInt(), 0);
        QVERIFY(answer.value("entered").toObject().value("lowest").toDouble() >= 0.45);
        QVERIFY(answer.contains("safer_alternative"));
        QVERIFY(answer.value("safer_alternative").isNull()); // it is the safe route
        // "Prefer High Security" goes through Ahbazon: the safe route is offered.
        const auto [high45, highErr] =
            cli({"Jita", "Amarr", "--prefer", "high", "--json"}, exitCode);
        QCOMPARE(exitCode, 0);
        const QJsonObject highAnswer = QJsonDocument::fromJson(high45).object();
        QVERIFY(highAnswer.value("entered").toObject().value("low").toInt() > 0);
        QCOMPARE(highAnswer.value("safer_alternative").toObject().value("jumps").toInt(), 45);
        const auto [links, linksErr] =
            cli({"Jita", "Amarr", "--prefer", "safest", "--format", "links"}, exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY(links.startsWith("<url=showinfo:5//30000142>Jita</url> "));
        QVERIFY(links.trimmed().endsWith("<url=showinfo:5//30002187>Amarr</url>"));
        const auto [text, textErr] =
            cli({"Jita", "Amarr", "--prefer", "safest", "--format", "text"}, exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts).size(), 46);
        // Bad values are named.
        for (const QStringList& bad : {QStringList{"Jita", "Amarr", "--prefer", "safe"},
                                       QStringList{"Jita", "Amarr", "--format", "csv"}}) {
            const auto [out, err] = cli(bad, exitCode);
            QCOMPARE(exitCode, 2);
            QVERIFY2(err.contains(bad.last().toUtf8()), err.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestRealRoute)
#include "tst_real_route.moc"
