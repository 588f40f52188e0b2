// The agent and station searches on a small universe: the statements against
// hand-checked answers, names searched as plain text, jump counts, the sort
// rules, "My Stations", and corvane-cli agents / stations giving the same.
#include "clirun.h"
#include "db/userstore.h"
#include "fixtureuniverse.h"
#include "map/galaxy.h"
#include "model/recordsearch.h"
#include "recordinghost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

namespace {

// Returns a sorted copy, so that a test compares the set of names found and not the order the
// search produced. The expected lists in the data tables are written in this same order.
QStringList Sorted(QStringList Names)
{
    Names.sort();
    return Names;
}

} // namespace

// Every test shares one universe folder, built once in Dir, and one opened App. The command-line
// runs point --home at the same folder, so they read the same map and custom databases. QtTest
// runs the private slots in the order they are declared. MyStationsRows writes notes and office
// links and clears them again before the CLI tests run.
class TestRecordSearch : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    // Owned here and opened once in initTestCase. G() dereferences it without a check, so no test
    // may run after cleanupTestCase has reset it.
    std::unique_ptr<TRecordedApp> App;
    TGalaxy& G() { return App->Galaxy(); }

    QStringList AgentNames(const TAgentCriteria& Criteria, TSystem* Reference = nullptr)
    {
        const auto statement = AgentStatement(Criteria);
        if (!statement)
            return {QStringLiteral("<none>")};
        QStringList names;
        for (const TAgentRow& row :
             SearchAgents(G().Universe(), G().Router(), *statement, Reference))
            names << row.Agent->Name;
        return Sorted(names);
    }
    // Service IDs go to SearchStations apart from the statement, as well as inside the criteria.
    // No reference system is given, so no jump counts are computed.
    QStringList StationNames(const TStationCriteria& Criteria)
    {
        const auto statement = StationStatement(Criteria);
        if (!statement)
            return {QStringLiteral("<none>")};
        QStringList names;
        for (const TStationRow& row :
             SearchStations(G().Universe(), G().Router(), *statement, Criteria.ServiceIDs, nullptr))
            names << row.Station->Name;
        return Sorted(names);
    }

private slots:
    // Writes a universe folder built from the stations_map.sql fixture into the temporary
    // directory, then opens its map.db and custom.db, with an empty third path. On failure the
    // app's own error text is printed.
    void initTestCase()
    {
        QVERIFY(MakeUniverseFolder(Dir.path(), "stations_map.sql", QString()));
        App = std::make_unique<TRecordedApp>();
        QVERIFY2(App->Open({Dir.filePath("map.db"), Dir.filePath("custom.db"), QString()}),
                 qPrintable(App->Error()));
    }
    // Resets the app explicitly, while the temporary directory still exists, so every handle on
    // its files is released first.
    void cleanupTestCase() { App.reset(); }

    // The order here is the run order. MyStationsRows must come after the pure search tests and
    // undo its changes before the CLI tests, whose expected output has no notes or groups.
    void Agents_data();
    void Agents();
    void Stations_data();
    void Stations();
    void StatementHoldsNoUserText();
    void Standing_data();
    void Standing();
    void JumpsAndSorting();
    void MyStationsRows();
    void CliAgents();
    void CliStations();
    void CliBadInput_data();
    void CliBadInput();
};

