// The analysis tools' model on the analysis fixture universe: centrality
// scores, central systems, the nearest station system per region, and the
// recalculation written and read back.
#include "analysisuniverse.h"

#include "model/closest.h"
#include "model/regioncentral.h"
#include "model/regioncentralreader.h"

#include "../library/testfiles.h"

#include <QSemaphore>
#include <QtTest>

namespace {

// Turns comma-separated histogram text into a jump array, one entry per bucket; Qt::SkipEmptyParts
// makes "" give an empty array, and "0,2,1" gives {0, 2, 1}.
TRegionJumpArray Counts(const QString& Text)
{
    TRegionJumpArray counts;
    for (const QString& item : Text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        counts << item.toInt();
    return counts;
}

// One row per found station, as "Region System Jumps Station", kept in the order
// FindClosestStations returned them so the comparisons also check that order.
QStringList Rows(const QList<TClosestStation>& Found)
{
    QStringList rows;
    for (const TClosestStation& c : Found)
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(c.Region->Name, c.System->Name)
                    .arg(c.Jumps)
                    .arg(c.Station->Name);
    return rows;
}

// One row per region's central system as "Region System Average Total", with the average rounded
// to one decimal place; "1.0" therefore stands for any average from 0.95 up to just under 1.05.
QStringList Rows(const QList<TCentralSystem>& Found)
{
    QStringList rows;
    for (const TCentralSystem& c : Found)
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(c.Region->Name, c.System->Name, QString::number(double(c.Average), 'f', 1))
                    .arg(c.Total);
    return rows;
}

} // namespace

class TestRegionCentral : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a histogram (entry i is the count at i jumps), a candidate count and a
    // formula, with the expected score and average; "0,2,1" is two systems at 1 jump and one at 2.
    void centralityScore_data()
    {
        QTest::addColumn<QString>("histogram");
        QTest::addColumn<int>("candidates");
        QTest::addColumn<int>("formula");
        QTest::addColumn<double>("score");
        QTest::addColumn<double>("average");
        const auto linear = int(TCentralFormula::Linear);
        const auto progressive = int(TCentralFormula::Progressive);
        const auto lower30 = int(TCentralFormula::Lower30);
        const auto lower80 = int(TCentralFormula::Lower80);
        // Sentinel expected wherever no score can be formed; it is compared as a plain double,
        // like the other scores.
        const double none = NoCentralityScore;
        // Average is over reached systems only: (1x2 + 2x1) / 3 = 4/3, while the score divides by
        // all 4 candidates.
        QTest::newRow("linear: (1x2 + 2x1) / 4") << "0,2,1" << 4 << linear << 1.0 << 4.0 / 3;
        QTest::newRow("progressive: (1x2 + 4x1) / 4")
            << "0,2,1" << 4 << progressive << 1.5 << 4.0 / 3;
        // Bucket 1 is taken (0/4 < 0.3), bucket 2 is not (2/4 >= 0.3).
        QTest::newRow("lower 30%: 2 / 2") << "0,2,1" << 4 << lower30 << 1.0 << 4.0 / 3;
        // Both buckets (2/4 < 0.8 before bucket 2): (2 + 2) / 3.
        QTest::newRow("lower 80%: 4 / 3") << "0,2,1" << 4 << lower80 << 4.0 / 3 << 4.0 / 3;
        // The last four rows are edge cases: a lone system, no histogram at all, and histograms
        // with only zero counts, where linear still scores 0.0 but lower 30% gives no score.
        QTest::newRow("one-system region") << "0" << 1 << linear << none << 0.0;
        QTest::newRow("empty histogram") << "" << 3 << lower30 << none << 0.0;
        QTest::newRow("linear, nothing reached") << "0,0" << 2 << linear << 0.0 << 0.0;
        QTest::newRow("lower 30%, nothing counted") << "0,0,0" << 2 << lower30 << none << 0.0;
    }
    // Scores Home1 from its first histogram, then again from its second with the flag set,
    // expecting the same score; avg starts at -1, so the 0.0 rows show the call always writes it.
    void centralityScore()
    {
        QFETCH(QString, histogram);
        QFETCH(int, candidates);
        QFETCH(int, formula);
        QFETCH(double, score);
        QFETCH(double, average);
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TSystem* s = u["Home1"];
        s->RegionJumps1 = Counts(histogram);
        long double avg = -1;
        const long double result =
            CentralityScore(s, candidates, avg, false, TCentralFormula(formula));
        QCOMPARE(double(result), score);
        QCOMPARE(double(avg), average);
        // Moving the histogram and clearing the first one means the flagged call can only succeed
        // by reading RegionJumps2.
        s->RegionJumps2 = s->RegionJumps1;
        s->RegionJumps1.clear();
        QCOMPARE(double(CentralityScore(s, candidates, avg, true, TCentralFormula(formula))),
                 score);
    }

