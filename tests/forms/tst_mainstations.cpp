// Agents and stations in the running program: the search actions come on
// with the loaders, the system inspector's lists open the inspectors, and
// a note typed in the agent inspector is stored when the program closes.
#include "programhome.h"

#include "db/connection.h"
#include "forms/inspectors/stationinspector.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/main/mainform.h"
#include "forms/search/agentsearch.h"
#include "forms/search/stationsearch.h"
#include "map/galaxy.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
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
    QTRY_VERIFY_WITH_TIMEOUT(Form.acSearchAgent->isEnabled(), 20000);
}

} // namespace

class TestMainStations : public QObject {
    Q_OBJECT
private slots:
    void InspectorsFollowAndNotesSurviveClosing();
    void SelectedSystemIsTheOneSelectedOnTheMap();
    void InspectorsOpenBesideEachOther();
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
        QTRY_VERIFY_WITH_TIMEOUT(form.acSearchAgent->isEnabled(), 20000);
        QVERIFY(form.acSearchStation->isEnabled());
        QCOMPARE(form.acSearchAgent->shortcut(), QKeySequence(Qt::Key_F2));
        QCOMPARE(form.acSearchStation->shortcut(), QKeySequence(Qt::Key_F3));
        QMenu* search = nullptr;
        for (QAction* a : form.menuBar()->actions())
            if (a->text().remove('&') == "Search")
                search = a->menu();
        QVERIFY(search);
        QCOMPARE(search->actions(),
                 (QList<QAction*>{form.acSearchSystem, form.acSearchAgent, form.acSearchStation}));

        // An agent chosen in the system inspector opens in the agent
        // inspector, and its station in the station inspector.
        TGalaxy& g = *form.Galaxy;
        form.SystemProps->ShowSystem(g.Universe().FindSystemByName("Alpha1"));
        QCOMPARE(form.SystemProps->AgentList->topLevelItemCount(), 1);
        form.SystemProps->AgentList->setCurrentItem(form.SystemProps->AgentList->topLevelItem(0));
        QCOMPARE(form.AgentPropsForm->CurrentAgent, g.Universe().AgentByID(3001));
        QCOMPARE(form.StationPropsForm->CurrentStation, g.Universe().StationByID(60000001));
        QVERIFY(form.acWindowAgent->isChecked());
        QCOMPARE(form.SystemProps->CurrentSystem, g.Universe().FindSystemByName("Alpha1"));

        form.AgentPropsForm->notes->setPlainText("ask for \"storyline\"");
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
    TProgramHome home;
    QVERIFY(home.Ready);
    TMessages messages;
    TMainForm form;
    Start(form);
    TGalaxy& g = *form.Galaxy;
    TSystem* picked = g.Universe().FindSystemByName("Beta2");
    g.Input().SelectSystem(picked);
    // Opening an agent elsewhere moves the system inspector, not the choice.
    form.SystemProps->ShowSystem(g.Universe().FindSystemByName("Alpha1"));
    form.SystemProps->AgentList->setCurrentItem(form.SystemProps->AgentList->topLevelItem(0));
    QCOMPARE(form.SystemProps->CurrentSystem, g.Universe().FindSystemByName("Alpha1"));

    form.acSearchStation->trigger();
    TStationSearchForm& stations = *form.StationSearchForm;
    // Before "relative to" is set, "<" takes the selected system's region.
    stations.findChild<QToolButton*>("btnregionHere")->click();
    QCOMPARE(stations.cbRegion->currentText(), QStringLiteral("Beta"));
    stations.cbCloseTo->setCurrentIndex(1);
    QCOMPARE(stations.ReferenceSystem(), picked);
    QCOMPARE(stations.lbCloseTo->text(), QStringLiteral("Beta2"));
    g.Input().SelectSystem(g.Universe().FindSystemByName("Alpha2"));
    QCOMPARE(stations.lbCloseTo->text(), QStringLiteral("Alpha2"));

    form.acSearchAgent->trigger();
    form.SearchAgentForm->cbCloseTo->setCurrentIndex(1);
    QCOMPARE(form.SearchAgentForm->ReferenceSystem(), g.Universe().FindSystemByName("Alpha2"));
    QCOMPARE(form.SearchAgentForm->lbCloseTo->text(), QStringLiteral("Alpha2"));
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
    TGalaxy& g = *form.Galaxy;
    form.SystemProps->ShowSystem(g.Universe().FindSystemByName("Alpha1"));
    form.SystemProps->AgentList->setCurrentItem(form.SystemProps->AgentList->topLevelItem(0));
    QWidget* agent = form.AgentPropsForm->parentWidget();
    QWidget* station = form.StationPropsForm->parentWidget();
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

QTEST_MAIN(TestMainStations)
#include "tst_mainstations.moc"
