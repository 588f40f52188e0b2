// corvane-cli esi: bad input and missing settings exit 2 naming what to set;
// and, against the fake sign-in server and web API, the whole round of a
// user: sign in (the test acting as the browser), list the characters, ask
// where one is, send the planner's route to its autopilot (a route over a
// jump bridge leg by leg), plan jumps with its fatigue, sign out.  The
// round runs the program itself, as separate processes sharing a private
// keyring (with-keyring.sh); without one it is skipped.
#include "clirun.h"

#include "fakegameserver.h"
#include "fixtureuniverse.h"
#include "library/inifile.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Status stays -1 unless the child exited normally; a crash or a kill also leaves it -1.
struct TProcessRun {
    int Status = -1;
    QString Out, Err;
};

// Runs corvane-cli with Args while this thread keeps serving; OnOutput sees
// standard output as it comes.
TProcessRun RunCli(const QStringList& Args, std::function<void(const QString&)> OnOutput = {})
{
    // The child is a separate process. While the signal spy below waits, it spins this thread's
    // event loop, so the fake server and any browser in this process can answer the child.
    QProcess process;
    TProcessRun run;
    // Each chunk is appended and OnOutput gets the whole output so far, not just the new chunk. A
    // line split across two reads is therefore still found whole.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&] {
        run.Out += QString::fromUtf8(process.readAllStandardOutput());
        if (OnOutput)
            OnOutput(run.Out);
    });
    // QSignalSpy::wait runs the event loop until finished arrives. The loop must run: the fake
    // server lives in this process, and a blocking wait would starve it.
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral(CORVANE_BIN_DIR "/corvane-cli"), Args);
    // After 60 s the child is killed. Its exit status then is CrashExit, so Status becomes -1 and
    // the caller's checks fail.
    if (!finished.wait(60000)) {
        process.kill();
        process.waitForFinished();
    }
    // Anything still in the pipe after finished is read here, in case readyReadStandardOutput did
    // not fire for the last chunk.
    run.Out += QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    // A normal exit with code 2 gives Status 2; a crash or a kill gives -1, whatever exitCode
    // holds.
    run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

} // namespace

// One program folder and one fake server serve every case. Qt Test runs the slots in declared
// order, so BadInput's rows run before the round below. That round adds requests to the server and
// tokens to the keyring.
class TestCliEsi : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    TFakeGameServer Server;

    // UpdateFile writes the settings to disk. The CLI is another process and reads only what is on
    // disk.
    void Configure(const TEsiSettings& Settings)
    {
        TIniFile ini(Dir.filePath("corvane.cfg"));
        WriteEsiSettings(ini, Settings);
        ini.UpdateFile();
    }

private slots:
    // The fixture universe is built once, with corvane.cfg beside it in Dir, for every case.
    void initTestCase() { QVERIFY(MakeUniverseFolder(Dir.path(), "universe_map.sql", QString())); }
    void BadInput_data();
    void BadInput();
    void SignInLocateSendRouteSignOut();
};

