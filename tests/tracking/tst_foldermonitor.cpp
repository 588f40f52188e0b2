/*
 * Tests TFolderMonitor, which scans one folder for logs with a given extension and raises
 * OnLogEvent with the listener and the jump target found in a log's last line. init gives each
 * test a fresh temporary folder, and NewMonitor routes the callback and the ScanFinished signal
 * into FEvents, FScanKinds and FScans. Some tests call InitialScan and Rescan directly on this
 * thread; others start the monitor's thread and wait on the scan count, and there the events must
 * arrive on the main thread. Write creates the logs and can move their modification time back.
 */
#include "tracking/foldermonitor.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One recorded OnLogEvent call: Initial is the callback's flag, OnMainThread whether it ran on the
// application's thread.
struct TEvent {
    QString Name;
    QString Target;
    bool Initial = false;
    bool OnMainThread = false;
};

// A minimal log: a Listener line and one timestamped line, each ending in CR LF, as UTF-8.
QByteArray LogText(const QString& name, const QString& lastLine)
{
    return ("  Listener: " + name + "\r\n[ 2024.01.02 03:04:05 ] " + lastLine + "\r\n").toUtf8();
}

QByteArray JumpLog(const QString& name, const QString& target)
{
    return LogText(name, "(None) Jumping from Somewhere to " + target);
}

// ageDays above zero moves the modification time back by that many days, so 1.5 gives 129600
// seconds; with zero the time left by the write is kept. The flush comes first so that buffered
// data written at close does not reset the time set here.
bool Write(const QString& path, const QByteArray& bytes, double ageDays = 0,
           QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    if (!file.open(mode) || file.write(bytes) != bytes.size())
        return false;
    file.flush();
    const QDateTime time = QDateTime::currentDateTime().addSecs(qint64(-ageDays * 86400));
    return ageDays == 0 || file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

class TestFolderMonitor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void SetExtension_data();
    void SetExtension();
    void MissingFolderEndsThread();
    void InitialScanNewestNameFirst();
    void RescanSeesChanges();
    void LimitDays_data();
    void LimitDays();
    void BadFilesRaiseNothing();
    void StopNeverHangs();

private:
    std::unique_ptr<TFolderMonitor> NewMonitor();
    bool WaitForScans(int count); // scans finished from now on

    std::unique_ptr<QTemporaryDir> FDir;
    QList<TEvent> FEvents;
    QList<bool> FScanKinds; // initialScan of every ScanFinished
    // Number of ScanFinished signals received on this thread.
    int FScans = 0;
};

void TestFolderMonitor::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FEvents.clear();
    FScanKinds.clear();
    FScans = 0;
}

// FreeOnTerminate is off so the unique_ptr owns the monitor, and the short ScanInterval keeps
// rescans coming quickly.
std::unique_ptr<TFolderMonitor> TestFolderMonitor::NewMonitor()
{
    auto monitor = std::make_unique<TFolderMonitor>();
    monitor->FreeOnTerminate = false;
    monitor->ScanInterval = 20;
    monitor->SetFolder(FDir->path());
    monitor->SetExtension("txt");
    monitor->OnLogEvent = [this](TLogLineKind, const QString& name, const QString& target,
                                 bool initial, TFolderMonitor*) {
        FEvents.append({name, target, initial,
                        QThread::currentThread() == QCoreApplication::instance()->thread()});
    };
    // Queued here from the monitor thread, so counted on this thread only.
    connect(monitor.get(), &TFolderMonitor::ScanFinished, this, [this](bool initial) {
        FScanKinds << initial;
        ++FScans;
    });
    return monitor;
}

// Counts from the current FScans, so it waits for that many more scans; qWaitFor processes events
// meanwhile, which lets the queued ScanFinished arrive, and gives up after ten seconds.
bool TestFolderMonitor::WaitForScans(int count)
{
    const int target = FScans + count;
    return QTest::qWaitFor([&] { return FScans >= target; }, 10000);
}

void TestFolderMonitor::SetExtension_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow("plain") << "txt";
    QTest::newRow("leading dot") << ".txt";
    QTest::newRow("star and dot") << "*.txt";
}

