// The agent and station search windows, the station and agent inspectors and
// the group manager on a small universe with a custom.db of their own: what
// the windows list and say, what they store, and what a refused write does.
#include "fixtureuniverse.h"
#include "formlists.h"
#include "programhome.h"
#include "shots.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "forms/inspectors/stationinspector.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/search/agentsearch.h"
#include "forms/search/searchcommon.h"
#include "forms/search/stationsearch.h"
#include "forms/settings/groups.h"
#include "map/galaxy.h"
#include "recordinghost.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// One universe, built from stations_map.sql into a temporary folder, is opened once in
// initTestCase and shared by every slot. Tests that write to custom.db or change agents and
// stations in memory undo it at their end, so later slots start from the fixture data.
class TestStationForms : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    // Dir is declared before App, so App is destroyed first even without cleanupTestCase. The
    // database files are then no longer open when the temporary folder is removed.
    std::unique_ptr<TRecordedApp> App;
    TGalaxy& G() { return App->Galaxy(); }
    TSystem* Sys(const char* Name)
    {
        // The name is read as Latin-1, which is enough for the plain ASCII system names used here.
        return G().Universe().FindSystemByName(QString::fromLatin1(Name));
    }
    TAgent* Agent(int32_t ID) { return G().Universe().AgentByID(ID); }

    void Exec(const QString& Sql)
    {
        // Runs one statement on custom.db without checking its result. The tests use it for
        // clean-up and to add or drop the triggers that make later writes fail.
        TQuery q(App->Custom(), Sql);
        q.Execute();
    }
    // The rows of Sql, each as its columns joined by "|".
    QStringList Rows(const QString& Sql)
    {
        // The column count is the number of commas before the first " from ", plus one. "select
        // agentID, agentNote, myAgent from agentNotes" gives 2 + 1 = 3 and "select count(1) from
        // stationOffices" gives 1. Queries given here must write "from" in lower case between
        // spaces and put no comma inside a column expression.
        const int columns = int(Sql.section(" from ", 0, 0).count(',')) + 1;
        TQuery q(App->Custom(), Sql);
        q.Open();
        QStringList rows;
        while (q.Next()) {
            QStringList cells;
            for (int i = 0; i < columns; ++i)
                cells << q.Value(i).toString();
            // A cell holding "|" would be indistinguishable from a column boundary; the notes and
            // names compared in these tests contain none.
            rows << cells.join('|');
        }
        return rows;
    }
    static void Choose(QComboBox* Box, const QString& Text)
    {
        const int i = Box->findText(Text);
        // On a missing text, QVERIFY2 records the failure and returns from this helper only,
        // leaving the box unchanged; the text is printed to show which entry was missing.
        QVERIFY2(i >= 0, qPrintable(Text));
        Box->setCurrentIndex(i);
    }
    static void Shot(QWidget* Window, const char* Name)
    {
        const QString dir = ShotsFolder();
        // Pictures are taken only when ShotsFolder gives a folder; otherwise the call does
        // nothing.
        if (dir.isEmpty())
            return;
        for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
            // Each window is saved at two-thirds of two screen sizes: 1280x800 gives 853x533 in
            // "agent-search-1280.png", and 1600x1000 gives 1066x666.
            Window->resize(size.width() * 2 / 3, size.height() * 2 / 3);
            Window->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir, Name).arg(size.width()));
        }
    }

private slots:
    void initTestCase()
    {
        // The third path passed to Open is empty, so only map.db and custom.db are opened.
        QVERIFY(MakeUniverseFolder(Dir.path(), "stations_map.sql", QString()));
        App = std::make_unique<TRecordedApp>();
        QVERIFY2(App->Open({Dir.filePath("map.db"), Dir.filePath("custom.db"), QString()}),
                 qPrintable(App->Error()));
        // "Pilot" is placed in Near, a system of the fixture. "Lost Pilot" is placed in "Nowhere",
        // which AgentSearch treats as a system the universe does not know.
        G().Universe().CharacterLocations().Set("Pilot", "Near", false);
        G().Universe().CharacterLocations().Set("Lost Pilot", "Nowhere", false);
    }
    void cleanupTestCase() { App.reset(); }

    void AgentSearch();
    void AgentSearchMessages();
    void StationSearch();
    void AgentInspectorSaves();
    void StationInspector();
    void GroupManager();
    void MyAgentsFromSearchAndInspector();
    void CopySaysSoInTheStatusBar_data();
    void CopySaysSoInTheStatusBar();
    void NotesBoxesTabOn_data();
    void NotesBoxesTabOn();
    void GroupNameRefusedBeforeOK_data();
    void GroupNameRefusedBeforeOK();
    void SearchesFollowAReload(); // last: the reload drops the in-memory edits
};

