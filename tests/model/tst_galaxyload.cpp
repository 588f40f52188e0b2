// Loading the tiny fixture universe: records, links, lookups, the user's
// data, the background loaders and their failures.
#include "fixtureuniverse.h"

#include "db/userstore.h"
#include "dijkstra/dijkstra.h"
#include "library/errors.h"
#include "map/galaxy.h"
#include "recordinghost.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// One fixture universe is opened in initTestCase and shared by most slots, and QtTest runs the
// slots in the order they are declared, so later slots see what earlier ones changed:
// reloadGroupsKeepsIdentity deletes group 1 and renames group 0, and stationNotesRoundTrip writes
// notes. The slots that build their own temporary folder leave the shared app untouched.
class TestGalaxyLoad : public QObject {
    Q_OBJECT

private:
    // Declared before App, so it is destroyed after it: members are destroyed in reverse order,
    // and the app is gone before its files are removed.
    QTemporaryDir Dir;
    // Null until initTestCase runs, so G() and Sys() may only be called from the slots after it.
    std::unique_ptr<TRecordedApp> App;

    TGalaxy& G() { return App->Galaxy(); }
    // The lookup is exact: systemsAndLookups shows that "alpha1" returns nullptr where "Alpha1"
    // finds the system.
    TSystem* Sys(const char* name)
    {
        return G().Universe().FindSystemByName(QString::fromLatin1(name));
    }

    // Every path lies inside dir, so each app opened with these options reads and writes only its
    // own copies. The 20000 ms timeout matches the 20000 ms wait in reloadWhileLoadersRun.
    TAppOptions Options(const QString& dir) const
    {
        TAppOptions o;
        o.MapPath = QDir(dir).filePath(QStringLiteral("map.db"));
        o.CustomPath = QDir(dir).filePath(QStringLiteral("custom.db"));
        o.ColorsPath = QDir(dir).filePath(QStringLiteral("colors.cfg"));
        o.TimeoutMs = 20000;
        return o;
    }

private Q_SLOTS:
    // The map and custom databases are built from the two SQL scripts first. A failed Open prints
    // the app's own error text, and every later slot that calls G() depends on this step having
    // passed.
    void initTestCase()
    {
        QVERIFY(MakeUniverseFolder(Dir.path(), QStringLiteral("universe_map.sql"),
                                   QStringLiteral("universe_custom.sql")));
        App = std::make_unique<TRecordedApp>();
        QVERIFY2(App->Open(Options(Dir.path())), qPrintable(App->Error()));
    }

    // Checks the ID lookups on both sides of the loaded range and the invariants that tie each
    // system to its list position, its key, its region and its constellation.
    void systemsAndLookups()
    {
        // "Lost" names a region that does not exist and is not loaded.
        QCOMPARE(G().Universe().SystemCount, 5);
        QCOMPARE(G().Universe().Systems.Count(), 5);
        // An ID below the first loaded one throws, while a gap, an unloaded ID and an ID past the
        // end all return null; the test pins both behaviours.
        QVERIFY_THROWS_EXCEPTION(ECorvaneError, G().Universe().SystemByID(30000000));
        QCOMPARE(G().Universe().SystemByID(30000001), Sys("Alpha1"));
        QCOMPARE(G().Universe().SystemByID(30000006), nullptr); // a gap
        QCOMPARE(G().Universe().SystemByID(30000007), nullptr); // not loaded
        QCOMPARE(G().Universe().SystemByID(30000008), nullptr); // past the end
        QCOMPARE(Sys("alpha1"), nullptr);                       // names are case-sensitive
        // For each entry, ListIndex equals its position, the list's key is the decimal SystemID,
        // and the system appears in its region's and its constellation's Systems.
        for (int i = 0; i < G().Universe().Systems.Count(); ++i) {
            TSystem* s = G().Universe().Systems.Objects(i);
            QCOMPARE(s->ListIndex, i);
            QCOMPARE(G().Universe().Systems.Strings(i), QString::number(s->SystemID));
            QVERIFY(s->Region->Systems.contains(s));
            QVERIFY(s->Constellation->Systems.contains(s));
        }
        QCOMPARE(Sys("Alpha3")->Region->Name, QStringLiteral("Alpha"));
        QCOMPARE(G().Universe().Constellations.Count(), 4);
        // A constellation whose region was not loaded keeps a null Region rather than being
        // dropped, which is why four constellations are counted.
        QCOMPARE(G().Universe().ConstellationByID(20000004)->Region, nullptr);
    }

