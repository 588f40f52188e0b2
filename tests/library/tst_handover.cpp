// Work handed from a worker thread to the main thread: it runs there, or,
// once the worker is stopped, never; a stopped worker never waits.
#include "library/handover.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

class TestHandOver : public QObject {
    Q_OBJECT

private slots:
    void runsOnTheContextsThread();
    void stopEndsTheWaitAndDropsTheWork();
    void pauseEndsAtStop();
};

namespace {

// Runs Body on a thread of its own; the thread is started at once.
std::unique_ptr<QThread> Start(std::function<void()> Body)
{
    std::unique_ptr<QThread> thread(QThread::create(std::move(Body)));
    thread->start();
    return thread;
}

} // namespace

void TestHandOver::runsOnTheContextsThread()
{
    THandOver handOver;
    QObject context;
    QThread* ranOn = nullptr;
    std::atomic<int> result{-1};
    auto worker =
        Start([&] { result = handOver.Run(&context, [&] { ranOn = QThread::currentThread(); }); });
    QTRY_COMPARE(result.load(), 1); // QTRY runs the event loop
    QVERIFY(worker->wait(5000));
    QCOMPARE(ranOn, QThread::currentThread());
    // On the context's own thread the work runs at once.
    bool direct = false;
    QVERIFY(handOver.Run(&context, [&] { direct = true; }));
    QVERIFY(direct);
}

void TestHandOver::stopEndsTheWaitAndDropsTheWork()
{
    THandOver handOver;
    QObject context;
    bool ran = false;
    std::atomic<int> result{-1};
    auto worker = Start([&] { result = handOver.Run(&context, [&] { ran = true; }); });
    QTest::qSleep(50); // the work is queued; this thread does not run it
    handOver.Stop();
    // The main thread waits for the worker without running its event loop.
    QVERIFY(worker->wait(5000));
    QCOMPARE(result.load(), 0);
    QCoreApplication::processEvents(); // the late delivery does nothing
    QVERIFY(!ran);
    // Once stopped, nothing is handed over.
    auto late = Start([&] { result = handOver.Run(&context, [&] { ran = true; }); });
    QVERIFY(late->wait(5000));
    QCoreApplication::processEvents();
    QCOMPARE(result.load(), 0);
    QVERIFY(!ran);
}

void TestHandOver::pauseEndsAtStop()
{
    THandOver handOver;
    QElapsedTimer timer;
    timer.start();
    auto worker = Start([&] { handOver.Pause(60000); });
    QTest::qSleep(20);
    handOver.Stop();
    QVERIFY(worker->wait(5000));
    QVERIFY(timer.elapsed() < 30000);
}

QTEST_GUILESS_MAIN(TestHandOver)
#include "tst_handover.moc"
