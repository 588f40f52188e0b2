// The web API client against the fake server: caching by Expires, the
// User-Agent, the error limit (420 and no errors left), back-off after server
// failures, the HTTP worker's bounds (slow and huge answers), and a POST
// that is never sent twice.
#include "net/esiclient.h"

#include "fakegameserver.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Runs one call and waits for its answer.
TEsiAnswer Call(TEsiClient& Client, const QByteArray& Method, const QString& Path)
{
    // The answer arrives through a callback. qWaitFor spins the event loop for up to 15 s, and no
    // answer at all aborts the whole test run.
    TEsiAnswer out;
    bool done = false;
    const auto take = [&](const TEsiAnswer& A) {
        out = A;
        done = true;
    };
    // The fixed token "token-1" is what CachedUntilExpires finds in the Authorization header.
    if (Method == "GET")
        Client.Get(Path, "token-1", take);
    else
        Client.Post(Path, "token-1", take);
    if (!QTest::qWaitFor([&] { return done; }, 15000))
        qFatal("no answer");
    return out;
}

// LimitHeaders(0, 30) gives "X-ESI-Error-Limit-Remain: 0" and "X-ESI-Error-Limit-Reset: 30" as two
// header lines, each ending in CRLF.
QByteArray LimitHeaders(int Remain, int Reset)
{
    return "X-ESI-Error-Limit-Remain: " + QByteArray::number(Remain) +
           "\r\nX-ESI-Error-Limit-Reset: " + QByteArray::number(Reset) + "\r\n";
}

} // namespace

class TestEsiClient : public QObject {
    Q_OBJECT
private slots:
    void CachedUntilExpires();
    void ErrorLimit_data();
    void ErrorLimit();
    void BackoffAfterServerFailures();
    void Bounds_data();
    void Bounds();
    void PostIsNotRepeated();
};

void TestEsiClient::CachedUntilExpires()
{
    TFakeGameServer server;
    TEsiClient client(server.Base() + "/esi", "tests@example.org");
    // The client's clock is replaced so that cache expiry and hold times follow now, which the
    // test moves by hand.
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    client.Clock = [&now] { return now; };
    const TEsiAnswer first = Call(client, "GET", "/characters/90000001/location/");
    QVERIFY2(first.Ok, qPrintable(first.Error));
    // The first call goes to the server, and its answer is not marked as cached.
    QCOMPARE(first.Json.object().value("solar_system_id").toInteger(), 30000142);
    QVERIFY(!first.FromCache);
    QCOMPARE(server.Requests.size(), 1);
    const TFakeRequest& request = server.Requests.first();
    // The User-Agent names the program and carries the contact address given to the client.
    QVERIFY(request.Headers.value("user-agent").startsWith("Corvane/"));
    QVERIFY(request.Headers.value("user-agent").contains("tests@example.org"));
    QCOMPARE(request.Headers.value("authorization"), QByteArray("Bearer token-1"));

    const TEsiAnswer second = Call(client, "GET", "/characters/90000001/location/");
    QVERIFY(second.Ok && second.FromCache);
    QCOMPARE(server.Requests.size(), 1); // within the 5 s of Expires: no call
    // Moving 6 s ahead passes the 5 s of Expires, so the next call asks the server again.
    now += 6000;
    QVERIFY(!Call(client, "GET", "/characters/90000001/location/").FromCache);
    QCOMPARE(server.Requests.size(), 2);

    // The form the API really sends ("GMT"), against its own Date.
    server.Queued << TFakeGameServer::Answer(
        200, R"({"online":true})",
        "Date: Thu, 17 Dec 2026 11:40:00 GMT\r\nExpires: Thu, 17 Dec 2026 11:41:00 GMT\r\n");
    // The answer's Expires is 60 s after its own Date. ExpiresMs is therefore the client's clock
    // plus 60000, whatever the server's clock says.
    const TEsiAnswer online = Call(client, "GET", "/characters/90000001/online/");
    QCOMPARE(online.ExpiresMs, now + 60000);
}

void TestEsiClient::ErrorLimit_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("remain");
    // A 420, or any error that leaves no errors remaining, holds the client until the reset.
    QTest::newRow("420") << 420 << 0;
    QTest::newRow("no errors left") << 404 << 0;
}

