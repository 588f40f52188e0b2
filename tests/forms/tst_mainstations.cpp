// Agents and stations in the running program: the search actions come on
// with the loaders, the system inspector's lists open the inspectors, and
// a note typed in the agent inspector is stored when the program closes.
#include "programhome.h"

#include "db/connection.h"
#include "forms/SearchAgent.h"
#include "forms/StationProps.h"
#include "forms/SysProps.h"
#include "forms/main.h"
#include "map/uGalaxy.h"

#include <QAction>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

class TestMainStations : public QObject {
    Q_OBJECT
private slots:
    void InspectorsFollowAndNotesSurviveClosing();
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
        form.SystemProps->ShowSystem(g.FindSystemByName("Alpha1"));
        QCOMPARE(form.SystemProps->AgentList->topLevelItemCount(), 1);
        form.SystemProps->AgentList->setCurrentItem(form.SystemProps->AgentList->topLevelItem(0));
        QCOMPARE(form.AgentPropsForm->CurrentAgent, g.AgentByID(3001));
        QCOMPARE(form.StationPropsForm->CurrentStation, g.StationByID(60000001));
        QVERIFY(form.acWindowAgent->isChecked());
        QCOMPARE(form.SystemProps->CurrentSystem, g.FindSystemByName("Alpha1"));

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

QTEST_MAIN(TestMainStations)
#include "tst_mainstations.moc"