// One column per agent criterion. An id of 0 means "not chosen" (see Id), and an empty comparison
// text means "any" (see Op). Every expected list is in sorted order, because AgentNames sorts what
// it finds.
void TestRecordSearch::Agents_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("faction");
    QTest::addColumn<int>("corporation");
    QTest::addColumn<int>("division");
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("constellation");
    QTest::addColumn<QString>("level"); // "" or "=4", ">3" ...
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("standing");
    QTest::addColumn<int>("implant");
    QTest::addColumn<bool>("useOr");
    QTest::addColumn<QStringList>("found");

    const QStringList none{"<none>"};
    // newRow returns a reference, and a lambda declared with plain auto would drop it. The lambda
    // therefore returns the address, and each row is written as *row(tag) << ....
    auto row = [](const char* Tag) { return &QTest::newRow(Tag); };
    *row("nothing chosen") << "" << 0 << 0 << 0 << 0 << 0 << ""
                           << ""
                           << ""
                           << "" << 0 << false << none;
    *row("name, any case") << "home" << 0 << 0 << 0 << 0 << 0 << ""
                           << ""
                           << ""
                           << "" << 0 << false << QStringList{"Aiko Home", "Hana Home"};
    *row("percent is plain text") << "%" << 0 << 0 << 0 << 0 << 0 << ""
                                  << ""
                                  << ""
                                  << "" << 0 << false << QStringList{"Fumi 50%_off"};
    *row("underscore is plain text") << "_" << 0 << 0 << 0 << 0 << 0 << ""
                                     << ""
                                     << ""
                                     << "" << 0 << false << QStringList{"Fumi 50%_off"};
    *row("SQL in the name") << "x' OR '1'='1" << 0 << 0 << 0 << 0 << 0 << ""
                            << ""
                            << ""
                            << "" << 0 << false << QStringList{};
    *row("faction") << "" << 500001 << 0 << 0 << 0 << 0 << ""
                    << ""
                    << ""
                    << "" << 0 << false
                    << QStringList{"Aiko Home", "Beni Near", "Dara Far", "Fumi 50%_off",
                                   "Hana Home"};
    *row("faction without corporations") << "" << 500002 << 0 << 0 << 0 << 0 << ""
                                         << ""
                                         << ""
                                         << "" << 0 << false << QStringList{};
    *row("level AND faction") << "" << 500001 << 0 << 0 << 0 << 0 << ">3"
                              << ""
                              << ""
                              << "" << 0 << false << QStringList{"Aiko Home", "Hana Home"};
    // The faction table's join stays outside the OR: only agents of some
    // faction's corporations are found at all.
    *row("level OR empty faction") << "" << 500002 << 0 << 0 << 0 << 0 << ">3"
                                   << ""
                                   << ""
                                   << "" << 0 << true << QStringList{"Aiko Home", "Hana Home"};
    *row("division AND level") << "" << 0 << 0 << 1 << 0 << 0 << "=4"
                               << ""
                               << ""
                               << "" << 0 << false
                               << QStringList{"Aiko Home", "Cato Mid", "Eiji Island", "Hana Home"};
    *row("region") << "" << 0 << 0 << 0 << 10000001 << 0 << ""
                   << ""
                   << ""
                   << "" << 0 << false
                   << QStringList{"Aiko Home", "Beni Near", "Cato Mid", "Fumi 50%_off",
                                  "Hana Home"};
    *row("constellation") << "" << 0 << 0 << 0 << 0 << 20000003 << ""
                          << ""
                          << ""
                          << "" << 0 << false << QStringList{"Dara Far", "Eiji Island"};
    *row("security above") << "" << 0 << 0 << 0 << 0 << 0 << ""
                           << ">0.4"
                           << ""
                           << "" << 0 << false
                           << QStringList{"Aiko Home", "Beni Near", "Eiji Island", "Fumi 50%_off",
                                          "Hana Home"};
    *row("security equals") << "" << 0 << 0 << 0 << 0 << 0 << ""
                            << "=0.5"
                            << ""
                            << "" << 0 << false << QStringList{"Beni Near"};
    // Mid's 0.35 is listed as 0.3: equality compares what the list shows.
    *row("security equals the shown value") << "" << 0 << 0 << 0 << 0 << 0 << ""
                                            << "=0.3"
                                            << ""
                                            << "" << 0 << false << QStringList{"Cato Mid"};
    *row("security below zero") << "" << 0 << 0 << 0 << 0 << 0 << ""
                                << "<0.0"
                                << ""
                                << "" << 0 << false << QStringList{"Dara Far"};
    *row("quality") << "" << 0 << 0 << 0 << 0 << 0 << ""
                    << ""
                    << "=20"
                    << "" << 0 << false << QStringList{"Beni Near"};
    *row("standing below") << "" << 0 << 0 << 0 << 0 << 0 << ""
                           << ""
                           << ""
                           << "<1.5" << 0 << false << QStringList{"Beni Near"};
    *row("standing above") << "" << 0 << 0 << 0 << 0 << 0 << ""
                           << ""
                           << ""
                           << ">5.99" << 0 << false
                           << QStringList{"Aiko Home", "Cato Mid", "Eiji Island", "Hana Home"};
    *row("implant") << "" << 0 << 0 << 0 << 0 << 0 << ""
                    << ""
                    << ""
                    << "" << 10 << false << QStringList{"Hana Home"};
    *row("region OR name") << "Beni" << 0 << 0 << 0 << 10000002 << 0 << ""
                           << ""
                           << ""
                           << "" << 0 << true
                           << QStringList{"Beni Near", "Dara Far", "Eiji Island"};
    *row("corporation AND region")
        << "" << 0 << 1000002 << 0 << 10000001 << 0 << ""
        << ""
        << ""
        << "" << 0 << false << QStringList{"Beni Near", "Fumi 50%_off", "Hana Home"};
}

