// The agent and station searches on the real universe: the jump cells of a
// search that returns most agents equal a fresh RouteLength per row, for
// every security preference.
#include "realuniverse.h"

#include "map/galaxy.h"
#include "model/recordsearch.h"

#include <QHash>
#include <QTest>

class TestRealRecordSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<TRealUniverse> Real;
    TGalaxy& G() { return Real->App.Galaxy(); }

private slots:
    void initTestCase()
    {
        Real = std::make_unique<TRealUniverse>();
        QVERIFY(Real->Ok);
    }
    void cleanupTestCase() { Real.reset(); }
    void JumpsEqualFreshSearches_data();
    void JumpsEqualFreshSearches();
    void PlayersQuestion();
};

void TestRealRecordSearch::JumpsEqualFreshSearches_data()
{
    QTest::addColumn<int>("preference");
    QTest::addColumn<QString>("reference");
    QTest::newRow("prefer high, from Jita") << 0 << "Jita";
    QTest::newRow("prefer low, from Jita") << 1 << "Jita";
    QTest::newRow("prefer high, from low security") << 0 << "Tama";
    QTest::newRow("shortest, from Amarr") << 2 << "Amarr";
    QTest::newRow("safest, from Tama") << int(TSecurityPreference::Safest) << "Tama";
}

void TestRealRecordSearch::JumpsEqualFreshSearches()
{
    QFETCH(int, preference);
    QFETCH(QString, reference);
    TSystem* from = G().Universe().FindSystemByName(reference);
    QVERIFY(from);
    // The router belongs to the shared galaxy, so its preference is set for this row and put back
    // to Shortest at the end.
    G().Router().SecurityPreference = TSecurityPreference(preference);
    TAgentCriteria criteria;
    criteria.LevelOp = TCompareOp::Greater;
    // Any level above 0 matches, which returns most agents and spreads the check over many
    // systems.
    criteria.Level = 0;
    const std::vector<TAgentRow> rows =
        SearchAgents(G().Universe(), G().Router(), *AgentStatement(criteria), from);
    QVERIFY(rows.size() > 10000);

    // A fresh search per distinct system: the answer for a row depends on
    // its system alone.
    G().Router().KeepSearches = false;
    QHash<TSystem*, int32_t> fresh;
    int unreachable = 0;
    for (const TAgentRow& row : rows) {
        TSystem* s = row.Agent->System;
        if (!fresh.contains(s)) {
            // RouteLength counts systems with the start included, so jumps are length - 1. The
            // reference system is given length 1, hence 0 jumps, and a negative length becomes
            // NoRoute. Each distinct system is searched once and cached in fresh.
            const int32_t length = s == from ? 1 : G().Router().RouteLength(from, s);
            fresh.insert(s, length < 0 ? NoRoute : length - 1);
        }
        QCOMPARE(row.Jumps, fresh.value(s));
        unreachable += row.Jumps == NoRoute;
    }
    // Restores the router's shared settings for the next row.
    G().Router().KeepSearches = true;
    G().Router().SecurityPreference = TSecurityPreference::Shortest;
    // Fewer than half unreachable guards against a preference under which nearly every row is
    // NoRoute, which would make the comparison hollow.
    QVERIFY(unreachable < int(rows.size()) / 2);
}

void TestRealRecordSearch::PlayersQuestion()
{
    // Every level 4 security agent of the Caldari State within 5 jumps of
    // Jita, nearest first.
    TAgentCriteria c;
    // IDs are found by name; if a name repeats, the last match wins.
    for (const auto& line : G().Universe().Factions)
        if (line.Object->Name == QLatin1String("Caldari State"))
            c.FactionID = line.Object->FactionID;
    for (const auto& line : G().Universe().Divisions)
        if (line.Object->Name == QLatin1String("Security"))
            c.DivisionID = line.Object->DivisionID;
    QVERIFY(c.FactionID && c.DivisionID);
    c.LevelOp = TCompareOp::Equals;
    c.Level = 4;
    std::vector<TAgentRow> rows = SearchAgents(G().Universe(), G().Router(), *AgentStatement(c),
                                               G().Universe().FindSystemByName("Jita"));
    // stable_sort keeps the search's own order among rows with equal jumps.
    std::stable_sort(rows.begin(), rows.end(), [](const TAgentRow& a, const TAgentRow& b) {
        return CompareAgentRows(a, b, "Jumps") < 0;
    });
    QVERIFY(rows.size() > 20);
    // Only the nearest row is bounded: the criteria carry no jump limit, so later rows may lie
    // farther away.
    QVERIFY(rows.front().Jumps >= 0 && rows.front().Jumps <= 5);
    for (const TAgentRow& row : rows) {
        QCOMPARE(row.Agent->Level, 4);
        QCOMPARE(row.Agent->GetFactionName(), "Caldari State");
        QCOMPARE(row.Agent->GetDivisionName(), "Security");
    }
}

QTEST_GUILESS_MAIN(TestRealRecordSearch)
#include "tst_real_recordsearch.moc"
