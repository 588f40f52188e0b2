// The HTTP worker against a server of the test's own on 127.0.0.1: answers,
// redirects, HTTP errors with their status texts, the time-out, the size cap,
// the duplicate rule, and stopping requests at the program's end.
#include "net/httpworker.h"

#include "localhttpserver.h"

#include <QTest>

namespace {

struct TResult {
    int32_t Id = -1;
    QString Text, Error, URL;
    int32_t Status = -12345;
};

// Collects every result delivered, and checks it came on the main thread.
struct TResults {
    QList<TResult> All;
    bool OffMainThread = false;
    THTTPResultHandler Handler()
    {
        return [this](int32_t Id, const QString& Text, const QString& Error, const QString& URL,
                      int32_t Status) {
            OffMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            All << TResult{Id, Text, Error, URL, Status};
        };
    }
};

} // namespace

class TestHTTPThread : public QObject {
    Q_OBJECT
private slots:
    void Fetch_data();
    void Fetch();
    void DuplicateRule();
    void RequestWithoutHandlerKeepsItsEntry();
    void StoppingDoesNotWaitForAServerThatNeverAnswers();
};

void TestHTTPThread::Fetch_data()
{
    QTest::addColumn<QString>("path"); // on the local server, or a whole address
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error"); // "*": any non-empty text

    QTest::newRow("answer") << "/ok" << 10000 << 1000 << 0 << "hello"
                            << "";
    QTest::newRow("redirect followed") << "/redirect" << 10000 << 1000 << 0 << "hello"
                                       << "";
    QTest::newRow("endless redirects") << "/loop" << 10000 << 1000 << 1315 << ""
                                       << "*";
    QTest::newRow("not found") << "/404" << 10000 << 1000 << 1315 << ""
                               << "404 Not Found";
    QTest::newRow("server error") << "/503" << 10000 << 1000 << 1315 << ""
                                  << "503 Service Unavailable";
    QTest::newRow("never answers") << "/hang" << 300 << 1000 << 1315 << ""
                                   << "no answer within 0.3 seconds";
    QTest::newRow("declared length over the cap") << "/big" << 10000 << 1000 << 1315 << ""
                                                  << "answer larger than 1000 bytes";
    QTest::newRow("endless body over the cap") << "/stream" << 10000 << 100000 << 1315 << ""
                                               << "answer larger than 100000 bytes";
    QTest::newRow("body exactly at the cap") << "/ok" << 10000 << 5 << 0 << "hello"
                                             << "";
    QTest::newRow("body one over the cap") << "/ok" << 10000 << 4 << 1315 << ""
                                           << "answer larger than 4 bytes";
    QTest::newRow("local file refused") << "file:///etc/hostname" << 10000 << 1000 << 1315 << ""
                                        << "not an http or https address: file:///etc/hostname";
    QTest::newRow("nobody listening") << "http://127.0.0.1:1/" << 10000 << 1000 << 1315 << ""
                                      << "*";
}

void TestHTTPThread::Fetch()
{
    QFETCH(QString, path);
    QFETCH(int, timeoutMs);
    QFETCH(int, maxBytes);
    QFETCH(int, status);
    QFETCH(QString, result);
    QFETCH(QString, error);
    TLocalHTTPServer server;
    TMyThreadList list;
    TResults results;
    const QString url = path.startsWith('/') ? server.URL(path) : path;
    THTTPLimits limits;
    limits.TimeoutMs = timeoutMs;
    limits.MaxBytes = maxBytes;
    QVERIFY(THTTPthread::Request(list, url, results.Handler(), 42, limits));
    QTRY_COMPARE_WITH_TIMEOUT(results.All.size(), 1, 15000);
    const TResult& r = results.All.first();
    QCOMPARE(r.Id, 42);
    QCOMPARE(r.URL, url);
    QCOMPARE(r.Status, status);
    QCOMPARE(r.Text, result);
    if (error == "*")
        QVERIFY(!r.Error.isEmpty());
    else
        QCOMPARE(r.Error, error);
    QVERIFY(!results.OffMainThread);
    QTRY_COMPARE(list.Count(), 0); // the worker freed itself and left the list
}