// All three spellings must come out as txt; b.log and ctxt, which lacks the dot, are passed over,
// so only Ana is seen.
void TestFolderMonitor::SetExtension()
{
    QFETCH(QString, extension);
    QVERIFY(Write(FDir->filePath("a.txt"), JumpLog("Ana", "Jita")));
    QVERIFY(Write(FDir->filePath("b.log"), JumpLog("Bob", "Jita")));
    QVERIFY(Write(FDir->filePath("ctxt"), JumpLog("Cid", "Jita")));
    auto monitor = NewMonitor();
    monitor->SetExtension(extension);
    QCOMPARE(monitor->Extension(), QStringLiteral("txt"));
    monitor->InitialScan();
    QCOMPARE(FEvents.size(), 1);
    QCOMPARE(FEvents[0].Name, QStringLiteral("Ana"));
}

// Left with its default the monitor deletes itself when its thread ends, which turns the QPointer
// null. SetFolder refuses the missing folder, so the thread ends without a single scan.
void TestFolderMonitor::MissingFolderEndsThread()
{
    QPointer<TFolderMonitor> monitor = new TFolderMonitor; // frees itself
    monitor->SetFolder(FDir->filePath("missing"));
    QVERIFY(monitor->Folder().isEmpty());
    QSignalSpy scans(monitor.data(), &TFolderMonitor::ScanFinished);
    monitor->start();
    QTRY_VERIFY(monitor.isNull());
    QCOMPARE(scans.count(), 0);
}

// Logs are taken in descending name order, so the newest name comes first: 20240102_000000 before
// 20240101_120000 before 20240101_000000.
void TestFolderMonitor::InitialScanNewestNameFirst()
{
    QVERIFY(Write(FDir->filePath("20240101_000000_1.txt"), JumpLog("Ana", "Jita")));
    QVERIFY(Write(FDir->filePath("20240102_000000_1.txt"), JumpLog("Ana", "Perimeter")));
    QVERIFY(Write(FDir->filePath("20240101_120000_2.txt"), JumpLog("Bob", "Amarr")));
    auto monitor = NewMonitor();
    monitor->start();
    QVERIFY(WaitForScans(1));
    QCOMPARE(FScanKinds.first(), true);

    QStringList order;
    for (const TEvent& event : FEvents) {
        order << event.Name + "=" + event.Target;
        QVERIFY(event.Initial);
        QVERIFY(event.OnMainThread);
    }
    QCOMPARE(order, QStringList({"Ana=Perimeter", "Bob=Amarr", "Ana=Jita"}));
}

