// The universe imported from the real export (by the CTest fixture import_real_universe).
#include "importtools.h"

#include <QFileInfo>
#include <QTest>

// Reads the database at CORVANE_REAL_MAP_DB, which this test does not build; every slot fails if
// initTestCase cannot open it.
class TestImportSde : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The failure message is the path that was looked for.
        QVERIFY2(QFileInfo::exists(QStringLiteral(CORVANE_REAL_MAP_DB)), CORVANE_REAL_MAP_DB);
        Db = OpenMapDb(QStringLiteral(CORVANE_REAL_MAP_DB), QStringLiteral("real"));
        QVERIFY2(Db.isOpen(), qPrintable(Db.lastError().text()));
    }

    void cleanupTestCase()
    {
        Db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("real"));
    }

    void rowCounts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        // The counts are fixed to one particular export, so importing a different export changes
        // them.
        QTest::newRow("systems") << "solarSystems" << 5433;
        QTest::newRow("jumps") << "jumps" << 13776;
        QTest::newRow("regions") << "regions" << 70;
        QTest::newRow("constellations") << "constellations" << 791;
        QTest::newRow("stations") << "stations" << 5154;
        QTest::newRow("agents") << "agents" << 10882;
    }

    void rowCounts()
    {
        QFETCH(QString, table);
        QFETCH(int, rows);
        // The table name is pasted into the SQL; an error string turns into 0 with toInt, which no
        // row here expects.
        QCOMPARE(QueryValue(Db, "select count(*) from " + table).toInt(), rows);
    }

    // Each statement counts the rows that break one rule of the data.
    void noViolations_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("system region exists")
            << "select count(*) from solarSystems s where not exists"
               " (select 1 from regions r where r.regionID = s.regionID)";
        QTest::newRow("system constellation exists in the same region")
            << "select count(*) from solarSystems s where not exists (select 1 from constellations "
               "c"
               " where c.constellationID = s.constellationID and c.regionID = s.regionID)";
        QTest::newRow("jump ends exist") << "select count(*) from jumps j"
                                            " where not exists (select 1 from solarSystems s where "
                                            "s.solarSystemID = j.fromSolarSystemID)"
                                            " or not exists (select 1 from solarSystems s where "
                                            "s.solarSystemID = j.toSolarSystemID)";
        // EXCEPT leaves each jump whose reverse pair is missing, so a count of 0 means every jump
        // has its way back.
        QTest::newRow("every jump has its way back")
            << "select count(*) from (select fromSolarSystemID, toSolarSystemID from jumps"
               " except select toSolarSystemID, fromSolarSystemID from jumps)";
        // For x > 0, x & (x - 1) is 0 only when x is a power of two: 64 & 63 = 0, but 96 & 95 =
        // 64. The whole expression is 0 only for exactly one Market row with a single-bit id.
        QTest::newRow("one Market service, a single bit")
            << "select count(*) <> 1 or min(serviceID) <= 0 or (min(serviceID) & (min(serviceID) - "
               "1)) <> 0"
               " from stationServices where lower(serviceName) = 'market'";
        QTest::newRow("services are single bits")
            << "select count(*) from stationServices where serviceID <= 0 or (serviceID & "
               "(serviceID - 1)) <> 0";
        QTest::newRow("operation services are single bits")
            << "select count(*) from stationOperationServices"
               " where serviceID <= 0 or (serviceID & (serviceID - 1)) <> 0";
        QTest::newRow("agents are in stations")
            << "select count(*) from agents a where not exists (select 1 from stations s where "
               "s.StationID = a.StationID)";
        // coalesce counts NULL names together with empty ones; the ten counts are added, so any
        // single empty name makes the sum non-zero.
        QTest::newRow("no empty names")
            << "select (select count(*) from solarSystems where coalesce(solarSystemName, '') = '')"
               " + (select count(*) from regions where coalesce(regionName, '') = '')"
               " + (select count(*) from constellations where coalesce(constellationName, '') = '')"
               " + (select count(*) from stations where coalesce(StationName, '') = '')"
               " + (select count(*) from agents where coalesce(AgentName, '') = '')"
               " + (select count(*) from corporations where coalesce(corporationName, '') = '')"
               " + (select count(*) from factions where coalesce(factionName, '') = '')"
               " + (select count(*) from divisions where coalesce(DivisionName, '') = '')"
               " + (select count(*) from stationServices where coalesce(serviceName, '') = '')"
               " + (select count(*) from implants where coalesce(implantName, '') = '')";
        // Valid colours are 24-bit RGB values, 1 to 16777215; 0 is excluded.
        QTest::newRow("region colours are colours")
            << "select count(*) from regions where color <= 0 or color > 16777215";
        // Only jumps that cross a region border are checked; regions joined by such a jump must
        // not share a colour.
        QTest::newRow("neighbouring regions differ in colour")
            << "select count(*) from jumps j"
               " join solarSystems a on a.solarSystemID = j.fromSolarSystemID join regions ra on "
               "ra.regionID = a.regionID"
               " join solarSystems b on b.solarSystemID = j.toSolarSystemID join regions rb on "
               "rb.regionID = b.regionID"
               " where ra.regionID <> rb.regionID and ra.color = rb.color";
    }

    void noViolations()
    {
        QFETCH(QString, sql);
        // QVariant(0) matches only an integer zero, so an error text or "no row" fails the row.
        QCOMPARE(QueryValue(Db, sql), QVariant(0));
    }

    // The map's Y grows with the Z column, so the north lies at small Z.
    void jitaNorthOfAmarr()
    {
        const QVariant jita =
            QueryValue(Db, "select Z from solarSystems where solarSystemName = 'Jita'");
        const QVariant amarr =
            QueryValue(Db, "select Z from solarSystems where solarSystemName = 'Amarr'");
        // Checking for Double catches "no row" (for example if a name is missing) and SQL errors,
        // which would otherwise compare as text.
        QVERIFY2(jita.typeId() == QMetaType::Double && amarr.typeId() == QMetaType::Double,
                 qPrintable(jita.toString() + " / " + amarr.toString()));
        QVERIFY(jita.toDouble() < amarr.toDouble());
    }

private:
    QSqlDatabase Db;
};

QTEST_GUILESS_MAIN(TestImportSde)
#include "tst_importsde.moc"
