// The system search: its predicate as a table of cases, and the window's
// boxes, tabs, status texts, row selection and popup menu.
#include "fixtureuniverse.h"
#include "formlists.h"

#include "db/connection.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/map/mapform.h"
#include "forms/search/systemsearch.h"
#include "map/galaxy.h"
#include "recordinghost.h"

#include "shots.h"
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <QtTest>

namespace {

using TPage = TSystemCriteria::TPage;

} // namespace

// Registers TPage as a meta-type so it can be a QTest data column.
Q_DECLARE_METATYPE(TSystemCriteria::TPage)

class TestSystemSearch : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    // Unlike the inspector test, one universe is opened in initTestCase and shared by every test,
    // so the in-memory edits made there hold for all of them until groupsFollowAReload reloads it.
    std::unique_ptr<TRecordedApp> App;
    std::unique_ptr<TSearchForm> Form;
    std::unique_ptr<TSystemProps> Props;
    TRecordingPlanner Planner;

    TGalaxy& G() { return App->Galaxy(); }
    TSystem* Sys(const char* Name)
    {
        return G().Universe().FindSystemByName(QString::fromLatin1(Name));
    }
    // Linear search over the loaded groups by exact name; returns nullptr when no group has that
    // name.
    Tgroup* Group(const QString& Name)
    {
        for (const auto& line : G().Universe().Groups)
            if (line.Object->Name == Name)
                return line.Object;
        return nullptr;
    }
    // Fails the test unless exactly one row has that exact name, so a missing or duplicated group
    // stands out before the tick is set.
    void Check(const QString& GroupName, bool On)
    {
        const QList<QListWidgetItem*> rows =
            Form->Controls().cbGroups->findItems(GroupName, Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        rows.first()->setCheckState(On ? Qt::Checked : Qt::Unchecked);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(MakeUniverseFolder(Dir.path(), "universe_map.sql", "universe_custom.sql"));
        App = std::make_unique<TRecordedApp>();
        QVERIFY2(App->Open({Dir.filePath("map.db"), Dir.filePath("custom.db"),
                            Dir.filePath("colors.cfg")}),
                 qPrintable(App->Error()));
        // The fixture puts Alpha1 in Home and Ore and gives Alpha2 a note.
        Sys("Beta1")->Groups = {Group("Home")};
        // These notes give the note cases capitals, a percent sign and a second line to match
        // against.
        Sys("Alpha3")->Note = "ICE field, 100% safe";
        Sys("Beta2")->Note = "Ice belt\nsecond line";
    }

    void init()
    {
        // Fresh windows for every test, wired to the shared galaxy and planner; the map selection
        // is cleared so popupMenu and selectOnMap see only their own.
        Props = std::make_unique<TSystemProps>();
        Props->SetGalaxy(&G());
        Form = std::make_unique<TSearchForm>();
        Form->SetGalaxy(&G());
        Form->SetSystemProps(Props.get());
        Form->SetRoutePlanner(&Planner);
        Planner.Calls.clear();
        G().Input().SelectedSystem = nullptr;
    }

    void cleanup()
    {
        // The search form goes first because it was handed Props.
        Form.reset();
        Props->SetGalaxy(nullptr); // nothing of the tests' in-memory edits is saved
        Props.reset();
    }

    // Each row fills one criteria set and lists the matching systems in load order. Only the
    // columns for the row's page matter; the rest hold neutral values.
    void predicate_data()
    {
        QTest::addColumn<TPage>("page");
        QTest::addColumn<QStringList>("names"); // system, constellation, region boxes
        QTest::addColumn<bool>("anyGroup");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<bool>("allGroups");
        QTest::addColumn<bool>("allNotes");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("expected");

        const QStringList none;
        // Name rows use the System page, any group, no ticks and all notes, so only the three
        // boxes decide. A box of one letter finds nothing on its own, but beside a longer box it
        // counts, and the boxes combine as OR: "1" finds Alpha1 and Beta1, "be" adds Beta2.
        const auto names = [&](const char* tag, QStringList boxes, QStringList expected) {
            QTest::newRow(tag) << TPage::System << boxes << true << none << false << true
                               << QString() << expected;
        };
        names("one letter", {"A", "", ""}, {});
        names("two letters, any case", {"aL", "", ""}, {"Alpha1", "Alpha2", "Alpha3"});
        names("whole name", {"Beta2", "", ""}, {"Beta2"});
        names("constellation", {"", "a-o", ""}, {"Alpha1", "Alpha2"});
        names("region", {"", "", "BET"}, {"Beta1", "Beta2"});
        names("all boxes empty", {"", "", ""}, {});
        names("one letter counts beside a longer box", {"1", "", "be"},
              {"Alpha1", "Beta1", "Beta2"});
        // "%" and "_" are matched as plain characters, so neither acts as a wildcard and no name
        // matches.
        names("percent is a plain character", {"%a", "", ""}, {});
        names("underscore is a plain character", {"_l", "", ""}, {});

        // Beta1 is in Home and Alpha1 in Home and Ore. AnyGroup ignores the ticks, so "any group"
        // with Ore ticked still finds both; member rows use OR or AND over the ticks, and nothing
        // ticked finds nothing either way.
        const auto groups = [&](const char* tag, bool any, QStringList checked, bool all,
                                QStringList expected) {
            QTest::newRow(tag) << TPage::Group << none << any << checked << all << true << QString()
                               << expected;
        };
        groups("any group", true, {"Ore"}, false, {"Alpha1", "Beta1"});
        groups("member of one", false, {"Home"}, false, {"Alpha1", "Beta1"});
        groups("OR of two", false, {"Home", "Ore"}, false, {"Alpha1", "Beta1"});
        groups("AND of two", false, {"Home", "Ore"}, true, {"Alpha1"});
        groups("OR, nothing checked", false, {}, false, {});
        groups("AND, nothing checked", false, {}, true, {});

        // AllNotes finds every system with a note, whatever the fragment; otherwise the fragment
        // is a substring match ignoring case, so "ICE BELT" finds Beta2's first line, and an empty
        // fragment finds nothing.
        const auto notes = [&](const char* tag, bool all, const char* text, QStringList expected) {
            QTest::newRow(tag) << TPage::Notes << none << true << none << false << all
                               << QString(text) << expected;
        };
        notes("all notes", true, "ice", {"Alpha2", "Alpha3", "Beta2"});
        notes("lower case finds capitals", false, "ice", {"Alpha3", "Beta2"});
        notes("capitals find lower case", false, "ICE BELT", {"Beta2"});
        notes("percent sign", false, "100%", {"Alpha3"});
        notes("empty fragment", false, "", {});

        // TPage::None matches nothing, even with a system name filled in.
        QTest::newRow("no tab") << TPage::None << QStringList{"Alpha1", "", ""} << true << none
                                << false << true << QString() << QStringList{};
    }

    void predicate()
    {
        QFETCH(TPage, page);
        QFETCH(QStringList, names);
        QFETCH(bool, anyGroup);
        QFETCH(QStringList, groups);
        QFETCH(bool, allGroups);
        QFETCH(bool, allNotes);
        QFETCH(QString, note);
        QFETCH(QStringList, expected);

        TSystemCriteria c;
        c.Page = page;
        // Rows for the group and note pages pass no names, leaving the three name texts at their
        // defaults.
        if (!names.isEmpty()) {
            c.SystemText = names[0];
            c.ConstText = names[1];
            c.RegionText = names[2];
        }
        c.AnyGroup = anyGroup;
        for (const QString& name : groups)
            c.CheckedGroups << Group(name);
        c.AllGroups = allGroups;
        c.AllNotes = allNotes;
        c.NoteText = note;

        QStringList found;
        // Systems are tested in load order, which is the order of every expected list.
        for (const auto& line : G().Universe().Systems)
            if (SystemMatches(*line.Object, c))
                found << line.Object->Name;
        QCOMPARE(found, expected);
    }

    // Before any search the status reads "no results"; once a search has run it counts results,
    // with "result" singular for one.
    void nameBoxesEmptyEachOther()
    {
        QCOMPARE(Form->windowTitle(), QString("System Search"));
        QCOMPARE(Form->Controls().searchStatus->text(), QString("no results"));
        Form->Controls().edConst->setText("A-");
        // Typing in one name box clears the others, even when one letter alone finds nothing.
        Form->Controls().edSystem->setText("A");
        QCOMPARE(Form->Controls().edConst->text(), QString());
        QCOMPARE(Form->Controls().searchStatus->text(), QString("search returned no results"));
        Form->Controls().edSystem->setText("Al");
        QCOMPARE(ColumnTexts(Form->Controls().SystemList, 0),
                 (QStringList{"Alpha1", "Alpha2", "Alpha3"}));
        QCOMPARE(Form->Controls().searchStatus->text(), QString("search returned 3 results"));
        Form->Controls().edSystem->setText("Alpha2");
        QCOMPARE(Form->Controls().searchStatus->text(), QString("search returned 1 result"));

        Form->Controls().edRegion->setText("bet");
        QCOMPARE(Form->Controls().edSystem->text(), QString());
        QCOMPARE(ColumnTexts(Form->Controls().SystemList, 0), (QStringList{"Beta1", "Beta2"}));
        QCOMPARE(ColumnTexts(Form->Controls().SystemList, 1), (QStringList{"-0.3", "0.6"}));
        QCOMPARE(ColumnTexts(Form->Controls().SystemList, 2), (QStringList{"B-One", "B-One"}));
        QCOMPARE(ColumnTexts(Form->Controls().SystemList, 3), (QStringList{"Beta", "Beta"}));
        // The note column shows a line break as a space.
        QCOMPARE(ColumnTexts(Form->Controls().SystemList, 4),
                 (QStringList{"", "Ice belt second line"}));
        QCOMPARE(Form->Controls().searchStatus->text(), QString("search returned 2 results"));
    }

    // Opening the Group tab starts on Any group, listing every system in a group; ticking a group
    // switches to membership.
    void groupTabSwitchesToMembership()
    {
        Form->Controls().PageControl->setCurrentWidget(Form->Controls().tabGroup);
        QVERIFY(Form->Controls().rbAnyGroup->isChecked());
        QCOMPARE(ColumnTexts(Form->Controls().SystemList, 0), (QStringList{"Alpha1", "Beta1"}));
        QCOMPARE(Form->Controls().cbGroups->count(), G().Universe().Groups.Count());

        Check("Ore", true);
        QVERIFY(Form->Controls().rbGroupMember->isChecked());
        QCOMPARE(ColumnTexts(Form->Controls().SystemList, 0), QStringList{"Alpha1"});
        Check("Home", true);
        QCOMPARE(ColumnTexts(Form->Controls().SystemList, 0), (QStringList{"Alpha1", "Beta1"}));
        // Changing the AND/OR box switches back to membership even after Any group was clicked.
        Form->Controls().rbAnyGroup->click();
        Form->Controls().cbAndOr->setCurrentText("AND");
        QVERIFY(Form->Controls().rbGroupMember->isChecked());
        QCOMPARE(ColumnTexts(Form->Controls().SystemList, 0), QStringList{"Alpha1"});

        // A refill after the model's groups were reloaded keeps the checks.
        Form->FillGroups();
        QCOMPARE(Form->Criteria().CheckedGroups.size(), 2);
        Check("Home", false);
        Check("Ore", false);
        QCOMPARE(Form->Controls().searchStatus->text(), QString("search returned no results"));
    }

    // The Notes tab starts with all notes, listing the three systems that have one; typing a
    // fragment switches to containing.
    void noteTextSwitchesToContaining()
    {
        Form->Controls().PageControl->setCurrentWidget(Form->Controls().tabNotes);
        QCOMPARE(Form->Controls().SystemList->topLevelItemCount(), 3);
        Form->Controls().edNote->setText("ice");
        QVERIFY(Form->Controls().rbNoteText->isChecked());
        QCOMPARE(ColumnTexts(Form->Controls().SystemList, 0), (QStringList{"Alpha3", "Beta2"}));
        Form->Controls().rbAllNotes->click();
        QCOMPARE(Form->Controls().SystemList->topLevelItemCount(), 3);
    }

    void selectingARowShowsItsSystem()
    {
        Form->Controls().edSystem->setText("Beta");
        // The search lists Beta1 then Beta2, so selecting row 1 shows Beta2 in the inspector.
        Form->Controls().SystemList->topLevelItem(1)->setSelected(true);
        QCOMPARE(Props->ShownSystem(), Sys("Beta2"));
    }

    void popupMenu()
    {
        Form->Controls().edSystem->setText("Alpha");
        // With no row selected, the popup leaves the map selection alone and hides the route
        // items; Select on map stays.
        Form->PopupMenu1Popup();
        QCOMPARE(G().Input().SelectedSystem, nullptr);
        QVERIFY(!Form->Controls().SetAsStart->isVisible() &&
                !Form->Controls().SetAsFinish->isVisible() &&
                !Form->Controls().AddAsWaypoint->isVisible());
        QVERIFY(Form->Controls().SelectOnMap->isVisible());

        Form->Controls().SystemList->topLevelItem(1)->setSelected(true);
        // With a row selected, opening the popup makes its system the map selection and puts its
        // name in each route item's text.
        Form->PopupMenu1Popup();
        QCOMPARE(G().Input().SelectedSystem, Sys("Alpha2"));
        QVERIFY(Form->Controls().SetAsStart->isVisible());
        QCOMPARE(Form->Controls().SetAsStart->text(), QString("set Alpha2 as route start"));
        QCOMPARE(Form->Controls().SetAsFinish->text(), QString("set Alpha2 as route finish"));
        QCOMPARE(Form->Controls().AddAsWaypoint->text(), QString("add Alpha2 as route waypoint"));
        QCOMPARE(Form->Controls().SelectOnMap->text(), QString("Select on map"));
        Form->Controls().SetAsStart->trigger();
        Form->Controls().SetAsFinish->trigger();
        Form->Controls().AddAsWaypoint->trigger();
        QCOMPARE(Planner.Calls, (QStringList{"start Alpha2", "finish Alpha2", "waypoint Alpha2"}));

        // Without a planner the route items stay hidden even with a row selected.
        Form->SetRoutePlanner(nullptr);
        Form->PopupMenu1Popup();
        QVERIFY(!Form->Controls().SetAsStart->isVisible());
    }

    void selectOnMap()
    {
        Form->Controls().edSystem->setText("Beta1");
        // Host().Selected records each map selection, so an unchanged size proves nothing was
        // selected.
        const int selections = App->Host().Selected.size();
        Form->SelectOnMapClick(); // no row selected: nothing
        QCOMPARE(App->Host().Selected.size(), selections);

        Form->Controls().SystemList->topLevelItem(0)->setSelected(true);
        G().View().ResetView();
        // A double-click selects the row's system on the map and zooms the view onto it, as
        // checked below.
        Form->SystemListDblClick();
        QCOMPARE(App->Host().Selected.last(), Sys("Beta1"));
        QCOMPARE(G().Input().SelectedSystem, Sys("Beta1"));
        const TIntRect view = G().View().ViewRect;
        QVERIFY(view.Right - view.Left <= TMapView::MaxSystemZoomWidth);
        QVERIFY(view.Left <= Sys("Beta1")->MapX && Sys("Beta1")->MapX <= view.Right);
    }

    void keyboard()
    {
        // Enter in a box: the search runs and the first row is selected on
        // the map, as a double-click on it would.
        Form->show();
        // Focusing the search box brings the System tab forward.
        Form->FocusSearchBox();
        QCOMPARE(Form->Controls().PageControl->currentWidget(), Form->Controls().tabSystem);
        QTest::keyClicks(Form->Controls().edRegion, "beta");
        QTest::keyClick(Form->Controls().edRegion, Qt::Key_Return);
        QCOMPARE(Form->Controls().SystemList->topLevelItemCount(), 2);
        QCOMPARE(G().Input().SelectedSystem, Sys("Beta1"));
        QCOMPARE(App->Host().Selected.last(), Sys("Beta1"));

        // Enter in the list: the selected row.
        Form->Controls().SystemList->setCurrentItem(Form->Controls().SystemList->topLevelItem(1));
        // Key_Enter is handled like Return here, acting on the current row.
        QTest::keyClick(Form->Controls().SystemList, Qt::Key_Enter);
        QCOMPARE(G().Input().SelectedSystem, Sys("Beta2"));
    }

    // No click keeps load order. Security sorts as a number: -0.3, 0.5, 0.6, 1.0 gives Beta1,
    // Alpha2, Beta2, Alpha1 ascending, reversed by a second click.
    void headerClickSorts_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("order");
        // Load order first; security as a number (-0.3 lowest), text columns
        // without regard to case.
        QTest::newRow("no click: load order")
            << -1 << 0 << QStringList{"Alpha1", "Alpha2", "Beta1", "Beta2"};
        QTest::newRow("security up") << 1 << 1 << QStringList{"Beta1", "Alpha2", "Beta2", "Alpha1"};
        QTest::newRow("security down")
            << 1 << 2 << QStringList{"Alpha1", "Beta2", "Alpha2", "Beta1"};
        QTest::newRow("name down") << 0 << 2 << QStringList{"Beta2", "Beta1", "Alpha2", "Alpha1"};
    }

    void headerClickSorts()
    {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, order);
        Form->show();
        QHeaderView* header = Form->Controls().SystemList->header();
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, 5));
        // The search runs after the clicks, so the result shows that new results take the order
        // already chosen.
        Form->Controls().edConst->setText(
            "ne"); // A-One and B-One; a new search keeps the order chosen
        QStringList names;
        for (int i = 0; i < Form->Controls().SystemList->topLevelItemCount(); ++i)
            names << Form->Controls().SystemList->topLevelItem(i)->text(0);
        QCOMPARE(names, order);
    }

    // Last but one: the reload drops the in-memory edits of initTestCase.
    void groupsFollowAReload()
    {
        Form->Controls().PageControl->setCurrentWidget(Form->Controls().tabGroup);
        Check("Ore", true);
        {
            // Adds a group straight to custom.db, so the reload has a new one to list.
            TQuery q(App->Custom(), "insert into groups values (5, 'Moons', '')");
            q.Execute();
        }
        G().Reload();
        // Reload empties the lists at once and loads in the background, so the test waits up to
        // twenty seconds for it to finish.
        QCOMPARE(Form->Controls().cbGroups->count(), 0); // nothing points at freed records
        QCOMPARE(Form->Controls().SystemList->topLevelItemCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(G().Universe().Loader().LoadComplete, 20000);
        QCOMPARE(Form->Controls().cbGroups->count(), G().Universe().Groups.Count());
        QCOMPARE(Form->Controls().cbGroups->findItems("Moons", Qt::MatchExactly).size(), 1);
        // The tick survives, on the record read anew.
        QCOMPARE(Form->Criteria().CheckedGroups, QList<const Tgroup*>{Group("Ore")});
        // Clicking membership with the carried tick finds only Alpha1, since Beta1's Home
        // membership from initTestCase was dropped by the reload.
        Form->Controls().rbGroupMember->click();
        QCOMPARE(ColumnTexts(Form->Controls().SystemList, 0), QStringList{"Alpha1"});
        Check("Ore", false);
    }

    void screenshot()
    {
        Form->resize(560, 380);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        Form->Controls().edSystem->setText("a");
        // Typing in the region box clears the system box, so the picture shows the systems of
        // region Alpha.
        Form->Controls().edRegion->setText("al");
        const QString dir = ShotsFolder();
        if (dir.isEmpty())
            QSKIP("set CORVANE_SHOTS to a folder to save window pictures");
        const QString path = QDir(dir).filePath("system-search.png");
        QVERIFY(Form->grab().save(path));
        Form->Controls().PageControl->setCurrentWidget(Form->Controls().tabGroup);
        Check("Home", true);
        QVERIFY(Form->grab().save(QFileInfo(path).path() + "/system-search-groups.png"));
        qInfo("window pictures in %s", qPrintable(QFileInfo(path).path()));
    }
};

QTEST_MAIN(TestSystemSearch)
#include "tst_systemsearch.moc"