void TestStationForms::AgentSearch()
{
    // Collects the message texts shown while it lives. The last check of this test expects none.
    TMessages messages;
    TSearchAgentForm form;
    TRecordingPlanner planner;
    form.SetGalaxy(&G());
    form.SetRoutePlanner(&planner);
    TSystem* near = Sys("Near");
    form.SetSelectedSystem(near);
    QList<TAgent*> shown;
    // Every agent the form asks to show is recorded; selecting a row later must add to this list.
    QObject::connect(&form, &TSearchAgentForm::ShowAgentRequested, [&](TAgent* a) { shown << a; });
    form.show();

    // The player's question: level 4 security agents of the Caldari State,
    // relative to the selected system.
    Choose(form.Controls().cbFaction, "Caldari State");
    Choose(form.Controls().cbDivision, "Security");
    form.Controls().opLevel->setCurrentIndex(1);
    form.Controls().spinLevel->setValue(4);
    // criterionActive marks the boxes that take part in the search: the faction was chosen, the
    // corporation was left alone.
    QVERIFY(form.Controls().cbFaction->property("criterionActive").toBool());
    QVERIFY(!form.Controls().cbCorporation->property("criterionActive").toBool());
    Choose(form.Controls().cbCloseTo, "selected system");
    QVERIFY(form.SearchAgents());
    // Both agents found are one jump from Near, the selected system.
    QCOMPARE(form.Controls().resultPanel->text(), "search returned 2 agents");
    QCOMPARE(ColumnTexts(form.Controls().AgentList, 0), (QStringList{"Aiko Home", "Hana Home"}));
    QCOMPARE(ColumnTexts(form.Controls().AgentList, 6), (QStringList{"1", "1"}));
    QCOMPARE(ColumnTexts(form.Controls().AgentList, 9), (QStringList{"6.00", "6.00"}));
    Shot(&form, "agent-search");

    // A character as the reference; sorting by jumps twice, unreachable last.
    form.Reset();
    // Reset puts "relative to" back on its first entry.
    QCOMPARE(form.Controls().cbCloseTo->currentIndex(), 0);
    form.Controls().opLevel->setCurrentIndex(2); // greater than
    form.Controls().spinLevel->setValue(1);
    Choose(form.Controls().cbCloseTo, "Pilot");
    form.SearchAgents();
    const int jumps = 6;
    // Column 6 holds the jumps. A first click sorts ascending with the unreachable agent ("-")
    // last; a second click reverses the whole order, putting it first.
    form.ListColumnClick(form.Controls().AgentList, jumps);
    QCOMPARE(ColumnTexts(form.Controls().AgentList, jumps),
             (QStringList{"1", "1", "1", "1", "2", "-"}));
    form.ListColumnClick(form.Controls().AgentList, jumps);
    QCOMPARE(ColumnTexts(form.Controls().AgentList, jumps),
             (QStringList{"-", "2", "1", "1", "1", "1"}));

    // A character whose system is not known: every cell blank.
    Choose(form.Controls().cbCloseTo, "Lost Pilot");
    // Lost Pilot's system is not in the universe, so no distance can be worked out and each jumps
    // cell is a single space rather than "-".
    form.SearchAgents();
    for (const QString& cell : ColumnTexts(form.Controls().AgentList, jumps))
        QCOMPARE(cell, " ");

    // The "<" buttons take the reference's region.
    Choose(form.Controls().cbCloseTo, "selected system");
    form.Reset(); // resets "relative to" too
    // Reset also cleared the choice made just before it, so the reference is chosen again before
    // the "<" button is pressed.
    Choose(form.Controls().cbCloseTo, "selected system");
    form.findChild<QToolButton*>("btnregionHere")->click();
    // North is the region of Near, the selected system.
    QCOMPARE(form.Controls().cbRegion->currentText(), "North");

    // The menu of a row: captions with the system, route items to the planner.
    form.Controls().AgentList->setCurrentItem(nullptr);
    form.Controls().AgentList->clearSelection();
    // With no current row, the popup hides the row items.
    form.AgentMenuPopup();
    QVERIFY(!form.Controls().AgentItems[0]->isVisible());
    form.SearchAgents();
    // Making a row current also emits ShowAgentRequested, which is what fills shown.
    form.Controls().AgentList->setCurrentItem(form.Controls().AgentList->topLevelItem(0));
    QVERIFY(!shown.isEmpty());
    form.AgentMenuPopup();
    QVERIFY(form.Controls().AgentItems[0]->isVisible());
    const QString system = form.Controls().AgentList->topLevelItem(0)->text(7);
    // Column 7 holds the agent's system, which appears in the menu captions.
    QCOMPARE(form.Controls().AgentItems[3]->text(), "select " + system + " on map");
    form.Controls().AgentItems[1]->trigger();
    // The second row item hands the system to the route planner as the finish.
    QCOMPARE(planner.Calls, QStringList{"finish " + system});

    // "My Agents": the marked agents; choosing the tab counts them.
    Agent(3004)->MyAgent = true;
    form.Controls().PageControl->setCurrentWidget(form.Controls().MyList);
    QCOMPARE(ColumnTexts(form.Controls().MyList, 0), QStringList{"Dara Far"});
    // Switching to the "My Agents" tab makes the result panel count that list; the singular
    // "agent" is used for one.
    QCOMPARE(form.Controls().resultPanel->text(), "search returned 1 agent");
    Agent(3004)->MyAgent = false;
    QVERIFY(messages.Texts.isEmpty());
}