void TestFolderMonitor::RescanSeesChanges()
{
    const QString log = FDir->filePath("20240101_000000_1.txt");
    QVERIFY(Write(log, JumpLog("Ana", "Jita"), 1));
    auto monitor = NewMonitor();
    monitor->start();
    // The initial scan and the first rescan, with one event from the first.
    QVERIFY(WaitForScans(2));
    QCOMPARE(FEvents.size(), 1);

    // An appended line: one parse, one event, no longer from the initial scan.
    const qint64 examined = monitor->FilesExamined();
    QVERIFY(Write(log, "[ 2024.01.02 03:05:00 ] (None) Jumping from Jita to Perimeter\r\n", 1,
                  QIODevice::Append));
    QTRY_COMPARE(FEvents.size(), 2);
    QCOMPARE(FEvents[1].Target, QStringLiteral("Perimeter"));
    QVERIFY(!FEvents[1].Initial);
    QVERIFY(FEvents[1].OnMainThread);
    QVERIFY(WaitForScans(2));
    QCOMPARE(monitor->FilesExamined(), examined + 1);

    // Touched with the same time and size: nothing is read at all.
    const qint64 bytesRead = monitor->BytesRead();
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Sets the modification time to the value it already has, so both time and size stay
    // unchanged.
    QVERIFY(file.setFileTime(QFileInfo(log).lastModified(), QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(WaitForScans(3));
    QCOMPARE(monitor->FilesExamined(), examined + 1);
    QCOMPARE(monitor->BytesRead(), bytesRead);

    // A new log is examined; one whose last line names no system raises nothing.
    QVERIFY(Write(FDir->filePath("20240103_000000_2.txt"), JumpLog("Bob", "Amarr")));
    QVERIFY(Write(FDir->filePath("20240103_000000_3.txt"),
                  LogText("Cid", "(notify) Autopilot engaged")));
    // Both new files are examined; the one without a system adds no event.
    QTRY_COMPARE(monitor->FilesExamined(), examined + 3);
    QVERIFY(WaitForScans(2));
    QCOMPARE(FEvents.size(), 3);
    QCOMPARE(FEvents[2].Name, QStringLiteral("Bob"));
}

void TestFolderMonitor::LimitDays_data()
{
    QTest::addColumn<int>("limitDays");
    QTest::addColumn<double>("ageDays");
    QTest::addColumn<bool>("seen");
    QTest::newRow("too old") << 30 << 31.0 << false;
    QTest::newRow("within limit") << 30 << 29.0 << true;
    QTest::newRow("no limit") << 0 << 400.0 << true;
}

// Both scans run on this thread; a file older than LimitDays is neither reported nor examined, and
// 0 lifts the limit.
void TestFolderMonitor::LimitDays()
{
    QFETCH(int, limitDays);
    QFETCH(double, ageDays);
    QFETCH(bool, seen);
    QVERIFY(Write(FDir->filePath("old.txt"), JumpLog("Ana", "Jita"), ageDays));
    auto monitor = NewMonitor();
    monitor->LimitDays = limitDays;
    monitor->InitialScan();
    monitor->Rescan();
    QCOMPARE(FEvents.size(), seen ? 1 : 0);
    QCOMPARE(monitor->FilesExamined(), seen ? 1 : 0);
}

// The letter prefixes fix the order of the names; each bad kind must be passed over without an
// event.
void TestFolderMonitor::BadFilesRaiseNothing()
{
    QVERIFY(Write(FDir->filePath("a_empty.txt"), {}));
    QVERIFY(Write(FDir->filePath("b_binary.txt"),
                  QByteArray("\x00\xff\x13(None) Jumping from A to B\x00", 30)));
    QVERIFY(Write(FDir->filePath("c_nolistener.txt"), "(None) Jumping from A to B\r\n"));
    QVERIFY(QDir(FDir->path()).mkdir("d_folder.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(FDir->filePath("e_pipe.txt")).constData(), 0600), 0);
    QVERIFY(Write(FDir->filePath("f_vanishing.txt"), JumpLog("Vic", "Jita")));
    const QString locked = FDir->filePath("g_locked.txt");
    QVERIFY(Write(locked, JumpLog("Lou", "Jita")));
    QVERIFY(QFile::setPermissions(locked, {}));
    const bool lockedReadable =
        QFile(locked).open(QIODevice::ReadOnly); // the super-user reads anyway
    QVERIFY(Write(FDir->filePath("h_good.txt"), JumpLog("Ana", "Jita")));

    auto monitor = NewMonitor();
    // Kept so the wrapper can still record every event.
    const auto record = monitor->OnLogEvent;
    // The first event (greatest name first) removes a log listed but not yet read.
    monitor->OnLogEvent = [&](TLogLineKind kind, const QString& name, const QString& target,
                              bool initial, TFolderMonitor* m) {
        QFile::remove(FDir->filePath("f_vanishing.txt"));
        record(kind, name, target, initial, m);
    };
    monitor->InitialScan();
    QStringList names;
    for (const TEvent& event : FEvents)
        names << event.Name;
    // h_good comes first by name, and its event removes f_vanishing before that file is read.
    QCOMPARE(names, lockedReadable ? QStringList({"Ana", "Lou"}) : QStringList({"Ana"}));
}

// Spins until the monitor has an event waiting for delivery, then Stop must end the thread
// although this thread never handled that event; processEvents afterwards shows the event was
// dropped rather than delivered late.
void TestFolderMonitor::StopNeverHangs()
{
    QVERIFY(Write(FDir->filePath("a.txt"), JumpLog("Ana", "Jita")));
    // The thread waits for its event to be handled while this thread, without
    // handling events, waits for it to finish.
    auto monitor = NewMonitor();
    monitor->start();
    QDeadlineTimer deadline(10000);
    while (!monitor->DeliveryWaiting() && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    QVERIFY(monitor->DeliveryWaiting());
    monitor->Stop();
    QVERIFY(monitor->wait(10000));
    QCoreApplication::processEvents();
    QVERIFY(FEvents.isEmpty());

    // A stop ends the pause between scans at once.
    monitor = NewMonitor();
    // An hour-long pause, so the test would time out if Stop waited for it to run out.
    monitor->ScanInterval = 3600 * 1000;
    monitor->start();
    QVERIFY(WaitForScans(2));
    monitor->Stop();
    QVERIFY(monitor->wait(10000));
    // Only the event from the initial scan is recorded.
    QCOMPARE(FEvents.size(), 1);
}

QTEST_GUILESS_MAIN(TestFolderMonitor)
#include "tst_foldermonitor.moc"