    void closestStations_data()
    {
        // Each row: the start system, whether a station must have a market, systems made
        // unenterable first, and the expected rows per region.
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("market");
        QTest::addColumn<QStringList>("blocked");
        QTest::addColumn<QStringList>("rows");
        // East2 and East3 are both 2 jumps away: the earlier system stays.
        QTest::newRow("markets from Home1")
            << "Home1" << true << QStringList()
            << QStringList{"East East2 2 East2 Market", "West West1 1 West1 Market"};
        // East1's first station has no market; its second is never looked at.
        QTest::newRow("any station from Home1")
            << "Home1" << false << QStringList()
            << QStringList{"East East1 1 East1 Plant", "West West1 1 West1 Market"};
        // With West1 unenterable, the West row falls back to West2 at 3 jumps.
        QTest::newRow("nearest blocked: the reachable one")
            << "Home1" << true << QStringList{"West1"}
            << QStringList{"East East2 2 East2 Market", "West West2 3 West2 Market"};
        QTest::newRow("from a one-system region")
            << "Solo1" << true << QStringList()
            << QStringList{"Home Home2 1 Home2 Market", "East East2 4 East2 Market",
                           "West West1 3 West1 Market"};
        // Blocking West1 and East2 leaves West with no reachable station, so it gets no row, and
        // East falls back to East3.
        QTest::newRow("a region without a route is not listed")
            << "Home1" << true << QStringList{"West1", "East2"}
            << QStringList{"East East3 2 East3 Market"};
    }
    // Runs the lookup with the given blocks and checks that it costs the router exactly one
    // search, then repeats it with KeepSearches off to show the rows don't depend on a kept
    // search.
    void closestStations()
    {
        QFETCH(QString, start);
        QFETCH(bool, market);
        QFETCH(QStringList, blocked);
        QFETCH(QStringList, rows);
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TGalaxy& g = u.Galaxy();
        for (const QString& name : blocked)
            g.Universe().FindSystemByName(name)->SetThreshold(BlockedThreshold);
        const int64_t before = g.Router().SearchesRun;
        const QStringList found =
            Rows(FindClosestStations(g.Router(), g.Universe().FindSystemByName(start), market));
        QCOMPARE(found, rows);
        QCOMPARE(g.Router().SearchesRun - before, int64_t(1)); // one search from the start
        g.Router().KeepSearches = false;
        QCOMPARE(
            Rows(FindClosestStations(g.Router(), g.Universe().FindSystemByName(start), market)),
            found);
    }