void TestCliEsi::BadInput_data()
{
    QTest::addColumn<QString>("clientId");
    // Only the name goes into corvane.cfg, under the id 90000009. No refresh token is stored for
    // that id.
    QTest::addColumn<QString>("character"); // signed in, in corvane.cfg
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Each row gives the client id, the name saved as signed in, the arguments, and the start of
    // the expected stderr.
    QTest::newRow("no command") << "c"
                                << "" << QStringList{} << "esi needs a command";
    QTest::newRow("unknown command") << "c"
                                     << "" << QStringList{"fly"} << "unknown esi command: fly";
    QTest::newRow("login without client id")
        << ""
        << "" << QStringList{"login", "--no-browser"} << "no client id: register an application";
    QTest::newRow("bad time-out") << "c"
                                  << "" << QStringList{"login", "--timeout", "soon"}
                                  << "bad time-out: soon";
    QTest::newRow("not signed in")
        << "c"
        << "" << QStringList{"location"} << "not signed in: run corvane-cli esi login";
    // The names a command asks for are matched against those saved in corvane.cfg. The refusal
    // lists the saved ones.
    QTest::newRow("unknown character") << "c"
                                       << "Ann Pilot" << QStringList{"location", "Bob"}
                                       << "unknown character: Bob (signed in: Ann Pilot)";
    QTest::newRow("send-route without character")
        << "c"
        << "Ann Pilot" << QStringList{"send-route", "Alpha1", "Beta1"}
        << "send-route needs --character NAME";
    // The character is given in lower case and still passes. The refusal comes from the system
    // name instead.
    QTest::newRow("send-route unknown system")
        << "c"
        << "Ann Pilot" << QStringList{"send-route", "Alpha1", "Nowhere", "--character", "ann pilot"}
        << "unknown system: Nowhere";
    // Legs are counted from 1. Both 0 and text that is not a number give the same message.
    QTest::newRow("send-route leg 0")
        << "c"
        << "Ann Pilot"
        << QStringList{"send-route", "Alpha1", "Beta1", "--character", "Ann Pilot", "--leg", "0"}
        << "bad leg: 0 (a number from 1)";
    QTest::newRow("send-route leg of no number")
        << "c"
        << "Ann Pilot"
        << QStringList{"send-route", "Alpha1", "Beta1", "--character", "Ann Pilot", "--leg", "two"}
        << "bad leg: two (a number from 1)";
    // Alpha1 to Beta1 by gates is a single leg, so leg 2 is out of range and the message gives the
    // count.
    QTest::newRow("send-route leg 2 of a route by gates")
        << "c"
        << "Ann Pilot"
        << QStringList{"send-route", "Alpha1", "Beta1", "--character", "Ann Pilot", "--leg", "2"}
        << "bad leg: 2 (the route has 1 leg)";
    // The ship-size value is checked, and refused with status 2, before anything is asked of the
    // server.
    QTest::newRow("send-route unknown ship size")
        << "c"
        << "Ann Pilot" << QStringList{"send-route", "Alpha1",      "Beta1",       "--character",
                                      "Ann Pilot",  "--wormholes", "--ship-size", "huge"}
        << "unknown ship size: huge";
    // The jump planner's fatigue from a character.
    const QStringList jump{"jump", "Alpha1", "Beta1", "--ship", "carrier", "--fatigue-from"};
    // These rows go to the jump command; the name after --fatigue-from is the character asked
    // about.
    QTest::newRow("fatigue of no one signed in")
        << "c"
        << "" << jump + QStringList{"Ann Pilot"} << "not signed in: run corvane-cli esi login";
    QTest::newRow("fatigue of an unknown character")
        << "c"
        << "Ann Pilot" << jump + QStringList{"Bob"}
        << "unknown character: Bob (signed in: Ann Pilot)";
    // A named, saved character is not enough without a client id: the jump command still exits 2
    // before any request.
    QTest::newRow("fatigue without client id")
        << ""
        << "Ann Pilot" << jump + QStringList{"Ann Pilot"} << "no client id";
    // --fatigue and --fatigue-from together are refused as conflicting sources of one value.
    QTest::newRow("fatigue given twice")
        << "c"
        << "Ann Pilot" << jump + QStringList{"Ann Pilot", "--fatigue", "5"}
        << "--fatigue and --fatigue-from Ann Pilot: give one of them";
    QTest::newRow("send-route without client id")
        << ""
        << "Ann Pilot" << QStringList{"send-route", "Alpha1", "Beta1", "--character", "Ann Pilot"}
        << "no client id";
}

void TestCliEsi::BadInput()
{
    QFETCH(QString, clientId);
    QFETCH(QString, character);
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // The settings are the fake server's. The last check below shows that no row reaches it.
    TEsiSettings settings = Server.Settings(1);
    settings.ClientId = clientId;
    Configure(settings);
    {
        TIniFile ini(Dir.filePath("corvane.cfg"));
        ini.EraseSection("esi");
        WriteEsiSettings(ini, settings);
        if (!character.isEmpty())
            ini.WriteString("esi", "Character.90000009", character);
        ini.UpdateFile();
    }
    // "jump ..." rows are the jump command's; the others esi's.
    const bool jump = args.value(0) == QLatin1String("jump");
    // For jump rows the leading "jump" is dropped and --home goes after the arguments. Esi rows
    // get --home before them.
    const TRun run = jump ? Run(RunJump, args.mid(1) + QStringList{"--home", Dir.path()})
                          : Run(RunEsi, QStringList{"--home", Dir.path()} + args);
    // Every bad-input row exits 2.
    QCOMPARE(run.Status, 2);
    // The expected message must open stderr; anything may follow it.
    QVERIFY2(run.Err.startsWith(message), qPrintable(run.Err));
    QVERIFY(Server.Requests.isEmpty()); // nothing was asked of anyone
}