void TestStationForms::AgentSearchMessages()
{
    TMessages messages;
    TSearchAgentForm form;
    form.SetGalaxy(&G());
    // With nothing chosen, the search refuses and reports why, and the panel still gives a count
    // of 0.
    QVERIFY(!form.SearchAgents());
    QCOMPARE(messages.Texts, QStringList{"no search criteria selected"});
    QCOMPARE(form.Controls().resultPanel->text(), "search returned 0 agents");

    form.Controls().opRS->setCurrentIndex(3); // less than
    form.Controls().edRS->setText("abc");
    QVERIFY(!form.SearchAgents());
    // The message box quotes the rejected text, while the panel shows the shorter form without it.
    QCOMPARE(messages.Texts.last(), "invalid numerical value: abc");
    QCOMPARE(form.Controls().resultPanel->text(), "invalid numerical value");
    QCOMPARE(form.Controls().AgentList->topLevelItemCount(), 0);

    // A comma for the decimal mark is corrected in the box.
    QLocale::setDefault(QLocale::c());
    form.Controls().edRS->setText("1,5");
    QVERIFY(form.SearchAgents());
    QCOMPARE(form.Controls().edRS->text(), "1.5");
    // With the corrected value 1.5 and "less than", Beni Near is the only agent listed.
    QCOMPARE(ColumnTexts(form.Controls().AgentList, 0), QStringList{"Beni Near"});
}

void TestStationForms::StationSearch()
{
    TMessages messages;
    TStationSearchForm form;
    form.SetGalaxy(&G());
    TSystem* home = Sys("Home");
    form.SetSelectedSystem(home);
    QList<TStation*> shown;
    QObject::connect(&form, &TStationSearchForm::ShowStationRequested,
                     [&](TStation* s) { shown << s; });
    form.show();

    QVERIFY(!form.SearchStations());
    QCOMPARE(messages.Texts, QStringList{"no search criteria selected"});

    // Bounty and Market are checked by their captions; their positions in the list are not relied
    // on.
    for (int i = 0; i < form.Controls().facilityList->count(); ++i)
        if (form.Controls().facilityList->item(i)->text() == "Bounty" ||
            form.Controls().facilityList->item(i)->text() == "Market")
            form.Controls().facilityList->item(i)->setCheckState(Qt::Checked);
    QVERIFY(form.Controls().facilityList->property("criterionActive").toBool());
    Choose(form.Controls().cbCloseTo, "selected system");
    QVERIFY(form.SearchStations());
    QCOMPARE(form.Controls().resultPanel->text(), "search returned 3 stations");
    form.StationListColumnClick(3); // Jumps
    // Sorted by jumps from Home: 0 for Home's own station, 2 for Mid, and the unreachable Island
    // Outpost last. The names with quotes, "%" and non-ASCII letters check that they are shown
    // unchanged.
    QCOMPARE(ColumnTexts(form.Controls().StationList, 0),
             (QStringList{"Home I - Kaalakiota Plant", "Mid V - Indie \"Quoted\" Hub",
                          "Island Outpost"}));
    QCOMPARE(ColumnTexts(form.Controls().StationList, 3), (QStringList{"0", "2", "-"}));
    form.Controls().StationList->setCurrentItem(form.Controls().StationList->topLevelItem(0));
    // The first row is the Kaalakiota Plant, 60000001, and selecting it asks for that station to
    // be shown.
    QCOMPARE(shown, QList<TStation*>{G().Universe().StationByID(60000001)});
    Shot(&form, "station-search");

    // "My Stations": a note and two groups in one row; a grouped station
    // without a note with a blank note.
    TUserStore& store = *G().Universe().UserStore;
    // Two office groups with colours 255 and 65280. Station 60000002 gets a note with double
    // quotes and both groups; station 60000005 gets only Ammo.
    const int32_t a = store.AddOfficeGroup("Ore", 255), b = store.AddOfficeGroup("Ammo", 65280);
    store.SaveStationNote(60000002, "cheap \"ammo\"");
    store.SaveStationOffices(60000002, {a, b});
    store.SaveStationOffices(60000005, {b});
    G().ReloadOfficeGroups();
    // The in-memory stations are given their groups by hand as well, in the order a then b, which
    // is the order of "Ore, Ammo" in the list.
    G().Universe().StationByID(60000002)->OfficeGroups = {G().Universe().OfficeGroupByID(a),
                                                          G().Universe().OfficeGroupByID(b)};
    G().Universe().StationByID(60000005)->OfficeGroups = {G().Universe().OfficeGroupByID(b)};
    form.Controls().PageControl->setCurrentWidget(form.Controls().MyList);
    QCOMPARE(ColumnTexts(form.Controls().MyList, 1),
             (QStringList{"Home II - Lai Dai 100% Depot", "Far - Ümlaut Station"}));
    QCOMPARE(ColumnTexts(form.Controls().MyList, 2), (QStringList{"Ore, Ammo", "Ammo"}));
    // The double quotes of the stored note are shown as single quotes, and the grouped station
    // without a note shows a single space.
    QCOMPARE(ColumnTexts(form.Controls().MyList, 3), (QStringList{"cheap 'ammo'", " "}));
    QCOMPARE(form.Controls().resultPanel->text(), "search returned 2 stations");
    // Clean-up: groups, offices and notes are removed both in memory and in custom.db, then the
    // group list is read again.
    G().Universe().StationByID(60000002)->OfficeGroups.clear();
    G().Universe().StationByID(60000005)->OfficeGroups.clear();
    Exec("delete from stationOffices");
    Exec("delete from officeGroups");
    Exec("delete from stationNotes");
    G().ReloadOfficeGroups();
}