void TestEsiClient::ErrorLimit()
{
    QFETCH(int, code);
    QFETCH(int, remain);
    TFakeGameServer server;
    TEsiClient client(server.Base() + "/esi", "c");
    qint64 now = 1000000;
    client.Clock = [&now] { return now; };
    server.Queued << TFakeGameServer::Answer(code, R"({"error":"Error limited"})",
                                             LimitHeaders(remain, 30));
    const TEsiAnswer refused = Call(client, "GET", "/characters/1/online/");
    QVERIFY(!refused.Ok);
    // The refusal names the status code or the 30 s wait.
    QVERIFY2(refused.Error.contains(QString::number(code)) || refused.Error.contains("30 s"),
             qPrintable(refused.Error));
    // Nothing goes out until the limit resets.
    now += 29000;
    // At 29 s of the 30 the client refuses at once, reports 1 s left, and sends nothing.
    const TEsiAnswer held = Call(client, "GET", "/characters/1/ship/");
    QVERIFY(!held.Ok);
    QVERIFY2(held.Error.contains("error limit") && held.Error.contains("1 s"),
             qPrintable(held.Error));
    QCOMPARE(server.Requests.size(), 1);
    // 1001 ms more passes the reset, so the next call goes out.
    now += 1001;
    QVERIFY(Call(client, "GET", "/characters/1/ship/").Ok);
    QCOMPARE(server.Requests.size(), 2);
}

void TestEsiClient::BackoffAfterServerFailures()
{
    TFakeGameServer server;
    TEsiClient client(server.Base() + "/esi", "c");
    qint64 now = 1000000;
    client.Clock = [&now] { return now; };
    // Queued answers are used in order, one per request that reaches the server.
    server.Queued << TFakeGameServer::Answer(502, R"({"error":"Bad gateway"})")
                  << TFakeGameServer::Answer(503, "")
                  << TFakeGameServer::Answer(200, R"({"online":false})");
    const TEsiAnswer failed = Call(client, "GET", "/characters/1/online/");
    QCOMPARE(failed.Error, QStringLiteral("The game's web API answered 502: Bad gateway"));
    // Straight after the 502 the call is held, not sent, and tells how long is left.
    QVERIFY(Call(client, "GET", "/characters/1/online/").Error.contains("next try in 2 s"));
    QCOMPARE(server.Requests.size(), 1);
    now += TEsiClient::FirstBackoffMs;
    QVERIFY(!Call(client, "GET", "/characters/1/online/").Ok); // 503: twice as long
    // The hold after the 503 is twice the first. After one FirstBackoffMs, one FirstBackoffMs is
    // still left, shown as 2 s.
    now += TEsiClient::FirstBackoffMs;
    QVERIFY(Call(client, "GET", "/characters/1/online/").Error.contains("next try in 2 s"));
    now += TEsiClient::FirstBackoffMs;
    const TEsiAnswer good = Call(client, "GET", "/characters/1/online/");
    QVERIFY(good.Ok);
    // Three requests reached the server: the 502, the 503 and the success.
    QCOMPARE(server.Requests.size(), 3);
    // A success ends the hold, and HeldUntil returns to 0.
    QCOMPARE(client.HeldUntil(), 0);
}

void TestEsiClient::Bounds_data()
{
    QTest::addColumn<int>("slowMs");
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<QString>("error");
    // A 3 s delay against a 300 ms time-out, then 5000 bytes against a 1000-byte cap, then ten
    // bytes that are not JSON.
    QTest::newRow("slow") << 3000 << 10
                          << "The game's web API did not answer: no answer within 0.3 seconds";
    QTest::newRow("huge") << 0 << 5000
                          << "The game's web API did not answer: answer larger than 1000 bytes";
    QTest::newRow("not JSON") << 0 << 10
                              << "The game's web API answered something that is not JSON.";
}

void TestEsiClient::Bounds()
{
    QFETCH(int, slowMs);
    QFETCH(int, bodyBytes);
    QFETCH(QString, error);
    TFakeGameServer server;
    server.SlowMs = slowMs;
    // Every row answers 200 with a body of 'x' characters; only the delay and the size differ.
    server.Queued << TFakeGameServer::Answer(200, QByteArray(bodyBytes, 'x'));
    TEsiClient client(server.Base() + "/esi", "c");
    // The bounds are lowered here so that the slow and huge rows trip them quickly.
    client.Limits.TimeoutMs = 300;
    client.Limits.MaxBytes = 1000;
    QCOMPARE(Call(client, "GET", "/characters/1/location/").Error, error);
}

void TestEsiClient::PostIsNotRepeated()
{
    TFakeGameServer server;
    TEsiClient client(server.Base() + "/esi", "c");
    // A single 502 is queued. A second POST that reached the server would get the fake's default
    // answer and succeed.
    server.Queued << TFakeGameServer::Answer(502, "");
    const QString path = "/ui/autopilot/waypoint/?add_to_beginning=false&clear_other_waypoints=true"
                         "&destination_id=30000142";
    QVERIFY(!Call(client, "POST", path).Ok);
    QVERIFY(!Call(client, "POST", path).Ok); // held back, not sent again
    // The second POST was held back by the client, so the server saw only one.
    QCOMPARE(server.Requests.size(), 1);
    QCOMPARE(server.Requests.first().Method, QByteArray("POST"));
}

QTEST_GUILESS_MAIN(TestEsiClient)
#include "tst_esiclient.moc"