    // FindCentralSystems reads the histograms stored on each system, so the calculator's results
    // are copied onto the systems before the first comparison.
    void centralSystems()
    {
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TGalaxy& g = u.Galaxy();
        TRegionCentralCalculator calc(g.Router());
        QVERIFY(calc.Run());
        for (const auto& r : calc.Results) {
            r.System->RegionJumps1 = r.Jumps1;
            r.System->RegionJumps2 = r.Jumps2;
        }
        // Home1 and Home2 tie: the earlier stays.  Solo1 has no histogram.
        QCOMPARE(Rows(FindCentralSystems(g.Universe(), false, TCentralFormula::Linear)),
                 (QStringList{"Home Home1 1.0 2", "East East1 1.0 3", "West West1 1.0 2",
                              "Solo Solo1 0.0 1"}));
        // With the flag set, the second histograms are used: Home2 wins with average 0.0 over 1
        // system, and Solo gets no row.
        QCOMPARE(Rows(FindCentralSystems(g.Universe(), true, TCentralFormula::Linear)),
                 (QStringList{"Home Home2 0.0 1", "East East1 1.0 3", "West West1 1.0 2"}));

        // Without data every score is the same: each region's first candidate.
        for (const auto& line : g.Universe().Systems) {
            line.Object->RegionJumps1.clear();
            line.Object->RegionJumps2.clear();
        }
        QCOMPARE(Rows(FindCentralSystems(g.Universe(), false, TCentralFormula::Lower80)),
                 (QStringList{"Home Home1 0.0 2", "East East1 0.0 3", "West West1 0.0 2",
                              "Solo Solo1 0.0 1"}));

        // Measured from East2 on the first histograms: two rows, East1 first and one at 2 jumps;
        // Systems counts 0 at 0 jumps, 1 at 1 and 1 at 2, and East3's CentralJumps is set to 2 as
        // a side effect.
        const TJumpDistribution d = JumpDistribution(g.Router(), u["East2"], false);
        QCOMPARE(d.Rows.size(), 2);
        QCOMPARE(d.Rows[0].System->Name, QStringLiteral("East1"));
        QCOMPARE(d.Rows[1].Jumps, 2);
        QCOMPARE(u["East3"]->CentralJumps, 2);
        QCOMPARE(d.Systems, (QVector<int32_t>{0, 1, 1}));
    }

