// The system inspector: what it shows of a fixture system, when it writes
// note and groups to custom.db (and what it writes), sorting, and its menus.
#include "fixtureuniverse.h"
#include "formlists.h"

#include "db/connection.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/map/mapform.h"
#include "library/errors.h"
#include "map/galaxy.h"
#include "recordinghost.h"

#include "shots.h"
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <QtTest>

namespace {

// Flattens each top-level row to "first column=second column", e.g. a row holding "name" and
// "Alpha1" becomes "name=Alpha1", so a whole property table compares as one list; later columns
// are not read.
QStringList Rows(const QTreeWidget* List)
{
    QStringList rows;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        rows << List->topLevelItem(i)->text(0) + "=" + List->topLevelItem(i)->text(1);
    return rows;
}

// Lets tests name a column by its header caption rather than by index; returns -1 when no caption
// matches, and callers pass that on unchecked.
int HeaderColumn(const QTreeWidget* List, const QString& Caption)
{
    for (int i = 0; i < List->columnCount(); ++i)
        if (List->headerItem()->text(i) == Caption)
            return i;
    return -1;
}

// Collects the tab captions in tab order, where the inspector puts row counts such as "Jumps (2)".
QStringList TabTexts(const QTabWidget* Tabs)
{
    QStringList texts;
    for (int i = 0; i < Tabs->count(); ++i)
        texts << Tabs->tabText(i);
    return texts;
}

} // namespace

// Each test starts from a fixture universe copied anew by init, so what one test writes to
// custom.db never reaches the next; Form is always reset before App because the form was handed
// App's galaxy.
class TestSysProps : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    std::unique_ptr<TRecordedApp> App;
    std::unique_ptr<TSystemProps> Form;
    // Records each route-planner request as text such as "waypoint Alpha1", which menus() compares
    // as a list.
    TRecordingPlanner Planner;

    TGalaxy& G() { return App->Galaxy(); }
    TSystem* Sys(const char* Name)
    {
        return G().Universe().FindSystemByName(QString::fromLatin1(Name));
    }

    // The stored notes of a system, in row order.
    QStringList StoredNotes(const TSystem* System)
    {
        // Reads custom.db directly rather than the in-memory system, so a test can tell an edit
        // that only changed memory from one that was saved; rowid order keeps several rows of one
        // system in a stable order.
        TQuery q(App->Custom(),
                 "select noteText from systemNotes where systemID = ? order by rowid");
        q.Bind(System->SystemID);
        q.Open();
        QStringList notes;
        while (q.Next())
            notes << q.Text(0);
        return notes;
    }
    // Sorted by group id so the result does not depend on the order the rows were written, e.g.
    // {0, 1, 77}.
    QList<int> StoredGroups(const TSystem* System)
    {
        TQuery q(App->Custom(),
                 "select groupID from systemGroups where systemID = ? order by groupID");
        q.Bind(System->SystemID);
        q.Open();
        QList<int> ids;
        while (q.Next())
            ids << q.Int(0);
        return ids;
    }
    // Counts the note rows of every system, so a test can show that a save added or removed
    // exactly the rows it expects.
    int NoteRows()
    {
        TQuery q(App->Custom(), "select count(1) from systemNotes");
        q.Open();
        q.Next();
        return q.Int(0);
    }
    void Exec(const QString& Sql)
    {
        TQuery q(App->Custom(), Sql);
        q.Execute();
    }

