// The locate and intel commands of corvane-cli on logs of the test's own
// making and a small universe of null-security systems.
#include "chatlogs.h"
#include "clirun.h"
#include "fixtureuniverse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Shares one set of inputs across all its tests: initTestCase writes the universe into Program and
// three chat logs below Logs once, and locate, intel and badInput only run the command-line tool
// against them.
class TestIntelCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void locate();
    void intel_data();
    void intel();
    void badInput_data();
    void badInput();

private:
    QTemporaryDir Program;
    QTemporaryDir Logs;
    QString IntelLog;
};

void TestIntelCli::initTestCase()
{
    // The universe built from intel_map.sql in Program is what every later run reaches through
    // --home, so the system names and jump counts checked below come from it.
    QVERIFY(MakeUniverseFolder(Program.path(), "intel_map.sql", ""));
    const QString chat = Logs.filePath("EVE/logs/Chatlogs/");
    // Ana: a German client, Local in UTF-16; Bob: an old UTF-8 log without an id.
    QVERIFY(WriteChat(
        chat + "Lokal_20261217_090000_90000001.txt",
        ChatHeader("local", "Lokal", "Ana", "2026.12.17 09:00:00") +
            ChatLine("2026.12.17 09:00:01", "EVE-System", "Chatkanal geändert zu Lokal: 1DQ1-A*") +
            "\n" +
            ChatLine("2026.12.17 09:30:00", "EVE-System",
                     "Chatkanal geändert zu Lokal: <localized hint=\"8QT-H4\">8QT-H4*"
                     "</localized>") +
            "\n",
        TChatEncoding::Utf16));
    // This file name carries no id after the time, which is why locate reports Bob's character_id
    // as null.
    QVERIFY(WriteChat(chat + "Local_20170101_120000.txt",
                      ChatHeader("local", "Local", "Bob", "2017.01.01 12:00:00") +
                          ChatLine("2017.01.01 12:00:05", "EVE System",
                                   "Channel changed to Local : New Caldari") +
                          "\n",
                      TChatEncoding::Utf8));
    // The three intel lines cover a name prefix followed by bold markup, a system given as a
    // showinfo link together with the word clr, and a bare system name.
    IntelLog = chat + "Delve.Intel_20261217_090000_90000001.txt";
    QVERIFY(WriteChat(IntelLog,
                      ChatHeader("-70000001", "Delve.Intel", "Ana", "2026.12.17 09:00:00") +
                          ChatLine("2026.12.17 09:40:00", "Scout One", "1DQ 3x <b>Sabre</b>") +
                          "\n" +
                          ChatLine("2026.12.17 09:41:00", "Scout Two",
                                   "<url=showinfo:5//30004763>5BTK-M</url> clr") +
                          "\n" + ChatLine("2026.12.17 09:42:00", "Scout One", "Amarr neut") + "\n",
                      TChatEncoding::Utf16));
}

void TestIntelCli::locate()
{
    // Ana changed Local twice, so the later change at 09:30 wins: the localized markup is stripped
    // and the trailing star dropped, giving 8QT-H4, and the time is written in UTC with a Z. Ana's
    // entry comes first, Bob's second.
    const TRun run = Run(RunLocate, {Logs.filePath("EVE"), "--json", "--home", Program.path()});
    QCOMPARE(run.Status, 0);
    const QJsonArray places = QJsonDocument::fromJson(run.Out.toUtf8()).array();
    QCOMPARE(places.size(), 2);
    const QJsonObject ana = places[0].toObject();
    // QJsonObject::keys returns the keys sorted, so this pins the exact five fields of an entry.
    QCOMPARE(ana.keys(), (QStringList{"character", "character_id", "source", "system", "time"}));
    QCOMPARE(ana["character"].toString(), QStringLiteral("Ana"));
    QCOMPARE(ana["character_id"].toString(), QStringLiteral("90000001"));
    QCOMPARE(ana["system"].toString(), QStringLiteral("8QT-H4"));
    QCOMPARE(ana["time"].toString(), QStringLiteral("2026-12-17T09:30:00Z"));
    QCOMPARE(ana["source"].toString(), QStringLiteral("chat"));
    const QJsonObject bob = places[1].toObject();
    QCOMPARE(bob["system"].toString(), QStringLiteral("New Caldari"));
    QVERIFY(bob["character_id"].isNull());
}

