// Crash safety of the user's data: a child process saves notes, groups,
// exclusions and routes through the store and is killed (SIGKILL) at a
// random moment, again and again on the same custom.db.  After every kill
// the file must pass SQLite's integrity check, hold every write the child
// reported as committed, and hold no action in part.
//
// CORVANE_KILL_SECONDS sets how long it runs (default 20), CORVANE_KILL_SEED
// the random kill times (default: from the clock; printed either way).
#include "db/connection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// What the database holds, keyed the way the child's actions write it.
struct TContents {
    QHash<int, QStringList> SystemNotes;    // system -> texts
    QHash<int, QList<int>> SystemGroups;    // system -> groups
    QHash<int, QPair<int, QString>> Blocks; // system -> threshold, reason
    QHash<QString, QList<int>> Routes;      // description -> systems by idx
    QHash<int, int> RouteStopCount;         // route ID -> rows in routeSystems
    QHash<QString, int> OfficeGroups;       // name -> colour
    QHash<int, QString> StationNotes;       // station -> text
    QStringList Problems;                   // rows that no whole action leaves
};

TContents Read(TDbConnection& Db)
{
    TContents c;
    TQuery q(Db, "select systemID, noteText from systemNotes");
    q.Open();
    while (q.Next())
        c.SystemNotes[q.Int(0)] << q.Text(1);
    q.SetSql("select systemID, groupID from systemGroups order by systemID, groupID");
    q.Open();
    while (q.Next())
        c.SystemGroups[q.Int(0)] << q.Int(1);
    q.SetSql("select systemID, tresHold, description from systemBlocks");
    q.Open();
    while (q.Next()) {
        if (c.Blocks.contains(q.Int(0)))
            c.Problems << QStringLiteral("two exclusions of %1").arg(q.Int(0));
        c.Blocks[q.Int(0)] = {q.Int(1), q.Text(2)};
    }
    QHash<int, QString> routeNames;
    q.SetSql("select ID, description from routes");
    q.Open();
    while (q.Next())
        routeNames[q.Int(0)] = q.Text(1);
    q.SetSql("select routeID, systemID from routeSystems order by routeID, idx");
    q.Open();
    while (q.Next()) {
        ++c.RouteStopCount[q.Int(0)];
        if (!routeNames.contains(q.Int(0)))
            c.Problems << QStringLiteral("stops of a missing route %1").arg(q.Int(0));
        c.Routes[routeNames.value(q.Int(0))] << q.Int(1);
    }
    for (auto it = routeNames.cbegin(); it != routeNames.cend(); ++it)
        if (c.RouteStopCount.value(it.key()) != 4)
            c.Problems << QStringLiteral("route %1 has %2 stops")
                              .arg(it.value())
                              .arg(c.RouteStopCount.value(it.key()));
    for (auto it = c.SystemGroups.cbegin(); it != c.SystemGroups.cend(); ++it)
        if (it.value().size() != 2)
            c.Problems << QStringLiteral("system %1 in %2 groups").arg(it.key()).arg(it->size());
    q.SetSql("select name, color from officeGroups");
    q.Open();
    while (q.Next())
        c.OfficeGroups[q.Text(0)] = q.Int(1);
    q.SetSql("select stationID, stationNote from stationNotes");
    q.Open();
    while (q.Next())
        c.StationNotes[q.Int(0)] = q.Text(1);
    return c;
}

// Empty when the write numbered K (see userstore_child.cpp) is in C.
QString Missing(const TContents& C, int K)
{
    const int system = 30000000 + K;
    bool present = false;
    switch (K % 4) {
    case 0:
        present = C.SystemNotes.value(system) == QStringList{QStringLiteral("note %1").arg(K)} &&
                  C.SystemGroups.value(system) == QList<int>{K % 7, K % 7 + 1};
        break;
    case 1:
        present = C.Blocks.value(system) ==
                  qMakePair(K % 2 ? 10 : 2147483647, QStringLiteral("reason %1").arg(K));
        break;
    case 2:
        present = C.Routes.value(QStringLiteral("route %1").arg(K)) ==
                  QList<int>{30000001, system, system + 1, 30000002};
        break;
    default:
        present = C.OfficeGroups.value(QStringLiteral("group %1").arg(K), -1) == K &&
                  C.StationNotes.value(60000000 + K) == QStringLiteral("station %1").arg(K);
        break;
    }
    return present ? QString() : QStringLiteral("write %1 (kind %2) lost").arg(K).arg(K % 4);
}

int EnvInt(const char* Name, int Default)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(Name, &ok);
    return ok ? value : Default;
}

} // namespace

class TestUserStoreKill : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLosesNoCommittedWrite()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("custom.db"));
        const int seconds = EnvInt("CORVANE_KILL_SECONDS", 20);
        const quint32 seed = quint32(
            EnvInt("CORVANE_KILL_SEED", int(QDateTime::currentMSecsSinceEpoch() & 0xFFFFFF)));
        QRandomGenerator random(seed);

        QList<int> committed; // every write any child reported
        int runs = 0;
        int losses = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            QProcess child;
            child.start(QStringLiteral(USERSTORE_CHILD), {path, QString::number(runs * 100000)});
            QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
            // Killed at a random moment once it writes: mid-transaction,
            // mid-commit or between two actions.
            QVERIFY2(child.waitForReadyRead(10000),
                     qPrintable(QString::fromUtf8(child.readAllStandardError())));
            QThread::usleep(random.bounded(500, 250000));
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    committed << line.toInt();
            ++runs;

            auto db = TDbConnection::Open(path, TDbKind::Custom);
            QVERIFY(db);
            TQuery check(*db, "pragma integrity_check");
            check.Open();
            QVERIFY(check.Next());
            QCOMPARE(check.Text(0), QStringLiteral("ok"));
            const TContents contents = Read(*db);
            QVERIFY2(contents.Problems.isEmpty(), qPrintable(contents.Problems.join('\n')));
            QStringList lost;
            for (const int k : std::as_const(committed))
                if (const QString missing = Missing(contents, k); !missing.isEmpty())
                    lost << missing;
            losses += int(lost.size());
            QVERIFY2(lost.isEmpty(), qPrintable(lost.join('\n')));
        }
        qInfo("kill test: seed %u, %d runs, %lld committed writes, %d lost", seed, runs,
              qlonglong(committed.size()), losses);
        QVERIFY(runs >= 3);
        QVERIFY(committed.size() >= runs);
    }
};

QTEST_GUILESS_MAIN(TestUserStoreKill)
#include "tst_userstore_kill.moc"
