// corvane-cli implants and check-update: the same answers as the windows,
// errors for bad input naming the value, against the fixture universe and a
// server of the test's own on 127.0.0.1.
#include "clirun.h"

#include "../library/testfiles.h"
#include "fixtureuniverse.h"
#include "localhttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

// The program folder and the local server are made once and shared by every case.
class TestCliOnline : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    TLocalHTTPServer Server;

private slots:
    void initTestCase()
    {
        QVERIFY(MakeUniverseFolder(Dir.path(), "universe_map.sql", QString()));
        // The update server's answer is key=value lines holding the latest version and a download
        // location.
        Server.Answers["/home/vorel/files/version_map.php"] = TLocalHTTPServer::Answer(
            200, "OK", "latestversion=99.0\nlocation=https://downloads.example/x\n");
        // This path answers 200 with an HTML page that holds no version, as a server in
        // maintenance might.
        Server.Answers["/maintenance/home/vorel/files/version_map.php"] =
            TLocalHTTPServer::Answer(200, "OK", "<html>down for maintenance</html>");
    }
    void Implants();
    void CheckUpdate_data();
    void CheckUpdate();
    void HomeBeforeTheCommand();
};

void TestCliOnline::Implants()
{
    // --json answers the same data as an object, which is checked field by field.
    const TRun json = Run(RunImplants, {"--json", "--home", Dir.path()});
    QCOMPARE(json.Status, 0);
    const QJsonObject answer = QJsonDocument::fromJson(json.Out.toUtf8()).object();
    QCOMPARE(answer["corporations"].toInt(), 3);
    const QJsonArray offers = answer["offers"].toArray();
    QCOMPARE(offers.size(), 1); // the offer of an unknown implant type is left out
    QCOMPARE(offers[0].toObject()["corporation"].toString(), "Alpha Corp");
    QCOMPARE(offers[0].toObject()["implant"].toString(), "Implant A");
    QCOMPARE(offers[0].toObject()["agentLevel"].toInt(), 4);

    const TRun text = Run(RunImplants, {"--home", Dir.path()});
    QCOMPARE(text.Status, 0);
    // The text form is one tab-separated line per offer.
    QVERIFY(text.Out.contains("Alpha Corp\tImplant A\tlevel 4\n"));

    // An unknown argument exits 2 and is named on stderr.
    const TRun bad = Run(RunImplants, {"--home", Dir.path(), "--bogus"});
    QCOMPARE(bad.Status, 2);
    QVERIFY(bad.Err.contains("unknown argument: --bogus"));
}

void TestCliOnline::CheckUpdate_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("config"); // [application] UpdateServer in corvane.cfg
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says"); // on stdout for 0, stderr otherwise
    // The local server's address is used both as --server and as the UpdateServer value in
    // corvane.cfg.
    const QString base = Server.Base();
    // 99.0 is newer than this build's 0.1.0, so the answer offers the download.
    QTest::newRow("newer version") << QStringList{"--server", base} << "" << 0
                                   << "a newer version is available: 99.0 (this is 0.1.0)\n"
                                      "download: https://downloads.example/x\n";
    // With no --server given, the UpdateServer from corvane.cfg is used. Only the download line is
    // checked here.
    QTest::newRow("server from corvane.cfg") << QStringList() << base << 0 << "download: ";
    // /missing is not among the server's answers, so the server gives 404.
    QTest::newRow("server error") << QStringList{"--server", base + "/missing"} << "" << 1
                                  << "unable to connect to update URL: 404 Not Found";
    QTest::newRow("an answer without a version")
        << QStringList{"--server", base + "/maintenance"} << "" << 1
        << "the check for updates failed: the answer of the update server holds no version";
    // With neither --server nor a configured server, the command exits 2 with no request.
    QTest::newRow("no server") << QStringList() << "" << 2 << "no update server";
    QTest::newRow("not a web address") << QStringList{"--server", "ftp://h.example"} << "" << 2
                                       << "not an http or https address: ftp://h.example";
    QTest::newRow("bad time-out") << QStringList{"--server", base, "--timeout", "soon"} << "" << 2
                                  << "bad time-out: soon";
    QTest::newRow("unknown option")
        << QStringList{"--server", base, "--fast"} << "" << 2 << "unknown argument: --fast";
}

void TestCliOnline::CheckUpdate()
{
    QFETCH(QStringList, args);
    QFETCH(QString, config);
    QFETCH(int, status);
    QFETCH(QString, says);
    // Each row gets a fresh home, so one row's corvane.cfg cannot reach another row.
    QTemporaryDir home;
    if (!config.isEmpty())
        QVERIFY(WriteFileBytes(home.filePath("corvane.cfg"),
                               "[application]\nUpdateServer=" + config.toUtf8() + "\n"));
    const TRun run = Run(RunCheckUpdate, args + QStringList{"--home", home.path()});
    QCOMPARE(run.Status, status);
    // A success is reported on stdout, everything else on stderr.
    QVERIFY2((status == 0 ? run.Out : run.Err).contains(says), qPrintable(run.Out + run.Err));
}

void TestCliOnline::HomeBeforeTheCommand()
{
    QProcess cli;
    // --home is given before the command name and must still be taken as the home.
    cli.start(CORVANE_BIN_DIR "/corvane-cli", {"--home", Dir.path(), "check-update", "--json",
                                               "--automatic", "--server", Server.Base()});
    // The server answers from this thread's event loop.
    QTRY_VERIFY_WITH_TIMEOUT(cli.state() == QProcess::NotRunning, 30000);
    // The exit code is read only once the process has stopped running.
    QCOMPARE(cli.exitCode(), 0);
    const QJsonObject answer = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    QCOMPARE(answer["result"].toString(), "newer");
    QCOMPARE(answer["latestVersion"].toString(), "99.0");
    QVERIFY(answer["locationAllowed"].toBool());
    // The checked URL carries this build's version and start=true. The last request the server saw
    // ends the same way, so that is the address actually asked.
    QVERIFY(answer["url"].toString().endsWith("?version=0.1.0&start=true"));
    QVERIFY(Server.Requests.last().endsWith("&start=true"));
}

QTEST_GUILESS_MAIN(TestCliOnline)
#include "tst_cli_online.moc"
