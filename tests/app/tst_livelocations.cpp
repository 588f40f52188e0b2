// Characters followed through the game's web API (the fake server of the
// tests) among the character locations the log reader fills: placed when
// the web reports them, a move seen in the log kept until the web reports a
// move of its own, an offline character only asked whether it came online,
// the autopilot destinations of a route, and the leg of a route over a jump
// bridge that goes to the autopilot.
#include "app/livelocations.h"

#include "fakegameserver.h"
#include "fixtureuniverse.h"
#include "library/inifile.h"
#include "map/galaxy.h"
#include "model/characterlocations.h"
#include "model/route.h"
#include "model/universe.h"
#include "model/wormholes.h"
#include "net/gameaccount.h"
#include "net/tokenstore.h"
#include "recordinghost.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Every test shares one temporary folder and one opened app: initTestCase lays the fixture
// universe into Dir and opens the app on databases inside it, and cleanupTestCase drops the app
// before Dir's folder is removed.
class TestLiveLocations : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    std::unique_ptr<TRecordedApp> App;

private slots:
    void initTestCase()
    {
        // Open is handed paths inside Dir, so the fixture universe must be written there before
        // the app is created.
        QVERIFY(MakeUniverseFolder(Dir.path(), "universe_map.sql", QString()));
        App = std::make_unique<TRecordedApp>();
        QVERIFY2(App->Open({Dir.filePath("map.db"), Dir.filePath("custom.db"), QString()}),
                 qPrintable(App->Error()));
    }
    // Resetting here makes sure the app is gone while Dir, a member declared before it, still
    // exists.
    void cleanupTestCase() { App.reset(); }
    void FollowsTheLatestMove();
    void AutopilotDestinations();
    void AutopilotLeg_data();
    void AutopilotLeg();
};

void TestLiveLocations::FollowsTheLatestMove()
{
    TFakeGameServer server;
    server.ExpiresSeconds = 0; // nothing kept: every poll asks
    server.SystemId = 30000001;
    server.StationId = 60000001;
    TFakeSession session(server, Dir.path());
    QVERIFY(session.SignIn());
    TGameAccount& account = *session.Account;

    TUniverse& universe = App->Galaxy().Universe();
    TCharacterLocations& locations = universe.CharacterLocations();
    TLiveLocations live(account, universe);
    // A short minimum poll interval keeps polls frequent, so the waits below reach several more
    // answers well within their timeouts.
    live.PollMinimumMs = 20;
    // Each StatusChanged is counted as one answered poll; the waits below compare against counts
    // taken beforehand.
    QSignalSpy polled(&live, &TLiveLocations::StatusChanged);
    live.SetActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(locations.ByName("Test Pilot"), 10000);
    QCOMPARE(locations.ByName("Test Pilot")->System->Name, QStringLiteral("Alpha1"));
    QCOMPARE(DockedName(universe, *live.Status(90000001)), QStringLiteral("Alpha1 I - Plant"));
    QCOMPARE(live.Status(90000001)->ShipName, QStringLiteral("Pod"));

    // The log sees a move: the web, still reporting the old place, does
    // not undo it; its own next move wins.
    locations.Set("Test Pilot", "Beta1", false);
    // Two more signals after the log move mean at least one poll answered with the old system came
    // after it, so the Beta1 check below shows the web did not undo the move.
    const int seen = polled.size();
    QTRY_VERIFY_WITH_TIMEOUT(polled.size() >= seen + 2, 10000);
    QCOMPARE(locations.ByName("Test Pilot")->System->Name, QStringLiteral("Beta1"));
    // A new system from the web is a move of its own; StationId 0 leaves the character undocked,
    // which is why the docked name is then empty.
    server.SystemId = 30000002;
    server.StationId = 0;
    QTRY_COMPARE_WITH_TIMEOUT(locations.ByName("Test Pilot")->System->Name,
                              QStringLiteral("Alpha2"), 10000);
    QCOMPARE(DockedName(universe, *live.Status(90000001)), QString());

    // Offline: only the online state is asked for, the place stays.
    server.Online = false;
    QTRY_VERIFY_WITH_TIMEOUT(!live.Status(90000001)->Online, 10000);
    // Counts taken once offline is seen: three more online queries with no new location query show
    // that only the online state is polled.
    const int where = server.Matching("/esi/characters/90000001/location/").size();
    const int online = server.Matching("/esi/characters/90000001/online/").size();
    QTRY_VERIFY_WITH_TIMEOUT(
        server.Matching("/esi/characters/90000001/online/").size() >= online + 3, 10000);
    QCOMPARE(server.Matching("/esi/characters/90000001/location/").size(), where);
    // The last system the web reported is kept while the character is offline.
    QCOMPARE(live.Status(90000001)->SystemId, 30000002);
    QCOMPARE(locations.ByName("Test Pilot")->System->Name, QStringLiteral("Alpha2"));

    // Settings stored while a call is under way: the call ends and the
    // character is still followed.
    server.SlowMs = 300;
    const int before = server.Requests.size();
    QTRY_VERIFY_WITH_TIMEOUT(server.Requests.size() > before, 10000);
    QVERIFY(account.SetSettings(account.Settings()));
    const int answered = polled.size();
    // Two further status changes after the settings are stored show the pending call ended and
    // polling carried on.
    QTRY_VERIFY_WITH_TIMEOUT(polled.size() >= answered + 2, 10000);
    // Polling is stopped before the server and session on the stack go away.
    live.SetActive(false);
}