namespace {

// Splits a comparison such as ">3" into its operator and its number. For ">3", op becomes the
// "greater" operator and Value becomes 3. When the text does not split, for example the empty
// text, op stays Any and Value keeps whatever it held before.
TCompareOp Op(const QString& Text, double& Value)
{
    TCompareOp op = TCompareOp::Any;
    QString number;
    if (SplitComparison(Text, op, number))
        Value = number.toDouble();
    return op;
}

// 0 stands for "no choice" and becomes an empty optional. Any other id is passed on as it is, so
// no real record may have id 0.
std::optional<int32_t> Id(int Value)
{
    return Value ? std::optional<int32_t>(Value) : std::nullopt;
}

} // namespace

// Turns one data row into TAgentCriteria and compares the sorted names found.
void TestRecordSearch::Agents()
{
    QFETCH(QString, name);
    QFETCH(int, faction);
    QFETCH(int, corporation);
    QFETCH(int, division);
    QFETCH(int, region);
    QFETCH(int, constellation);
    QFETCH(QString, level);
    QFETCH(QString, security);
    QFETCH(QString, quality);
    QFETCH(QString, standing);
    QFETCH(int, implant);
    QFETCH(bool, useOr);
    QFETCH(QStringList, found);

    TAgentCriteria c;
    c.Name = name;
    c.FactionID = Id(faction);
    c.CorporationID = Id(corporation);
    c.DivisionID = Id(division);
    c.RegionID = Id(region);
    c.ConstellationID = Id(constellation);
    // One scratch double serves both integer criteria, Level and Quality, which are truncated to
    // int32_t. If the level is ">3" and the quality is empty, Quality is left at 3, but QualityOp
    // stays Any.
    double value = 0;
    c.LevelOp = Op(level, value);
    c.Level = int32_t(value);
    // Security and Standing are doubles in the criteria, so they are parsed straight into their
    // fields.
    c.SecurityOp = Op(security, c.Security);
    c.QualityOp = Op(quality, value);
    c.Quality = int32_t(value);
    c.StandingOp = Op(standing, c.Standing);
    c.ImplantID = Id(implant);
    c.Or = useOr;
    QCOMPARE(AgentNames(c), found);
}

// Services are given as ids. The "services stay AND under OR" row checks that chosen services
// narrow the result even when the other criteria are joined with OR. There "home" OR region South
// alone finds four stations; adding service 1 keeps two of them.
void TestRecordSearch::Stations_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("corporation");
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QList<int>>("services");
    QTest::addColumn<bool>("useOr");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("nothing chosen")
        << "" << 0 << 0 << "" << QList<int>{} << false << QStringList{"<none>"};
    QTest::newRow("two services, nothing else")
        << "" << 0 << 0 << "" << QList<int>{1, 4} << false
        << QStringList{"Home I - Kaalakiota Plant", "Island Outpost",
                       "Mid V - Indie \"Quoted\" Hub"};
    QTest::newRow("one service") << "" << 0 << 0 << "" << QList<int>{4} << false
                                 << QStringList{"Far - Ümlaut Station", "Home I - Kaalakiota Plant",
                                                "Home II - Lai Dai 100% Depot", "Island Outpost",
                                                "Mid V - Indie \"Quoted\" Hub"};
    QTest::newRow("percent") << "%" << 0 << 0 << "" << QList<int>{} << false
                             << QStringList{"Home II - Lai Dai 100% Depot"};
    QTest::newRow("underscore") << "_" << 0 << 0 << "" << QList<int>{} << false
                                << QStringList{"Near I - Lai_Dai Works"};
    QTest::newRow("double quotes") << "\"Quoted\"" << 0 << 0 << "" << QList<int>{} << false
                                   << QStringList{"Mid V - Indie \"Quoted\" Hub"};
    QTest::newRow("backslash") << "\\" << 0 << 0 << "" << QList<int>{} << false << QStringList{};
    QTest::newRow("non-ASCII letter")
        << "Ümlaut" << 0 << 0 << "" << QList<int>{} << false << QStringList{"Far - Ümlaut Station"};
    QTest::newRow("name OR region")
        << "home" << 0 << 10000002 << "" << QList<int>{} << true
        << QStringList{"Far - Ümlaut Station", "Home I - Kaalakiota Plant",
                       "Home II - Lai Dai 100% Depot", "Island Outpost"};
    QTest::newRow("services stay AND under OR")
        << "home" << 0 << 10000002 << "" << QList<int>{1} << true
        << QStringList{"Home I - Kaalakiota Plant", "Island Outpost"};
    QTest::newRow("region AND service") << "" << 0 << 10000001 << "" << QList<int>{2} << false
                                        << QStringList{"Near I - Lai_Dai Works"};
    QTest::newRow("security below")
        << "" << 0 << 0 << "<0.5" << QList<int>{} << false
        << QStringList{"Far - Ümlaut Station", "Mid V - Indie \"Quoted\" Hub"};
    QTest::newRow("security equals the shown value")
        << "" << 0 << 0 << "=0.3" << QList<int>{} << false
        << QStringList{"Mid V - Indie \"Quoted\" Hub"};
    QTest::newRow("corporation") << "" << 1000003 << 0 << "" << QList<int>{} << false
                                 << QStringList{"Island Outpost", "Mid V - Indie \"Quoted\" Hub"};
}