void TestStationForms::AgentInspectorSaves()
{
    TAgentPropsForm form;
    form.SetGalaxy(&G());
    QList<TSystem*> systems;
    QList<TStation*> stations;
    QObject::connect(&form, &TAgentPropsForm::ShowSystemRequested,
                     [&](TSystem* s) { systems << s; });
    QObject::connect(&form, &TAgentPropsForm::ShowStationRequested,
                     [&](TStation* s) { stations << s; });
    // agentNotes holds one row per agent with a note or the My Agents mark; myAgent is 0 or 1.
    const QString sql = "select agentID, agentNote, myAgent from agentNotes order by agentID";

    // Looking at agents writes nothing.
    form.ShowAgent(Agent(3001), false, false);
    // Showing an agent asks for its system and its station to be shown too.
    QCOMPARE(systems, QList<TSystem*>{Sys("Home")});
    QCOMPARE(stations, QList<TStation*>{G().Universe().StationByID(60000001)});
    // Row 6 of the properties holds the system name; the distance list has the values 1 and -1 in
    // column 2.
    QCOMPARE(ColumnTexts(form.Controls().Props, 1).at(6), "Home");
    QCOMPARE(ColumnTexts(form.Controls().distList, 2), (QStringList{"1", "-1"}));
    form.ShowAgent(Agent(3002), true, true);
    // Viewing two agents stores nothing.
    QCOMPARE(Rows(sql), QStringList{});

    // A note is stored when another agent is shown, quotes as single quotes.
    form.Controls().notes->setPlainText(QString("say \"hi\"\n") + QString(5000, 'x'));
    // The agent's note follows the box while typing: 9 characters for `say "hi"` plus the newline,
    // plus 5000 x's, is 5009.
    QCOMPARE(Agent(3002)->Note.size(), 5009);
    form.ShowAgent(Agent(3001), true, true);
    // Switching to another agent stores the note with its double quotes turned into single ones
    // and myAgent 0; the 5000 characters are kept whole.
    QCOMPARE(Rows(sql), QStringList{"3002|say 'hi'\n" + QString(5000, 'x') + "|0"});

    // "Add to My Agents" stores at once, with the note.
    form.Controls().notes->setPlainText("L4 sec");
    // The mark is stored at once, together with the note typed so far, without switching agents.
    form.Controls().addMyAgents->trigger();
    QCOMPARE(Rows(sql).first(), "3001|L4 sec|1");
    Shot(&form, "agent-inspector");

    // Clearing the note of an agent without the mark deletes its row.
    form.ShowAgent(Agent(3002), true, true);
    form.Controls().notes->clear();
    form.ShowAgent(Agent(3001), true, true);
    // An empty note on an agent without the mark leaves nothing worth storing, so its row goes and
    // only 3001 remains.
    QCOMPARE(Rows(sql), QStringList{"3001|L4 sec|1"});

    // A refused write is reported, kept, and stored by the shutdown.
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON agentNotes BEGIN SELECT RAISE(ABORT, 'refused'); "
         "END");
    form.ShowAgent(Agent(3004), true, true);
    form.Controls().notes->setPlainText("far away");
    form.ShowAgent(Agent(3001), true, true);
    // The failure is reported through the host, and the note stays pending instead of being lost.
    QVERIFY(App->Host().Errors.last().startsWith("unable to save the note of agent Dara Far"));
    QVERIFY(form.HasUnsavedEdits());
    Exec("DROP TRIGGER refuse");
    // With the trigger gone, ShutDown stores the pending note and leaves nothing unsaved.
    form.ShutDown();
    QVERIFY(!form.HasUnsavedEdits());
    QCOMPARE(Rows(sql), (QStringList{"3001|L4 sec|1", "3004|far away|0"}));
    form.ShowAgent(Agent(3002), true, true); // closing: nothing shown any more
    // After ShutDown, ShowAgent changes nothing, so 3001 stays the agent shown.
    QCOMPARE(form.ShownAgent(), Agent(3001));
    // Clean-up of the stored rows and of the in-memory notes and mark.
    Exec("delete from agentNotes");
    Agent(3001)->Note.clear();
    Agent(3001)->MyAgent = false;
    Agent(3004)->Note.clear();
}

