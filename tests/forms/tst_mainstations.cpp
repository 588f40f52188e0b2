// Agents and stations in the running program: the search actions come on
// with the loaders, the system inspector's lists open the inspectors, and
// a note typed in the agent inspector is stored when the program closes.
#include "programhome.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "forms/analysis/closestsystems.h"
#include "forms/analysis/regioncentral.h"
#include "forms/inspectors/stationinspector.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/main/mainform.h"
#include "forms/route/routeplanner.h"
#include "forms/search/agentsearch.h"
#include "forms/search/stationsearch.h"
#include "map/galaxy.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Starts the program and waits for the background loaders.
void Start(TMainForm& Form)
{
    Form.show();
    Form.StartUp();
    QTRY_VERIFY_WITH_TIMEOUT(Form.Controls().acSearchAgent->isEnabled(), 20000);
}

// The program started on the fixture universe, collecting its messages.
struct TRunningProgram {
    TProgramHome Home;
    TMessages Messages;
    TMainForm Form;
    TGalaxy& G() { return *Form.Model(); }
};

} // namespace

class TestMainStations : public QObject {
    Q_OBJECT
private slots:
    void InspectorsFollowAndNotesSurviveClosing();
    void SelectedSystemIsTheOneSelectedOnTheMap();
    void InspectorsOpenBesideEachOther();
    void RequestsReachTheWindowsThatAnswerThem();
};

void TestMainStations::InspectorsFollowAndNotesSurviveClosing()
{
    TProgramHome home;
    QVERIFY(home.Ready);
    TMessages messages;
    {
        TMainForm form;
        form.show();
        form.StartUp();
        QTRY_VERIFY_WITH_TIMEOUT(form.Controls().acSearchAgent->isEnabled(), 20000);
        QVERIFY(form.Controls().acSearchStation->isEnabled());
        QCOMPARE(form.Controls().acSearchAgent->shortcut(), QKeySequence(Qt::Key_F2));
        QCOMPARE(form.Controls().acSearchStation->shortcut(), QKeySequence(Qt::Key_F3));
        QMenu* search = nullptr;
        for (QAction* a : form.menuBar()->actions())
            if (a->text().remove('&') == "Search")
                search = a->menu();
        QVERIFY(search);
        QCOMPARE(search->actions(),
                 (QList<QAction*>{form.Controls().acSearchSystem, form.Controls().acSearchAgent,
                                  form.Controls().acSearchStation}));

        // An agent chosen in the system inspector opens in the agent
        // inspector, and its station in the station inspector.
        TGalaxy& g = *form.Model();
        form.Controls().SystemProps->ShowSystem(g.Universe().FindSystemByName("Alpha1"));
        QCOMPARE(form.Controls().SystemProps->Controls().AgentList->topLevelItemCount(), 1);
        form.Controls().SystemProps->Controls().AgentList->setCurrentItem(
            form.Controls().SystemProps->Controls().AgentList->topLevelItem(0));
        QCOMPARE(form.Controls().AgentPropsForm->ShownAgent(), g.Universe().AgentByID(3001));
        QCOMPARE(form.Controls().StationPropsForm->ShownStation(),
                 g.Universe().StationByID(60000001));
        QVERIFY(form.Controls().acWindowAgent->isChecked());
        QCOMPARE(form.Controls().SystemProps->ShownSystem(),
                 g.Universe().FindSystemByName("Alpha1"));

        form.Controls().AgentPropsForm->Controls().notes->setPlainText("ask for \"storyline\"");
        form.close();
    }
    QVERIFY2(messages.Texts.isEmpty(), qPrintable(messages.Texts.join('\n')));
    auto custom = TDbConnection::Open(home.FilePath("custom.db"), TDbKind::Custom);
    TQuery q(*custom, "select agentID, agentNote, myAgent from agentNotes");
    q.Open();
    QVERIFY(q.Next());
    QCOMPARE(q.Int(0), 3001);
    QCOMPARE(q.Text(1), "ask for 'storyline'");
}

