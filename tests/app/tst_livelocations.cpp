// Characters followed through the game's web API (the fake server of the
// tests) among the character locations the log reader fills: placed when
// the web reports them, a move seen in the log kept until the web reports a
// move of its own, an offline character only asked whether it came online,
// and the autopilot destinations of a route.
#include "app/livelocations.h"

#include "fakegameserver.h"
#include "fixtureuniverse.h"
#include "library/inifile.h"
#include "map/galaxy.h"
#include "model/characterlocations.h"
#include "model/route.h"
#include "model/universe.h"
#include "net/gameaccount.h"
#include "net/tokenstore.h"
#include "recordinghost.h"

#include <QTemporaryDir>
#include <QTest>

class TestLiveLocations : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    std::unique_ptr<TRecordedApp> App;

private slots:
    void initTestCase()
    {
        QVERIFY(MakeUniverseFolder(Dir.path(), "universe_map.sql", QString()));
        App = std::make_unique<TRecordedApp>();
        QVERIFY2(App->Open({Dir.filePath("map.db"), Dir.filePath("custom.db"), QString()}),
                 qPrintable(App->Error()));
    }
    void cleanupTestCase() { App.reset(); }
    void FollowsTheLatestMove();
    void AutopilotDestinations();
};

void TestLiveLocations::FollowsTheLatestMove()
{
    TFakeGameServer server;
    server.ExpiresSeconds = 0; // nothing kept: every poll asks
    server.SystemId = 30000001;
    server.StationId = 60000001;
    {
        TIniFile ini(Dir.filePath("corvane.cfg"));
        WriteEsiSettings(ini, server.Settings(FreePort()));
        ini.UpdateFile();
    }
    TTokenStore store(false);
    TGameAccount account(Dir.filePath("corvane.cfg"), store);
    QSignalSpy in(&account, &TGameAccount::SignedIn);
    Browse(account.BeginSignIn(nullptr));
    QTRY_COMPARE_WITH_TIMEOUT(in.size(), 1, 15000);

    TUniverse& universe = App->Galaxy().Universe();
    TCharacterLocations& locations = universe.CharacterLocations();
    TLiveLocations live(account, universe);
    live.PollMinimumMs = 20;
    QSignalSpy polled(&live, &TLiveLocations::StatusChanged);
    live.SetActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(locations.ByName("Test Pilot"), 10000);
    QCOMPARE(locations.ByName("Test Pilot")->System->Name, QStringLiteral("Alpha1"));
    QCOMPARE(DockedName(universe, *live.Status(90000001)), QStringLiteral("Alpha1 I - Plant"));
    QCOMPARE(live.Status(90000001)->ShipName, QStringLiteral("Pod"));

    // The log sees a move: the web, still reporting the old place, does
    // not undo it; its own next move wins.
    locations.Set("Test Pilot", "Beta1", false);
    const int seen = polled.size();
    QTRY_VERIFY_WITH_TIMEOUT(polled.size() >= seen + 2, 10000);
    QCOMPARE(locations.ByName("Test Pilot")->System->Name, QStringLiteral("Beta1"));
    server.SystemId = 30000002;
    server.StationId = 0;
    QTRY_COMPARE_WITH_TIMEOUT(locations.ByName("Test Pilot")->System->Name,
                              QStringLiteral("Alpha2"), 10000);
    QCOMPARE(DockedName(universe, *live.Status(90000001)), QString());

    // Offline: only the online state is asked for, the place stays.
    server.Online = false;
    QTRY_VERIFY_WITH_TIMEOUT(!live.Status(90000001)->Online, 10000);
    const int where = server.Matching("/esi/characters/90000001/location/").size();
    const int online = server.Matching("/esi/characters/90000001/online/").size();
    QTRY_VERIFY_WITH_TIMEOUT(
        server.Matching("/esi/characters/90000001/online/").size() >= online + 3, 10000);
    QCOMPARE(server.Matching("/esi/characters/90000001/location/").size(), where);
    QCOMPARE(live.Status(90000001)->SystemId, 30000002);
    QCOMPARE(locations.ByName("Test Pilot")->System->Name, QStringLiteral("Alpha2"));

    // Settings stored while a call is under way: the call ends and the
    // character is still followed.
    server.SlowMs = 300;
    const int before = server.Requests.size();
    QTRY_VERIFY_WITH_TIMEOUT(server.Requests.size() > before, 10000);
    QVERIFY(account.SetSettings(account.Settings()));
    const int answered = polled.size();
    QTRY_VERIFY_WITH_TIMEOUT(polled.size() >= answered + 2, 10000);
    live.SetActive(false);
}

void TestLiveLocations::AutopilotDestinations()
{
    const TUniverse& universe = App->Galaxy().Universe();
    TRoute route;
    for (const char* name : {"Alpha1", "Alpha2", "Alpha2", "Alpha3", "Alpha2"})
        route.Add(name, TRouteSystem{universe.FindSystemByName(name), rkWaypoint, false});
    QCOMPARE(::AutopilotDestinations(route), (QList<qint64>{30000002, 30000003, 30000002}));
    TRoute alone;
    alone.Add("Alpha1", TRouteSystem{universe.FindSystemByName("Alpha1"), rkWaypoint, false});
    QVERIFY(::AutopilotDestinations(alone).isEmpty());
}

QTEST_MAIN(TestLiveLocations)
#include "tst_livelocations.moc"
