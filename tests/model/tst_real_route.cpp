// Routes on the real universe, checked against a plain search written here
// and against fresh searches, under every preference and random exclusions.
#include "realuniverse.h"

#include "map/uGalaxy.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>
#include <queue>

namespace {

// The cost of entering a system, worked out independently of the model.
int64_t IndependentCost(const TSystem* s, int preference)
{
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
QHash<const TSystem*, int64_t> LeastCosts(const TGalaxy& g, const TSystem* from, int preference)
{
    QHash<const TSystem*, int64_t> dist;
    using TItem = std::pair<int64_t, const TSystem*>;
    std::priority_queue<TItem, std::vector<TItem>, std::greater<>> queue;
    dist[from] = 0;
    queue.push({0, from});
    while (!queue.empty()) {
        const auto [d, u] = queue.top();
        queue.pop();
        if (d > dist.value(u, std::numeric_limits<int64_t>::max()))
            continue;
        for (const auto& jump : u->Jumps) {
            const TSystem* v = jump->ToSystem;
            if (!v->IsPassable())
                continue;
            const int64_t nd = d + IndependentCost(v, preference);
            if (nd < dist.value(v, std::numeric_limits<int64_t>::max())) {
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
    TGalaxy& G() { return U->Session.Galaxy(); }
    QList<TSystem*> All;

    TSystem* Random() { return All[QRandomGenerator::global()->bounded(int(All.size()))]; }

    void RandomExclusions(QList<TSystem*>& excluded)
    {
        for (TSystem* s : excluded)
            s->SetThreshold(1);
        excluded.clear();
        const int count = QRandomGenerator::global()->bounded(40);
        for (int i = 0; i < count; ++i) {
            TSystem* s = Random();
            s->SetThreshold(i % 2 ? AvoidedThreshold : BlockedThreshold);
            excluded << s;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        U = std::make_unique<TRealUniverse>();
        QVERIFY(U->Ok);
        for (const auto& line : G().Systems)
            All << line.Object;
    }

    void cheapestAgainstIndependentSearch()
    {
        QList<TSystem*> excluded;
        for (int round = 0; round < 60; ++round) {
            const int preference = round % 3;
            G().SecurityPreference = TSecurityPreference(preference);
            if (round % 5 == 0)
                RandomExclusions(excluded);
            TSystem* from = Random();
            const auto least = LeastCosts(G(), from, preference);
            for (int k = 0; k < 20; ++k) {
                TSystem* to = Random();
                const bool found = G().FindRoute(from, to);
                const bool reachable = to != from && least.contains(to);
                QCOMPARE(found, reachable);
                if (!found)
                    continue;
                // From the source (last) to the destination (first).
                int64_t cost = 0;
                for (int i = G().RoutePath.Count() - 1; i > 0; --i) {
                    TSystem* a = G().RoutePath.Objects(i);
                    TSystem* b = G().RoutePath.Objects(i - 1);
                    QVERIFY2(a->FindJump(b), "the route uses a jump that does not exist");
                    QVERIFY2(b->IsPassable(), "the route enters a blocked system");
                    cost += IndependentCost(b, preference);
                }
                QCOMPARE(G().RoutePath.Objects(0), to);
                QCOMPARE(G().RoutePath.Last(), from);
                QCOMPARE(cost, least.value(to));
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
                G().SecurityPreference =
                    TSecurityPreference(QRandomGenerator::global()->bounded(3));
            if (round % 60 == 0)
                RandomExclusions(excluded);
            TSystem* from = sources[QRandomGenerator::global()->bounded(int(sources.size()))];
            TSystem* to = Random();
            G().KeepSearches = true;
            const int32_t kept = G().RouteLength(from, to);
            const bool keptFound = G().FindRoute(from, to);
            QStringList keptPath;
            for (const auto& line : G().RoutePath)
                keptPath << line.Text;
            G().KeepSearches = false;
            QCOMPARE(G().RouteLength(from, to), kept);
            QCOMPARE(G().FindRoute(from, to), keptFound);
            QStringList freshPath;
            for (const auto& line : G().RoutePath)
                freshPath << line.Text;
            QCOMPARE(keptPath, freshPath);
        }
        G().KeepSearches = true;
        for (TSystem* s : excluded)
            s->SetThreshold(1);
    }
};

QTEST_GUILESS_MAIN(TestRealRoute)
#include "tst_real_route.moc"
