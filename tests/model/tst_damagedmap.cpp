// A damaged map.db: what is sound loads and the rest is named in the log, or
// the load ends with an error that names the file and what is wrong. Never a
// crash, a hang or an allocation the size of the id range.
#include "fixtureuniverse.h"

#include "map/galaxy.h"
#include "recordinghost.h"

#include "../library/testfiles.h"

#include <QtTest>

class TestDamagedMap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void Load_data();
    void Load();
};

void TestDamagedMap::Load_data()
{
    QTest::addColumn<QString>("damage"); // SQL run on the fixture's map.db
    QTest::addColumn<double>("keep");    // share of the file kept (1: all)
    QTest::addColumn<int>("systems");    // loaded; -1: the load fails
    QTest::addColumn<int>("jumps");      // one-way jumps attached
    QTest::addColumn<QString>("said");   // in the log, or in the error

    const QString farSystem = QStringLiteral(
        "insert into solarSystems values (%1, 'Far', 20000001, 10000001, %2, 0, 0, 0.5, null, 1)");
    // The fixture's own jumps to systems that are not loaded.
    const QString dangling =
        QStringLiteral("map.db: 3 jumps skipped: a solar system that is not loaded");
    QTest::newRow("sound") << "" << 1.0 << 5 << 10 << dangling;
    QTest::newRow("id near 2^31")
        << farSystem.arg("2147483000", "0") << 1.0 << 5 << 10
        << "map.db: 1 solar system skipped: an id outside 30000001..32999999";
    QTest::newRow("negative id") << farSystem.arg("-30000001", "0") << 1.0 << 5 << 10
                                 << "1 solar system skipped: an id outside";
    QTest::newRow("infinite coordinate")
        << farSystem.arg("30000010", "1e999") << 1.0 << 5 << 10
        << "map.db: 1 solar system skipped: coordinates, security or luminosity not a finite "
           "number";
    QTest::newRow("text where a number belongs")
        << "update solarSystems set security = 'high' where solarSystemName = 'Alpha2'" << 1.0 << 4
        << 6 << "coordinates, security or luminosity not a finite number";
    QTest::newRow("system in a constellation that is not there")
        << "update solarSystems set constellationID = 20000099 where solarSystemName = 'Beta2'"
        << 1.0 << 4 << 6 << "1 solar system skipped: its constellation is not in the file";
    QTest::newRow("dangling and negative jumps")
        << "insert into jumps values (-5, 30000001), (30000001, -5), (2147483000, 30000002)" << 1.0
        << 5 << 10 << "map.db: 6 jumps skipped: a solar system that is not loaded";
    QTest::newRow("agent in a system with a negative id")
        << farSystem.arg("-30000001", "0") +
               ";\ninsert into stations values (60000009, 'Far Hub', 1, 1000001, -30000001);\n"
               "insert into agents values (3009, 'Agent Far', 0, 1, 60000009, 1000002, 1)"
        << 1.0 << 5 << 10 << "1 solar system skipped: an id outside";
    QTest::newRow("duplicate names")
        << "update solarSystems set solarSystemName = 'Alpha1' where solarSystemName = 'Beta1'"
        << 1.0 << 5 << 10 << "map.db: 1 solar system with a name another one has (Alpha1)";
    QTest::newRow("missing table") << "drop table jumps" << 1.0 << -1 << 0 << "jumps";
    QTest::newRow("truncated") << "" << 0.5 << -1 << 0 << "map.db";
}

void TestDamagedMap::Load()
{
    QFETCH(QString, damage);
    QFETCH(double, keep);
    QFETCH(int, systems);
    QFETCH(int, jumps);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"), QString()));
    const QString map = dir.filePath("map.db");
    if (!damage.isEmpty()) {
        auto db = TDbConnection::Open(map, TDbKind::Map);
        QVERIFY(db);
        db->ExecScript(damage);
    }
    if (keep < 1) {
        QFile file(map);
        QVERIFY(file.resize(qint64(file.size() * keep)));
    }

    TAppOptions options;
    options.MapPath = map;
    options.CustomPath = dir.filePath("custom.db");
    options.TimeoutMs = 20000;
    TRecordedApp app;
    const bool loaded = app.Open(options);
    const QString log = app.Host().LogLines.join('\n');
    if (systems < 0) {
        QVERIFY(!loaded);
        QVERIFY2(app.Error().contains(map), qPrintable(app.Error()));
        QVERIFY2(app.Error().contains(said), qPrintable(app.Error()));
        return;
    }
    QVERIFY2(loaded, qPrintable(app.Error()));
    QCOMPARE(app.Galaxy().Universe().SystemCount, systems);
    int attached = 0;
    for (int i = 0; i < app.Galaxy().Universe().Systems.Count(); ++i)
        attached += int(app.Galaxy().Universe().Systems.Objects(i)->Jumps.size());
    QCOMPARE(attached, jumps);
    // Every slot of the id table holds a system that was loaded.
    QVERIFY(app.Galaxy().Universe().SystemByID(30000001));
    if (!said.isEmpty())
        QVERIFY2(log.contains(said), qPrintable(log));
}

QTEST_MAIN(TestDamagedMap)
#include "tst_damagedmap.moc"