void TestIntelCli::intel_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("systems"); // per report, joined by "+"
    QTest::addColumn<QStringList>("jumps");   // per report, "null" for none
    // "1DQ" starts a name in Delve and one in Querious: no system.
    QTest::newRow("all regions, no --near") << QStringList{} << QStringList{"", "5BTK-M", "Amarr"}
                                            << QStringList{"null", "null", "null"};
    // Limiting to Delve leaves 1DQ with a single match, 1DQ1-A, while Amarr falls outside and
    // names no system; both found systems lie two jumps from T5ZI-S.
    QTest::newRow("Delve, near T5ZI-S")
        << QStringList{"--regions", "delve", "--near", "T5ZI-S"}
        << QStringList{"1DQ1-A", "5BTK-M", ""} << QStringList{"2", "2", "null"};
}

void TestIntelCli::intel()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, systems);
    QFETCH(QStringList, jumps);
    const TRun run =
        Run(RunIntel, QStringList{"--home", Program.path(), IntelLog, "--json"} + options);
    QCOMPARE(run.Status, 0);
    const QJsonArray reports = QJsonDocument::fromJson(run.Out.toUtf8()).array();
    QCOMPARE(reports.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject r = reports[i].toObject();
        QStringList named;
        // Joining with '+' turns a report that names no system into the empty string the table
        // uses.
        for (const QJsonValue& v : r["systems"].toArray())
            named << v.toString();
        QCOMPARE(named.join('+'), systems[i]);
        QCOMPARE(r["jumps"].isNull() ? QStringLiteral("null") : QString::number(r["jumps"].toInt()),
                 jumps[i]);
    }
    const QJsonObject first = reports[0].toObject();
    QCOMPARE(first["reporter"].toString(), QStringLiteral("Scout One"));
    // The time is the chat line's, in UTC; below, a resolved 1DQ is taken out of the text, leaving
    // 3x Sabre, while an unresolved one stays, and the bold markup goes in both cases.
    QCOMPARE(first["time"].toString(), QStringLiteral("2026-12-17T09:40:00Z"));
    // The rest of the text, as plain text.
    QCOMPARE(first["text"].toString(),
             systems[0].isEmpty() ? QStringLiteral("1DQ 3x Sabre") : QStringLiteral("3x Sabre"));
    // The clr in Scout Two's line marks the second report clear; the first has no such word.
    QCOMPARE(first["clear"].toBool(), false);
    QCOMPARE(reports[1].toObject()["clear"].toBool(), true);
}

void TestIntelCli::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    // Delve is valid, so the error must name the one unknown entry of the comma-separated list.
    QTest::newRow("unknown region") << QStringList{"--regions", "Delve,Nowhere"} << "Nowhere";
    QTest::newRow("unknown system") << QStringList{"--near", "Atlantis"} << "Atlantis";
    QTest::newRow("unknown option") << QStringList{"--nearest", "x"} << "--nearest";
    QTest::newRow("missing file") << QStringList{"/no/such/log.txt"} << "/no/such/log.txt";
}

void TestIntelCli::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    const TRun run = Run(RunIntel, QStringList{IntelLog, "--home", Program.path()} + args);
    // Every bad argument ends the run with status 2 and an error message naming the offending
    // value.
    QCOMPARE(run.Status, 2);
    QVERIFY2(run.Err.contains(named), qPrintable(run.Err));
    // The locate check repeats on every row: a missing folder also gives status 2 and is named in
    // the error.
    const TRun locate = Run(RunLocate, {"/no/such/folder", "--home", Program.path()});
    QCOMPARE(locate.Status, 2);
    QVERIFY(locate.Err.contains("/no/such/folder"));
}

QTEST_GUILESS_MAIN(TestIntelCli)
#include "tst_intelcli.moc"
