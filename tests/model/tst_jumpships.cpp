// The capital jump rules without a universe: range, fuel and the fatigue
// formulas against figures worked out by hand, and jumpships.cfg read whole,
// damaged (the built-in rules kept, the line named) or missing.
#include "model/jumpships.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestJumpShips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // For the jump freighter the rows step from 5.0 at jdc 0 to 9.0 at 4 and 10.0 at 5, and every
    // row fits base range x (1 + 0.2 x jdc): the titan's built-in 3.0 at jdc 3 gives 3.0 x 1.6 =
    // 4.8.
    void Range_data()
    {
        QTest::addColumn<QString>("ship");
        QTest::addColumn<int>("jdc");
        QTest::addColumn<double>("ly");
        QTest::newRow("jump freighter, no skill") << "jump-freighter" << 0 << 5.0;
        QTest::newRow("jump freighter, level 4") << "jump-freighter" << 4 << 9.0;
        QTest::newRow("jump freighter, level 5") << "jump-freighter" << 5 << 10.0;
        QTest::newRow("rorqual, level 5") << "rorqual" << 5 << 10.0;
        QTest::newRow("black ops, level 5") << "black-ops" << 5 << 8.0;
        QTest::newRow("carrier, level 5") << "carrier" << 5 << 7.0;
        QTest::newRow("force auxiliary, level 2") << "force-auxiliary" << 2 << 4.9;
        QTest::newRow("titan, level 3") << "titan" << 3 << 4.8;
    }
    void Range()
    {
        QFETCH(QString, ship);
        QFETCH(int, jdc);
        QFETCH(double, ly);
        const TJumpRules rules;
        // Checked first because the next line dereferences the pointer Ship returns, and a name
        // the table lacks would crash rather than fail.
        QVERIFY(rules.Ship(ship));
        // Exact: a range of 9.0 must take a jump of 9.0 light years.
        QCOMPARE(rules.Ship(ship)->Range({jdc, 0, 0}), ly);
    }

    // Every expected figure is the product rounded up to a whole unit, as the part-of-a-unit rows
    // show (16634.83 becomes 16635).
    void Fuel_data()
    {
        QTest::addColumn<QString>("ship");
        QTest::addColumn<double>("ly");
        QTest::addColumn<int>("jfc");
        QTest::addColumn<int>("jf");
        QTest::addColumn<qlonglong>("fuel");
        // 4700 x 1 x 0.5 x 0.5: whole, not rounded up past it.
        QTest::newRow("jump freighter, all skills") << "jump-freighter" << 1.0 << 5 << 5 << 1175LL;
        // 4700 x 0.9 x 0.9 = 3807 (3807.0000000000005 in binary).
        QTest::newRow("jump freighter, level 1 each")
            << "jump-freighter" << 1.0 << 1 << 1 << 3807LL;
        // 4700 x 8.426966775 x 0.6 x 0.7 = 16634.83
        QTest::newRow("jump freighter, part of a unit")
            << "jump-freighter" << 8.426966775 << 4 << 3 << 16635LL;
        // The Jump Freighters skill is for jump freighters only.
        QTest::newRow("rorqual ignores jf") << "rorqual" << 1.0 << 0 << 5 << 4000LL;
        QTest::newRow("carrier") << "carrier" << 2.5 << 3 << 0 << 5250LL;
        // 700 x 0.001 = 0.7, rounded up to 1: a jump this short still costs a unit rather than
        // none.
        QTest::newRow("black ops, a sliver") << "black-ops" << 0.001 << 0 << 0 << 1LL;
        // 700 x 4.320102301 x 0.8 = 2419.26
        QTest::newRow("black ops") << "black-ops" << 4.320102301 << 2 << 5 << 2420LL;
    }
    void Fuel()
    {
        QFETCH(QString, ship);
        QFETCH(double, ly);
        QFETCH(int, jfc);
        QFETCH(int, jf);
        QFETCH(qlonglong, fuel);
        const TJumpRules rules;
        // The first skill slot, the one Range reads, stays at 0 here.
        QCOMPARE(rules.Ship(ship)->Fuel(ly, {0, jfc, jf}), fuel);
    }

    // The rows fit reactivation = max(1 + d(1 - b), before / 10) and fatigue = min(300,
    // max(before, 10) x (1 + d(1 - b))), with d the light years and b the bonus.
    void Timers_data()
    {
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("ly");
        QTest::addColumn<double>("bonus");
        QTest::addColumn<double>("reactivation");
        QTest::addColumn<double>("fatigue");
        // Fresh: fatigue counts as ten minutes.
        QTest::newRow("fresh capital") << 0.0 << 5.0 << 0.0 << 6.0 << 60.0;
        // max(5, 10) x (1 + 2 x 0.1) = 12; the reactivation 1.2 beats a tenth of 5.
        QTest::newRow("little fatigue counts as ten") << 5.0 << 2.0 << 0.9 << 1.2 << 12.0;
        // Reactivation from the fatigue (a tenth of it) above 1 + d(1 - b).
        QTest::newRow("tenth of the fatigue") << 40.0 << 3.0 << 0.9 << 4.0 << 52.0;
        // 100 x 6 = 600 is cut to 300; the reactivation, a tenth of 100, beats 1 + 5.
        QTest::newRow("capped at 300") << 100.0 << 5.0 << 0.0 << 10.0 << 300.0;
        // 250 x 1.25 = 312.5 is cut to 300; the reactivation is a tenth of 250.
        QTest::newRow("black ops, capped") << 250.0 << 1.0 << 0.75 << 25.0 << 300.0;
    }
    void Timers()
    {
        QFETCH(double, before);
        QFETCH(double, ly);
        QFETCH(double, bonus);
        QFETCH(double, reactivation);
        QFETCH(double, fatigue);
        const TJumpTimers t = JumpTimers(before, ly, bonus);
        QCOMPARE(t.Reactivation, reactivation);
        QCOMPARE(t.Fatigue, fatigue);
    }

    // The line numbers in the messages count from 1 and include comment and blank lines, as the
    // first and the unknown-entry rows show.
    void DamagedFile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // a part of it
        QTest::newRow("fuel not a number") << "# rules\nship jump-freighter 5.0 abc 0.9 jf\n"
                                           << "jumpships.cfg:2: bad fuel abc";
        QTest::newRow("bonus above one") << "ship scout 2 100 1.5\n"
                                         << ":1: bad fatigue bonus 1.5";
        QTest::newRow("range of none") << "ship scout 0 100 0.5\n"
                                       << ":1: bad base range 0";
        QTest::newRow("missing column") << "ship scout 2 100\n"
                                        << ":1: a ship needs";
        QTest::newRow("unknown flag") << "ship scout 2 100 0.5 xx\n"
                                      << ":1: unknown flag xx";
        // "a" and "A" clash, so ship names are matched without regard to case.
        QTest::newRow("twice") << "ship a 2 1 0\nship A 3 1 0\n"
                               << ":2: ship a given twice";
        QTest::newRow("unknown entry") << "ship a 2 1 0\n\nwarp 5\n"
                                       << ":3: unknown entry";
        QTest::newRow("bad security") << "ship a 2 1 0\nhigh-security high\n"
                                      << ":2: bad security level high";
        // The refusal here carries no line number in the expected fragment, since no single line
        // is at fault.
        QTest::newRow("no ships") << "# nothing\nhigh-security 0.5\n"
                                  << "no ship classes";
        // The bytes go through fromLatin1 here and toLatin1 when written, so the file holds
        // exactly these three bytes.
        QTest::newRow("binary") << QString::fromLatin1("\x01\x02\xff") << ":1: unknown entry";
    }
    void DamagedFile()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("jumpships.cfg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toLatin1());
        file.close();
        TJumpRules rules;
        rules.Load(path);
        QVERIFY2(rules.Message().contains(message), qPrintable(rules.Message()));
        // Every rejected file ends its message with the same words, whatever the line at fault.
        QVERIFY(rules.Message().endsWith(QLatin1String("using the built-in jump rules")));
        // The built-in table stays whole.
        QCOMPARE(rules.ShipNames(), TJumpRules().ShipNames());
        QCOMPARE(rules.Ship(QStringLiteral("titan"))->BaseRange, 3.0);
        QCOMPARE(rules.HighSecurity(), 0.45);
    }

    // CRLF endings and a trailing # comment after the columns are accepted, and a good file
    // replaces the built-in table whole.
    void OwnFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("jumpships.cfg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ship scout 2.0 100 0.5   # a ship of our own\r\n"
                   "high-security 0.5\r\nclosed-region The Forge\r\n");
        file.close();
        TJumpRules rules;
        rules.Load(path);
        QCOMPARE(rules.Message(), QString());
        QCOMPARE(rules.ShipNames(), QStringList{QStringLiteral("scout")});
        // Found under "Scout" although written "scout"; 2.0 x (1 + 0.2 x 5) = 4.0.
        QCOMPARE(rules.Ship(QStringLiteral("Scout"))->Range({5, 0, 0}), 4.0);
        QVERIFY(!rules.Ship(QStringLiteral("titan")));
        QCOMPARE(rules.HighSecurity(), 0.5);
        // The rest of the line is one name, space included.
        QCOMPARE(rules.ClosedRegions(), QStringList{QStringLiteral("The Forge")});
    }

    void MissingOrUnreadable()
    {
        QTemporaryDir dir;
        TJumpRules rules;
        rules.Load(dir.filePath(QStringLiteral("none.cfg")));
        QCOMPARE(rules.Message(), QString()); // missing: the built-in rules, quietly
        rules.Load(dir.path());               // a folder in the file's place
        QVERIFY2(rules.Message().contains(dir.path()), qPrintable(rules.Message()));
        // Neither load leaves anything but the built-in eight classes.
        QCOMPARE(rules.ShipNames().size(), 8);
    }

    // The sample shipped with the program is the built-in table.
    void SampleIsBuiltIn()
    {
        // The macro is pasted onto the literal, so the path is fixed when the test is compiled.
        QFile file(QStringLiteral(CORVANE_SOURCE_DIR "/docs/jumpships.cfg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A text comparison, so editing either the sample or DefaultText alone fails here.
        QCOMPARE(QString::fromUtf8(file.readAll()), TJumpRules::DefaultText());
        const TJumpRules rules;
        // The names keep the table's order, not alphabetical: jump-freighter comes before
        // black-ops.
        QCOMPARE(rules.ShipNames(),
                 QStringList({"jump-freighter", "rorqual", "black-ops", "carrier", "dreadnought",
                              "force-auxiliary", "supercarrier", "titan"}));
        QCOMPARE(rules.ClosedSystems(), QStringList{QStringLiteral("Zarzakh")});
        QVERIFY(rules.ClosedRegions().contains(QStringLiteral("Pochven")));
    }
};

// The jump rules need no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestJumpShips)
#include "tst_jumpships.moc"