void TestStationForms::StationInspector()
{
    TStationPropsForm form;
    form.SetGalaxy(&G());
    form.show();
    TUserStore& store = *G().Universe().UserStore;
    // Two groups, Red with colour 255 and Blue with colour 1, read into the universe before the
    // window lists them.
    const int32_t red = store.AddOfficeGroup("Red", 255), blue = store.AddOfficeGroup("Blue", 1);
    G().ReloadOfficeGroups();
    QList<TSystem*> systems;
    int changes = 0;
    QObject::connect(&form, &TStationPropsForm::ShowSystemRequested,
                     [&](TSystem* s) { systems << s; });
    QObject::connect(&form, &TStationPropsForm::GroupsChanged, [&] { ++changes; });

    TStation* plant = G().Universe().StationByID(60000001);
    // Showing a station asks for its system, lists its facilities, its agent and distances, and
    // offers both groups.
    form.ShowStation(plant, false);
    QCOMPARE(systems, QList<TSystem*>{Sys("Home")});
    QCOMPARE(ColumnTexts(form.Controls().facs, 0), (QStringList{"Bounty", "Market"}));
    QCOMPARE(ColumnTexts(form.Controls().agentList, 0), QStringList{"Aiko Home"});
    QCOMPARE(ColumnTexts(form.Controls().distList, 2), (QStringList{"1", "-1"}));
    QCOMPARE(form.Controls().cbOfficeGroup->count(), 2);

    // Checking groups stores them at once, all rows anew.
    form.Controls().cbOfficeGroup->item(1)->setCheckState(Qt::Checked);
    form.Controls().cbOfficeGroup->item(0)->setCheckState(Qt::Checked);
    // Each check stores at once and emits GroupsChanged, so two checks give two signals.
    QCOMPARE(changes, 2);
    // Ordered by group ID, Red comes before Blue; the station's names list them in the same order.
    QCOMPARE(Rows("select stationID, officeGroupID from stationOffices order by officeGroupID"),
             (QStringList{QString("60000001|%1").arg(red), QString("60000001|%1").arg(blue)}));
    QCOMPARE(plant->GetOfficeGroupNames(), "Red, Blue");
    Shot(&form, "station-inspector");

    // A refused insert keeps the stored rows as they were, and the window
    // shows them.
    Exec(
        QString("CREATE TRIGGER refuse BEFORE INSERT ON stationOffices WHEN NEW.officeGroupID = %1 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(blue));
    form.Controls().cbOfficeGroup->item(0)->setCheckState(Qt::Unchecked);
    // Unchecking one group rewrites all rows. The refused insert leaves the count at 2, so the
    // delete does not stay without its inserts.
    QCOMPARE(Rows("select count(1) from stationOffices"), QStringList{"2"});
    QCOMPARE(plant->OfficeGroups.size(), 2);
    // The window puts the check back to match what is stored, and the host receives the error.
    QCOMPARE(form.Controls().cbOfficeGroup->item(0)->checkState(), Qt::Checked);
    QVERIFY(App->Host().Errors.last().startsWith("unable to save the groups of station"));
    Exec("DROP TRIGGER refuse");

    // The comment is stored when another station is shown.
    form.Controls().memoOfficeComment->setPlainText("refinery 50%");
    TStation* depot = G().Universe().StationByID(60000002);
    // Passing true here does not ask for the system again: systems keeps its one entry.
    form.ShowStation(depot, true);
    QCOMPARE(systems.size(), 1);
    // Leaving the plant stores its comment; the box then shows the depot's empty comment.
    QCOMPARE(plant->GetNote(), "refinery 50%");
    QCOMPARE(form.Controls().memoOfficeComment->toPlainText(), "");

    // Showing the station shown changes nothing, even the comment typed.
    form.Controls().memoOfficeComment->setPlainText("typed");
    form.ShowStation(depot, true);
    // Showing the same station again keeps the typed text unstored and untouched in the box.
    QCOMPARE(form.Controls().memoOfficeComment->toPlainText(), "typed");
    // Closing saves; the next show of the same station fills the lists again.
    form.close();
    // Closing stores the comment and empties the properties, so the next ShowStation of the same
    // station fills them again instead of being ignored.
    QCOMPARE(form.Controls().props->topLevelItemCount(), 0);
    QCOMPARE(depot->GetNote(), "typed");
    form.ShowStation(depot, true);
    QCOMPARE(ColumnTexts(form.Controls().props, 1).first(), depot->Name);

    // Clean-up: the plant's groups in memory, then offices, groups and notes in custom.db.
    plant->OfficeGroups.clear();
    Exec("delete from stationOffices");
    Exec("delete from officeGroups");
    Exec("delete from stationNotes");
    G().ReloadOfficeGroups();
}

void TestStationForms::GroupManager()
{
    TMessages messages;
    TmanageGroupsForm form;
    form.SetStore(G().Universe().UserStore);
    QStringList answers;
    // Each call takes the next prepared answer, and std::nullopt, meaning a cancelled dialog, once
    // they run out.
    form.AskName = [&](const QString&, const QString&, const QString&,
                       const TmanageGroupsForm::TNameProblem&) -> std::optional<QString> {
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    };
    std::optional<QColor> colour;
    int colourAsked = 0;
    // Counts the colour requests; an empty colour stands for a cancelled colour dialog.
    form.AskColor = [&](const QColor&) {
        ++colourAsked;
        return colour;
    };
    // Every deletion is confirmed.
    form.Confirm = [](const QString&) { return true; };

    // System groups: the first gets ID 0; empty and taken names are refused.
    form.LoadSystemGroups();
    QCOMPARE(form.windowTitle(), "Manage Groups: Systems");
    QVERIFY(!form.Controls().btnSetColor->isEnabled());
    // The first name is stored with single quotes. Blanks are refused as "needs a name". "ice
    // 'BELTS'" matches the stored name apart from case and is refused as taken. "Trade" becomes
    // group 1.
    answers = {"Ice \"belts\"", "  ", "ice 'BELTS'", "Trade"};
    for (int i = 0; i < 4; ++i)
        form.BitBtn2Click();
    QCOMPARE(ColumnTexts(form.Controls().list, 0), (QStringList{"0", "1"}));
    QCOMPARE(ColumnTexts(form.Controls().list, 1), (QStringList{"Ice 'belts'", "Trade"}));
    QCOMPARE(messages.Texts.size(), 2);
    QVERIFY(messages.Texts[0].contains("needs a name"));
    QVERIFY(messages.Texts[1].contains("already a system group named"));

    // Renaming to a long name round-trips; deleting takes the memberships.
    const QString longName(1000, QChar(0x00E9));
    // System 30000001 belongs to group 1 and 30000002 to group 0, so deleting group 1 must leave
    // the second row only.
    Exec("insert into systemGroups (systemID, groupID) values (30000001, 1), (30000002, 0)");
    form.Controls().list->setCurrentItem(form.Controls().list->topLevelItem(1));
    answers = {longName};
    form.BitBtn3Click();
    // 1000 "é" characters come back unchanged from the store.
    QCOMPARE(ColumnTexts(form.Controls().list, 1).last(), longName);
    form.Controls().list->setCurrentItem(form.Controls().list->topLevelItem(1));
    form.BitBtn4Click();
    QCOMPARE(ColumnTexts(form.Controls().list, 1), QStringList{"Ice 'belts'"});
    QCOMPARE(Rows("select systemID, groupID from systemGroups"), QStringList{"30000002|0"});
    QVERIFY(form.Changed());

    // Station groups: a cancelled colour stores nothing.
    form.LoadStationGroups();
    // Loading the station groups starts a new list, with Changed false again.
    QVERIFY(!form.Changed());
    answers = {"Home"};
    form.BitBtn2Click();
    // No colour was given, so the new group is dropped and nothing is stored.
    QCOMPARE(form.Controls().list->topLevelItemCount(), 0);
    answers = {"Home"};
    colour = QColor(255, 0, 0);
    form.BitBtn2Click();
    // QColor(255, 0, 0) is stored as 255, so red sits in the low byte of the stored number.
    QCOMPARE(Rows("select ID, name, color from officeGroups"), QStringList{"0|Home|255"});
    QCOMPARE(form.Controls().list->topLevelItem(0)->background(0).color(), QColor(255, 0, 0));
    // A taken name is refused before the colour is asked for.
    colourAsked = 0;
    // Leading blanks and case do not make " HOME" a new name.
    answers = {" HOME"};
    form.BitBtn2Click();
    QCOMPARE(colourAsked, 0);
    QVERIFY(messages.Texts.last().contains("already a station group named"));
    Shot(&form, "group-manager");
    form.Controls().list->setCurrentItem(form.Controls().list->topLevelItem(0));
    colour = QColor(0, 0, 255);
    form.btnSetColorClick();
    // Blue, QColor(0, 0, 255), is stored as 0xFF0000, the high byte, matching red in the low byte
    // above.
    QCOMPARE(Rows("select color from officeGroups"), QStringList{QString::number(0xFF0000)});
    Exec("delete from systemGroups");
    Exec("delete from groups");
    Exec("delete from officeGroups");
}

void TestStationForms::MyAgentsFromSearchAndInspector()
{
    TSearchAgentForm search;
    search.SetGalaxy(&G());
    TAgentPropsForm inspector;
    inspector.SetGalaxy(&G());
    QObject::connect(&search, &TSearchAgentForm::AddMyAgentRequested,
                     [&](TAgent* a) { inspector.AddToMyAgents(a); });
    const QString sql = "select agentID, myAgent from agentNotes order by agentID";

    // From the search list's popup.
    search.Controls().edName->setText("Beni");
    QVERIFY(search.SearchAgents());
    search.Controls().AgentList->setCurrentItem(search.Controls().AgentList->topLevelItem(0));
    QAction* mine = search.Controls().AgentItems.last();
    QCOMPARE(mine->text(), "Add to My Agents");
    // The menu's aboutToShow enables "Add to My Agents" only for an agent not yet marked.
    emit search.Controls().AgentMenu->aboutToShow();
    QVERIFY(mine->isEnabled());
    mine->trigger();
    // The mark is stored at once; no note was typed, and the row still exists because of the mark.
    QCOMPARE(Rows(sql), QStringList{"3002|1"});
    emit search.Controls().AgentMenu->aboutToShow();
    QVERIFY(!mine->isEnabled());

    // From the inspector's button.
    inspector.ShowAgent(Agent(3001), true, true);
    // The button is enabled for an unmarked agent and disabled once its click has stored the mark.
    QVERIFY(inspector.Controls().btnMyAgent->isEnabled());
    inspector.Controls().btnMyAgent->click();
    QCOMPARE(Rows(sql), (QStringList{"3001|1", "3002|1"}));
    QVERIFY(!inspector.Controls().btnMyAgent->isEnabled());

    // Clean-up of the stored rows and of the in-memory marks.
    Exec("delete from agentNotes");
    Agent(3001)->MyAgent = false;
    Agent(3002)->MyAgent = false;
}

void TestStationForms::CopySaysSoInTheStatusBar_data()
{
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QString>("value");
    QTest::newRow("agent inspector") << true << "Aiko Home";
    QTest::newRow("station inspector") << false << "Home I - Kaalakiota Plant";
}

void TestStationForms::CopySaysSoInTheStatusBar()
{
    QFETCH(bool, agent);
    QFETCH(QString, value);
    // Both windows are built for each data row, but only the one picked by "agent" is shown and
    // used.
    TAgentPropsForm agentForm;
    TStationPropsForm stationForm;
    agentForm.SetGalaxy(&G());
    stationForm.SetGalaxy(&G());
    QTreeWidget* props = nullptr;
    QAction* copy = nullptr;
    if (agent) {
        agentForm.ShowAgent(Agent(3001), true, true);
        props = agentForm.Controls().Props;
        copy = agentForm.Controls().copyvaluetoclipboard1;
    } else {
        stationForm.ShowStation(G().Universe().StationByID(60000001), true);
        props = stationForm.Controls().props;
        copy = stationForm.Controls().CopyValuetoClipboard1;
    }
    // The row whose value column (1) is exactly the expected text is made current, so the copy
    // action takes that value.
    const QList<QTreeWidgetItem*> rows = props->findItems(value, Qt::MatchExactly, 1);
    QVERIFY(!rows.isEmpty());
    props->setCurrentItem(rows.first());
    copy->trigger();
    // The copy puts the value on the clipboard and shows it, after a fixed prefix, in the host's
    // status bar.
    QCOMPARE(QGuiApplication::clipboard()->text(), value);
    QCOMPARE(App->Host().StatusTexts.last(), "copied to the clipboard: " + value);
}

void TestStationForms::NotesBoxesTabOn_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("agent note") << "agent";
    QTest::newRow("station comment") << "station";
    QTest::newRow("system note") << "system";
}

void TestStationForms::NotesBoxesTabOn()
{
    QFETCH(QString, window);
    TAgentPropsForm agent;
    TStationPropsForm station;
    // Each data row uses one of the three windows; the other two stay unshown.
    TSystemProps system;
    QWidget* form = nullptr;
    QPlainTextEdit* box = nullptr;
    if (window == "agent") {
        agent.SetGalaxy(&G());
        agent.ShowAgent(Agent(3001), true, true);
        form = &agent;
        box = agent.Controls().notes;
    } else if (window == "station") {
        station.SetGalaxy(&G());
        station.ShowStation(G().Universe().StationByID(60000001), true);
        form = &station;
        box = station.Controls().memoOfficeComment;
    } else {
        system.SetGalaxy(&G());
        system.ShowSystem(Sys("Home"));
        form = &system;
        box = system.Controls().notes;
    }
    form->show();
    // Key clicks need a window that is on screen and can hold focus, so the test waits for that
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    box->setFocus();
    box->setPlainText("ore");
    box->moveCursor(QTextCursor::End);
    // Ctrl+Tab types a tab; Tab moves on and types nothing.
    QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(box->toPlainText(), "ore\t");
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(box->toPlainText(), "ore\t");
    QVERIFY(form->focusWidget() != box);
    // The box is emptied before the window closes, since closing the station inspector stores its
    // comment, as StationInspector shows.
    box->clear();
    form->close();
}

void TestStationForms::GroupNameRefusedBeforeOK_data()
{
    QTest::addColumn<QString>("typed");
    // Each data row names the text typed, whether a group is being renamed, and the hint expected.
    QTest::addColumn<int>("editing");  // the ID of the group renamed, -1 for a new one
    QTest::addColumn<QString>("hint"); // part of the hint; empty: OK enabled
    QTest::newRow("empty") << "" << -1 << "needs a name";
    QTest::newRow("blank") << "   " << -1 << "needs a name";
    QTest::newRow("taken, other case") << "trade " << -1 << "already a system group named";
    QTest::newRow("its own name") << "Trade" << 0 << "";
    QTest::newRow("free") << "Ice" << -1 << "";
}

void TestStationForms::GroupNameRefusedBeforeOK()
{
    QFETCH(QString, typed);
    QFETCH(int, editing);
    QFETCH(QString, hint);
    // "Trade" with ID 0 is the one group each data row starts with.
    Exec("insert into groups (ID, name) values (0, 'Trade')");
    TmanageGroupsForm form;
    form.SetStore(G().Universe().UserStore);
    form.LoadSystemGroups();
    QString shownHint;
    bool okEnabled = false;
    // The window's own name box, looked at as the user would see it.
    form.AskName = [&](const QString& Title, const QString& Prompt, const QString& Initial,
                       const TmanageGroupsForm::TNameProblem& Problem) -> std::optional<QString> {
        TGroupNameDialog box(Title, Prompt, Initial, Problem);
        box.Controls().edName->setText(typed);
        shownHint = box.Controls().lblHint->text();
        okEnabled = box.Controls().Buttons->button(QDialogButtonBox::Ok)->isEnabled();
        return std::nullopt;
    };
    if (editing >= 0) {
        form.Controls().list->setCurrentItem(form.Controls().list->topLevelItem(0));
        // Renaming group 0 offers "Trade" itself, which must not count as taken.
        form.BitBtn3Click();
    } else {
        form.BitBtn2Click();
    }
    // The group is deleted before any check, because a failing QCOMPARE returns at once and would
    // otherwise leave it for the next data row.
    Exec("delete from groups");
    QCOMPARE(okEnabled, hint.isEmpty());
    if (hint.isEmpty())
        QVERIFY(shownHint.isEmpty());
    else
        QVERIFY2(shownHint.contains(hint), qPrintable(shownHint));
}

QTEST_MAIN(TestStationForms)
#include "tst_stationforms.moc"

void TestStationForms::SearchesFollowAReload()
{
    // Both search windows are connected to the galaxy before the reload, so both must refill from
    // it.
    TSearchAgentForm agents;
    agents.SetGalaxy(&G());
    TStationSearchForm stations;
    stations.SetGalaxy(&G());
    agents.SetGalaxy(&G()); // a second hand-over connects nothing twice

    // The universe is read again (a region renamed in map.db meanwhile):
    // the drop-downs show the new records, none of the freed ones.
    {
        TQuery q(App->Map(),
                 "update regions set regionName = 'Septentrion' where regionID = 10000001");
        q.Execute();
    }
    int refills = 0;
    // Counts the LoadCompleted signals of this one reload; more than one would mean a repeated
    // fill.
    connect(&G(), &TGalaxy::LoadCompleted, this, [&refills] { ++refills; });
    G().Reload();
    // Straight after Reload, before loading finishes, the region box has already dropped the old
    // records.
    QVERIFY(agents.Controls().cbRegion->findText("North") < 0); // dropped while loading
    // Loading runs on without blocking; the test waits up to 20 seconds for it to finish.
    QTRY_VERIFY_WITH_TIMEOUT(G().Universe().Loader().LoadComplete, 20000);
    QCOMPARE(refills, 1);
    const TRegion* renamed = G().Universe().RegionByID(10000001);
    QCOMPARE(renamed->Name, QString("Septentrion"));
    for (QComboBox* box : {agents.Controls().cbRegion, stations.Controls().cbRegion}) {
        QCOMPARE(box->findText("North"), -1);
        // ChooseRecord selects by the new region record, and the box shows its new name.
        QVERIFY(ChooseRecord(box, renamed));
        QCOMPARE(box->currentText(), QString("Septentrion"));
    }
    QCOMPARE(
        agents.Controls().cbImplant->count(), 1 + [this] {
            int offered = 0;
            for (const auto& line : G().Universe().ImplantTypes)
                offered += line.Object->OfferCount > 0;
            return offered;
        }());
    QCOMPARE(stations.Controls().facilityList->count(), G().Universe().Facilities.Count());
    Choose(agents.Controls().cbRegion, "Septentrion");
    // A search by the renamed region works with the new records and finds agents.
    QVERIFY(agents.SearchAgents());
    QVERIFY(agents.Controls().AgentList->topLevelItemCount() > 0);
}