void TestRecordSearch::Stations()
{
    QFETCH(QString, name);
    QFETCH(int, corporation);
    QFETCH(int, region);
    QFETCH(QString, security);
    QFETCH(QList<int>, services);
    QFETCH(bool, useOr);
    QFETCH(QStringList, found);
    TStationCriteria c;
    c.Name = name;
    c.CorporationID = Id(corporation);
    c.RegionID = Id(region);
    c.SecurityOp = Op(security, c.Security);
    // Each chosen service becomes one id in the criteria. The empty list means that services do
    // not filter at all.
    for (int s : services)
        c.ServiceIDs << s;
    c.Or = useOr;
    QCOMPARE(StationNames(c), found);
}

// The user's values must reach the database only as bound values, never inside the SQL text. The
// check looks for each piece of the name, the level and the standing in Sql.
void TestRecordSearch::StatementHoldsNoUserText()
{
    TAgentCriteria a;
    a.Name = QStringLiteral("O'Neil\"; drop table agents; --");
    a.LevelOp = TCompareOp::Greater;
    a.Level = 31337;
    a.StandingOp = TCompareOp::Less;
    a.Standing = 4.25;
    const auto agent = AgentStatement(a);
    QVERIFY(agent);
    for (const char* piece : {"O'Neil", "drop", "31337", "425"})
        QVERIFY2(!agent->Sql.contains(QLatin1String(piece)), piece);
    // The name is wrapped in % for a contains match, with its quote and semicolon kept as they
    // were. The standing 4.25 is bound as the integer 425, that is, scaled by 100. The level 31337
    // is bound unchanged.
    QCOMPARE(agent->Values, (QVariantList{QStringLiteral("%O'Neil\"; drop table agents; --%"),
                                          qint64(31337), qint64(425)}));
    TStationCriteria s;
    s.Name = QStringLiteral("a%b");
    const auto station = StationStatement(s);
    QVERIFY(!station->Sql.contains(QLatin1String("a%b")));
    // A % typed in a station name is escaped with a backslash, so it matches a literal percent.
    // "a%b" is bound as "%a\%b%".
    QCOMPARE(station->Values, QVariantList{QStringLiteral("%a\\%b%")});
}

// typed is the text handed to ParseStanding. corrected is what that same string must read
// afterwards. value is the number it must parse to.
void TestRecordSearch::Standing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("corrected");
    // NaN marks the rows where ParseStanding must return no value at all.
    QTest::addColumn<double>("value"); // NaN: not a number
    QTest::newRow("point") << "1.5"
                           << "1.5" << 1.5;
    QTest::newRow("comma for the decimal mark") << "1,5"
                                                << "1.5" << 1.5;
    QTest::newRow("negative") << "-0.25"
                              << "-0.25" << -0.25;
    QTest::newRow("word") << "abc"
                          << "abc" << qQNaN();
    QTest::newRow("empty") << ""
                           << "" << qQNaN();
}