private Q_SLOTS:
    void init()
    {
        // A fresh universe for every test: the tests write custom.db.
        Form.reset();
        // The previous app is dropped before its folder is wiped, and the form just above it goes
        // first because it points into that app's galaxy.
        App.reset();
        // Emptying and recreating the folder gives MakeUniverseFolder an empty place to build
        // map.db and custom.db from the fixture SQL.
        QDir(Dir.path()).removeRecursively();
        QDir().mkpath(Dir.path());
        QVERIFY(MakeUniverseFolder(Dir.path(), "universe_map.sql", "universe_custom.sql"));
        App = std::make_unique<TRecordedApp>();
        // On failure the test stops with the app's own error text.
        QVERIFY2(App->Open({Dir.filePath("map.db"), Dir.filePath("custom.db"),
                            Dir.filePath("colors.cfg")}),
                 qPrintable(App->Error()));
        Form = std::make_unique<TSystemProps>();
        Form->SetGalaxy(&G());
        Form->SetRoutePlanner(&Planner);
        // Planner calls left from earlier tests are cleared so menus() sees only its own.
        Planner.Calls.clear();
    }

    // Same order as init: the form before the app whose galaxy it uses.
    void cleanup()
    {
        Form.reset();
        App.reset();
    }

    // Nothing shown yet leaves the Agents tab current. The expected texts come from the fixture:
    // Alpha1 has two jumps, two groups, two stations and one agent, so each tab caption carries
    // its count, e.g. "Jumps (2)".
    void showsAFixtureSystem()
    {
        QCOMPARE(Form->windowTitle(), QString("System Inspector"));
        QCOMPARE(Form->Controls().PageControl->currentWidget(), Form->Controls().tabAgents);
        Form->ShowSystem(Sys("Alpha1"));
        QCOMPARE(Form->ShownSystem(), Sys("Alpha1"));
        QCOMPARE(Rows(Form->Controls().props),
                 (QStringList{"name=Alpha1", "constellation=A-One", "region=Alpha",
                              "security status=1.0", "faction=Caldari State"}));
        QCOMPARE(TabTexts(Form->Controls().PageControl),
                 (QStringList{"Jumps (2)", "Groups (2)", "Stations (2)", "Agents (1)"}));
        QCOMPARE(ColumnTexts(Form->Controls().JTlist, 0), (QStringList{"Alpha2", "Beta2"}));
        QCOMPARE(ColumnTexts(Form->Controls().JTlist, 1), (QStringList{"0.5", "0.6"}));
        QCOMPARE(ColumnTexts(Form->Controls().JTlist, 2), (QStringList{"Alpha", "Beta"}));
        // Beta2 has no faction, so its cell in the faction column is empty.
        QCOMPARE(ColumnTexts(Form->Controls().JTlist, 3), (QStringList{"Caldari State", ""}));
        QCOMPARE(ColumnTexts(Form->Controls().StationList, 0),
                 (QStringList{"Alpha1 I - Plant", "Alpha1 II - Market"}));
        QCOMPARE(ColumnTexts(Form->Controls().StationList, 1),
                 (QStringList{"Alpha Corp", "unknown"}));
        QCOMPARE(ColumnTexts(Form->Controls().StationList, 2), (QStringList{"", "HQ"}));
        // Reads every column of the only agent row so the whole row is compared at once.
        const QTreeWidgetItem* agent = Form->Controls().AgentList->topLevelItem(0);
        QStringList agentTexts;
        for (int i = 0; i < agent->columnCount(); ++i)
            agentTexts << agent->text(i);
        QCOMPARE(agentTexts, (QStringList{"Agent Smith", "4", "0", "Alpha Corp", "Security",
                                          "Alpha1 I - Plant", "Caldari State"}));
        // One row per fixture group with a check box; Home is the first, and Alpha1 is a member of
        // the second.
        QCOMPARE(Form->Controls().cbGroups->count(), 2);
        QCOMPARE(Form->Controls().cbGroups->item(0)->text(), QString("Home"));
        QCOMPARE(Form->Controls().cbGroups->item(1)->checkState(), Qt::Checked);

        // Alpha3 and Beta1 each get a last "exclude" row with different texts; Beta1 also shows a
        // negative security as "-0.3".
        Form->ShowSystem(Sys("Alpha3"));
        QCOMPARE(Rows(Form->Controls().props).last(), QString("exclude=system is blocked"));
        QCOMPARE(Form->Controls().cbGroups->item(0)->checkState(), Qt::Unchecked);
        Form->ShowSystem(Sys("Beta1"));
        QVERIFY(Rows(Form->Controls().props).contains("security status=-0.3"));
        QCOMPARE(Rows(Form->Controls().props).last(), QString("exclude=avoid system"));

        // Showing nothing empties every list, drops the counts from the tab captions and makes the
        // notes box read-only, so nothing can be typed without a system.
        Form->ShowSystem(nullptr);
        QCOMPARE(Form->ShownSystem(), nullptr);
        QCOMPARE(Form->Controls().props->topLevelItemCount() +
                     Form->Controls().JTlist->topLevelItemCount() +
                     Form->Controls().cbGroups->count() +
                     Form->Controls().StationList->topLevelItemCount() +
                     Form->Controls().AgentList->topLevelItemCount(),
                 0);
        QCOMPARE(TabTexts(Form->Controls().PageControl),
                 (QStringList{"Jumps", "Groups", "Stations", "Agents"}));
        QVERIFY(Form->Controls().notes->isReadOnly());
    }

    // Edits reach the system in memory at once (its Note and the Groups tab count change while
    // typing). Showing the same system again is not a move away, so nothing is written and the
    // edits stay on screen; only leaving for Alpha1 writes the note row and group 0.
    void showingTheSameSystemAgainSavesNothing()
    {
        Form->ShowSystem(Sys("Beta2"));
        Form->Controls().notes->setPlainText("camp at the gate");
        Form->Controls().cbGroups->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(Sys("Beta2")->Note, QString("camp at the gate"));
        QCOMPARE(TabTexts(Form->Controls().PageControl)[1], QString("Groups (1)"));

        Form->ShowSystem(Sys("Beta2"));
        QCOMPARE(StoredNotes(Sys("Beta2")), QStringList());
        QCOMPARE(StoredGroups(Sys("Beta2")), QList<int>());
        QCOMPARE(Form->Controls().notes->toPlainText(), QString("camp at the gate"));
        QCOMPARE(Form->Controls().cbGroups->item(0)->checkState(), Qt::Checked);

        Form->ShowSystem(Sys("Alpha1"));
        QCOMPARE(StoredNotes(Sys("Beta2")), QStringList{"camp at the gate"});
        QCOMPARE(StoredGroups(Sys("Beta2")), QList<int>{0});
    }

    void emptiedNoteDeletesItsRows()
    {
        // The fixture holds two rows for Alpha2; both go.
        QCOMPARE(StoredNotes(Sys("Alpha2")).size(), 2);
        // Counts the rows of every other system, so the check after the save shows that only
        // Alpha2's two rows went.
        const int others = NoteRows() - 2;
        Form->ShowSystem(Sys("Alpha2"));
        Form->Controls().notes->clear();
        // Leaving Alpha2 saves; with the note cleared, the save deletes its rows instead of
        // storing an empty text.
        Form->ShowSystem(Sys("Beta1"));
        QCOMPARE(StoredNotes(Sys("Alpha2")), QStringList());
        QCOMPARE(NoteRows(), others);
        // Leaving a system without a note writes none.
        Form->ShowSystem(Sys("Beta2"));
        QCOMPARE(StoredNotes(Sys("Beta1")), QStringList());
    }

    // Each row pairs the typed text with what custom.db must hold. Most are stored unchanged,
    // covering characters that matter in SQL strings and LIKE patterns; in the two rows with
    // double quotes, each double quote is stored as a single quote.
    void noteTextIsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("double quotes") << "the \"safe\" spot"
                                       << "the 'safe' spot";
        QTest::newRow("single quote") << "don't"
                                      << "don't";
        QTest::newRow("percent and underscore") << "50% _off_"
                                                << "50% _off_";
        QTest::newRow("backslashes") << "C:\\games\\\\eve\\"
                                     << "C:\\games\\\\eve\\";
        // Text shaped like an SQL statement must land as data: the row count check in the test
        // shows that no other note row is lost.
        QTest::newRow("statement text") << "x\"); delete from systemNotes; --"
                                        << "x'); delete from systemNotes; --";
        QTest::newRow("non-ASCII")
            << QString::fromUtf8("Ämarr · 日本 ☃") << QString::fromUtf8("Ämarr · 日本 ☃");
        // Line breaks are kept, the trailing one included.
        QTest::newRow("lines") << "first\nsecond\n"
                               << "first\nsecond\n";
    }

    void noteTextIsStoredAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Beta1 starts with no stored note, so leaving it must add exactly one row.
        const int rows = NoteRows();
        Form->ShowSystem(Sys("Beta1"));
        Form->Controls().notes->setPlainText(typed);
        Form->ShowSystem(Sys("Beta2"));
        QCOMPARE(StoredNotes(Sys("Beta1")), QStringList{stored});
        QCOMPARE(NoteRows(), rows + 1);
        // An existing row is updated in place.
        Form->SaveNote(Sys("Beta1"), typed + typed);
        QCOMPARE(StoredNotes(Sys("Beta1")), QStringList{stored + stored});
        // The system in memory keeps the text exactly as passed, double quotes included, while the
        // stored row holds the converted form.
        QCOMPARE(Sys("Beta1")->Note, typed + typed);
    }

    // Checking boxes updates Beta1's Groups at once, in list order rather than click order: item 1
    // then item 0 still gives {group 0, group 1}. FormClose writes them and leaves no system
    // shown.
    void groupsRewrittenOnClose()
    {
        Form->ShowSystem(Sys("Beta1"));
        Form->Controls().cbGroups->item(1)->setCheckState(Qt::Checked);
        Form->Controls().cbGroups->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(Sys("Beta1")->Groups,
                 (QList<Tgroup*>{G().Universe().GroupByID(0), G().Universe().GroupByID(1)}));
        Form->FormClose();
        QCOMPARE(Form->ShownSystem(), nullptr);
        QCOMPARE(StoredGroups(Sys("Beta1")), (QList<int>{0, 1}));

        // Alpha1's orphan row (group 77) goes when its groups are written anew.
        QCOMPARE(StoredGroups(Sys("Alpha1")), (QList<int>{0, 1, 77}));
        Form->ShowSystem(Sys("Alpha1"));
        Form->Controls().cbGroups->item(0)->setCheckState(Qt::Unchecked);
        // Showing nothing counts as leaving, so Alpha1's memberships are rewritten: only group 1
        // stays, and the stored row for 77, which no listed group has, is dropped as well.
        Form->ShowSystem(nullptr);
        QCOMPARE(StoredGroups(Sys("Alpha1")), QList<int>{1});
    }

    void groupsRewrittenInOneTransaction()
    {
        // A refused insert leaves the stored memberships as they were.
        Exec("CREATE TRIGGER refuse BEFORE INSERT ON systemGroups WHEN NEW.groupID = 1 "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QCOMPARE(StoredGroups(Sys("Alpha1")), (QList<int>{0, 1, 77}));
        // A refused write surfaces from SaveGroups as an ECorvaneError rather than as a return
        // value.
        QVERIFY_THROWS_EXCEPTION(ECorvaneError, Form->SaveGroups(Sys("Alpha1")));
        QCOMPARE(StoredGroups(Sys("Alpha1")), (QList<int>{0, 1, 77}));

        // Leaving the edited system reports the failure and keeps it in the
        // window once; asked again, the next one is shown. The edit is kept
        // and stored by the next save.
        Form->ShowSystem(Sys("Alpha1"));
        // Unchecking and checking again leaves the same set but marks the groups as edited, so
        // leaving Alpha1 must try to save them.
        Form->Controls().cbGroups->item(0)->setCheckState(Qt::Unchecked);
        Form->Controls().cbGroups->item(0)->setCheckState(Qt::Checked);
        Form->ShowSystem(Sys("Beta2"));
        // The first move away fails to save, so Alpha1 stays shown; the second request for Beta2
        // is let through with the edit still pending.
        QCOMPARE(Form->ShownSystem(), Sys("Alpha1"));
        Form->ShowSystem(Sys("Beta2"));
        QCOMPARE(Form->ShownSystem(), Sys("Beta2"));
        // Each failed save logs a line naming the system, followed by the error.
        QVERIFY(App->Host().LogLines.last().startsWith("unable to save system Alpha1: "));
        QVERIFY(Form->HasUnsavedEdits());
        Exec("DROP TRIGGER refuse");
        // With the trigger gone, showing Alpha1 and leaving it again writes the kept edit; group
        // 77 disappears as in groupsRewrittenOnClose.
        Form->ShowSystem(Sys("Alpha1"));
        Form->ShowSystem(Sys("Beta2"));
        QCOMPARE(StoredGroups(Sys("Alpha1")), (QList<int>{0, 1}));
        QVERIFY(!Form->HasUnsavedEdits());
    }

    void onlyEditsAreWritten()
    {
        // Another copy of the program on the same folder stores a note and
        // groups while this inspector shows the system without editing it:
        // moving on must not write this copy's stale view over them.
        Form->ShowSystem(Sys("Beta2"));
        // The reads below show that this systemID is Beta2's, so these rows stand in for another
        // program's edits to the system now shown.
        Exec("insert into systemNotes (systemID, NoteType, entityID, noteText) "
             "values (30000005, 0, 0, 'from the other copy')");
        Exec("insert into systemGroups (systemID, groupID) values (30000005, 1)");
        // Beta2 was left unedited, so neither moving on nor closing may write its note or groups.
        Form->ShowSystem(Sys("Alpha1"));
        Form->FormClose();
        QCOMPARE(StoredNotes(Sys("Beta2")), QStringList{"from the other copy"});
        QCOMPARE(StoredGroups(Sys("Beta2")), QList<int>{1});

        // An edited note writes the note only; the groups stay as stored.
        Form->ShowSystem(Sys("Beta2"));
        Form->Controls().notes->setPlainText("mine");
        Form->ShowSystem(nullptr);
        // Only the note was edited, so the group row inserted above stays as it was.
        QCOMPARE(StoredNotes(Sys("Beta2")), QStringList{"mine"});
        QCOMPARE(StoredGroups(Sys("Beta2")), QList<int>{1});
    }

    // Hidden (the main window minimises a closed frame instead of closing
    // it), the inspector saves at once: a crash right after loses nothing.
    void hidingSavesTheNote()
    {
        Form->show();
        Form->ShowSystem(Sys("Beta2"));
        Form->Controls().notes->setPlainText("written before the kill");
        // The save happens inside hide itself; the cleared edit flag shows that nothing is left
        // for a later move to write.
        Form->hide();
        QCOMPARE(StoredNotes(Sys("Beta2")), QStringList{"written before the kill"});
        QVERIFY(!Form->HasUnsavedEdits());
    }

    // A note that cannot be saved stays in the window once, with its
    // system, beside the warning; the next system asked for is shown, and
    // the text is still kept for its system.
    void unsavedNoteStaysInTheWindow()
    {
        Form->ShowSystem(Sys("Beta2"));
        // With query_only set, the connection refuses every write but still reads, so the save on
        // leaving Beta2 fails.
        Exec("pragma query_only = 1");
        Form->Controls().notes->setPlainText("typed, not saved");
        Form->ShowSystem(Sys("Alpha1"));
        QCOMPARE(Form->ShownSystem(), Sys("Beta2"));
        QCOMPARE(Form->Controls().notes->toPlainText(), QStringLiteral("typed, not saved"));
        Form->ShowSystem(Sys("Alpha1"));
        QCOMPARE(Form->ShownSystem(), Sys("Alpha1"));
        QVERIFY(Form->HasUnsavedEdits());
        // Coming back to Beta2 shows the kept text rather than what custom.db holds.
        Form->ShowSystem(Sys("Beta2"));
        QCOMPARE(Form->Controls().notes->toPlainText(), QStringLiteral("typed, not saved"));
        // Once the file takes writes again, the kept text is saved.
        Exec("pragma query_only = 0");
        // Leaving Beta2 again retries the save, which now succeeds.
        Form->ShowSystem(Sys("Alpha1"));
        QCOMPARE(StoredNotes(Sys("Beta2")), QStringList{"typed, not saved"});
    }

    // ShutDown writes pending edits, and afterwards ShowSystem is ignored: nothing is shown and
    // the property table stays empty.
    void shutDownSavesAndStopsShowing()
    {
        Form->ShowSystem(Sys("Beta2"));
        Form->Controls().notes->setPlainText("last words");
        Form->ShutDown();
        QCOMPARE(StoredNotes(Sys("Beta2")), QStringList{"last words"});
        Form->ShowSystem(Sys("Alpha1"));
        QCOMPARE(Form->ShownSystem(), nullptr);
        QCOMPARE(Form->Controls().props->topLevelItemCount(), 0);
    }

    // Each row lists header captions clicked in order and the name column expected. With levels
    // beta 1, Agent Smith 4, "" 5 and Zed 10, one Lvl click sorts ascending; a second click on the
    // same column reverses it; a click on a new column sorts ascending again. Names ignore case,
    // and the empty name comes last in ascending order: Agent Smith, beta, Zed, "".
    void sortAgents_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Lvl") << QStringList{"Lvl"} << QStringList{"beta", "Agent Smith", "", "Zed"};
        QTest::newRow("Lvl twice")
            << QStringList{"Lvl", "Lvl"} << QStringList{"Zed", "", "Agent Smith", "beta"};
        QTest::newRow("Lvl twice, then Name")
            << QStringList{"Lvl", "Lvl", "Name"} << QStringList{"Agent Smith", "beta", "Zed", ""};
        QTest::newRow("Name twice")
            << QStringList{"Name", "Name"} << QStringList{"", "Zed", "beta", "Agent Smith"};
        // Every agent shares the same corporation, so this column ties on every row and load order
        // is kept: the fixture agent first, then the three added ones.
        QTest::newRow("Corporation, equal texts keep order")
            << QStringList{"Corporation"} << QStringList{"Agent Smith", "beta", "", "Zed"};
    }

    void sortAgents()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, names);
        // Three more agents in Alpha1, owned here.
        std::vector<std::unique_ptr<TAgent>> extra;
        TSystem* alpha = Sys("Alpha1");
        // Each extra agent copies the first agent's corporation; the system's list only holds
        // pointers, and extra keeps ownership.
        const auto add = [&](const char* Name, int Level) {
            extra.push_back(std::make_unique<TAgent>());
            extra.back()->Name = Name;
            extra.back()->Level = Level;
            extra.back()->Corporation = alpha->Agents.first()->Corporation;
            alpha->Agents << extra.back().get();
        };
        add("beta", 1);
        add("", 5);
        add("Zed", 10);
        Form->ShowSystem(alpha);
        for (const QString& click : clicks)
            Form->AgentListColumnClick(HeaderColumn(Form->Controls().AgentList, click));
        QCOMPARE(ColumnTexts(Form->Controls().AgentList, 0), names);
        // A refill keeps the order.
        Form->ShowSystem(alpha);
        QCOMPARE(ColumnTexts(Form->Controls().AgentList, 0), names);
        // Nothing is shown before the list is cut back to its one fixture agent, so the form holds
        // no rows for the agents that extra frees at the end of the test.
        Form->ShowSystem(nullptr);
        alpha->Agents.resize(1);
    }

    // Selecting a row emits ShowStationRequested with its station; sorting reorders the rows but
    // must keep the same station selected and emit nothing.
    void sortStationsKeepsSelection()
    {
        TStation* shown = nullptr;
        QObject::connect(Form.get(), &TSystemProps::ShowStationRequested,
                         [&](TStation* s) { shown = s; });
        Form->ShowSystem(Sys("Alpha1"));
        Form->Controls().StationList->topLevelItem(1)->setSelected(true);
        QCOMPARE(shown->Name, QString("Alpha1 II - Market"));
        shown = nullptr;
        Form->StationListColumnClick(2); // "Groups": empty texts last
        // One click sorts ascending with empty texts last, so "HQ" comes before "".
        QCOMPARE(ColumnTexts(Form->Controls().StationList, 2), (QStringList{"HQ", ""}));
        // Two clicks sort names descending; since a space sorts before "I", "Alpha1 I - Plant"
        // comes first ascending and second here.
        Form->StationListColumnClick(0);
        Form->StationListColumnClick(0);
        QCOMPARE(ColumnTexts(Form->Controls().StationList, 0),
                 (QStringList{"Alpha1 II - Market", "Alpha1 I - Plant"}));
        QCOMPARE(shown, nullptr); // sorting is no selection
        // RowRecord reads back the station a row stands for, proving the selection followed the
        // Market row to its new place.
        QCOMPARE(RowRecord<TStation>(Form->Controls().StationList->selectedItems().value(0))->Name,
                 QString("Alpha1 II - Market"));
    }

    void menus()
    {
        // With no system shown, the menu item below sends nothing to the planner.
        Form->PopupMenu1Popup();
        Form->Controls().MenuItem3->trigger(); // nothing shown: nothing happens
        QCOMPARE(Planner.Calls, QStringList());

        TAgent* agentShown = nullptr;
        QList<TCorporation*> corporations;
        QList<TFaction*> factions;
        QObject::connect(Form.get(), &TSystemProps::ShowAgentRequested,
                         [&](TAgent* a) { agentShown = a; });
        Form->ShowSystem(Sys("Alpha1"));
        // Before anything is connected to the page request signals, the BrowseTo submenu stays
        // hidden; it appears once they have receivers.
        Form->PopupMenu3Popup();
        QVERIFY(!Form->Controls().BrowseTo->menuAction()->isVisible());
        QObject::connect(Form.get(), &TSystemProps::CorporationPageRequested,
                         [&](TCorporation* c) { corporations << c; });
        QObject::connect(Form.get(), &TSystemProps::FactionPageRequested,
                         [&](TFaction* f) { factions << f; });
        Form->PopupMenu3Popup();
        QVERIFY(Form->Controls().BrowseTo->menuAction()->isVisible());
        // With no agent row selected, the corporation item sends no request.
        Form->Controls().CorporationInformation1->trigger(); // no row selected
        QCOMPARE(corporations.size(), 0);
        // Selecting the agent row emits ShowAgentRequested with that agent.
        Form->Controls().AgentList->topLevelItem(0)->setSelected(true);
        QCOMPARE(agentShown->Name, QString("Agent Smith"));
        Form->Controls().CorporationInformation1->trigger();
        Form->Controls().FactionInformation1->trigger();
        QCOMPARE(corporations.value(0)->Name, QString("Alpha Corp"));
        QCOMPARE(factions.value(0)->Name, QString("Caldari State"));

        Form->PopupMenu1Popup();
        QVERIFY(Form->Controls().AddtoRoutePlanner1->isVisible());
        // These two items act on the shown system, Alpha1; the exclude item after the row
        // selection acts on the selected jump, Beta2.
        Form->Controls().AddtoRoutePlanner1->trigger();
        Form->Controls().MenuItem3->trigger();
        Form->Controls().JTlist->topLevelItem(1)->setSelected(true);
        Form->Controls().AddtoExcludelist2->trigger();
        QCOMPARE(Planner.Calls,
                 (QStringList{"waypoint Alpha1", "exclude Alpha1", "exclude Beta2"}));

        // Resetting the view first makes the checks prove that Selectonmap2 moved the view onto
        // Beta2, the selected jump, and zoomed in to at most MaxSystemZoomWidth.
        G().View().ResetView();
        Form->Controls().Selectonmap2->trigger();
        QVERIFY(G().View().ViewRect.Left <= Sys("Beta2")->MapX &&
                Sys("Beta2")->MapX <= G().View().ViewRect.Right);
        QVERIFY(G().View().ViewRect.Right - G().View().ViewRect.Left <=
                TMapView::MaxSystemZoomWidth);

        // Row 2 is the region row (name, constellation, region), so the value copied is "Alpha".
        Form->Controls().props->topLevelItem(2)->setSelected(true);
        Form->Controls().Copyvaluetoclipboard1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("Alpha"));

        // Without a planner the route items are hidden, while MenuItem1 stays visible.
        Form->SetRoutePlanner(nullptr);
        Form->PopupMenu1Popup();
        QVERIFY(!Form->Controls().AddtoRoutePlanner1->isVisible() &&
                !Form->Controls().MenuItem3->isVisible());
        QVERIFY(Form->Controls().MenuItem1->isVisible());
    }

    // A double-clicked jump becomes the shown system; QTRY waits because the switch may happen
    // only once the event loop runs. Beta2's own jumps, Beta1 and Alpha1, then fill the list.
    void doubleClickedJumpIsShown()
    {
        Form->ShowSystem(Sys("Alpha1"));
        QTreeWidgetItem* beta = Form->Controls().JTlist->topLevelItem(1);
        Form->Controls().JTlist->setCurrentItem(beta);
        emit Form->Controls().JTlist->itemDoubleClicked(beta, 0);
        QTRY_COMPARE(Form->ShownSystem(), Sys("Beta2"));
        QCOMPARE(ColumnTexts(Form->Controls().JTlist, 0), (QStringList{"Beta1", "Alpha1"}));
    }

    // The window is shown and exposed before filling it, so the pictures have a real layout;
    // without a shots folder the test is skipped, and it ends with no system shown.
    void screenshot()
    {
        Form->resize(640, 520);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        Form->ShowSystem(Sys("Alpha1"));
        const QString dir = ShotsFolder();
        if (dir.isEmpty())
            QSKIP("set CORVANE_SHOTS to a folder to save window pictures");
        Form->Controls().PageControl->setCurrentWidget(Form->Controls().tabAgents);
        QVERIFY(Form->grab().save(dir + "/system-inspector-agents.png"));
        Form->Controls().PageControl->setCurrentWidget(Form->Controls().tabJumps);
        QVERIFY(Form->grab().save(dir + "/system-inspector-jumps.png"));
        qInfo("window pictures in %s", qPrintable(dir));
        Form->ShowSystem(nullptr);
    }
};

QTEST_MAIN(TestSysProps)
#include "tst_sysprops.moc"