void TestLiveLocations::AutopilotDestinations()
{
    const TUniverse& universe = App->Galaxy().Universe();
    TRoute route;
    // Five systems give three expected destinations: the first system gives none, and the second
    // Alpha2 straight after the first gives none, while the later Alpha2 after Alpha3 is kept.
    for (const char* name : {"Alpha1", "Alpha2", "Alpha2", "Alpha3", "Alpha2"})
        route.Add(name, TRouteSystem{universe.FindSystemByName(name), rkWaypoint, false});
    QCOMPARE(::AutopilotDestinations(route), (QList<qint64>{30000002, 30000003, 30000002}));
    TRoute alone;
    alone.Add("Alpha1", TRouteSystem{universe.FindSystemByName("Alpha1"), rkWaypoint, false});
    // A route of one system has nothing to fly to, so no destinations at all.
    QVERIFY(::AutopilotDestinations(alone).isEmpty());
}

void TestLiveLocations::AutopilotLeg_data()
{
    QTest::addColumn<QString>("path");  // a bridge Alpha1 <-> Alpha3, the rest gates
    QTest::addColumn<QString>("where"); // the character's system; empty: not known
    QTest::addColumn<int>("leg");       // asked for, 1-based; 0: the current one
    QTest::addColumn<QString>("sent");  // destinations, or "error: ..."
    QTest::addColumn<QString>("message");
    const QString bridged = QStringLiteral("Alpha2 Alpha1 Alpha3 Beta1 Beta2");
    const QString first = QStringLiteral("leg 1 of 2 sent: Alpha2 \u2192 Alpha1; take the jump "
                                         "bridge at Alpha1, then send leg 2");
    const QString second = QStringLiteral("leg 2 of 2 sent: Alpha3 \u2192 Beta2");
    const QString second_before =
        QStringLiteral("leg 2 of 2 sent: Alpha3 \u2192 Beta2 (first take the jump bridge at "
                       "Alpha1)");
    // Where the character is unknown, off the route or already at the destination, the first leg
    // is sent from its start.
    QTest::newRow("where not known: the first leg") << bridged << "" << 0 << "Alpha1" << first;
    QTest::newRow("off the route: the first leg") << bridged << "Lost" << 0 << "Alpha1" << first;
    QTest::newRow("at the destination: the first leg")
        << bridged << "Beta2" << 0 << "Alpha1" << first;
    // Standing at the bridge's near end skips to the leg beyond it, and the message still reminds
    // the player to take the bridge first.
    QTest::newRow("at the bridge: the leg after it")
        << bridged << "Alpha1" << 0 << "Beta1 Beta2" << second_before;
    QTest::newRow("over the bridge") << bridged << "Alpha3" << 0 << "Beta1 Beta2" << second;
    // Inside leg 2 only the rest of it is sent: from Beta1 just Beta2.
    QTest::newRow("within a leg: what is left of it")
        << bridged << "Beta1" << 0 << "Beta2" << second;
    // A leg asked for by number is sent whole, with the bridge reminder, whatever the position.
    QTest::newRow("leg 2 asked for") << bridged << "" << 2 << "Beta1 Beta2" << second_before;
    QTest::newRow("leg 3 of 2") << bridged << "Alpha3" << 3
                                << "error: bad leg: 3 (the route has 2 legs)"
                                << "";
    // Asking for a leg whose end is the current system is refused instead of sending an empty leg.
    QTest::newRow("leg 1 when at its end")
        << bridged << "Alpha1" << 1
        << "error: already at Alpha1, the end of leg 1; take the jump bridge at Alpha1, then send "
           "leg 2"
        << "";
    QTest::newRow("starting with the bridge")
        << "Alpha1 Alpha3 Beta1"
        << "Alpha1" << 0 << "Beta1"
        << "leg 1 of 1 sent: Alpha3 \u2192 Beta1 (first take the jump bridge at Alpha1)";
    QTest::newRow("ending with the bridge")
        << "Alpha2 Alpha1 Alpha3"
        << "" << 0 << "Alpha1"
        << "leg 1 of 1 sent: Alpha2 \u2192 Alpha1; take the jump bridge at Alpha1 to Alpha3";
    // A route made only of the bridge has no gate leg, so it is an error.
    QTest::newRow("the bridge alone") << "Alpha1 Alpha3"
                                      << "Alpha1" << 0
                                      << "error: the route takes no gate: nothing for the "
                                         "autopilot to fly"
                                      << "";
    // Gates only: the whole route, wherever the character is, as before.
    QTest::newRow("gates only") << "Alpha1 Alpha2 Alpha3 Beta1"
                                << "Alpha2" << 0 << "Alpha2 Alpha3 Beta1"
                                << "leg 1 of 1 sent: Alpha1 \u2192 Beta1";
    // The singular "1 leg" in the error text is part of what is checked.
    QTest::newRow("gates only, leg 2") << "Alpha1 Alpha2"
                                       << "" << 2 << "error: bad leg: 2 (the route has 1 leg)"
                                       << "";
}

