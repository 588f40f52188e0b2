// The user-data store on a real custom.db in a temporary folder: what each
// write leaves in the tables, whole transactions, a second writer, damaged
// files, a full disk and a held lock, and the words a refused write is
// reported in.
#include "db/connection.h"
#include "db/userstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <thread>

namespace {

using TRows = QList<QVariantList>;

// Runs the query and gathers every result row as a list of its column values. The column count is
// not asked for: each row reads columns 0, 1, 2 and so on until Value(c) returns an invalid
// QVariant. For example, "select count(1) from systemNotes" on an empty table gives {{0}}.
TRows Rows(TDbConnection& Db, const QString& Sql)
{
    TRows rows;
    TQuery q(Db, Sql);
    q.Open();
    while (q.Next()) {
        QVariantList row;
        for (int c = 0; q.Value(c).isValid(); ++c)
            row << q.Value(c);
        rows << row;
    }
    return rows;
}

// Returns an empty array when the file cannot be opened. A missing file then compares equal to an
// empty one.
QByteArray ReadAll(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Exec(TDbConnection& Db, const QString& Sql)
{
    TQuery q(Db, Sql);
    q.Execute();
}

} // namespace

// Lets QTest::addColumn<TDbTrouble> and QFETCH carry the enum in the rows of
// failuresToldApart_data.
Q_DECLARE_METATYPE(TDbTrouble)

class TestUserStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Dir;
    // Store is built on *Db, so it must go before Db does. cleanup resets them in that order
    // rather than leaving it to the order of the members.
    std::unique_ptr<TDbConnection> Db;
    std::unique_ptr<TUserStore> Store;