    // The faction reads show that a NULL value and empty text both become -1.
    void factionsAndColours()
    {
        QCOMPARE(Sys("Alpha1")->FactionID, 500001);
        QCOMPARE(Sys("Alpha2")->FactionID, -1); // NULL
        QCOMPARE(Sys("Alpha3")->FactionID, -1); // empty text
        QCOMPARE(G().Universe().ConstellationByID(20000001)->FactionName,
                 QStringLiteral("Caldari State"));
        QCOMPARE(G().Universe().ConstellationByID(20000003)->FactionID, -1);
        // A region without a colour of its own takes the "System" colour.
        QCOMPARE(G().Universe().RegionByID(10000001)->Color, TColor(0xFF8000));
        QCOMPARE(G().Universe().RegionByID(10000002)->Color, TColor(255));
        // Null security is red, high security green.
        QVERIFY((Sys("Beta1")->SecurityColorValue & 0xFF) > 0xF0);
        QVERIFY(((Sys("Beta1")->SecurityColorValue >> 8) & 0xFF) < 0x10);
        QVERIFY(((Sys("Alpha1")->SecurityColorValue >> 8) & 0xFF) > 0xF0);
    }

    void corporationsAndServices()
    {
        QStringList names;
        for (const auto& line : G().Universe().Corporations)
            names << line.Text;
        // The expected order puts the -1 "unknown" entry after the named corporations.
        QCOMPARE(names, (QStringList{"Alpha Corp", "beta corp", "zeta corp", "-1=unknown"}));
        QCOMPARE(G().Universe().CorporationByID(1000002)->Faction->Name,
                 QStringLiteral("Caldari State"));
        QCOMPARE(G().Universe().CorporationByID(1000001)->Faction, nullptr);
        QCOMPARE(G().Universe().CorporationByID(-1)->Faction, nullptr);

        QCOMPARE(G().Universe().MarketFacility->ServiceID, 8); // the "market" read last
        // Operation 2 carries services 1 and 4, so asking for 2 is false. An unknown operation
        // such as 42 gives false rather than an error.
        QVERIFY(G().Universe().OperationHasService(2, 4));     // services 1 + 4
        QVERIFY(!G().Universe().OperationHasService(2, 2));
        QVERIFY(!G().Universe().OperationHasService(42, 1));
        QCOMPARE(G().Universe().OperationServiceNames(G().Universe().OperationByID(2)),
                 QStringLiteral("Bounty\nMarket"));
        // HasMarket is found through the operation of a station, which is why Beta2, with no
        // stations, has none.
        QVERIFY(Sys("Alpha1")->HasMarket()); // its second station's operation
        QVERIFY(!Sys("Beta1")->HasMarket());
        QVERIFY(!Sys("Beta2")->HasMarket()); // no stations

        QCOMPARE(G().Universe().ImplantTypes.Count(), 1);
        QCOMPARE(G().Universe().Implants.Count(), 1); // the offer of an unknown implant is skipped
        QCOMPARE(G().Universe().ImplantTypeByID(10)->OfferCount, 1);
    }

    void stationsAndAgents()
    {
        QCOMPARE(G().Universe().Stations->Count(), 4);
        // A station whose system is not loaded is still listed (four stations), with a null
        // System.
        TStation* nowhere = G().Universe().StationByID(60000004);
        QVERIFY(nowhere);
        QCOMPARE(nowhere->System, nullptr);
        TStation* second = G().Universe().StationByID(60000002);
        // Corporation ID -1 gives the name "unknown" rather than a null corporation.
        QCOMPARE(second->GetCorporationName(), QStringLiteral("unknown"));
        QCOMPARE(second->Corporation->CorporationID, -1);
        QCOMPARE(Sys("Alpha1")->Stations.size(), 2);

        // The agent whose station is missing is not returned by the join.
        QCOMPARE(G().Universe().Agents->Count(), 2);
        QCOMPARE(G().Universe().AgentByID(3002), nullptr);
        TAgent* smith = G().Universe().AgentByID(3001);
        QCOMPARE(smith->System, Sys("Alpha1"));
        QCOMPARE(smith->Station->Agents, QList<TAgent*>{smith});
        QCOMPARE(smith->GetFactionName(), QStringLiteral("Caldari State"));
        QCOMPARE(smith->GetDivisionName(), QStringLiteral("Security"));
        QCOMPARE(smith->Note, QStringLiteral("trusted"));
        QVERIFY(smith->MyAgent);
        // A default agent with no links still answers the name getters with "unknown" and returns
        // a null faction.
        TAgent orphan;
        QCOMPARE(orphan.GetCorporationName(), QStringLiteral("unknown"));
        QCOMPARE(orphan.GetFactionName(), QStringLiteral("unknown"));
        QCOMPARE(orphan.GetFaction(), nullptr);
    }

