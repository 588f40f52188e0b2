// The agent search window on the real universe: the player's question
// answered in the window as corvane-cli answers it, nearest first.
#include "formlists.h"
#include "realuniverse.h"
#include "shots.h"

#include "forms/SearchAgent.h"
#include "map/uGalaxy.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

class TestRealAgentSearch : public QObject {
    Q_OBJECT
private slots:
    void PlayersQuestion()
    {
        TRealUniverse real;
        QVERIFY(real.Ok);
        TGalaxy& g = real.Session.Galaxy();
        TSearchAgentForm form;
        form.SetGalaxy(&g);
        TSystem* jita = g.FindSystemByName("Jita");
        form.SetSelectedSystem(jita);
        form.show();
        form.cbFaction->setCurrentIndex(form.cbFaction->findText("Caldari State"));
        form.cbDivision->setCurrentIndex(form.cbDivision->findText("Security"));
        form.opLevel->setCurrentIndex(1);
        form.spinLevel->setValue(4);
        form.cbCloseTo->setCurrentIndex(1);
        QVERIFY(form.SearchAgents());
        form.ListColumnClick(form.AgentList, 6);
        const int rows = form.AgentList->topLevelItemCount();
        QVERIFY(rows > 20);
        QCOMPARE(form.resultPanel->text(), QString("search returned %1 agents").arg(rows));
        // Names are shown whole.
        for (const int column : {2, 7})
            QCOMPARE(CutTexts(form.AgentList, column), QStringList());
        int previous = -1;
        for (int i = 0; i < rows; ++i) {
            const QString cell = form.AgentList->topLevelItem(i)->text(6);
            const int jumps = cell == "-" ? INT_MAX : cell.toInt();
            QVERIFY(jumps >= previous);
            previous = jumps;
        }
        if (const QString dir = ShotsFolder(); !dir.isEmpty()) {
            form.resize(900, 560);
            form.grab().save(dir + "/corvane-agents.png");
        }
    }
};

QTEST_MAIN(TestRealAgentSearch)
#include "tst_real_agentsearch.moc"
