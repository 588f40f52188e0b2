// corvane-import-sde on the tiny export in fixtures/sde-mini: the mapping rules,
// and bad input that must fail cleanly without touching the output.
#include "../library/testfiles.h"
#include "importtools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString MiniSde = QStringLiteral(CORVANE_FIXTURES "/sde-mini");

// Copies every file below From to the same relative place below To, creating parent folders first;
// for example From/fsd/agents.yaml becomes To + "/fsd/agents.yaml", since source.mid(From.size())
// keeps the leading slash. Folders that hold no files are not recreated. It stops at the first
// failure, and QFile::copy fails if the target already exists.
bool CopyTree(const QString& From, const QString& To)
{
    QDirIterator it(From, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = To + source.mid(From.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

} // namespace

// Out keeps the map.db built once in initTestCase, and Db is a read-only connection named "mini"
// to it, which every mapping row queries.
class TestImportMini : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Out.isValid());
        // A map.db already there is replaced as a whole.
        const QString path = Out.filePath(QStringLiteral("map.db"));
        // The file already there is not an SQLite database, so the run can succeed only by
        // replacing it rather than opening it.
        QVERIFY(WriteFileBytes(path, "an older map"));
        const TImportRun run = RunImporter(MiniSde, path);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Errors));
        // Five systems: the four known-space ones and the hub listed in the "known space" row
        // below.
        QVERIFY2(run.Output.contains(QStringLiteral("solarSystems")) &&
                     run.Output.contains(QStringLiteral(" 5 rows")),
                 qPrintable(run.Output));
        // No temporary file or journal may be left beside map.db after a successful run.
        QCOMPARE(QDir(Out.path()).entryList(QDir::Files), QStringList{QStringLiteral("map.db")});
        Db = OpenMapDb(path, QStringLiteral("mini"));
        QVERIFY2(Db.isOpen(), qPrintable(Db.lastError().text()));
    }

    void cleanupTestCase()
    {
        // Db must drop its handle before removeDatabase; otherwise Qt reports that the connection
        // is still in use.
        Db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("mini"));
    }

    void mapping_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        // Expected values are compared as strings in mapping, so an int such as 500003 matches the
        // text or integer SQLite returns.
        auto row = [](const char* name, const char* sql, const QVariant& expected) {
            QTest::newRow(name) << QString::fromUtf8(sql) << expected;
        };
        // The faction comes from the system itself, otherwise from its constellation, otherwise
        // from its region; these three systems cover each step.
        row("system faction of its own",
            "select factionID from solarSystems where solarSystemID = 30000001", 500003);
        row("system faction from constellation",
            "select factionID from solarSystems where solarSystemID = 30000002", 500002);
        row("system faction from region",
            "select factionID from solarSystems where solarSystemID = 30000003", 500001);
        // SQLite yields 1 for a true "is null", so a stored 0 would not pass as a missing faction.
        row("system without faction",
            "select factionID is null from solarSystems where solarSystemID = 30000004", 1);
        row("constellation faction from region",
            "select factionID from constellations where constellationID = 20000002", 500001);
        row("constellation without faction",
            "select factionID is null from constellations where constellationID = 20000003", 1);
        // Concatenation makes SQLite render the reals as text, so this compares sign and value in
        // one string.
        row("system X Y kept, Z negated",
            "select X || ' ' || Y || ' ' || Z from solarSystems where solarSystemID = 30000001",
            "-1.2e+17 6.0e+16 -1.25e+17");
        row("negative Z becomes positive",
            "select Z from solarSystems where solarSystemID = 30000004", 5.2e16);
        row("constellation Z negated",
            "select Z from constellations where constellationID = 20000001", -1.1e17);
        row("system values",
            "select solarSystemName || '|' || constellationID || '|' || regionID || '|' || security"
            " || '|' || luminosity from solarSystems where solarSystemID = 30000003",
            "1-SMEB|20000002|10000001|0.05|0.25");
        row("known space and the wormhole hub, no other wormhole system",
            "select group_concat(solarSystemID) from solarSystems",
            "30000001,30000002,30000003,30000004,31000005");
        row("the hub's record in its region and constellation",
            "select solarSystemName || '|' || constellationID || '|' || regionID || '|' || security"
            " || '|' || X || '|' || Z from solarSystems where solarSystemID = 31000005",
            "Thera|21000324|11000031|-0.99|7.2e+18|9.5e+18");
        row("region names", "select group_concat(regionName, ';') from regions",
            "Alpha Reach;Beta Fringe;G-R00031");
        // regionID < 11000000 leaves out the hub's region; the known-space regions must use
        // exactly two distinct colours, all above zero.
        row("neighbouring regions coloured apart",
            "select count(distinct color) = 2 and min(color) > 0 from regions where regionID < "
            "11000000",
            1);
        row("one jump per stargate",
            "select group_concat(fromSolarSystemID || '>' || toSolarSystemID, ' ') from jumps",
            "30000001>30000002 30000002>30000001 30000002>30000003 30000003>30000002 "
            "30000003>30000004 30000004>30000003");
        // The stored id is 2^(n-1): service 1 is 1, 2 is 2, 7 is 64 and 31 is 1073741824.
        row("service n stored as bit 2^(n-1)",
            "select group_concat(serviceID || '=' || serviceName, ';') from stationServices",
            "1=Bounty Missions;2=Assassination Missions;64=Market;1073741824=Highest Service");
        // Summing equals a bitwise OR only when no service appears twice for an operation;
        // 1073741889 = 1073741824 + 64 + 1, which is services 31, 7 and 1 for operation 1.
        row("operation services sum to a bit set, no pair twice",
            "select group_concat(operationID || ':' || bits, ' ') from"
            " (select operationID, sum(serviceID) as bits from stationOperationServices group by "
            "operationID)",
            "1:1073741889 2:2");
        row("agents outside stations dropped", "select group_concat(AgentID) from agents",
            "3000001,3000002");
        row("agent values",
            "select AgentName || '|' || Quality || '|' || Level || '|' || StationID || '|'"
            " || CorporationID || '|' || DivisionID from agents where AgentID = 3000002",
            "Bo Station|0|4|60000002|1000003|24");
        row("station values",
            "select StationName || '|' || OperationID || '|' || CorporationID || '|' || "
            "SolarSystemID"
            " from stations where StationID = 60000001",
            "Aone I - Moon 1 - Alpha Trade Hub|1|1000002|30000001");
        row("English names",
            "select (select corporationName from corporations where corporationID = 1000002) || '|'"
            " || (select factionName from factions where factionID = 500001) || '|'"
            " || (select DivisionName from divisions where DivisionID = 24)",
            "Alpha Trading|Alpha State|Security");
        row("faction membership",
            "select group_concat(FactionID || ':' || CorporationID) from factionCorporations",
            "500001:1000002");
        row("published implants, no boosters",
            "select group_concat(implantID || '|' || implantName || '|' || attribute || '|' || "
            "bonus, ';') from implants",
            "2082|Genolution Core Augmentation CA-1|Perception, Willpower|3;9941|Memory "
            "Augmentation - Basic|Memory|3;"
            "13229|Zainou 'Gnome' Shield Management SM-703||0");
        // The table exists but receives no rows.
        row("no implant offers", "select count(*) from corporationImplants", 0);
    }

    void mapping()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        const QVariant actual = QueryValue(Db, sql);
        // A failed query gives "SQL error: ..." or "no row", which never equals an expected value,
        // so the row fails instead of passing by accident.
        QCOMPARE(actual.toString(), expected.toString());
    }

    void badInput_data()
    {
        QTest::addColumn<QString>(
            "file"); // in a copy of the fixture; empty: the export folder is missing
        QTest::addColumn<QByteArray>("content"); // what the file becomes; null: it is deleted
        QTest::addColumn<QString>("message");    // part of the error text

        // The sde path stays at the never-created "no-such-sde" when file is empty.
        QTest::newRow("missing export folder")
            << QString() << QByteArray() << "no-such-sde: folder not found";
        QTest::newRow("missing flat file")
            << "fsd/agents.yaml" << QByteArray() << "fsd/agents.yaml: cannot open";
        QTest::newRow("missing system file")
            << "universe/eve/Beta/BetaOne/Bone/solarsystem.yaml" << QByteArray()
            << "Bone/solarsystem.yaml: file not found";
        QTest::newRow("malformed YAML")
            << "fsd/factions.yaml"
            << QByteArray("500001:\n  nameID:\n    en: Alpha State\n  memberRaces: [1, 2\n"
                          "500002:\n  nameID: {en: x}\n")
            << "fsd/factions.yaml:5: did not find expected ','";
        QTest::newRow("number that is not one")
            << "universe/eve/Beta/BetaOne/Bone/solarsystem.yaml"
            << QByteArray("center: [1.0, 2.0, 3.0]\nsolarSystemID: 30000004\n"
                          "security: high\n")
            << "Bone/solarsystem.yaml:3: expected a number, found 'high'";
        // 2147483000 still fits in a signed 32-bit int (at most 2147483647), so the importer
        // rejects it by its range rather than through overflow.
        QTest::newRow("system id near 2^31")
            << "universe/eve/Beta/BetaOne/Bone/solarsystem.yaml"
            << QByteArray("center: [1.0, 2.0, 3.0]\nsolarSystemID: 2147483000\n"
                          "security: 0.5\n")
            << "Bone/solarsystem.yaml:2: solar system id 2147483000 is not one";
        QTest::newRow("negative system id")
            << "universe/eve/Beta/BetaOne/Bone/solarsystem.yaml"
            << QByteArray("center: [1.0, 2.0, 3.0]\nsolarSystemID: -30000004\n"
                          "security: 0.5\n")
            << "Bone/solarsystem.yaml:2: solar system id -30000004 is not one";
        QTest::newRow("infinite coordinate")
            << "universe/eve/Beta/BetaOne/Bone/solarsystem.yaml"
            << QByteArray("center:\n- 1.0\n- inf\n- 3.0\nsolarSystemID: 30000004\n"
                          "security: 0.5\n")
            << "Bone/solarsystem.yaml:3: expected a finite number, found 'inf'";
        QTest::newRow("security not a number")
            << "universe/eve/Beta/BetaOne/Bone/solarsystem.yaml"
            << QByteArray("center: [1.0, 2.0, 3.0]\nsolarSystemID: 30000004\nsecurity: nan\n")
            << "Bone/solarsystem.yaml:3: expected a finite number, found 'nan'";
        QTest::newRow("deep nesting") << "fsd/factions.yaml"
                                      << QByteArray("500001:\n  memberRaces: ") +
                                             QByteArray(50000, '[') + QByteArray(50000, ']') + "\n"
                                      << "fsd/factions.yaml:2: nested deeper than 64 levels";
        // Service 32 would need bit 2^31, one more than the 31 bits allowed.
        QTest::newRow("service beyond 31 bits")
            << "fsd/stationServices.yaml"
            << QByteArray("7:\n  serviceNameID: {en: Market}\n"
                          "32:\n  serviceNameID: {en: Too Many}\n")
            << "stationServices.yaml: service number 32 does not fit in 31 bits";
        // The file parses, but the importer requires a service called Market.
        QTest::newRow("no market")
            << "fsd/stationServices.yaml" << QByteArray("1:\n  serviceNameID: {en: Bounty}\n")
            << "stationServices.yaml: no service named Market";
        // QByteArray("") is empty but not null, so this row writes a zero-byte file instead of
        // deleting it; only the file-name prefix of the message is checked.
        QTest::newRow("empty file")
            << "bsd/staStations.yaml" << QByteArray("") << "staStations.yaml:";
    }

    void badInput()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);

        QTemporaryDir work;
        QVERIFY(work.isValid());
        QString sde = work.filePath(QStringLiteral("no-such-sde"));
        if (!file.isEmpty()) {
            sde = work.filePath(QStringLiteral("sde"));
            QVERIFY(CopyTree(MiniSde, sde));
            const QString path = sde + '/' + file;
            // A null content deletes the file, and any other content overwrites it inside the
            // copy, never in the fixture.
            QVERIFY(content.isNull() ? QFile::remove(path) : WriteFileBytes(path, content));
        }
        const QString outDir = work.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(outDir));
        const QString outDb = outDir + QStringLiteral("/map.db");

        // Without an earlier database nothing is left behind; with one, it stays as it was.
        for (const QByteArray& earlier : {QByteArray(), QByteArray("the previous map")}) {
            if (!earlier.isNull())
                QVERIFY(WriteFileBytes(outDb, earlier));
            const TImportRun run = RunImporter(sde, outDb);
            // ExitCode > 0 rules out both success (0) and a run that never finished (-1).
            QVERIFY2(run.ExitCode > 0, qPrintable(run.Errors));
            QVERIFY2(run.Errors.contains(message), qPrintable(run.Errors));
            // Only files are listed, so a leftover temporary or journal next to map.db would show
            // up here.
            const QStringList left = QDir(outDir).entryList(QDir::Files);
            if (earlier.isNull()) {
                QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
            } else {
                QCOMPARE(left, QStringList{QStringLiteral("map.db")});
                QCOMPARE(ReadFileBytes(outDb), earlier);
            }
        }
    }

    void staleTemporariesRemoved()
    {
        // The file of a run that was killed goes; one of a running import stays.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        QProcess ended;
        // $$ is the shell's own pid; once waitForFinished returns, that process has ended, so its
        // temporary counts as left by a killed run.
        ended.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
        QVERIFY(ended.waitForFinished());
        const qint64 deadPid = ended.readAllStandardOutput().trimmed().toLongLong();
        QVERIFY(deadPid > 1);
        const QString stale = work.filePath(QStringLiteral("map.db.tmp-%1").arg(deadPid));
        const QString staleJournal = stale + QStringLiteral("-journal");
        // Pid 1 always belongs to a running process on Unix, so this temporary must be treated as
        // belonging to an import still under way.
        const QString running = work.filePath(QStringLiteral("map.db.tmp-1"));
        // The suffix is not a number, so no pid can be read from it and the file is left alone.
        const QString other = work.filePath(QStringLiteral("map.db.tmp-notes"));
        for (const QString& path : {stale, staleJournal, running, other})
            QVERIFY(WriteFileBytes(path, "partial"));
        const TImportRun run = RunImporter(MiniSde, work.filePath(QStringLiteral("map.db")));
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Errors));
        // entryList sorts by name, so the expected list is written in that order.
        QCOMPARE(QDir(work.path()).entryList(QDir::Files),
                 (QStringList{"map.db", "map.db.tmp-1", "map.db.tmp-notes"}));
    }

    void regionColorsSurviveARebuild()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString path = work.filePath(QStringLiteral("map.db"));
        TImportRun run = RunImporter(MiniSde, path);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Errors));
        // The lambda's scope destroys db before removeDatabase; it records Beta's colour from the
        // first build for comparison after the rebuild.
        const QVariant palette = [&] {
            QSqlDatabase db = OpenMapDb(path, QStringLiteral("first"));
            const QVariant beta = QueryValue(
                db, QStringLiteral("select color from regions where regionID = 10000002"));
            db = {};
            QSqlDatabase::removeDatabase(QStringLiteral("first"));
            return beta;
        }();
        {
            // The user picks a colour for Alpha, as the region window writes it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "pick");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // 1193046 is within the 24-bit range that tst_importsde requires of region colours.
            QVERIFY(
                q.exec(QStringLiteral("update regions set color=1193046 where regionID=10000001")));
            // The query, then the database, are released before removeDatabase, so no handle stays
            // open on map.db while the importer rebuilds it.
            q = QSqlQuery();
            db.close();
            db = {};
            QSqlDatabase::removeDatabase(QStringLiteral("pick"));
        }
        run = RunImporter(MiniSde, path);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Errors));
        // The rebuild must succeed without writing anything to standard error.
        QVERIFY2(run.Errors.isEmpty(), qPrintable(run.Errors));
        QSqlDatabase db = OpenMapDb(path, QStringLiteral("second"));
        QCOMPARE(
            QueryValue(db, QStringLiteral("select color from regions where regionID = 10000001")),
            QVariant(1193046));
        // Beta's colour from the first build must survive as well, not just the colour the user
        // changed.
        QCOMPARE(
            QueryValue(db, QStringLiteral("select color from regions where regionID = 10000002")),
            palette);
        db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("second"));
    }

private:
    QTemporaryDir Out;
    QSqlDatabase Db;
};

QTEST_GUILESS_MAIN(TestImportMini)
#include "tst_importmini.moc"