    // init makes a new Dir each time, so every test function and every data row gets a path in its
    // own new folder.
    QString Path() const { return Dir->filePath(QStringLiteral("custom.db")); }

private slots:
    // Runs before each test function and before each data row of a data-driven one. Every case
    // therefore starts from a newly created, empty custom.db.
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        QString error;
        Db = TDbConnection::Open(Path(), TDbKind::Custom, &error);
        QVERIFY2(Db, qPrintable(error));
        Store = std::make_unique<TUserStore>(*Db);
    }

    // The store goes first because it holds the connection. The connection is then closed before
    // the temporary folder and its files are removed.
    void cleanup()
    {
        Store.reset();
        Db.reset();
        Dir.reset();
    }

    // Opening a Custom database has to leave it in WAL journal mode with synchronous set to 2,
    // which is SQLite's FULL level.
    void writeAheadLogWithFullSync()
    {
        QCOMPARE(Rows(*Db, "pragma journal_mode"), TRows({{"wal"}}));
        QCOMPARE(Rows(*Db, "pragma synchronous"), TRows({{2}}));
    }

    void writesLeaveTheseRows_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<TRows>("rows");
        // Each row runs the writes of the rows before it, then its own.
        QTest::newRow("system note") << 0
                                     << "select systemID, NoteType, entityID, noteText "
                                        "from systemNotes"
                                     << TRows{{30000001, 0, 0, "say 'hi'"}};
        // SaveSystem replaces the note of step 0 instead of adding a second row. It also writes
        // the given group list, here group 0.
        QTest::newRow("system note updated, with groups")
            << 1 << "select noteText from systemNotes union all select groupID from systemGroups"
            << TRows{{"second"}, {0}};
        // Saving an empty note removes the row rather than storing an empty text.
        QTest::newRow("system note emptied")
            << 2 << "select count(1) from systemNotes" << TRows{{0}};
        // SaveSystemGroups replaces the whole membership. Group 0 from step 1 is gone, and groups
        // 1 and 2 are in its place.
        QTest::newRow("groups rewritten") << 3 << "select systemID, groupID from systemGroups"
                                          << TRows{{30000001, 1}, {30000001, 2}};
        QTest::newRow("station note") << 4 << "select stationID, stationNote from stationNotes"
                                      << TRows{{60000001, "dock here"}};
        QTest::newRow("station groups")
            << 5 << "select * from stationOffices" << TRows{{60000001, 3}};
        // The first save stores note "first" with myAgent false. The second, with an empty note
        // and myAgent true, keeps the row, empties its note and sets myAgent to 1.
        QTest::newRow("agent, My Agents") << 6
                                          << "select agentID, agentNote, myAgent "
                                             "from agentNotes"
                                          << TRows{{3008416, "", 1}};
        // An agent with neither a note nor the mark has no row at all.
        QTest::newRow("agent unmarked without note")
            << 7 << "select count(1) from agentNotes" << TRows{{0}};
        // A second exclusion of the same system overwrites the first, so only "war" with the
        // largest int32 threshold remains. 30000003 is stored and then removed.
        QTest::newRow("exclusion")
            << 8 << "select * from systemBlocks" << TRows{{30000002, 2147483647, "war"}};
        // The routes row reads ID 2, entityID 0, description "home". idx is each stop's position
        // in the list, not the second value of its pair.
        QTest::newRow("route") << 9
                               << "select * from routes union all "
                                  "select routeID, systemID, idx from routeSystems"
                               << TRows{{2, 0, "home"}, {2, 30000001, 0}, {2, 30000002, 1}};
        // Group "one" has ID 0, and "2" has ID 1 before it is renamed and deleted. Step 3 had put
        // the system in groups 1 and 2. Deleting group 1 removes its membership as well, so one
        // systemGroups row is left.
        QTest::newRow("groups created, renamed, deleted")
            << 10 << "select ID, name from groups union all select count(1), 0 from systemGroups"
            << TRows{{0, "one"}, {1, 0}};
        // 0x0000FF is stored as the integer 255. Deleting office group 3 removes the station's
        // membership from step 5, even though no officeGroups row has ID 3, so stationOffices ends
        // empty.
        QTest::newRow("station groups created, recoloured, deleted")
            << 11
            << "select ID, name, color from officeGroups union all "
               "select count(1), 0, 0 from stationOffices"
            << TRows{{1, "market", 255}, {0, 0, 0}};
    }
    // Each data row starts on a fresh file, so the steps are cumulative. Row N replays steps 0 to
    // N and then checks its query. In step 0 the note's double quotes are read back as single
    // quotes: say "hi" is stored as say 'hi'.
    void writesLeaveTheseRows()
    {
        QFETCH(int, step);
        QFETCH(QString, sql);
        QFETCH(TRows, rows);
        // The position in this list is the value of the step column.
        const std::vector<std::function<void(TUserStore&)>> steps = {
            [](TUserStore& s) { s.SaveSystemNote(30000001, "say \"hi\""); },
            [](TUserStore& s) {
                s.SaveSystem(30000001, QStringLiteral("second"), QList<int32_t>{0});
            },
            [](TUserStore& s) { s.SaveSystemNote(30000001, QString()); },
            [](TUserStore& s) {
                s.SaveSystemGroups(30000001, {1, 2});
            },
            [](TUserStore& s) { s.SaveStationNote(60000001, "dock here"); },
            [](TUserStore& s) { s.SaveStationOffices(60000001, {3}); },
            [](TUserStore& s) {
                s.SaveAgent(3008416, "first", false);
                s.SaveAgent(3008416, QString(), true);
            },
            [](TUserStore& s) { s.SaveAgent(3008416, QString(), false); },
            [](TUserStore& s) {
                s.StoreExclusion(30000002, 10, "camp");
                s.StoreExclusion(30000002, 2147483647, "war");
                s.StoreExclusion(30000003, 10, QString());
                s.RemoveExclusion(30000003);
            },
            [](TUserStore& s) {
                const int32_t id = s.SaveRoute("gone", {{30000003, 0}});
                QCOMPARE(s.SaveRoute("home", {{30000001, 0}, {30000002, 1}}), id + 1);
                s.DeleteRoute(id);
            },
            [](TUserStore& s) {
                QCOMPARE(s.AddGroup("one"), 0); // an empty table's maximum reads as 0
                QCOMPARE(s.AddGroup("2"), 1);
                s.RenameGroup(1, "two");
                s.DeleteGroup(1); // with its membership from the step before
            },
            [](TUserStore& s) {
                QCOMPARE(s.AddOfficeGroup("hq", 0x00FF00), 0);
                QCOMPARE(s.AddOfficeGroup("mkt", 0x00FF00), 1);
                s.UpdateOfficeGroup(1, "market", 0x0000FF);
                s.DeleteOfficeGroup(0);
                s.DeleteOfficeGroup(3);
            },
        };
        // The bound is inclusive, so step 0 runs exactly one lambda.
        for (int i = 0; i <= step; ++i)
            steps[size_t(i)](*Store);
        QCOMPARE(Rows(*Db, sql), rows);
    }

    // Stops come back in the order they were given, not sorted by their second value. That value
    // reads back as Kind: the third stop, {30000002, 1}, has Kind 1. Two groups give two
    // SystemGroups entries. Quotes in the agent's note come back as single quotes. A station with
    // no note reads as an empty QString.
    void readsGiveWhatWasWritten()
    {
        Store->SaveSystem(30000005, QStringLiteral("n"), QList<int32_t>{4, 2});
        Store->SaveRoute("r", {{30000001, 0}, {30000009, 2}, {30000002, 1}});
        Store->SaveAgent(42, "a \"b\"", true);
        const std::vector<TUserRoute> routes = Store->Routes();
        QCOMPARE(routes.size(), size_t(1));
        QCOMPARE(routes[0].Stops.size(), size_t(3));
        QCOMPARE(routes[0].Stops[1].SystemID, 30000009);
        QCOMPARE(routes[0].Stops[2].Kind, 1);
        QCOMPARE(Store->SystemGroups().size(), size_t(2));
        QCOMPARE(Store->SystemNotes().at(0).Text, QStringLiteral("n"));
        QCOMPARE(Store->AgentNotes().at(0).Note, QStringLiteral("a 'b'"));
        QVERIFY(Store->AgentNotes().at(0).MyAgent);
        QCOMPARE(Store->StationNote(1), QString());
    }

    // The bridge table is made by the first write: a file from before it
    // reads as having none.
    void bridges()
    {
        // Before any bridge is written the table does not exist, yet Bridges() returns an empty
        // list rather than failing.
        QVERIFY(Store->Bridges().empty());
        QCOMPARE(Rows(*Db, "select count(1) from sqlite_master where name = 'jumpBridges'"),
                 TRows({{0}}));
        // Each entry is from, to, two-way and name. Rows come back in the order they were added,
        // across both calls.
        Store->AddBridges(
            {{30000001, 30000002, true, "the \"fast\" one"}, {30000003, 30000001, false, ""}});
        Store->AddBridges({{30000002, 30000003, false, "x"}});
        std::vector<TUserBridge> rows = Store->Bridges();
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[0].Name, QStringLiteral("the 'fast' one"));
        QVERIFY(rows[0].TwoWay && !rows[1].TwoWay);
        QCOMPARE(rows[2].FromID, 30000002);
        // A changed row is rewritten in place: a name, a direction.
        Store->AddBridges({}, {{rows[2], {30000002, 30000003, false, "y \"z\""}},
                               {rows[1], {30000003, 30000001, true, ""}}});
        // The second argument of AddBridges pairs an existing row with its new value. The count
        // stays 3 and each edited bridge keeps its position.
        rows = Store->Bridges();
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[2].Name, QStringLiteral("y 'z'"));
        QVERIFY(rows[1].TwoWay);
        // Deleting the 30000003 to 30000001 bridge moves the 30000002 to 30000003 one to index 1.
        Store->DeleteBridge(rows[1]);
        rows = Store->Bridges();
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[1].ToID, 30000003);
        Store->ClearBridges();
        QVERIFY(Store->Bridges().empty());
        // Nothing else was touched.
        QCOMPARE(Rows(*Db, "select count(1) from systemBlocks"), TRows({{0}}));
    }

    // Region exclusions behave like system ones: storing again for 10000002 replaces the earlier
    // row. The file therefore holds two regions, with 10000002 first.
    void regionExclusions()
    {
        QVERIFY(Store->RegionExclusions().empty());
        Store->StoreRegionExclusion(10000002, 10, "camp \"x\"");
        Store->StoreRegionExclusion(10000002, 2147483647, "war");
        Store->StoreRegionExclusion(10000003, 10, "");
        const std::vector<TUserRegionExclusion> rows = Store->RegionExclusions();
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].Threshold + 0, 2147483647);
        QCOMPARE(rows[0].Reason, QStringLiteral("war"));
        Store->RemoveRegionExclusion(10000002);
        QCOMPARE(Store->RegionExclusions().size(), size_t(1));
        // Region exclusions live apart from the system exclusions in systemBlocks.
        QCOMPARE(Rows(*Db, "select count(1) from systemBlocks"), TRows({{0}}));
    }

    // The triggers make SQLite abort in the middle of an action. The route fails on its third stop
    // (idx 2) after two stops were inserted. The system save fails on group 9 after its note and
    // the removal of the old groups. Everything must roll back, so no route, stop or note is left,
    // and groups 0 and 1 remain.
    void oneActionIsOneTransaction()
    {
        Store->SaveSystemGroups(30000001, {0, 1});
        Exec(*Db, "CREATE TRIGGER refuse BEFORE INSERT ON routeSystems WHEN NEW.idx = 2 "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        Exec(*Db, "CREATE TRIGGER refuse2 BEFORE INSERT ON systemGroups WHEN NEW.groupID = 9 "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(
            EUserStoreError, Store->SaveRoute("x", {{30000001, 0}, {30000002, 2}, {30000003, 1}}));
        QVERIFY_THROWS_EXCEPTION(
            EUserStoreError, Store->SaveSystem(30000001, QStringLiteral("n"), QList<int32_t>{9}));
        QCOMPARE(Rows(*Db,
                      "select count(1) from routes union all select count(1) from routeSystems "
                      "union all select count(1) from systemNotes"),
                 TRows({{0}, {0}, {0}}));
        QCOMPARE(Rows(*Db, "select groupID from systemGroups"), TRows({{0}, {1}}));
    }

    void secondWriterWaitsInsteadOfFailing()
    {
        // Another copy of the program holds the write lock for a moment;
        // a save that reads before it writes waits for it (busy timeout)
        // instead of failing at once with "database is locked".
        Store->SaveRoute("first", {{30000001, 0}});
        QCOMPARE(Store->Routes().size(), size_t(1)); // this connection has read the file
        std::promise<void> locked;
        // A separate connection takes the write lock with begin immediate and adds route 7. It
        // signals and then keeps the lock for 400 ms before committing.
        std::thread other([&] {
            auto db = TDbConnection::Open(Path(), TDbKind::Custom);
            QSqlQuery q(db->Database());
            q.exec("begin immediate");
            q.exec("insert into routes (ID, entityID, description) values (7, 0, 'other')");
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            q.exec("commit");
        });
        // Waiting for the signal ensures the save below starts while the lock is held.
        locked.get_future().wait();
        int32_t id = 0;
        try {
            // This save can only finish after the other commit. It then sees route 7, so its new
            // ID is 8 rather than 2.
            id = Store->SaveRoute("second", {{30000002, 0}});
        } catch (const std::exception& e) {
            // Join before QFAIL returns: destroying a joinable std::thread calls std::terminate.
            other.join();
            QFAIL(e.what());
        }
        other.join();
        QCOMPARE(id, 8);
        QCOMPARE(Rows(*Db, "select ID, description from routes order by ID"),
                 TRows({{1, "first"}, {7, "other"}, {8, "second"}}));
    }

    void refusedWritesInPlainWords()
    {
        Exec(*Db, "pragma query_only = 1"); // as a read-only file or folder refuses
        // The message names the route by its description, then the file name and the advice, and
        // ends with the full path in parentheses.
        try {
            Store->SaveRoute("trip", {});
            QFAIL("the write went through");
        } catch (const EUserStoreError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("the route \"trip\" was not saved: custom.db cannot be written "
                                    "(a read-only file or folder) (%1)")
                         .arg(Path()));
        }
    }

    // A save refused by a full disk or by another program holding the file
    // says so, changes nothing that was stored, and goes through once the
    // trouble is gone. The disk fills for real (SQLite's page limit); the
    // lock is held past the busy timeout by a second connection.
    void refusedWritesLoseNothing_data()
    {
        QTest::addColumn<bool>("route");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("message");
        // Only the ending of a refusal is checked here, so any subject wording before "not saved"
        // is accepted.
        const QString full = QStringLiteral("not saved: the disk is full (%1)");
        const QString locked = QStringLiteral(
            "not saved: custom.db is in use by another program; try again in a moment (%1)");
        QTest::newRow("save route, disk full") << true << true << full;
        QTest::newRow("exclude, disk full") << false << true << full;
        QTest::newRow("save route, file locked") << true << false << locked;
        QTest::newRow("exclude, file locked") << false << false << locked;
    }

    void refusedWritesLoseNothing()
    {
        QFETCH(bool, route);
        QFETCH(bool, full);
        QFETCH(QString, message);
        Store->SaveRoute("kept", {{30000001, 0}, {30000002, 0}});
        Store->StoreExclusion(30000144, 1, "kept");
        const auto stored = [&] {
            return Rows(*Db, "select 'route', ID, description from routes union all "
                             "select 'stop', routeID, systemID from routeSystems union all "
                             "select 'exclusion', systemID, description from systemBlocks");
        };
        const TRows before = stored();
        // Big enough to need pages the file does not have yet.
        const QString text(20000, QLatin1Char('x'));
        // The route has two stops and the exclusion is one row. A successful retry therefore adds
        // 3 stored rows or 1.
        const auto write = [&] {
            if (route)
                Store->SaveRoute(text, {{30000142, 0}, {30002187, 0}});
            else
                Store->StoreExclusion(30000142, 2, text);
        };

        std::promise<void> holding;
        std::promise<void> release;
        std::thread other;
        if (full) {
            // Capping the page count at the file's current size makes any write that needs a new
            // page fail as a full disk.
            const int pages = Rows(*Db, "pragma page_count").value(0).value(0).toInt();
            Exec(*Db, QStringLiteral("pragma max_page_count = %1").arg(pages));
        } else {
            // The second connection keeps an exclusive lock until release is set. The save below
            // has to wait out its busy timeout and then give up.
            other = std::thread([&] {
                auto db = TDbConnection::Open(Path(), TDbKind::Custom);
                QSqlQuery q(db->Database());
                q.exec("begin exclusive");
                holding.set_value();
                release.get_future().wait();
                q.exec("rollback");
            });
            holding.get_future().wait();
        }
        QString refusal;
        try {
            write();
        } catch (const EUserStoreError& e) {
            refusal = QString::fromUtf8(e.what());
        }
        // The lock is released only after the save has failed. If the save throws nothing, refusal
        // stays empty and the check below fails.
        if (other.joinable()) {
            release.set_value();
            other.join();
        }
        QVERIFY2(refusal.endsWith(message.arg(Path())), qPrintable(refusal));
        // The earlier route, its stops and the exclusion must be unchanged after the refused save.
        QCOMPARE(stored(), before);

        // Lifts the page limit so the retry can grow the file. In the locked case the lock is
        // already gone after the join.
        if (full)
            Exec(*Db, "pragma max_page_count = 1073741823");
        write();
        QCOMPARE(stored().size(), before.size() + (route ? 3 : 1));
        QCOMPARE(Rows(*Db, "pragma integrity_check"), TRows({{"ok"}}));
    }

    // A refused write names what it is about as the user knows it.
    void refusedWritesNameTheirSubject_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("message");
        QTest::newRow("by the universe's names") << true << "the exclusion of Jita was not saved";
        QTest::newRow("by id without names")
            << false << "the exclusion of system 30000142 was not saved";
    }

    void refusedWritesNameTheirSubject()
    {
        QFETCH(bool, named);
        QFETCH(QString, message);
        if (named)
            Store->SetNamer([](TUserStore::TSubject Kind, int32_t ID) {
                return Kind == TUserStore::TSubject::System && ID == 30000142
                           ? QStringLiteral("Jita")
                           : QString();
            });
        Exec(*Db, "pragma query_only = 1");
        try {
            Store->StoreExclusion(30000142, 2, "gank");
            QFAIL("the write went through");
        } catch (const EUserStoreError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(message), e.what());
        }
    }

    // Each kind of failure has its own advice: a full disk or a locked file
    // must never read as a damaged database.
    void failuresToldApart_data()
    {
        // The codes are SQLite result codes. An extended code keeps its primary code in the low
        // byte.
        QTest::addColumn<int>("code");
        QTest::addColumn<TDbTrouble>("trouble");
        QTest::newRow("full") << 13 << TDbTrouble::DiskFull;
        QTest::newRow("input/output error with space left") << 10 << TDbTrouble::DiskError;
        // 10 | (3 << 8) is 778. Its low byte is still 10, an I/O error, so it counts as a disk
        // error and not as damage.
        QTest::newRow("short write, extended code") << (10 | (3 << 8)) << TDbTrouble::DiskError;
        QTest::newRow("busy") << 5 << TDbTrouble::InUse;
        // 6 | (1 << 8) is 262. Its low byte 6, locked, counts as in use just as busy (5) does.
        QTest::newRow("locked, extended code") << (6 | (1 << 8)) << TDbTrouble::InUse;
        QTest::newRow("read-only") << 8 << TDbTrouble::ReadOnly;
        QTest::newRow("no permission") << 3 << TDbTrouble::ReadOnly;
        QTest::newRow("damaged") << 11 << TDbTrouble::Damaged;
        QTest::newRow("not a database") << 26 << TDbTrouble::Damaged;
        QTest::newRow("anything else") << 1 << TDbTrouble::Other;
    }

    void failuresToldApart()
    {
        QFETCH(int, code);
        QFETCH(TDbTrouble, trouble);
        // The path is passed along with the code, so the classification may depend on the file's
        // location as well as on the code.
        QCOMPARE(ClassifyDbError(code, Path()), trouble);
    }

    void damagedFileIsAnErrorAndNeverWrittenTo()
    {
        // 3000 notes over many pages (and nothing else growing); one page in
        // the middle overwritten.
        Exec(*Db, "drop index systemNotes_system");
        Db->InTransaction([&] {
            for (int i = 0; i < 3000; ++i) {
                TQuery q(*Db, "insert into systemNotes (systemID, noteText) values (?, ?)");
                // Each note is 100 copies of one letter, cycling a to z by row. That spreads about
                // 300 KB of table data over many pages.
                q.Bind(30000001 + i).Bind(QString(100, QChar('a' + i % 26))).Execute();
            }
        });
        Store.reset();
        Db.reset(); // the log goes into the file
        QFile file(Path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The file is measured in 4096-byte pages. More than 40 pages makes the middle one lie
        // well inside the note data.
        const qint64 pages = file.size() / 4096;
        QVERIFY(pages > 40);
        QVERIFY(file.seek(pages / 2 * 4096));
        // Overwrites the whole middle page with 0xA5 bytes. The result is kept so the file can be
        // compared after the store has closed.
        file.write(QByteArray(4096, '\xA5'));
        file.close();
        const QByteArray damaged = ReadAll(Path());

        // Opening still succeeds; the damage shows only when the notes are read.
        Db = TDbConnection::Open(Path(), TDbKind::Custom);
        QVERIFY(Db);
        Store = std::make_unique<TUserStore>(*Db);
        try {
            const auto notes = Store->SystemNotes();
            QFAIL(qPrintable(QStringLiteral("read %1 notes without an error").arg(notes.size())));
        } catch (const EUserStoreError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(Path()), e.what());
        }
        // After the failed read the store reports it. Every later save is then refused rather than
        // written over the damaged file.
        QVERIFY(Store->ReadFailed());
        // Nothing is written over what the file still holds, by this store
        // or by one for another thread.
        QVERIFY_THROWS_EXCEPTION(EUserStoreError, Store->SaveSystemNote(30000001, "new"));
        // Another() returns a store meant for another thread, and it refuses too.
        QVERIFY_THROWS_EXCEPTION(EUserStoreError, Store->Another()->SaveRoute("r", {}));
        Store.reset();
        Db.reset();
        // The file must be byte for byte what it was after the damage, once the store and the
        // connection are closed.
        QCOMPARE(ReadAll(Path()), damaged);
    }
};

QTEST_GUILESS_MAIN(TestUserStore)
#include "tst_userstore.moc"
