// The analysis tools on the real universe: kept searches give what fresh
// searches give, and corvane-cli writes the file the model computes.
#include "realuniverse.h"

#include "map/galaxy.h"
#include "model/closest.h"
#include "model/regioncentral.h"

#include "../library/testfiles.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

class TestRealAnalysis : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test needs the real universe; if it failed to load, QtTest runs none of the others.
    void initTestCase() { QVERIFY(Universe.Ok); }

    void closestFromJitaAsFreshSearches()
    {
        TGalaxy& g = Universe.App.Galaxy();
        TSystem* jita = g.Universe().FindSystemByName(QStringLiteral("Jita"));
        QVERIFY(jita);
        // With searches kept, finding stations from Jita for all regions costs a single search, as
        // SearchesRun rising by exactly one shows.
        g.Router().KeepSearches = true;
        const int64_t before = g.Router().SearchesRun;
        const QList<TClosestStation> kept = FindClosestStations(g.Router(), jita, true);
        QCOMPARE(g.Router().SearchesRun - before, int64_t(1));
        QVERIFY(kept.size() > 30); // 33 regions with a reachable market
        // The same lookup is repeated with fresh searches. KeepSearches goes back on afterwards,
        // since the universe is shared by every test.
        g.Router().KeepSearches = false;
        const QList<TClosestStation> fresh = FindClosestStations(g.Router(), jita, true);
        g.Router().KeepSearches = true;
        QCOMPARE(kept.size(), fresh.size());
        for (qsizetype i = 0; i < kept.size(); ++i) {
            QCOMPARE(kept[i].Station, fresh[i].Station);
            QCOMPARE(kept[i].Jumps, fresh[i].Jumps);
        }
        // Jita's own region never appears among the results.
        QVERIFY(std::none_of(kept.begin(), kept.end(), [jita](const TClosestStation& c) {
            return c.Region == jita->Region;
        }));
    }

    void histogramsAsFreshSearchesAndTheCommandsFile()
    {
        TGalaxy& g = Universe.App.Galaxy();
        TRegionCentralCalculator calc(g.Router());
        QVERIFY(calc.Run());
        QCOMPARE(calc.Results.size(), qsizetype(g.Universe().SystemCount));

        // A sample of systems measured again with a fresh search per pair.
        g.Router().KeepSearches = false;
        // Every 397th system is rechecked, a sample that keeps the run short.
        for (qsizetype k = 0; k < calc.Results.size(); k += 397) {
            const auto& r = calc.Results[k];
            TRegionJumpArray h(r.Jumps1.size(), 0);
            for (TSystem* o : r.System->Region->Systems) {
                // A system against itself gets -1 and is not counted.
                const int32_t n = o == r.System ? -1 : g.Router().RouteLength(r.System, o);
                // A route length n goes to bucket n - 1, so a length of 3 lands at index 2.
                // Lengths under 2 and those past RegionJumpBuckets are not counted.
                if (n >= 2 && n - 1 < RegionJumpBuckets) {
                    QVERIFY(n - 1 < h.size());
                    ++h[n - 1];
                }
            }
            QCOMPARE(h, r.Jumps1);
        }
        g.Router().KeepSearches = true;

        // corvane-cli writes the same file from map.db alone.
        const QString file = Universe.Dir.filePath(QStringLiteral("out/regionCentral.xml"));
        // corvane-cli is pointed at the directory with --home, so the real database is linked
        // there as map.db.
        QVERIFY(QFile::link(QStringLiteral(CORVANE_REAL_MAP_DB),
                            Universe.Dir.filePath(QStringLiteral("map.db"))));
        QProcess cli;
        cli.start(QStringLiteral(CORVANE_BIN_DIR "/corvane-cli"),
                  {QStringLiteral("region-central"), QStringLiteral("--write"), file,
                   QStringLiteral("--home"), Universe.Dir.path()});
        // Waits up to 300000 ms for the whole calculation.
        QVERIFY(cli.waitForFinished(300000));
        QCOMPARE(cli.exitCode(), 0);
        QVERIFY(cli.readAllStandardError().contains("done: "));
        // The CLI's file must match the calculator's text byte for byte.
        QCOMPARE(ReadFileBytes(file), calc.FileText());
    }

    // The recalculation job measures on a copy of the router's graph: the
    // file the router's own searches give, ties included, with a preference
    // and exclusions in force.
    void jobMeasuresAsTheRouter_data()
    {
        QTest::addColumn<int>("preference");
        QTest::newRow("high security") << int(TSecurityPreference::High);
        QTest::newRow("safest") << int(TSecurityPreference::Safest);
    }

    void jobMeasuresAsTheRouter()
    {
        QFETCH(int, preference);
        TGalaxy& g = Universe.App.Galaxy();
        const TSecurityPreference before = g.Router().SecurityPreference;
        g.Router().SecurityPreference = TSecurityPreference(preference);
        QList<TSystem*> excluded;
        for (const char* name : {"Niarja", "Uedama", "Tama", "Amamake"})
            if (TSystem* s = g.Universe().FindSystemByName(QString::fromLatin1(name)))
                excluded << s;
        // Names missing from the universe are skipped, but at least two must be found.
        QVERIFY(excluded.size() >= 2);
        for (qsizetype i = 0; i < excluded.size(); ++i)
            excluded[i]->SetThreshold(i % 2 ? AvoidedThreshold : BlockedThreshold);

        TRegionCentralCalculator live(g.Router());
        QVERIFY(live.Run());
        TRegionCentralJob job(g.Router());
        QSignalSpy finished(&job, &TRegionCentralJob::Finished);
        QVERIFY(job.Start(Universe.Dir.filePath(QStringLiteral("job/regionCentral.xml"))));
        QVERIFY(finished.wait(300000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        // The result is taken before the router is restored and checked after, so a mismatch does
        // not leave the shared universe with changed preference and thresholds.
        const bool same = job.Result()->FileText() == live.FileText();

        for (TSystem* s : excluded)
            s->SetThreshold(1);
        g.Router().SecurityPreference = before;
        QVERIFY(same);
    }

private:
    // One universe serves every test, so each test puts back any router setting it changes.
    TRealUniverse Universe;
};

QTEST_GUILESS_MAIN(TestRealAnalysis)
#include "tst_real_analysis.moc"
