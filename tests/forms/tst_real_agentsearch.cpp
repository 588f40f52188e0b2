// The agent search window on the real universe: the player's question
// answered in the window as corvane-cli answers it, nearest first.
#include "formlists.h"
#include "realuniverse.h"
#include "shots.h"

#include "forms/search/agentsearch.h"
#include "map/galaxy.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

// Each check below reads the window's own controls, so changing a control's list order or column
// layout changes what is tested.
class TestRealAgentSearch : public QObject {
    Q_OBJECT
private slots:
    void PlayersQuestion()
    {
        TRealUniverse real;
        QVERIFY(real.Ok);
        TGalaxy& g = real.App.Galaxy();
        TSearchAgentForm form;
        form.SetGalaxy(&g);
        TSystem* jita = g.Universe().FindSystemByName("Jita");
        form.SetSelectedSystem(jita);
        form.show();
        form.Controls().cbFaction->setCurrentIndex(
            form.Controls().cbFaction->findText("Caldari State"));
        form.Controls().cbDivision->setCurrentIndex(
            form.Controls().cbDivision->findText("Security"));
        form.Controls().opLevel->setCurrentIndex(1);
        form.Controls().spinLevel->setValue(4);
        form.Controls().cbCloseTo->setCurrentIndex(1);
        QVERIFY(form.SearchAgents());
        // Column 6 holds the jump count that the loop below reads; clicking its header sorts the
        // rows on it before they are checked.
        form.ListColumnClick(form.Controls().AgentList, 6);
        const int rows = form.Controls().AgentList->topLevelItemCount();
        QVERIFY(rows > 20);
        // The label must report the row count exactly.
        QCOMPARE(form.Controls().resultPanel->text(),
                 QString("search returned %1 agents").arg(rows));
        // Names are shown whole.
        for (const int column : {2, 7})
            QCOMPARE(CutTexts(form.Controls().AgentList, column), QStringList());
        // Starting at -1 lets the first row pass with any count, including 0.
        int previous = -1;
        for (int i = 0; i < rows; ++i) {
            const QString cell = form.Controls().AgentList->topLevelItem(i)->text(6);
            // A "-" cell counts as INT_MAX, so rows without a jump count must come after every
            // numbered row: 3, 5, "-" passes, but "-", 3 fails because 3 < INT_MAX.
            const int jumps = cell == "-" ? INT_MAX : cell.toInt();
            QVERIFY(jumps >= previous);
            previous = jumps;
        }
        // A screenshot is saved only when ShotsFolder gives a path; the fixed size gives the same
        // image size on every run.
        if (const QString dir = ShotsFolder(); !dir.isEmpty()) {
            form.resize(900, 560);
            form.grab().save(dir + "/corvane-agents.png");
        }
    }
};

QTEST_MAIN(TestRealAgentSearch)
#include "tst_real_agentsearch.moc"
