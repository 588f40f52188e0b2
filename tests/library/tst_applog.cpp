/*
 * Checks TAppLog: each Log call adds a line made of a millisecond time stamp, a space and the
 * text, and Lines() gives them newest first. The log file holds the same lines in the same order,
 * each ending in CRLF. File writes are batched: the first line goes out at once, later ones wait
 * for WriteIntervalMs, and Flush or destroying the log writes what is pending. A path that cannot
 * be written still keeps lines in memory, and lines from several threads are neither lost nor out
 * of order.
 */
#include "library/applog.h"
#include "testfiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

class TestAppLog : public QObject {
    Q_OBJECT

private slots:
    void newestFirstWithStampsAndCrLf();
    void unwritableFileKeepsLines();
    void threadsKeepEveryLineInTimeOrder();
    void burstIsWrittenInFewWrites();
    void linesLoggedJustBeforeExitAreWritten();
};

// Group 1 is the 21-character stamp (yyyyMMdd hh:mm:ss.zzz) and group 2 the text exactly as
// logged, leading spaces kept.
static const QRegularExpression
    StampedLine(QStringLiteral("^(\\d{8} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}) (.*)$"));

void TestAppLog::newestFirstWithStampsAndCrLf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Corvane.log");
    TAppLog log(path);
    log.Log("loading systems..");
    log.Log(" >system query took 00:00.012");
    log.Log("done");
    // Without Flush the second and third lines could still be waiting for the write interval when
    // the file is read.
    log.Flush();

    const QByteArray data = ReadFileBytes(path);
    QVERIFY(data.endsWith("\r\n"));
    // Three newlines and three CRLF pairs mean no line ends in a bare LF.
    QCOMPARE(data.count('\n'), 3);
    QCOMPARE(data.count("\r\n"), 3);
    const QStringList lines = QString::fromUtf8(data).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines, log.Lines());
    const QStringList texts{"done", " >system query took 00:00.012", "loading systems.."};
    for (int i = 0; i < 3; ++i) {
        const QRegularExpressionMatch match = StampedLine.match(lines.at(i));
        QVERIFY2(match.hasMatch(), qPrintable(lines.at(i)));
        QCOMPARE(match.captured(2), texts.at(i));
        QVERIFY(QDateTime::fromString(match.captured(1), "yyyyMMdd hh:mm:ss.zzz").isValid());
    }
}

void TestAppLog::unwritableFileKeepsLines()
{
    QTemporaryDir dir;
    // The folder does not exist, so the file can never be opened, yet every line stays in Lines(),
    // newest first.
    TAppLog log(dir.filePath("no/such/folder/Corvane.log"));
    log.Log("first");
    log.Log("second");
    QCOMPARE(log.Lines().size(), 2);
    QVERIFY(log.Lines().first().endsWith(" second"));
}

void TestAppLog::threadsKeepEveryLineInTimeOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Corvane.log");
    TAppLog log(path);
    constexpr int Threads = 4, PerThread = 40;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back(QThread::create([&log, t] {
            for (int i = 0; i < PerThread; ++i)
                log.Log(QStringLiteral("thread %1 line %2").arg(t).arg(i));
        }));
    for (auto& thread : threads)
        thread->start();
    for (auto& thread : threads)
        QVERIFY(thread->wait(60000));
    log.Flush();

    const QStringList lines = log.Lines();
    // All 4 × 40 = 160 lines arrive; none is lost to concurrent Log calls.
    QCOMPARE(lines.size(), Threads * PerThread);
    QCOMPARE(QString::fromUtf8(ReadFileBytes(path)).split("\r\n", Qt::SkipEmptyParts), lines);
    // The first 21 characters are exactly the stamp; equal stamps are allowed since lines from
    // different threads can share a millisecond.
    for (int i = 1; i < lines.size(); ++i) // the stamp sorts as text: newest first
        QVERIFY(lines.at(i - 1).left(21) >= lines.at(i).left(21));
}

void TestAppLog::burstIsWrittenInFewWrites()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Corvane.log");
    TAppLog log(path);
    QElapsedTimer timer;
    timer.start();
    constexpr int Burst = 2000;
    for (int i = 0; i < Burst; ++i)
        log.Log(QStringLiteral("line %1").arg(i));
    // The first line is written at once; later ones wait out the interval.
    QTRY_COMPARE_WITH_TIMEOUT(
        QString::fromUtf8(ReadFileBytes(path)).split("\r\n", Qt::SkipEmptyParts).size(), Burst,
        10000);
    const qint64 elapsed = timer.elapsed();
    const int writes = log.FileWrites();
    // The bound allows the first immediate write, one final write and one per elapsed interval;
    // for example, 1200 ms elapsed with a 500 ms interval would allow at most 4 writes.
    QVERIFY2(writes <= 2 + elapsed / TAppLog::WriteIntervalMs,
             qPrintable(QStringLiteral("%1 writes in %2 ms").arg(writes).arg(elapsed)));
    QVERIFY(writes >= 1);
}

void TestAppLog::linesLoggedJustBeforeExitAreWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Corvane.log");
    QStringList logged;
    {
        // Leaving this scope destroys the log, which must write the two lines still waiting for
        // the interval; the file check below fails if they are dropped.
        TAppLog log(path);
        log.Log("first");    // written at once
        log.Log("second");   // waits for the interval
        log.Log("shutdown"); // the last line before exit
        logged = log.Lines();
    }
    QCOMPARE(QString::fromUtf8(ReadFileBytes(path)).split("\r\n", Qt::SkipEmptyParts), logged);
    QCOMPARE(logged.size(), 3);
}

QTEST_GUILESS_MAIN(TestAppLog)
#include "tst_applog.moc"