    // Thresholds, notes, office colours and group names are read from the custom database into the
    // loaded objects.
    void userData()
    {
        // A membership of a group that no longer exists adds nothing.
        QCOMPARE(Sys("Alpha1")->Groups.size(), 2);
        QCOMPARE(Sys("Alpha2")->Note, QStringLiteral("second"));
        QCOMPARE(Sys("Alpha3")->Threshold(), BlockedThreshold);
        QCOMPARE(Sys("Beta1")->Threshold(), 10);
        QCOMPARE(Sys("Alpha1")->Threshold(), 1);
        TColor colour = 0;
        // OfficeGroupColor reports through its result whether a colour was found, and writes that
        // colour into its argument.
        QVERIFY(Sys("Alpha1")->OfficeGroupColor(colour));
        QCOMPARE(colour, TColor(255));
        QVERIFY(!Sys("Beta1")->OfficeGroupColor(colour));
        QCOMPARE(G().Universe().StationByID(60000002)->GetOfficeGroupNames(), QStringLiteral("HQ"));
    }

    // The path finder's graph mirrors the loaded jumps: one vertex per system, Data pointing back
    // at the system, and as many neighbours as the system has jumps.
    void jumpsAndGraph()
    {
        // Jumps to or from a system that is not loaded are not counted.
        QCOMPARE(G().Universe().Loader().JumpCount.load(), 10);
        QCOMPARE(Sys("Alpha1")->Jumps.size(), size_t(2));
        QVERIFY(Sys("Alpha1")->FindJump(Sys("Beta2")));
        QVERIFY(!Sys("Alpha1")->FindJump(Sys("Alpha3")));
        QCOMPARE(G().Router().PathFinder->VertexCount, 5u);
        QVERIFY(!G().Router().PathFinder->Busy);
        for (const auto& line : G().Universe().Systems) {
            TCustomVertex* v =
                G().Router().PathFinder->GetVertex(uint32_t(line.Object->VertexIndex));
            QCOMPARE(v->Data, static_cast<void*>(line.Object));
            QCOMPARE(v->NeighbourCount, uint32_t(line.Object->Jumps.size()));
        }
        QVERIFY(G().Universe().Loader().JumpsLoaded);
        // These three checks together show the background loaders finished and were handed over
        // exactly once.
        QVERIFY(G().Universe().Loader().LoadComplete);
        QCOMPARE(App->Host().LoadFinishedCalls, 1);
        QVERIFY(!App->Host().StartingCursor);
    }

    // The status texts and the timed log lines must appear in this order, with the system load
    // split into its query and processing steps.
    void statusAndLog()
    {
        const QStringList& status = App->Host().StatusTexts;
        QCOMPARE(status.first(), QStringLiteral("loading groups.."));
        QVERIFY(status.contains(QStringLiteral("loading systems..")));
        QVERIFY(status.contains(QStringLiteral("5 systems with 10 jumps loaded")));
        // The log is written newest first; the recorder keeps the calls in order.
        QStringList timed;
        for (const QString& line : App->Host().LogLines)
            if (line.contains(QLatin1String(" took ")))
                timed << line.section(QLatin1Char(' '), 0, -2);
        // The fixture's jumps to systems that are not loaded are named once.
        QCOMPARE(App->Host().LogLines.filter("3 jumps skipped").size(), 1);
        const QStringList expected{
            "load groups took",    "load factions took",    "load corporations took",
            "load divisions took", "load facilities took",  "load operations took",
            "load implants took",  "load regions took",     "load constellations took",
            " >system query took", " >system process took", "load systems took"};
        QCOMPARE(timed, expected);
        // The newest line ends in a time of the form 00:00.000, checked by the pattern.
        QVERIFY(App->Host().LogLines.first().contains(
            QRegularExpression("\\d\\d:\\d\\d\\.\\d\\d\\d$")));
    }

    // The custom database is edited directly, then ReloadGroups refreshes in place: group 0 keeps
    // the same object with the new name, group 1 disappears, and Alpha1's memberships drop from
    // two to one.
    void reloadGroupsKeepsIdentity()
    {
        Tgroup* home = G().Universe().GroupByID(0);
        QSqlQuery q(App->Custom().Database());
        QVERIFY(q.exec("delete from groups where ID = 1"));
        QVERIFY(q.exec("update groups set name = 'House' where ID = 0"));
        G().Universe().ReloadGroups();
        QCOMPARE(G().Universe().GroupByID(0), home);
        QCOMPARE(home->Name, QStringLiteral("House"));
        QCOMPARE(G().Universe().GroupByID(1), nullptr);
        QCOMPARE(Sys("Alpha1")->Groups, QList<Tgroup*>{home});
    }