void TestLiveLocations::AutopilotLeg()
{
    QFETCH(QString, path);
    QFETCH(QString, where);
    QFETCH(int, leg);
    QFETCH(QString, sent);
    QFETCH(QString, message);
    TUniverse& universe = App->Galaxy().Universe();
    TRouter& router = App->Galaxy().Router();
    // The bridge is added for every row and removed by the scope guard on any exit, including a
    // failed QCOMPARE, so the next row and test see gates only.
    QVERIFY(ApplyTravelEdges(router,
                             {TJumpBridge{universe.FindSystemByName("Alpha1"),
                                          universe.FindSystemByName("Alpha3"), true, QString()}},
                             {}));
    const auto noBridge = qScopeGuard([&] { ApplyTravelEdges(router, {}, {}); });
    TRoute route;
    for (const QString& name : path.split(' '))
        route.Add(name, TRouteSystem{universe.FindSystemByName(name), rkWaypoint, false});
    const TAutopilotLegs legs = SplitAutopilotLegs(router, route);
    // The column's leg is 1-based with 0 for the current one, so 0 becomes -1 and 2 becomes 1
    // here.
    const TAutopilotSend send = AutopilotSend(legs, route, universe.FindSystemByName(where),
                                              leg - 1, QDateTime::currentDateTimeUtc());
    // Rows expecting an error carry it after the 7-character "error: " prefix, which is cut off
    // before comparing.
    if (sent.startsWith("error: ")) {
        QCOMPARE(send.Error, sent.mid(7));
        QVERIFY(send.Destinations.isEmpty());
        return;
    }
    QVERIFY2(send.Error.isEmpty(), qPrintable(send.Error));
    QStringList names;
    // Destinations are system ids; they are mapped back to names so they can be compared with the
    // row's text.
    for (qint64 id : send.Destinations)
        names << universe.FoundSystem(int32_t(id))->Name;
    QCOMPARE(names.join(' '), sent);
    QCOMPARE(send.Message(), message);
    // The copied legs are the same split, as text.
    if (path == QLatin1String("Alpha2 Alpha1 Alpha3 Beta1 Beta2"))
        QCOMPARE(AutopilotLegsText(legs, QDateTime()),
                 QStringLiteral("Alpha2 \u2192 Alpha1 (gates, 1 jump), then jump bridge to Alpha3, "
                                "then Alpha3 \u2192 Beta2 (gates, 2 jumps)"));
}

QTEST_MAIN(TestLiveLocations)
#include "tst_livelocations.moc"