void TestRecordSearch::Standing()
{
    QFETCH(QString, typed);
    QFETCH(QString, corrected);
    QFETCH(double, value);
    // Sets the default locale to C, so the decimal mark the parser expects does not depend on the
    // machine running the test.
    QLocale::setDefault(QLocale::c());
    const std::optional<double> parsed = ParseStanding(typed);
    // typed is passed to ParseStanding as an lvalue. This comparison therefore requires the parser
    // to rewrite the text in place, for example "1,5" to "1.5", and to leave text it cannot parse
    // as it was.
    QCOMPARE(typed, corrected);
    if (qIsNaN(value))
        QVERIFY(!parsed);
    else
        QCOMPARE(*parsed, value);
}

// Region North OR constellation S-One selects all seven agents, measured from Home. In the Jumps
// column, "0" means the agent is in the reference system itself and "-" means no route (Island).
// With no reference, the cell is a single space.
void TestRecordSearch::JumpsAndSorting()
{
    TAgentCriteria c;
    c.RegionID = 10000001;
    c.Or = true;
    c.ConstellationID = 20000003; // everything loaded: North or S-One
    TSystem* home = G().Universe().FindSystemByName("Home");
    std::vector<TAgentRow> rows =
        SearchAgents(G().Universe(), G().Router(), *AgentStatement(c), home);
    QCOMPARE(int(rows.size()), 7);
    QMap<QString, QString> cells;
    for (const TAgentRow& row : rows)
        cells[row.Agent->Name] = AgentCell(row, "Jumps");
    QCOMPARE(cells["Aiko Home"], "0");
    QCOMPARE(cells["Beni Near"], "1");
    QCOMPARE(cells["Dara Far"], "3");
    QCOMPARE(cells["Eiji Island"], "-");

    // Sorts rows in place with CompareAgentRows; a descending sort flips the sign of the
    // comparison. Because the sort is stable and rows stays reordered, ties keep the order left by
    // the previous call. "-" sorts after every number ascending and before them descending, so no
    // route counts as the greatest value.
    auto order = [&](const QString& Caption, bool Ascending) {
        std::stable_sort(rows.begin(), rows.end(), [&](const TAgentRow& a, const TAgentRow& b) {
            const int r = CompareAgentRows(a, b, Caption);
            return Ascending ? r < 0 : r > 0;
        });
        QStringList cells;
        for (const TAgentRow& row : rows)
            cells << AgentCell(row, Caption);
        return cells;
    };
    QCOMPARE(order("Jumps", true), (QStringList{"0", "0", "0", "1", "2", "3", "-"}));
    QCOMPARE(order("Jumps", false), (QStringList{"-", "3", "2", "1", "0", "0", "0"}));
    QCOMPARE(order("Lvl", false), (QStringList{"4", "4", "4", "4", "3", "2", "1"}));
    QCOMPARE(order("Req St", true).first(), "1.00");
    QCOMPARE(order("System", true),
             (QStringList{"Far", "Home", "Home", "Home", "Island", "Mid", "Near"}));
    // Every row's Notes cell is equal, so the stable sort moves nothing; only the row count is
    // checked.
    QCOMPARE(order("Notes", true).size(), 7); // every row equal: nothing moves

    // Without a reference: blank cells, and the order stays as it was.
    const std::vector<TAgentRow> blank =
        SearchAgents(G().Universe(), G().Router(), *AgentStatement(c), nullptr);
    for (const TAgentRow& row : blank)
        QCOMPARE(AgentCell(row, "Jumps"), " ");

    // Station rows: texts compare without case; an unknown corporation is
    // "unknown".
    TStationRow a{G().Universe().StationByID(60000001), 0},
        b{G().Universe().StationByID(60000005), NoRoute};
    // a has 0 jumps and b has NoRoute. Comparing them by Jumps gives -1, so no route sorts after a
    // real count. By Sec, b (-0.2) sorts before a.
    QCOMPARE(CompareStationRows(a, b, "Region"), -1); // North < South
    QCOMPARE(CompareStationRows(a, b, "Jumps"), -1);
    QCOMPARE(CompareStationRows(b, a, "Sec"), -1);
    QCOMPARE(StationCell(b, "Region"), "South");
    QCOMPARE(StationCell(b, "Sec"), "-0.2");
}