// "relative to: selected system" and the "<" buttons use the system the user
// selected on the map, whatever the inspectors show meanwhile, and the
// window names it.
void TestMainStations::SelectedSystemIsTheOneSelectedOnTheMap()
{
    TRunningProgram program;
    QVERIFY(program.Home.Ready);
    TMainForm& form = program.Form;
    Start(form);
    TGalaxy& g = program.G();
    const TMessages& messages = program.Messages;
    TSystem* picked = g.Universe().FindSystemByName("Beta2");
    g.Input().SelectSystem(picked);
    // Opening an agent elsewhere moves the system inspector, not the choice.
    form.Controls().SystemProps->ShowSystem(g.Universe().FindSystemByName("Alpha1"));
    form.Controls().SystemProps->Controls().AgentList->setCurrentItem(
        form.Controls().SystemProps->Controls().AgentList->topLevelItem(0));
    QCOMPARE(form.Controls().SystemProps->ShownSystem(), g.Universe().FindSystemByName("Alpha1"));

    form.Controls().acSearchStation->trigger();
    TStationSearchForm& stations = *form.Controls().StationSearchForm;
    // Before "relative to" is set, "<" takes the selected system's region.
    stations.findChild<QToolButton*>("btnregionHere")->click();
    QCOMPARE(stations.Controls().cbRegion->currentText(), QStringLiteral("Beta"));
    stations.Controls().cbCloseTo->setCurrentIndex(1);
    QCOMPARE(stations.ReferenceSystem(), picked);
    QCOMPARE(stations.Controls().lbCloseTo->text(), QStringLiteral("Beta2"));
    g.Input().SelectSystem(g.Universe().FindSystemByName("Alpha2"));
    QCOMPARE(stations.Controls().lbCloseTo->text(), QStringLiteral("Alpha2"));

    form.Controls().acSearchAgent->trigger();
    form.Controls().SearchAgentForm->Controls().cbCloseTo->setCurrentIndex(1);
    QCOMPARE(form.Controls().SearchAgentForm->ReferenceSystem(),
             g.Universe().FindSystemByName("Alpha2"));
    QCOMPARE(form.Controls().SearchAgentForm->Controls().lbCloseTo->text(),
             QStringLiteral("Alpha2"));
    form.close();
    QVERIFY2(messages.Texts.isEmpty(), qPrintable(messages.Texts.join('\n')));
}

// The agent and station inspectors, never shown before a restart, open one
// beside the other and not one over the other.
void TestMainStations::InspectorsOpenBesideEachOther()
{
    TProgramHome home;
    QVERIFY(home.Ready);
    TMessages messages;
    {
        TMainForm form;
        Start(form);
        form.close(); // layout.cfg now holds both, closed
    }
    TMainForm form;
    Start(form);
    TGalaxy& g = *form.Model();
    form.Controls().SystemProps->ShowSystem(g.Universe().FindSystemByName("Alpha1"));
    form.Controls().SystemProps->Controls().AgentList->setCurrentItem(
        form.Controls().SystemProps->Controls().AgentList->topLevelItem(0));
    QWidget* agent = form.Controls().AgentPropsForm->parentWidget();
    QWidget* station = form.Controls().StationPropsForm->parentWidget();
    QVERIFY(agent->isVisible() && station->isVisible());
    QVERIFY2(!agent->geometry().intersects(station->geometry()),
             qPrintable(QStringLiteral("%1,%2 and %3,%4")
                            .arg(agent->x())
                            .arg(agent->y())
                            .arg(station->x())
                            .arg(station->y())));
    form.close();
    QVERIFY2(messages.Texts.isEmpty(), qPrintable(messages.Texts.join('\n')));
}

