// corvane-cli wormholes fetch against a server of the test's own on
// 127.0.0.1: the service's list is stored, and an answer that is not such a
// list (an error, too large, not UTF-8, not an array) changes nothing.
#include "clirun.h"

#include "fixtureuniverse.h"
#include "library/inifile.h"
#include "localhttpserver.h"
#include "net/wormholeservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// The list the service would give: Alpha1 to Alpha3 and to Beta2, a hub
// other than Thera (the fixture has none) and kept as such.
QByteArray List(const char* Signature)
{
    // Signature replaces %1 in the first row's out_signature only, so List("A-1") and List("B-1")
    // differ in that one field while the second row keeps OUT-2; that is why the listings below
    // read {"A-1", "OUT-2"} and then {"B-1", "OUT-2"}.
    return QStringLiteral(
               "[{\"id\": 1, \"signature_type\": \"wormhole\", \"wh_type\": \"Q063\", "
               "\"max_ship_size\": \"large\", \"expires_at\": \"2099-01-01T00:00:00Z\", "
               "\"out_system_id\": 30000001, \"out_signature\": \"%1\", "
               "\"in_system_id\": 30000003, \"in_signature\": \"IN-1\"},"
               " {\"id\": 2, \"signature_type\": \"wormhole\", \"wh_type\": \"B735\", "
               "\"max_ship_size\": \"capital\", \"expires_at\": \"2099-01-01T00:00:00Z\", "
               "\"out_system_id\": 30000001, \"out_signature\": \"OUT-2\", "
               "\"in_system_id\": 30000005, \"in_signature\": \"IN-2\"}]")
        .arg(QLatin1String(Signature))
        .toUtf8();
}

} // namespace

// The slots share Dir as the home folder and run in the order they are declared, so
// badAnswerChangesNothing sees the list that fetchStores stored, and badUsage runs against the
// same home.
class TestWormholeFetch : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    // Answers maps a request path to the reply; /404 and /big get no entry in initTestCase, and
    // the test expects "nothing fetched" for both.
    TLocalHTTPServer Server;

    QStringList Listed()
    {
        // If the output is not a JSON array, fromJson gives a document whose array() is empty, so
        // Listed returns an empty list and never throws.
        const TRun run = Run(RunWormholes, {"list", "--json", "--home", Dir.path()});
        QStringList signatures;
        for (const QJsonValue row : QJsonDocument::fromJson(run.Out.toUtf8()).array())
            signatures << row["signature"].toString();
        return signatures;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MakeUniverseFolder(Dir.path(), "universe_map.sql", QString()));
        // The configured path; fetchStores later checks through Requests that the first fetch
        // asked for it.
        Server.Answers["/v2/public/signatures"] = TLocalHTTPServer::Answer(200, "OK", List("A-1"));
        Server.Answers["/other"] = TLocalHTTPServer::Answer(200, "OK", List("B-1"));
        // A JSON object rather than an array, for the "not a list of signatures" row.
        Server.Answers["/object"] = TLocalHTTPServer::Answer(200, "OK", "{\"signatures\": []}");
        // The two bytes 0xE9 0xE9 replace IN-1 and do not form valid UTF-8, so only the encoding
        // is wrong and the rest of the list is unchanged.
        Server.Answers["/latin1"] =
            TLocalHTTPServer::Answer(200, "OK", List("A-1").replace("IN-1", "\xe9\xe9"));
    }

    // The address from corvane.cfg unless --server gives one.
    void fetchStores()
    {
        TIniFile ini(Dir.filePath(QStringLiteral("corvane.cfg")));
        TWormholeSettings settings;
        settings.Server = Server.URL(QStringLiteral("/v2/public/signatures"));
        WriteWormholeSettings(ini, settings);
        // The settings are written to corvane.cfg before the run, because the fetch below gets the
        // address only from the file under --home.
        ini.UpdateFile();
        TRun run = Run(RunWormholes, {"fetch", "--home", Dir.path()});
        QCOMPARE(run.Status, 0);
        // Both rows of List are imported and none are skipped.
        QCOMPARE(run.Out, QStringLiteral("wormhole connections imported: 2, skipped 0\n"));
        QCOMPARE(Listed(), (QStringList{"A-1", "OUT-2"}));
        // --server overrides the configured address; A-1 is gone afterwards, so a second fetch
        // does not leave the first list's entry in place.
        run = Run(RunWormholes, {"fetch", "--server", Server.URL(QStringLiteral("/other")),
                                 "--home", Dir.path()});
        QCOMPARE(run.Status, 0);
        QCOMPARE(Listed(), (QStringList{"B-1", "OUT-2"}));
        QVERIFY(Server.Requests.contains("/v2/public/signatures"));
    }

    void badAnswerChangesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("not found") << "/404"
                                   << "nothing fetched";
        QTest::newRow("larger than the cap") << "/big"
                                             << "nothing fetched";
        QTest::newRow("not an array") << "/object"
                                      << "not a list of signatures";
        QTest::newRow("not UTF-8") << "/latin1"
                                   << "not valid UTF-8";
    }

    void badAnswerChangesNothing()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        // The stored list must be non-empty, or an unchanged list would prove nothing; it is
        // {"B-1", "OUT-2"} after fetchStores.
        const QStringList before = Listed();
        QVERIFY(!before.isEmpty());
        const TRun run =
            Run(RunWormholes, {"fetch", "--server", Server.URL(path), "--home", Dir.path()});
        // A failed fetch must exit with exactly 1, while badUsage accepts any non-zero status.
        QCOMPARE(run.Status, 1);
        QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
        QCOMPARE(Listed(), before);
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Only web addresses are accepted, and the error text repeats the rejected address.
        QTest::newRow("not a web address")
            << QStringList{"fetch", "--server", "ftp://example.org"} << "ftp://example.org";
        QTest::newRow("bad time") << QStringList{"list", "--now", "yesterday"}
                                  << "bad time: yesterday";
        QTest::newRow("unknown verb")
            << QStringList{"export"} << "unknown wormholes command: export";
        QTest::newRow("server without fetch")
            << QStringList{"list", "--server", "http://127.0.0.1:1"} << "--server goes with fetch";
    }

    void badUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // --home is appended after the verb's own arguments, so every row runs against the fixture
        // home.
        const TRun run = Run(RunWormholes, args + QStringList{"--home", Dir.path()});
        QVERIFY(run.Status != 0);
        QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    }
};

QTEST_GUILESS_MAIN(TestWormholeFetch)
#include "tst_wormholefetch.moc"