// Writes two office groups, given colours 255 and 0xff0000, together with notes and station
// offices, into the user store, then reloads the groups. The groups are also attached to the
// in-memory stations by hand, because MyStations reads the stations' OfficeGroups. A station with
// only a note, or only a group, still gets a row. An empty field is shown as " ", and groups keep
// the order they were attached in, "Red, Blue".
void TestRecordSearch::MyStationsRows()
{
    TUserStore& store = *G().Universe().UserStore;
    const int32_t red = store.AddOfficeGroup("Red", 255);
    const int32_t blue = store.AddOfficeGroup("Blue", 0xff0000);
    store.SaveStationNote(60000003, "buy here");
    store.SaveStationNote(60000001, "ore");
    store.SaveStationOffices(60000001, {red, blue});
    store.SaveStationOffices(60000005, {blue});
    G().ReloadOfficeGroups();
    G().Universe().StationByID(60000001)->OfficeGroups = {G().Universe().OfficeGroupByID(red),
                                                          G().Universe().OfficeGroupByID(blue)};
    G().Universe().StationByID(60000005)->OfficeGroups = {G().Universe().OfficeGroupByID(blue)};

    QStringList rows;
    for (const TMyStationRow& row : MyStations(G().Universe()))
        rows << QStringList{row.Station->System->Name, row.Station->Name, row.Groups, row.Note}
                    .join('|');
    QCOMPARE(rows, (QStringList{"Near|Near I - Lai_Dai Works| |buy here",
                                "Home|Home I - Kaalakiota Plant|Red, Blue|ore",
                                "Far|Far - Ümlaut Station|Blue| "}));
    // Undoes the links and notes so that later tests see the stations as they were loaded. The two
    // group records stay in the store.
    G().Universe().StationByID(60000001)->OfficeGroups.clear();
    G().Universe().StationByID(60000005)->OfficeGroups.clear();
    store.SaveStationNote(60000003, QString());
    store.SaveStationNote(60000001, QString());
}

// Run returns the exit status and captured stdout and stderr. Text output is a tab-separated
// header and rows on stdout, with the count reported on stderr. Near is one jump from Home, where
// both level 4 Security agents are. The JSON run gives --home after the other arguments, so the
// order of options does not matter.
void TestRecordSearch::CliAgents()
{
    // The player's question: level 4 security agents of the Caldari State
    // within reach of Near, nearest first.
    const QStringList args{"--faction", "Caldari State", "--level", "=4",     "--division",
                           "Security",  "--near",        "Near",    "--sort", "jumps"};
    const TRun text = Run(RunAgents, QStringList{"--home", Dir.path()} + args);
    QCOMPARE(text.Status, 0);
    QCOMPARE(text.Out, "Name\tFaction\tCorporation\tDivision\tLvl\tQ.\tJumps\tSystem\tSec\tReq St\n"
                       "Aiko Home\tCaldari State\tKaalakiota\tSecurity\t4\t0\t1\tHome\t1.0\t6.00\n"
                       "Hana Home\tCaldari State\tLai Dai\tSecurity\t4\t0\t1\tHome\t1.0\t6.00\n");
    QCOMPARE(text.Err, "search returned 2 agents\n");

    const TRun json = Run(RunAgents, args + QStringList{"--json", "--home", Dir.path()});
    QCOMPARE(json.Status, 0);
    const QJsonArray array = QJsonDocument::fromJson(json.Out.toUtf8()).array();
    QCOMPARE(array.size(), 2);
    const QJsonObject first = array[0].toObject();
    // keys() comes back alphabetical, so this pins the exact set of fields in each JSON object.
    QCOMPARE(first.keys(), (QStringList{"corporation", "division", "faction", "jumps", "level",
                                        "name", "quality", "security", "standing", "system"}));
    // The default of -9 makes a missing or non-integer "jumps" fail the check instead of reading
    // as 0.
    QCOMPARE(first["jumps"].toInt(-9), 1);
    QCOMPARE(first["level"].toInt(), 4);
    QCOMPARE(first["standing"].toDouble(), 6.0);
    QCOMPARE(first["security"].toDouble(), 1.0);

    // Without --near: null; unreachable: -1.
    const TRun island = Run(RunAgents, {"--home", Dir.path(), "--name", "Eiji", "--json"});
    // Without --near, "jumps" is null. With a reference that cannot reach Island, it is -1, where
    // the text output shows "-".
    QVERIFY(QJsonDocument::fromJson(island.Out.toUtf8()).array()[0].toObject()["jumps"].isNull());
    const TRun far =
        Run(RunAgents, {"--home", Dir.path(), "--name", "Eiji", "--near", "Home", "--json"});
    QCOMPARE(QJsonDocument::fromJson(far.Out.toUtf8()).array()[0].toObject()["jumps"].toInt(), -1);
}