// What one window asks travels through the main window's wiring to the
// window that answers it: inspectors, planner and the windows that follow
// the selection.
void TestMainStations::RequestsReachTheWindowsThatAnswerThem()
{
    TRunningProgram program;
    QVERIFY(program.Home.Ready);
    TMainForm& form = program.Form;
    Start(form);
    TGalaxy& g = program.G();
    TSystem* alpha1 = g.Universe().FindSystemByName("Alpha1");
    TSystem* alpha2 = g.Universe().FindSystemByName("Alpha2");
    TSystem* beta2 = g.Universe().FindSystemByName("Beta2");

    // Without a selection on the map the inter-region window starts from
    // the inspector's system; a selection on the map wins.
    Q_EMIT form.Controls().StationPropsForm->ShowSystemRequested(alpha1);
    QCOMPARE(form.Controls().SystemProps->ShownSystem(), alpha1);
    QCOMPARE(form.Controls().CIRSform->SelectedSystem(), alpha1);
    Q_EMIT form.Controls().RouteForm->ShowSystemRequested(beta2);
    QCOMPARE(form.Controls().SystemProps->ShownSystem(), beta2);
    QCOMPARE(form.Controls().CIRSform->SelectedSystem(), beta2);
    form.Controls().StationSearchForm->Controls().cbCloseTo->setCurrentIndex(1);
    QCOMPARE(form.Controls().StationSearchForm->ReferenceSystem(),
             nullptr); // nothing selected on the map
    g.Input().SelectSystem(alpha2);
    Q_EMIT form.Controls().RouteForm->ShowSystemRequested(beta2);
    QCOMPARE(form.Controls().CIRSform->SelectedSystem(), alpha2);
    QCOMPARE(form.Controls().StationSearchForm->ReferenceSystem(), alpha2);

    // Stations and agents open in their inspectors.
    TAgent* agent = g.Universe().AgentByID(3001);
    Q_EMIT form.Controls().SearchAgentForm->ShowAgentRequested(agent);
    QCOMPARE(form.Controls().AgentPropsForm->ShownAgent(), agent);
    QCOMPARE(form.Controls().StationPropsForm->ShownStation(), g.Universe().StationByID(60000001));
    QCOMPARE(form.Controls().SystemProps->ShownSystem(), alpha1);
    QVERIFY(form.Controls().acWindowAgent->isChecked() &&
            form.Controls().acWindowStation->isChecked());
    Q_EMIT form.Controls().CIRSform->ShowStationRequested(g.Universe().StationByID(60000003));
    QCOMPARE(form.Controls().StationPropsForm->ShownStation(), g.Universe().StationByID(60000003));

    // A group given to the station in its inspector shows at once in the
    // station search's "My Stations".
    TStationSearchForm* stations = form.Controls().StationSearchForm;
    stations->show();
    stations->Controls().PageControl->setCurrentWidget(stations->Controls().MyList);
    TStation* shown = g.Universe().StationByID(60000003);
    auto listedGroups = [&] {
        const QTreeWidget* list = stations->Controls().MyList;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == shown->Name)
                return list->topLevelItem(i)->text(2);
        return QStringLiteral("(not listed)");
    };
    QCOMPARE(listedGroups(), QStringLiteral("(not listed)"));
    g.Universe().UserStore->AddOfficeGroup("HQ", 255);
    g.ReloadOfficeGroups();
    form.Controls().StationPropsForm->Refresh();
    QListWidget* groups = form.Controls().StationPropsForm->Controls().cbOfficeGroup;
    QCOMPARE(groups->count(), 1);
    groups->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(listedGroups(), QStringLiteral("HQ"));
    stations->hide();

    // The analysis windows fill the planner.
    Q_EMIT form.Controls().RegionCentralForm->AddWaypointRequested(alpha2);
    QCOMPARE(form.Controls().RouteForm->PlanCount(), 1);
    QCOMPARE(form.Controls().RouteForm->PlanSystem(0), alpha2);
    TRoute round;
    for (TSystem* s : {alpha1, beta2, alpha1})
        round.Add(TRouteSystem{s});
    Q_EMIT form.Controls().CIRSform->PlanRoundRequested(round);
    QCOMPARE(form.Controls().RouteForm->PlanCount(), 3);
    QCOMPARE(form.Controls().RouteForm->PlanSystem(1), beta2);

    form.close();
    QCOMPARE(form.Controls().CIRSform->SelectedSystem(),
             nullptr); // no record of the model that went
    QVERIFY2(program.Messages.Texts.isEmpty(), qPrintable(program.Messages.Texts.join('\n')));
}

QTEST_MAIN(TestMainStations)
#include "tst_mainstations.moc"