    // Runs a full recalculation, writes it, checks the text layout, reads it back into the
    // universe and checks that writing again gives the same bytes.
    void recalculationWrittenAndReadBack()
    {
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TGalaxy& g = u.Galaxy();
        TRegionCentralCalculator calc(g.Router());
        int calls = 0;
        calc.OnProgress = [&](const TRecalcProgress&) { ++calls; };
        QVERIFY(calc.Run());
        // Ordered pairs within each region: Home 2x1 = 2, East 3x2 = 6, West 2x1 = 2, Solo 1x0 =
        // 0, so 10 in all.
        QCOMPARE(calc.Pairs, int64_t(2 + 6 + 2));
        // One progress call per measured pair: 10.
        QCOMPARE(calls, 10);
        const QString path = u.Dir.filePath(QStringLiteral("out/regionCentral.xml"));
        QString error;
        QVERIFY2(calc.WriteFile(path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Lines end in CRLF, and the region and system tags share the same two-space indent while
        // the fields inside a system take four.
        QVERIFY(text.startsWith("  <regionCentral>\r\n  <region>\r\n  <regionID>10000001</regionID>"
                                "\r\n  <system>\r\n    <systemID>30000001</systemID>\r\n"
                                "    <jumps1>0,1</jumps1>\r\n    <jumps2>0,1</jumps2>\r\n"
                                "  </system>\r\n"));
        QVERIFY(text.contains("<systemID>30000004</systemID>\r\n    <jumps1>0,1,1</jumps1>"));
        QVERIFY(text.contains("<systemID>30000008</systemID>\r\n    <jumps1>0</jumps1>\r\n"
                              "    <jumps2>0</jumps2>"));
        // The file closes with RegionCentralComment() as its last line, after the closing root
        // tag.
        QVERIFY(text.endsWith("  </region>\r\n</regionCentral>\r\n" +
                              RegionCentralComment().toLatin1() + "\r\n"));

        TRCProcessor reader;
        reader.Universe = &g.Universe();
        // Loading must set a histogram on every system of the universe and leave no notes.
        QVERIFY2(reader.LoadFile(path), qPrintable(reader.Error));
        QVERIFY(reader.Notes.isEmpty());
        QCOMPARE(reader.SystemsSet, g.Universe().SystemCount);
        for (const auto& r : calc.Results) {
            QCOMPARE(r.System->RegionJumps1, r.Jumps1);
            QCOMPARE(r.System->RegionJumps2, r.Jumps2);
        }
        // Written again from what was read: the same file.
        TRegionCentralCalculator again(g.Router());
        QVERIFY(again.Run());
        QCOMPARE(again.FileText(), text);
    }

    // A cancel raised in the first progress call makes Run fail, yet Lines still hold the first
    // system's entry and a closed document, and the interrupted pair is not counted.
    void cancelDuringTheFirstPair()
    {
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TRegionCentralCalculator calc(u.Galaxy().Router());
        calc.OnProgress = [&](const TRecalcProgress&) { calc.Cancelled = true; };
        QVERIFY(!calc.Run());
        QCOMPARE(calc.Lines,
                 (QStringList{"  <regionCentral>", "  <region>", "  <regionID>10000001</regionID>",
                              "  <system>", "    <systemID>30000001</systemID>",
                              "    <jumps1>0,1</jumps1>", "    <jumps2>0,1</jumps2>", "  </system>",
                              "  </region>", "</regionCentral>", RegionCentralComment()}));
        QCOMPARE(calc.Pairs, int64_t(0));
    }

    // Restricting the run to East2's region while East1 is unenterable: only that region's three
    // systems are measured and written.
    void routesFollowExclusionsAndPreference()
    {
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TGalaxy& g = u.Galaxy();
        u["East1"]->SetThreshold(BlockedThreshold);
        TRegionCentralCalculator calc(g.Router());
        calc.OnlyRegion = u["East2"]->Region;
        QVERIFY(calc.Run());
        QCOMPARE(calc.Results.size(), 3);
        // East1 cannot be entered: East2 reaches East3 only through it.
        QCOMPARE(calc.Results[1].Jumps1, (TRegionJumpArray{0}));
        // Only East's region ID appears in the output; Home's is absent.
        QVERIFY(calc.Lines.join('\n').contains("<regionID>10000002</regionID>"));
        QVERIFY(!calc.Lines.join('\n').contains("<regionID>10000001</regionID>"));
    }

    // The job measures on a copy of the graph taken at its start: the
    // router's routes, ties included, whatever the main thread changes
    // while it runs.
    void jobMeasuresTheGraphAsItWasAtTheStart_data()
    {
        // Eight rows: each of four security preferences, with and without the exclusions.
        QTest::addColumn<int>("preference");
        QTest::addColumn<bool>("exclusions");
        for (int preference = 0; preference < 4; ++preference)
            for (bool exclusions : {false, true})
                QTest::addRow("preference %d%s", preference, exclusions ? ", exclusions" : "")
                    << preference << exclusions;
    }

    // Compares a job run against a direct run on the same settings, while the router is changed
    // mid-job on this thread; the results must match.
    void jobMeasuresTheGraphAsItWasAtTheStart()
    {
        QFETCH(int, preference);
        QFETCH(bool, exclusions);
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TGalaxy& g = u.Galaxy();
        g.Router().SecurityPreference = TSecurityPreference(preference);
        if (exclusions) {
            u["East1"]->SetThreshold(BlockedThreshold);
            u["Home2"]->SetThreshold(AvoidedThreshold);
        }
        TRegionCentralCalculator live(g.Router());
        QVERIFY(live.Run());

        const QString path = u.Dir.filePath(QStringLiteral("job/regionCentral.xml"));
        TRegionCentralJob job(g.Router());
        QSemaphore changed;
        bool first = true, waited = false;
        // The job calls this on its own thread; the first call blocks for up to 10 s until the
        // main thread has changed the router, and waited records whether that happened.
        job.OnPairMeasured = [&](const TRecalcProgress&) {
            // std::exchange clears first, so only the first pair waits.
            if (std::exchange(first, false))
                waited = changed.tryAcquire(1, 10000);
        };
        QSignalSpy finished(&job, &TRegionCentralJob::Finished);
        QVERIFY(job.Start(path));
        QVERIFY(job.Running());
        // A second Start on a running job is refused.
        QVERIFY(!job.Start(path)); // one run at a time
        // Changed on this thread while the job waits at its first pair.
        g.Router().SecurityPreference = TSecurityPreference((preference + 1) % 4);
        u["East1"]->SetThreshold(exclusions ? 1 : BlockedThreshold);
        // Proves the change is live for the router: East2 to East3 is 3 jumps once East1 opens,
        // and unreachable (-1) once blocked.
        QCOMPARE(g.Router().RouteLength(u["East2"], u["East3"]), exclusions ? 3 : -1);
        changed.release();
        QVERIFY(finished.wait(10000));
        QVERIFY(waited);
        // Finished carries success and an error text: true and empty here.
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(finished.first().at(1).toString(), QString());
        QVERIFY(!job.Running());
        // Both the job's result and the file it wrote must equal the direct run's text.
        QCOMPARE(job.Result()->FileText(), live.FileText());
        QCOMPARE(ReadFileBytes(path), live.FileText());
    }

    // A cancelled job must leave the loaded histograms, CostsVersion and reload count untouched,
    // still write what it measured, closed properly, and not alter the data file in use.
    void cancelledJobLeavesTheModel()
    {
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TGalaxy& g = u.Galaxy();
        // Figures in use: measured, written and read.
        const QString data = u.Dir.filePath(QStringLiteral("data/regionCentral.xml"));
        TRegionCentralCalculator measured(g.Router());
        QVERIFY(measured.Run());
        QVERIFY(measured.WriteFile(data, nullptr));
        QSignalSpy reloaded(&g, &TGalaxy::RegionCentralReloaded);
        // Loads the measured file as the figures in use; exactly one RegionCentralReloaded signal
        // follows.
        QVERIFY(g.ReloadRegionCentral(data, nullptr, nullptr));
        QCOMPARE(reloaded.size(), 1);
        QCOMPARE(u["East2"]->RegionJumps1, (TRegionJumpArray{0, 1, 1}));
        // Snapshot of each system's name, both histograms and CentralJumps, compared before and
        // after the jobs.
        auto histograms = [&g] {
            QStringList rows;
            for (const auto& line : g.Universe().Systems)
                rows << QStringLiteral("%1 %2 %3 %4")
                            .arg(line.Object->Name, JoinJumpArray(line.Object->RegionJumps1),
                                 JoinJumpArray(line.Object->RegionJumps2))
                            .arg(line.Object->CentralJumps);
            return rows;
        };
        const QStringList before = histograms();
        const uint64_t costs = g.Universe().CostsVersion;

        TRegionCentralJob job(g.Router());
        // Cancels in the first pair callback, so the job measures no pair.
        job.OnPairMeasured = [&job](const TRecalcProgress&) { job.Cancel(); };
        QSignalSpy finished(&job, &TRegionCentralJob::Finished);
        const QString path = u.Dir.filePath(QStringLiteral("regionCentral.xml"));
        QVERIFY(job.Start(path));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(job.Result()->Pairs, int64_t(0));
        QCOMPARE(histograms(), before);
        QCOMPARE(g.Universe().CostsVersion, costs);
        // Still 1: the cancelled job triggered no reload.
        QCOMPARE(reloaded.size(), 1);
        // What was measured is written, closed properly; the data in use stays.
        QVERIFY(ReadFileBytes(path).endsWith(RegionCentralComment().toLatin1() + "\r\n"));
        QCOMPARE(ReadFileBytes(data), measured.FileText());

        // Deleting a running job cancels it and waits.
        auto running = std::make_unique<TRegionCentralJob>(g.Router());
        QSemaphore held;
        running->OnPairMeasured = [&](const TRecalcProgress&) { held.release(); };
        QVERIFY(running->Start(path));
        QVERIFY(held.tryAcquire(1, 10000));
        // Destroying the job mid-run must leave the model as it was.
        running.reset();
        QCOMPARE(histograms(), before);
    }
};

// Runs the tests without a GUI application; QSignalSpy::wait still spins an event loop to receive
// Finished.
QTEST_GUILESS_MAIN(TestRegionCentral)
#include "tst_regioncentral.moc"
