// The closest inter-region systems and region central windows on the
// analysis fixture universe: their messages, lists, sorting, hand-overs to
// the planner, map and each other, and the recalculation with its cancel.
#include "forms/analysis/closestsystems.h"
#include "forms/analysis/regioncentral.h"
#include "forms/common/messagedialog.h"
#include "model/regioncentralreader.h"

#include "analysisuniverse.h"
#include "formlists.h"
#include "shots.h"

#include "../library/testfiles.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>
#include <QtTest>

namespace {

// Every message shown; questions are answered by Answer.
struct TMessages {
    // The header text of each message, in the order shown.
    QStringList Texts;
    QList<bool> OnTop; // whether each message stays in front of every window
    // When unset, every message is answered OK.
    std::function<TDialogResult(const QString&)> Answer;
    TMessages()
    {
        // Routes every dialog through this callback instead of showing it, so no modal window
        // blocks a test.
        SetDialogRunner([this](TDialogForm& Form) {
            Texts << Form.Controls().hdrlabel->text();
            OnTop << Form.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            return Answer ? Answer(Form.Controls().hdrlabel->text()) : TDialogResult::OK;
        });
    }
    // Installs an empty runner when the object goes away.
    ~TMessages() { SetDialogRunner({}); }
    // value() with index -1 gives an empty string when no message was shown.
    QString Last() const { return Texts.value(Texts.size() - 1); }
};

void ClickHeader(QTreeWidget* List, int Column)
{
    // Emits the header's click signal directly, as a mouse click on that section would.
    emit List->header()->sectionClicked(Column);
}

void SelectRows(QTreeWidget* List, const QList<int>& Rows)
{
    // Clears the list first, so only the given rows end up selected.
    List->clearSelection();
    for (int row : Rows)
        List->topLevelItem(row)->setSelected(true);
}

// The histograms of the fixture as a recalculation measures them.
void MeasureHistograms(TGalaxy& Galaxy)
{
    // Runs the calculator on the calling thread and copies both jump histograms into their
    // systems, so the region central window has figures without a recalculation.
    TRegionCentralCalculator calc(Galaxy.Router());
    calc.Run();
    for (const auto& r : calc.Results) {
        r.System->RegionJumps1 = r.Jumps1;
        r.System->RegionJumps2 = r.Jumps2;
    }
}

// The window on U, writing into U's program folder.
void InFolder(TRegionCentralForm& Form, TAnalysisUniverse& U)
{
    Form.SetGalaxy(&U.Galaxy());
    // Sets the path of the output file and, under data/, the path of the data file the window
    // offers for use.
    Form.SetDataFiles(U.Dir.filePath("regionCentral.xml"),
                      U.Dir.filePath("data/regionCentral.xml"));
}

} // namespace

class TestAnalysisForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closestMessages()
    {
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TMessages messages;
        TCIRSform form;
        form.SetGalaxy(&u.Galaxy());
        // Adds a character whose location names no system of the fixture.
        u.Galaxy().Universe().CharacterLocations().Set("Lost Pilot", "Nowhere", false);
        form.show();
        // The list holds the "selected system" entry followed by the one character.
        QCOMPARE(form.Controls().cbCharacter->count(), 2);
        QCOMPARE(form.Controls().cbCharacter->itemText(1), QStringLiteral("Lost Pilot"));
        // It starts on "selected system", ready for a first search.
        QCOMPARE(form.Controls().cbCharacter->currentIndex(), 0);

        // Searching with no selected system gives the first message.
        form.Controls().btnSearch->click();
        QCOMPARE(messages.Last(), QStringLiteral("there is no current system selected"));
        form.Controls().cbCharacter->setCurrentIndex(1);
        // The character's location is not a system, so the search has no start.
        form.Controls().btnSearch->click();
        QCOMPARE(messages.Last(), QStringLiteral("no start system selected"));
        // Planning with nothing selected in the station list.
        form.Controls().btnPlanRoute->click();
        QCOMPARE(messages.Last(), QStringLiteral("please select at least one station"));

        // "selected system" is the selected system of now, for the search
        // and for the plan alike.
        form.SetSelectedSystem(u["Home1"]);
        form.Controls().cbCharacter->setCurrentIndex(0);
        form.Controls().btnSearch->click();
        QCOMPARE(form.Controls().stationList->topLevelItemCount(), 2);
        SelectRows(form.Controls().stationList, {0});
        TRoute planned;
        QObject::connect(&form, &TCIRSform::PlanRoundRequested,
                         [&](const TRoute& r) { planned = r; });
        form.PlanRound();
        // One selected station gives three stops: the selected system, the station, and the
        // selected system again.
        QCOMPARE(planned.Count(), 3);
        QCOMPARE(planned.Stop(0).System, u["Home1"]);
        form.Controls().cbCharacter->setCurrentIndex(1);
        // Planning from the character, whose location is not a system.
        form.PlanRound();
        QCOMPARE(messages.Last(), QStringLiteral("character has no system!?"));
        // Five messages in all: the three above, the planner notice, and this one.
        QCOMPARE(messages.Texts.size(), 5);
    }

    void closestSearchSortAndPlan()
    {
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TMessages messages;
        TCIRSform form;
        form.SetGalaxy(&u.Galaxy());
        form.SetSelectedSystem(u["Home1"]);
        QList<TStation*> shown;
        QObject::connect(&form, &TCIRSform::ShowStationRequested, [&](TStation* s) { shown << s; });
        TRoute planned;
        QObject::connect(&form, &TCIRSform::PlanRoundRequested,
                         [&](const TRoute& r) { planned = r; });
        form.show();
        form.Controls().cbCharacter->setCurrentIndex(0);
        // With the market filter off, every station kind counts.
        form.Controls().cbMarket->setChecked(false);
        u["West1"]->Security = -0.04; // shown as 0.0, never as "-0.0"
        form.Controls().btnSearch->click();
        QCOMPARE(ColumnTexts(form.Controls().stationList, 0), (QStringList{"East", "West"}));
        QCOMPARE(ColumnTexts(form.Controls().stationList, 1), (QStringList{"East1", "West1"}));
        QCOMPARE(ColumnTexts(form.Controls().stationList, 2), (QStringList{"1", "1"}));
        QCOMPARE(ColumnTexts(form.Controls().stationList, 3), (QStringList{"0.5", "0.0"}));
        // One row per other region, each holding the nearest station of that region.
        QCOMPARE(ColumnTexts(form.Controls().stationList, 4),
                 (QStringList{"East1 Plant", "West1 Market"}));

        u["West1"]->SetThreshold(BlockedThreshold);
        // With markets only, East1 Plant no longer counts and West1 is blocked, so the next
        // candidates East2 and West2 are listed.
        form.Controls().cbMarket->setChecked(true);
        form.Controls().btnSearch->click();
        QCOMPARE(ColumnTexts(form.Controls().stationList, 1), (QStringList{"East2", "West2"}));
        // Each click on the same header reverses the order.
        ClickHeader(form.Controls().stationList, 2); // "Jumps": nearest first
        QCOMPARE(ColumnTexts(form.Controls().stationList, 2), (QStringList{"2", "3"}));
        ClickHeader(form.Controls().stationList, 2); // again: farthest first
        QCOMPARE(ColumnTexts(form.Controls().stationList, 2), (QStringList{"3", "2"}));
        form.Controls().btnSearch->click(); // a new search keeps the chosen order
        QCOMPARE(ColumnTexts(form.Controls().stationList, 2), (QStringList{"3", "2"}));
        ClickHeader(form.Controls().stationList, 0);
        QCOMPARE(ColumnTexts(form.Controls().stationList, 0), (QStringList{"East", "West"}));

        // Changing the current row emits ShowStationRequested with that row's station.
        form.Controls().stationList->setCurrentItem(form.Controls().stationList->topLevelItem(1));
        QCOMPARE(shown.last()->Name, QStringLiteral("West2 Market"));

        SelectRows(form.Controls().stationList, {0, 1});
        form.Controls().btnPlanRoute->click();
        QStringList plan;
        for (const auto& e : planned.Entries)
            plan << e.Stop.System->Name + (e.Stop.Fixed ? "*" : "");
        // The plan starts and ends at the selected system, marked fixed (*), with the chosen
        // stations in between in list order.
        QCOMPARE(plan, (QStringList{"Home1*", "East2", "West2", "Home1*"}));
        QCOMPARE(messages.Last(),
                 QStringLiteral("the raw route has been loaded into the planner; please use the "
                                "route optimizer to calculate the optimal route"));

        // The region central window's hand-over: an entry for the system,
        // selected, and searched from.
        form.hide();
        // Shows the hidden window, adds an entry for Solo1, selects it and searches from there, so
        // Home now appears among the regions found.
        form.AnalyzeSystem(u["Solo1"]);
        QVERIFY(form.isVisible());
        QCOMPARE(form.Controls().cbCharacter->currentText(), QStringLiteral("Solo1"));
        QCOMPARE(form.Controls().cbCharacter->count(), 2);
        QCOMPARE(ColumnTexts(form.Controls().stationList, 0),
                 (QStringList{"East", "Home", "West"}));
    }

    void regionCentralLists()
    {
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        MeasureHistograms(u.Galaxy());
        TRegionCentralForm form;
        form.SetGalaxy(&u.Galaxy());
        QStringList calls;
        QObject::connect(&form, &TRegionCentralForm::ShowSystemRequested,
                         [&](TSystem* s) { calls << "show " + s->Name; });
        QObject::connect(&form, &TRegionCentralForm::ZoomToSystemRequested,
                         [&](TSystem* s) { calls << "zoom " + s->Name; });
        QObject::connect(&form, &TRegionCentralForm::AddWaypointRequested,
                         [&](TSystem* s) { calls << "waypoint " + s->Name; });
        QObject::connect(&form, &TRegionCentralForm::AnalyzeInCIRSRequested,
                         [&](TSystem* s) { calls << "cirs " + s->Name; });
        form.show();
        // One row per region with its central system, then two figures; Solo is not yet listed.
        QCOMPARE(ColumnTexts(form.Controls().regionList, 0), (QStringList{"Home", "East", "West"}));
        QCOMPARE(ColumnTexts(form.Controls().regionList, 1),
                 (QStringList{"Home2", "East1", "West1"}));
        QCOMPARE(ColumnTexts(form.Controls().regionList, 2), (QStringList{"0.0", "1.0", "1.0"}));
        QCOMPARE(ColumnTexts(form.Controls().regionList, 3), (QStringList{"1", "3", "2"}));
        // However narrow the splitter makes the list, every column stays in
        // view: no scroll bar hides "Total".
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Squeezes the list to its narrowest through the splitter that holds it.
        for (QSplitter* splitter : form.findChildren<QSplitter*>())
            if (splitter->indexOf(form.Controls().regionList) >= 0)
                splitter->setSizes({1, 10000});
        // Waits until the splitter's new sizes have reached the layout.
        QTRY_VERIFY(form.Controls().regionList->width() < 600);
        // The Total column must end inside the viewport, so no horizontal scrolling is needed to
        // see it.
        QVERIFY(form.Controls().regionList->header()->sectionViewportPosition(3) +
                    form.Controls().regionList->header()->sectionSizeHint(3) <=
                form.Controls().regionList->viewport()->width());
        // With markets only, Home's central system becomes Home1 and Solo joins the list.
        form.Controls().cbMarketsOnly->click();
        QCOMPARE(ColumnTexts(form.Controls().regionList, 1),
                 (QStringList{"Home1", "East1", "West1", "Solo1"}));
        ClickHeader(form.Controls().regionList, 3); // "Total"
        QCOMPARE(ColumnTexts(form.Controls().regionList, 3), (QStringList{"1", "2", "2", "3"}));
        ClickHeader(form.Controls().regionList, 0);
        QCOMPARE(ColumnTexts(form.Controls().regionList, 0),
                 (QStringList{"East", "Home", "Solo", "West"}));

        // Sorted by name, row 0 is East, with East1 as its central system.
        form.Controls().regionList->topLevelItem(0)->setSelected(true); // East: East1
        QCOMPARE(form.Controls().lblJumpCount->text(),
                 QStringLiteral("Jump Count from Central (East1)"));
        // Lists the other systems of the region and fills the chart.
        QCOMPARE(ColumnTexts(form.Controls().jumpList, 0), (QStringList{"East2", "East3"}));
        QCOMPARE(form.ChartValues(), (QList<qreal>{2}));
        u["East2"]->SetThreshold(BlockedThreshold);
        // With markets only, the blocked East2 is left out.
        form.Controls().cbOnlyMarkets->click();
        QCOMPARE(ColumnTexts(form.Controls().jumpList, 0), (QStringList{"East3"}));
        // The region actions act on the selected region's central system, and the jump actions on
        // the selected jump row; selecting on the map asks for a show and then a zoom.
        form.regionSelectOnMapClick();
        form.regionAddToRouteClick();
        form.regionAnalyzeClick();
        form.Controls().jumpList->topLevelItem(0)->setSelected(true);
        form.jumpSelectOnMapClick();
        form.jumpAddToRouteClick();
        QCOMPARE(calls, (QStringList{"show East1", "zoom East1", "waypoint East1", "cirs East1",
                                     "show East3", "zoom East3", "waypoint East3"}));

        // A one-system region lists nothing.
        form.Controls().regionList->clearSelection();
        // Row 2 is Solo after the name sort, a region with a single system.
        form.Controls().regionList->topLevelItem(2)->setSelected(true);
        QCOMPARE(form.Controls().jumpList->topLevelItemCount(), 0);
        QVERIFY(form.ChartValues().isEmpty());
        form.Controls().cbFormula->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand. The list is
        // rebuilt with all four rows and no selection, and the label loses its system.
        emit form.Controls().cbFormula->activated(3);
        QCOMPARE(form.Controls().regionList->topLevelItemCount(), 4);
        QCOMPARE(form.Controls().lblJumpCount->text(), QStringLiteral("Jump Count from Central"));
        QVERIFY(form.Controls().regionList->selectedItems().isEmpty());
    }

    void recalculationWritesAndOffersTheFigures()
    {
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TMessages messages;
        // Every question, including the closing offer to use the new figures, is answered Yes.
        messages.Answer = [](const QString&) { return TDialogResult::Yes; };
        TRegionCentralForm form;
        InFolder(form, u);
        QString reloadError = "not called";
        QObject::connect(&form, &TRegionCentralForm::DataReloaded,
                         [&](const QString& e, const QStringList&) { reloadError = e; });
        form.show();
        // With no data file, each region shows its first candidate system.
        QCOMPARE(form.Controls().regionList->topLevelItemCount(), 3); // no data: first candidates
        QSignalSpy ended(&form, &TRegionCentralForm::RecalculationEnded);
        form.Controls().btnRecalculate->click();
        // The job runs on its own thread; the window shows it running.
        QCOMPARE(form.Controls().btnRecalculate->text(), QStringLiteral("Cancel"));
        QVERIFY(form.Controls().pbRegions->isVisible());
        QVERIFY(ended.wait(10000));
        QVERIFY(messages.Texts.value(0).startsWith("Please note: this is very time-consuming."));
        QVERIFY(messages.Last().startsWith("the new region central data has been written to"));
        QCOMPARE(form.Controls().btnRecalculate->text(), QStringLiteral("Recalculate"));
        QVERIFY(!form.Controls().pbRegions->isVisible());
        QVERIFY(form.Controls().pnlTime->isVisible());

        // Repeats the calculation on this thread to get the exact bytes both files must contain.
        TRegionCentralCalculator calc(u.Galaxy().Router());
        QVERIFY(calc.Run());
        QCOMPARE(ReadFileBytes(form.OutputFile()), calc.FileText());
        QCOMPARE(ReadFileBytes(form.DataFile()), calc.FileText());
        // DataReloaded reported an empty error after the accepted figures were loaded.
        QCOMPARE(reloadError, QString());
        // The accepted figures were put into the systems.
        QCOMPARE(u["East2"]->RegionJumps1, (TRegionJumpArray{0, 1, 1}));
        QCOMPARE(ColumnTexts(form.Controls().regionList, 1),
                 (QStringList{"Home2", "East1", "West1"}));

        // Answered "No": the figures in use and the data file stay.
        messages.Answer = [](const QString& Text) {
            // Only the offer to use the new figures is refused; the opening question is still
            // answered Yes.
            return Text.startsWith("the new") ? TDialogResult::No : TDialogResult::Yes;
        };
        // Marks the data file so that any overwrite would show.
        QVERIFY(WriteFileBytes(form.DataFile(), "kept"));
        form.Controls().btnRecalculate->click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(ReadFileBytes(form.DataFile()), QByteArray("kept"));
    }

    void cancelDuringTheFirstPair()
    {
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TMessages messages;
        TRegionCentralForm form;
        // The notice comes once the run has stopped, never from inside it.
        bool noticeWhileRunning = true;
        messages.Answer = [&](const QString& Text) {
            // Records whether the window still counts itself as recalculating when the cancel
            // notice appears.
            if (Text.startsWith("Action cancelled"))
                noticeWhileRunning = form.Recalculating();
            return TDialogResult::Yes;
        };
        InFolder(form, u);
        form.show();
        // The job waits at its first pair until the button was clicked again.
        QSemaphore clicked;
        bool first = true, waited = false;
        // Runs on the job's thread. The first measured pair blocks for up to 10 seconds, until the
        // second click has been made, so the cancel is certain to arrive before the job gets past
        // its first pair.
        form.Recalculation()->OnPairMeasured = [&](const TRecalcProgress&) {
            if (std::exchange(first, false))
                waited = clicked.tryAcquire(1, 10000);
        };
        QSignalSpy ended(&form, &TRegionCentralForm::RecalculationEnded);
        form.Controls().btnRecalculate->click();
        QCOMPARE(form.Controls().btnRecalculate->text(), QStringLiteral("Cancel"));
        // The second click cancels the run.
        form.Controls().btnRecalculate->click();
        clicked.release();
        QVERIFY(ended.wait(10000));
        // True only if the release came within the time allowed, that is, the job really waited
        // for the cancel.
        QVERIFY(waited);
        QCOMPARE(form.Controls().btnRecalculate->text(), QStringLiteral("Recalculate"));
        QCOMPARE(messages.Texts.size(), 2); // the question, then the cancel notice
        QCOMPARE(messages.Last(), QStringLiteral("Action cancelled, results will be ignored"));
        QVERIFY(!noticeWhileRunning);
        // The window stays on top of the others: so do its messages.
        QCOMPARE(messages.OnTop, (QList<bool>{true, true}));
        QVERIFY(form.Controls().btnRecalculate->isEnabled());
        // The output file is still written, holding only what was measured before the cancel,
        // followed by the standard comment.
        const QByteArray expected = "  <regionCentral>\r\n  <region>\r\n"
                                    "  <regionID>10000001</regionID>\r\n  <system>\r\n"
                                    "    <systemID>30000001</systemID>\r\n"
                                    "    <jumps1>0,1</jumps1>\r\n    <jumps2>0,1</jumps2>\r\n"
                                    "  </system>\r\n  </region>\r\n</regionCentral>\r\n" +
                                    RegionCentralComment().toLatin1() + "\r\n";
        QCOMPARE(ReadFileBytes(form.OutputFile()), expected);
        // A cancelled run never writes the data file.
        QVERIFY(!QFile::exists(form.DataFile())); // never offered for use
        // The cancelled run's figures are not put into the systems.
        QVERIFY(u["Home1"]->RegionJumps1.isEmpty());
    }

    void screenshot()
    {
        const QString dir = ShotsFolder();
        // Saves pictures of both windows on the fixture, and only when a folder is given.
        if (dir.isEmpty())
            QSKIP("set CORVANE_SHOTS to a folder to save window pictures");
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        MeasureHistograms(u.Galaxy());
        TRegionCentralForm central;
        central.SetGalaxy(&u.Galaxy());
        central.show();
        central.Controls().regionList->topLevelItem(1)->setSelected(true);
        QVERIFY(central.grab().save(QDir(dir).filePath("regioncentral_fixture.png")));
        TCIRSform cirs;
        cirs.SetGalaxy(&u.Galaxy());
        cirs.AnalyzeSystem(u["Solo1"]);
        QVERIFY(cirs.grab().save(QDir(dir).filePath("cirs_fixture.png")));
    }
};

QTEST_MAIN(TestAnalysisForms)
#include "tst_analysis.moc"