// Sorting by jumps in descending order puts the unreachable Island Outpost first, as it does for
// agents. The three rows are the stations offering both named services.
void TestRecordSearch::CliStations()
{
    const TRun text =
        Run(RunStations, {"--service", "Bounty", "--service", "market", "--near", "Home", "--sort",
                          "jumps", "--descending", "--home", Dir.path()});
    QCOMPARE(text.Status, 0);
    QCOMPARE(text.Out, "Name\tRegion\tSystem\tJumps\tCorporation\tSec\n"
                       "Island Outpost\tSouth\tIsland\t-\tIndie Corp\t0.9\n"
                       "Mid V - Indie \"Quoted\" Hub\tNorth\tMid\t2\tIndie Corp\t0.3\n"
                       "Home I - Kaalakiota Plant\tNorth\tHome\t0\tKaalakiota\t1.0\n");
    // A name of "%" is plain text and matches only the station whose name has a percent sign.
    const TRun json = Run(RunStations, {"--home", Dir.path(), "--name", "%", "--json"});
    QCOMPARE(json.Status, 0);
    const QJsonObject row = QJsonDocument::fromJson(json.Out.toUtf8()).array()[0].toObject();
    QCOMPARE(row.keys(),
             (QStringList{"corporation", "jumps", "name", "region", "security", "system"}));
    QCOMPARE(row["name"].toString(), "Home II - Lai Dai 100% Depot");

    // Security equality on the shown value, as in the window; one is one.
    const TRun shown = Run(RunStations, {"--home", Dir.path(), "--security", "=0.3"});
    QCOMPARE(shown.Status, 0);
    QVERIFY2(shown.Out.contains("Mid V - Indie"), qPrintable(shown.Out));
    QCOMPARE(shown.Err, "search returned 1 station\n");
}

// stations picks the command to run. says is a piece of text that must appear on stderr. The "no
// criteria" row gives only --home, which is appended in CliBadInput.
void TestRecordSearch::CliBadInput_data()
{
    QTest::addColumn<bool>("stations");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("unknown faction")
        << false << QStringList{"--faction", "Nobody's"} << "unknown faction: Nobody's";
    QTest::newRow("comparison without operator")
        << false << QStringList{"--level", "4"} << "bad value for --level: 4";
    QTest::newRow("level not whole")
        << false << QStringList{"--level", ">3.5"} << "bad value for --level: >3.5";
    QTest::newRow("standing not a number")
        << false << QStringList{"--standing", "<abc"}
        << "bad value for --standing: <abc (write =4, >3 or <0.5)";
    QTest::newRow("unknown system")
        << false << QStringList{"--name", "a", "--near", "Nowhere"} << "unknown system: Nowhere";
    QTest::newRow("unknown column") << false << QStringList{"--name", "a", "--sort", "colour"}
                                    << "unknown column for --sort: colour";
    QTest::newRow("no criteria") << false << QStringList{} << "no search criteria selected";
    QTest::newRow("unknown service")
        << true << QStringList{"--service", "Cloning"} << "unknown service: Cloning";
    QTest::newRow("option of the other command")
        << true << QStringList{"--level", "=4"} << "unknown argument: --level";
}

// Each bad input must end with status 2, the given message on stderr and nothing at all on stdout.
// --home is appended after the bad arguments, so the error comes from them and not from a missing
// universe.
void TestRecordSearch::CliBadInput()
{
    QFETCH(bool, stations);
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    const TRun run =
        Run(stations ? RunStations : RunAgents, args + QStringList{"--home", Dir.path()});
    QCOMPARE(run.Status, 2);
    QVERIFY2(run.Err.contains(says), qPrintable(run.Err));
    QVERIFY(run.Out.isEmpty());
}

// Builds a main() that runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestRecordSearch)
#include "tst_recordsearch.moc"