void TestHTTPThread::DuplicateRule()
{
    TLocalHTTPServer server;
    server.DelayMs["/ok"] = 400;
    TMyThreadList list;
    qint64 now = 1000000;
    list.Clock = [&now] { return now; };
    TResults results;
    const QString url = server.URL("/ok");

    // The same id and address while the first runs: refused.  Another id:
    // not a duplicate.
    THTTPthread::Request(list, url, results.Handler(), 1313);
    THTTPthread::Request(list, url, results.Handler(), 1313);
    THTTPthread::Request(list, url, results.Handler(), 1314);
    const std::vector<TMyThreadList::TThreadItem> items = list.Items();
    QCOMPARE(items.size(), size_t(2)); // a refused request adds no entry
    QCOMPARE(items[0].Text(), "[1313R0] " + url);
    QCOMPARE(items[1].Text(), "[1314R0] " + url);
    QTRY_COMPARE_WITH_TIMEOUT(results.All.size(), 3, 10000);
    QCOMPARE(results.All[0].Status, 405); // the refusal comes first: nothing to wait for
    QCOMPARE(results.All[0].Text, "create: not allowed");
    QCOMPARE(results.All[0].Id, 1313);
    QCOMPARE(results.All[1].Status, 0);
    QCOMPARE(results.All[2].Status, 0);
    QTRY_COMPARE(list.Count(), 0);

    // Once the first has finished, the same request runs again.
    results.All.clear();
    THTTPthread::Request(list, url, results.Handler(), 1313);
    QTRY_COMPARE_WITH_TIMEOUT(results.All.size(), 1, 10000);
    QCOMPARE(results.All[0].Status, 0);

    // One running for more than 59 seconds no longer refuses its repeat; its
    // entry is marked inactive.
    results.All.clear();
    const QString hang = server.URL("/hang");
    THTTPthread::Request(list, hang, results.Handler(), 7);
    now += 59000;
    THTTPthread::Request(list, hang, results.Handler(), 7);
    QTRY_COMPARE(results.All.size(), 1);
    QCOMPARE(results.All[0].Status, 405);
    now += 1;
    THTTPthread::Request(list, hang, results.Handler(), 7);
    const std::vector<TMyThreadList::TThreadItem> aged = list.Items();
    QCOMPARE(aged.size(), size_t(2));
    QVERIFY(!aged[0].Active);
    QVERIFY(aged[1].Active);
    QVERIFY(list.StopAll());
}

void TestHTTPThread::RequestWithoutHandlerKeepsItsEntry()
{
    TLocalHTTPServer server;
    server.DelayMs["/ok"] = 200;
    TMyThreadList list;
    QVERIFY(THTTPthread::Request(list, server.URL("/ok"), nullptr, 5));
    QCOMPARE(list.Items().size(), size_t(1));
    QTRY_VERIFY(!server.Requests.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(list.Count(), 0, 10000);
}

void TestHTTPThread::StoppingDoesNotWaitForAServerThatNeverAnswers()
{
    TLocalHTTPServer server;
    TResults results;
    THTTPLimits patient;
    patient.TimeoutMs = 600000;
    {
        TMyThreadList list;
        THTTPthread::Request(list, server.URL("/hang"), results.Handler(), 1314, patient);
        THTTPthread::Request(list, server.URL("/hang"), results.Handler(), 0, patient);
        QTRY_COMPARE(server.Requests.size(), 2);
        // Far shorter than the requests' own time-out: they are stopped, not
        // waited for.
        QVERIFY(list.StopAll(5000));
        QVERIFY(!THTTPthread::Request(list, server.URL("/ok"), results.Handler(), 1));
    }                               // and the list goes with no worker left behind
    QVERIFY(results.All.isEmpty()); // stopped requests report nothing
}

QTEST_GUILESS_MAIN(TestHTTPThread)
#include "tst_httpthread.moc"