    void stationNotesRoundTrip()
    {
        TStation* station = G().Universe().StationByID(60000001);
        QCOMPARE(station->GetNote(), QString());
        // Double quotes come back as single quotes, while semicolons, SQL words, the percent sign,
        // the backslash and non-ASCII letters are stored unchanged.
        station->SetNote(QStringLiteral("say \"hi\"; drop table stations; -- 100% ünïcode \\"));
        QCOMPARE(station->GetNote(),
                 QStringLiteral("say 'hi'; drop table stations; -- 100% ünïcode \\"));
        station->SetNote(QStringLiteral("second"));
        // Setting a second note replaces the first: the table holds one row for the station, not
        // two.
        QSqlQuery q(App->Custom().Database());
        QVERIFY(q.exec("select count(*) from stationNotes where stationID = 60000001") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        station->SetNote(QString());
        QCOMPARE(station->GetNote(), QString());
    }

    // With a single system the map extent shrinks to a point, Left equal to Right and Top equal to
    // Bottom. No custom script is given.
    void oneSystemUniverse()
    {
        QTemporaryDir dir;
        QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("one_system_map.sql"), QString()));
        TRecordedApp app;
        QVERIFY2(app.Open(Options(dir.path())), qPrintable(app.Error()));
        const TIntRect extent = app.Galaxy().Universe().MapExtent;
        QCOMPARE(extent.Left, extent.Right);
        QCOMPARE(extent.Top, extent.Bottom);
        QCOMPARE(app.Galaxy().Universe().SystemCount, 1);
    }

    // Each row drops one table. synchronous marks a table read in the step-by-step load; the other
    // rows fail inside the background loader named in the message.
    void failingStatements_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<QString>("message");
        QTest::newRow("divisions") << "divisions" << true << "loading the universe failed";
        QTest::newRow("jumps") << "jumps" << false << "jump loader failed";
        QTest::newRow("agents") << "agents" << false << "station loader failed";
    }

    void failingStatements()
    {
        QFETCH(QString, drop);
        QFETCH(bool, synchronous);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"), QString()));
        {
            // The map database keeps its catalogue check happy with an empty stand-in.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "drop");
            db.setDatabaseName(QDir(dir.path()).filePath("map.db"));
            QVERIFY(db.open());
            {
                QSqlQuery q(db);
                QVERIFY(q.exec(QStringLiteral("drop table %1").arg(drop)));
                // Only jumps gets a replacement table, so the failure comes from the jump loader's
                // query.
                if (drop == QLatin1String("jumps"))
                    QVERIFY2(q.exec("create table jumps (unused integer)"),
                             qPrintable(q.lastError().text()));
            }
            db.close();
        }
        // Called after db has left its scope, since Qt warns when a connection is removed while
        // objects using it still exist.
        QSqlDatabase::removeDatabase("drop");
        TRecordedApp app;
        // A failure in any step, background loaders included, makes Open return false with the
        // failing step named, and the load is never marked complete or reported as finished.
        QVERIFY(!app.Open(Options(dir.path())));
        QVERIFY2(app.Error().contains(message), qPrintable(app.Error()));
        QVERIFY(!app.Galaxy().Universe().Loader().LoadComplete);
        QCOMPARE(app.Host().LoadFinishedCalls, 0);
        // A failed synchronous step stops the sequence: no systems after divisions.
        if (synchronous)
            QCOMPARE(app.Galaxy().Universe().SystemCount, 0);
    }

    // Builds the galaxy by hand rather than through TRecordedApp, so it can set Closing straight
    // after Reload starts the loaders.
    void closingStopsLoaders()
    {
        QTemporaryDir dir;
        QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"), QString()));
        auto map = TDbConnection::Open(QDir(dir.path()).filePath("map.db"), TDbKind::Map);
        auto custom = TDbConnection::Open(QDir(dir.path()).filePath("custom.db"), TDbKind::Custom);
        TUserStore store(*custom);
        TRecordingHost host;
        TFixedSurface surface;
        {
            TGalaxy galaxy(&host, &surface, QDir(dir.path()).filePath("colors.cfg"));
            host.Attach(galaxy);
            // Raw pointers into map and store, which are declared outside the block and so outlive
            // the galaxy.
            galaxy.Universe().MapConnection = map.get();
            galaxy.Universe().UserStore = &store;
            galaxy.Reload();
            galaxy.Universe().Loader().Closing = true;
            // Hand-overs that arrive now must do nothing.
            QCoreApplication::processEvents();
        } // the destructor waits for both loaders
        // Nothing after Closing may count: no finished call and no "N systems with M jumps"
        // status.
        QCOMPARE(host.LoadFinishedCalls, 0);
        for (const QString& text : host.StatusTexts)
            QVERIFY2(!text.contains("systems with"), qPrintable(text));
    }

    // Three Reloads run back to back, so the earlier loads' loaders may still hand over records
    // for systems that a later load has already freed.
    void reloadWhileLoadersRun()
    {
        QTemporaryDir dir;
        QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"),
                                   QStringLiteral("universe_custom.sql")));
        auto map = TDbConnection::Open(QDir(dir.path()).filePath("map.db"), TDbKind::Map);
        auto custom = TDbConnection::Open(QDir(dir.path()).filePath("custom.db"), TDbKind::Custom);
        TUserStore store(*custom);
        TRecordingHost host;
        TFixedSurface surface;
        // Declared after map, custom, store, host and surface, so it is destroyed before the
        // objects it points to.
        TGalaxy galaxy(&host, &surface, QDir(dir.path()).filePath("colors.cfg"));
        host.Attach(galaxy);
        galaxy.Universe().MapConnection = map.get();
        galaxy.Universe().UserStore = &store;
        QSignalSpy completed(&galaxy, &TGalaxy::LoadCompleted);
        // The loaders of the first two loads are still waiting to hand over
        // records of systems the next load frees.
        for (int i = 0; i < 3; ++i) {
            galaxy.Reload();
            // A character of the load before pointed at a system now freed:
            // the entry went with it.
            QCOMPARE(galaxy.Universe().CharacterLocations().Count(), 0);
            galaxy.Universe().CharacterLocations().Set(QStringLiteral("Pilot"),
                                                       QStringLiteral("Alpha1"), false);
        }
        // Waits up to 20000 ms; three reloads must still produce one LoadCompleted.
        QVERIFY(completed.wait(20000));
        // Every loader has ended, so whatever the earlier loads handed over
        // is queued by now: handling the queue shows if any of it counts.
        galaxy.Universe().Loader().WaitForLoaders();
        QCoreApplication::processEvents();
        QCOMPARE(completed.size(), 1);
        QCOMPARE(host.LoadFinishedCalls, 1);
        // Four stations, two agents and ten jumps, the same as a single load, show that nothing
        // from the earlier loads was added.
        QCOMPARE(galaxy.Universe().Stations->Count(), 4);
        QCOMPARE(galaxy.Universe().Agents->Count(), 2);
        QCOMPARE(galaxy.Universe().Loader().JumpCount.load(), 10);
        QCOMPARE(galaxy.Universe().FindSystemByName("Alpha1")->Jumps.size(), size_t(2));
        QCOMPARE(galaxy.Universe().FindSystemByName("Alpha1")->Stations.size(),
                 Sys("Alpha1")->Stations.size());
        QCOMPARE(galaxy.Universe().CharacterLocations().ByName("Pilot")->System,
                 galaxy.Universe().FindSystemByName("Alpha1"));
    }

    // A file that is not a database is refused with an error text. A missing map database is not
    // created, while a missing custom database is created with its tables.
    void openingDatabases()
    {
        QTemporaryDir dir;
        const QString garbage = QDir(dir.path()).filePath("custom.db");
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 repeated bytes, which do not form an SQLite database.
        file.write(QByteArray(4096, '\x5a'));
        file.close();
        QString error;
        QVERIFY(!TDbConnection::Open(garbage, TDbKind::Custom, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!TDbConnection::Open(QDir(dir.path()).filePath("map.db"), TDbKind::Map, &error));
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath("map.db")));
        // A missing custom.db is created with every table.
        const QString fresh = QDir(dir.path()).filePath("fresh.db");
        auto conn = TDbConnection::Open(fresh, TDbKind::Custom, &error);
        QVERIFY2(conn, qPrintable(error));
        TQuery q(*conn, QStringLiteral("select count(*) from sqlite_master where type = 'table'"));
        q.Open();
        QVERIFY(q.Next());
        // The fresh custom database holds ten tables.
        QCOMPARE(q.Int(0), 10);
    }
};

// Runs the tests under a QCoreApplication with no GUI; its event loop drives processEvents and
// QSignalSpy::wait above.
QTEST_GUILESS_MAIN(TestGalaxyLoad)
#include "tst_galaxyload.moc"