void TestCliEsi::SignInLocateSendRouteSignOut()
{
    // Each step is a separate process. The refresh token from the login reaches the later steps
    // only through a shared keyring.
    if (qEnvironmentVariableIntValue("CORVANE_TEST_KEYRING") != 1)
        QSKIP("needs a private keyring shared by the processes (with-keyring.sh)");
    // Listening on port 0 lets the system pick a free port. Closing the probe frees that port for
    // the CLI's callback listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    {
        TIniFile ini(Dir.filePath("corvane.cfg"));
        ini.EraseSection("esi");
        // The settings name the free port as the callback port of the CLI that signs in.
        WriteEsiSettings(ini, Server.Settings(port));
        ini.UpdateFile();
    }
    const QStringList home{"--home", Dir.path()};

    // The browser: opens the address the program prints.
    QNetworkAccessManager browser;
    // browsed keeps the browser to one request. OnOutput runs again on every later chunk of
    // output.
    bool browsed = false;
    const TProcessRun login =
        RunCli(QStringList{"esi", "login", "--no-browser"} + home, [&](const QString& Out) {
            const qsizetype at = Out.indexOf("http://");
            const qsizetype end = Out.indexOf('\n', at);
            if (browsed || at < 0 || end < 0)
                return;
            browsed = true;
            // The GET goes to the fake sign-in page. QNetworkAccessManager follows its redirect to
            // the CLI's callback listener, which completes the login.
            browser.get(QNetworkRequest(QUrl(Out.mid(at, end - at))));
        });
    QVERIFY2(login.Status == 0, qPrintable(login.Err));
    QVERIFY(login.Out.contains("signed in: Test Pilot (90000001)"));
    // An empty stderr shows the token went into the keyring and no session-only warning was
    // printed.
    QVERIFY(login.Err.isEmpty()); // kept in the keyring: no session-only warning

    // This new process knows the character only through corvane.cfg and the keyring that the login
    // left behind.
    const TProcessRun characters = RunCli(QStringList{"esi", "characters", "--json"} + home);
    const QJsonArray expected{QJsonObject{{"id", 90000001}, {"name", "Test Pilot"}}};
    QCOMPARE(QJsonDocument::fromJson(characters.Out.toUtf8()).array(), expected);

    // These ids are what the fake server's location answers report. The CLI turns them into the
    // names from the fixture universe.
    Server.SystemId = 30000001;
    Server.StationId = 60000001;
    const TProcessRun location =
        RunCli(QStringList{"esi", "location", "test pilot", "--json"} + home);
    QVERIFY2(location.Status == 0, qPrintable(location.Err));
    const QJsonObject where =
        QJsonDocument::fromJson(location.Out.toUtf8()).array().at(0).toObject();
    QCOMPARE(where.value("character").toString(), QStringLiteral("Test Pilot"));
    QCOMPARE(where.value("system").toString(), QStringLiteral("Alpha1"));
    QCOMPARE(where.value("station").toString(), QStringLiteral("Alpha1 I - Plant"));
    QCOMPARE(where.value("online").toBool(), true);
    QCOMPARE(where.value("ship").toObject().value("name").toString(), QStringLiteral("Pod"));

    // The route of the route command, every system after the start once, in
    // order; only the first clears the waypoints.
    const TRun route = Run(RunRoute, QStringList{"Alpha1", "Beta1", "Alpha3", "--json"} + home);
    QCOMPARE(route.Status, 0);
    const QJsonArray systems =
        QJsonDocument::fromJson(route.Out.toUtf8()).object().value("systems").toArray();
    const TProcessRun send = RunCli(
        QStringList{"esi", "send-route", "Alpha1", "Beta1", "Alpha3", "--character", "Test Pilot"} +
        home);
    QVERIFY2(send.Status == 0, qPrintable(send.Err));
    const QList<TFakeRequest> waypoints = Server.Matching("/esi/ui/autopilot/waypoint/");
    // The start is not sent, so there is one waypoint per system after it. A route listing 4
    // systems gives 3 POSTs.
    QCOMPARE(waypoints.size(), systems.size() - 1);
    for (int i = 0; i < waypoints.size(); ++i) {
        const QUrlQuery q(QUrl(QString::fromLatin1(waypoints[i].Target)));
        QCOMPARE(waypoints[i].Method, QByteArray("POST"));
        // Only the first waypoint replaces the autopilot's route; the others are appended.
        QCOMPARE(q.queryItemValue("clear_other_waypoints"), i == 0 ? "true" : "false");
        QCOMPARE(q.queryItemValue("add_to_beginning"), QStringLiteral("false"));
        // Waypoint i goes to system i + 1 of the route, skipping the start.
        QCOMPARE(q.queryItemValue("destination_id").toLongLong(),
                 systems[i + 1].toObject().value("id").toInteger());
    }

    // A route over a jump bridge goes leg by leg: the leg the character is
    // flying (where the API says it is), else the one asked for; each
    // leg's destinations once, in order, the first clearing the others.
    // 1DQ1-A - 8QT-H4 = 5BTK-M - 1DQ7-X - Amarr.
    QTemporaryDir legsHome;
    // The second folder uses the intel map, which holds the systems of the bridged route.
    QVERIFY(MakeUniverseFolder(legsHome.path(), "intel_map.sql", QString()));
    {
        TIniFile ini(legsHome.filePath("corvane.cfg"));
        WriteEsiSettings(ini, Server.Settings(port));
        // Only the name is written here. The refresh token from the login above is in the shared
        // keyring, stored under the character id, and that is enough to be signed in from this
        // folder.
        ini.WriteString("esi", "Character.90000001", "Test Pilot");
        ini.UpdateFile();
        QFile bridges(legsHome.filePath("bridges.txt"));
        QVERIFY(bridges.open(QIODevice::WriteOnly));
        // A bridges file holds one bridge per line, written as two systems joined by "<->".
        bridges.write("8QT-H4 <-> 5BTK-M\n");
    }
    const QStringList legsArgs{"--home", legsHome.path()};
    // The import must succeed before send-route --bridges can route over the bridge.
    QCOMPARE(RunCli(QStringList{"bridges", "import", legsHome.filePath("bridges.txt")} + legsArgs)
                 .Status,
             0);
    const QStringList sendLegs = QStringList{"esi",       "send-route",  "1DQ1-A",     "Amarr",
                                             "--bridges", "--character", "Test Pilot", "--json"} +
                                 legsArgs;
    // Each round sets where the fake server says the character is, adds any extra arguments, and
    // expects a leg number, the destinations sent and two hints. The third round's system is off
    // the route, so leg 1 is sent with a single destination, and "then" says to take the bridge
    // and send leg 2. In the fourth, --leg 2 forces leg 2, and "first" says the bridge must be
    // taken first.
    const struct {
        qint64 Where;
        QStringList Extra;
        int Leg;
        QList<qint64> Sent;
        QString First, Then;
    } rounds[] = {
        {30004763, {}, 2, {30004764, 30004765}, "", ""}, // in 5BTK-M, over the bridge
        {30004764, {}, 2, {30004765}, "", ""},           // in 1DQ7-X: what is left
        {30000142, {}, 1, {30004760}, "", "take the jump bridge at 8QT-H4, then send leg 2"},
        {30004759, {"--leg", "2"}, 2, {30004764, 30004765}, "take the jump bridge at 8QT-H4", ""},
    };
    for (const auto& r : rounds) {
        Server.SystemId = r.Where;
        // Waypoints sent earlier are counted, so only this round's requests are compared.
        const int before = Server.Matching("/esi/ui/autopilot/waypoint/").size();
        const TProcessRun leg = RunCli(sendLegs + r.Extra);
        QVERIFY2(leg.Status == 0, qPrintable(leg.Err));
        const QJsonObject said = QJsonDocument::fromJson(leg.Out.toUtf8()).object();
        QCOMPARE(said.value("leg").toInt(), r.Leg);
        QCOMPARE(said.value("legs").toInt(), 2);
        // The JSON "sent" count must agree with the requests the server actually saw.
        QCOMPARE(said.value("sent").toInt(), r.Sent.size());
        QCOMPARE(said.value("first").toString(), r.First);
        QCOMPARE(said.value("then").toString(), r.Then);
        // mid(before) keeps just the requests this run made.
        const QList<TFakeRequest> sent = Server.Matching("/esi/ui/autopilot/waypoint/").mid(before);
        QCOMPARE(sent.size(), r.Sent.size());
        for (int i = 0; i < sent.size(); ++i) {
            const QUrlQuery q(QUrl(QString::fromLatin1(sent[i].Target)));
            // Within each leg the first destination clears the others, as for a route by gates.
            QCOMPARE(q.queryItemValue("clear_other_waypoints"), i == 0 ? "true" : "false");
            QCOMPARE(q.queryItemValue("destination_id").toLongLong(), r.Sent[i]);
        }
    }
    const int sentBefore = Server.Matching("/esi/ui/autopilot/waypoint/").size();
    // Leg 3 of a two-leg route is refused with status 2 before anything is sent.
    const TProcessRun third = RunCli(sendLegs + QStringList{"--leg", "3"});
    QCOMPARE(third.Status, 2);
    QVERIFY2(third.Err.contains("bad leg: 3 (the route has 2 legs)"), qPrintable(third.Err));
    QCOMPARE(Server.Matching("/esi/ui/autopilot/waypoint/").size(), sentBefore);
    // mid(0, 7) drops "--json", the eighth argument, so the answer is the text line. No --leg is
    // given, and the reported system is still the last round's, so leg 1 is sent.
    const TProcessRun plain = RunCli(sendLegs.mid(0, 7) + legsArgs);
    QVERIFY2(plain.Status == 0, qPrintable(plain.Err));
    QCOMPARE(plain.Out, QStringLiteral("leg 1 of 2 sent: 1DQ1-A \u2192 8QT-H4; take the jump "
                                       "bridge at 8QT-H4, then send leg 2\n"));

    // The jump planner takes the character's fatigue from the API; an
    // answer that is not one plans nothing.
    const QStringList jump{"jump",    "Alpha1", "Beta1",          "--ship",
                           "carrier", "--json", "--fatigue-from", "test pilot"};
    // The expiry is 1800 s ahead, so the planner should start with a little under 30 minutes of
    // fatigue.
    Server.Fatigue = QStringLiteral(R"({"jump_fatigue_expire_date":"%1"})")
                         .arg(QDateTime::currentDateTimeUtc().addSecs(1800).toString(Qt::ISODate))
                         .toLatin1();
    const TProcessRun tired = RunCli(jump + home);
    QVERIFY2(tired.Status == 0, qPrintable(tired.Err));
    const QJsonObject plan = QJsonDocument::fromJson(tired.Out.toUtf8()).object();
    const double minutes = plan.value("start_fatigue_minutes").toDouble();
    // The lower bound of 29 leaves up to a minute for the process to start and ask.
    QVERIFY2(minutes > 29 && minutes <= 30, qPrintable(QString::number(minutes)));
    QCOMPARE(plan.value("fatigue_from").toObject().value("character").toString(),
             QStringLiteral("Test Pilot"));
    // An array is not a fatigue answer. The plan is refused with status 1 and nothing is printed
    // on stdout.
    Server.Fatigue = "[]";
    const TProcessRun refused = RunCli(jump + home);
    QCOMPARE(refused.Status, 1);
    QVERIFY2(refused.Err.contains("the jump fatigue of Test Pilot was not read"),
             qPrintable(refused.Err));
    QVERIFY(refused.Out.isEmpty());

    const TProcessRun logout = RunCli(QStringList{"esi", "logout"} + home);
    QCOMPARE(logout.Status, 0);
    // Logout revokes the refresh token at the sign-in server exactly once.
    QCOMPARE(Server.Matching("/v2/oauth/revoke").size(), 1);
    // After logout nobody is signed in, so location exits 2.
    QCOMPARE(RunCli(QStringList{"esi", "location"} + home).Status, 2);
}

QTEST_MAIN(TestCliEsi)
#include "tst_cli_esi.moc"
