// The start-up every program shares: each failure is found by the
// application object and told in the same words by the desktop program and by
// corvane-cli.
#include "app/corvaneapp.h"
#include "clirun.h"
#include "forms/main/mainform.h"
#include "library/programlock.h"
#include "map/galaxy.h"
#include "programhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool WriteBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size();
}

// What a program folder of the test universe is made into before the start.
enum class TDamage {
    NoMapDb,
    MapDbNotADatabase,
    MapDbTruncated,
    CustomDbNotADatabase,
    SynchronousStepFails, // a table the load reads before the loaders start
    LoaderFails,          // a table a background loader reads
    FolderHeld,           // another program holds the folder
    ReadOnlyFolder
};

} // namespace

Q_DECLARE_METATYPE(TDamage)
Q_DECLARE_METATYPE(TStartFailure)

class TestStartup : public QObject {
    Q_OBJECT

    // Makes Dir a program folder with Damage done to it; Lock takes the
    // folder for FolderHeld.
    static bool Prepare(const QString& Dir, TDamage Damage, TProgramLock& Lock)
    {
        if (!MakeUniverseFolder(Dir, QStringLiteral("universe_map.sql"), QString()))
            return false;
        const QString map = QDir(Dir).filePath(QStringLiteral("map.db"));
        auto runOnMap = [&map](const QString& Sql) {
            auto db = TDbConnection::Open(map, TDbKind::Map);
            if (!db)
                return false;
            db->ExecScript(Sql);
            return true;
        };
        switch (Damage) {
        case TDamage::NoMapDb: return QFile::remove(map);
        case TDamage::MapDbNotADatabase:
            return QFile::remove(map) && WriteBytes(map, "not a database at all\n");
        case TDamage::MapDbTruncated: {
            QFile file(map);
            return file.resize(file.size() / 2);
        }
        case TDamage::CustomDbNotADatabase: {
            const QString custom = QDir(Dir).filePath(QStringLiteral("custom.db"));
            return QFile::remove(custom) && WriteBytes(custom, "garbage\x01\x02");
        }
        case TDamage::SynchronousStepFails: return runOnMap(QStringLiteral("drop table divisions"));
        case TDamage::LoaderFails: return runOnMap(QStringLiteral("drop table agents"));
        case TDamage::FolderHeld: return Lock.Acquire(Dir) == TProgramLock::TResult::Locked;
        case TDamage::ReadOnlyFolder:
            // Root ignores permission bits: the folder refuses the probe file.
            return QDir(Dir).mkdir(QStringLiteral(".corvane-write-check"));
        }
        return false;
    }

private Q_SLOTS:
    void failuresAreToldAlikeEverywhere_data()
    {
        QTest::addColumn<TDamage>("damage");
        QTest::addColumn<TStartFailure>("failure"); // None: the program goes on with a warning
        QTest::addColumn<QString>("says");
        // corvane-cli opens the folder read-only and never locks it: a held
        // or read-only folder keeps it from nothing.
        QTest::addColumn<bool>("cliFails");
        QTest::newRow("map.db missing") << TDamage::NoMapDb << TStartFailure::MapDatabase
                                        << "fatal: unable to open map database\n\n"
                                        << true;
        QTest::newRow("map.db not a database")
            << TDamage::MapDbNotADatabase << TStartFailure::MapDatabase
            << "Build it again with scripts/setup.sh" << true;
        QTest::newRow("map.db cut short") << TDamage::MapDbTruncated << TStartFailure::MapDatabase
                                          << "fatal: unable to open map database" << true;
        QTest::newRow("custom.db not a database")
            << TDamage::CustomDbNotADatabase << TStartFailure::CustomDatabase
            << "fatal: unable to open custom database" << true;
        QTest::newRow("load step fails") << TDamage::SynchronousStepFails << TStartFailure::Load
                                         << "loading the universe failed" << true;
        QTest::newRow("loader fails")
            << TDamage::LoaderFails << TStartFailure::Load << "station loader failed" << true;
        QTest::newRow("folder held by another program")
            << TDamage::FolderHeld << TStartFailure::FolderBusy << "is already running" << false;
        QTest::newRow("read-only folder")
            << TDamage::ReadOnlyFolder << TStartFailure::None << "cannot be written" << false;
    }

    void failuresAreToldAlikeEverywhere()
    {
        QFETCH(TDamage, damage);
        QFETCH(TStartFailure, failure);
        QFETCH(QString, says);
        QFETCH(bool, cliFails);
        QTemporaryDir dir;
        TProgramLock otherProgram;
        QVERIFY(Prepare(dir.path(), damage, otherProgram));

        // The application object, as the tests and benchmarks start it.
        QString text;
        {
            TAppOptions options = TAppOptions::InFolder(dir.path());
            options.LockFolder = true;
            options.TimeoutMs = 20000;
            TCorvaneApp app;
            QCOMPARE(app.Open(options), failure == TStartFailure::None);
            QCOMPARE(app.Failure(), failure);
            text = failure == TStartFailure::None ? app.Warnings().value(0) : app.Error();
            QVERIFY2(text.contains(says), qPrintable(text));
            // The folder stays locked exactly when the program goes on with
            // its databases (a failed load still shows the windows).
            QCOMPARE(app.FolderLocked(), app.DatabasesOpen());
        }

        // The desktop program shows the same text, once.
        {
            qputenv("CORVANE_HOME", dir.path().toUtf8());
            TMessages messages;
            {
                TMainForm form;
                if (form.DatabasesOpen()) {
                    form.show();
                    form.StartUp();
                    QTRY_VERIFY_WITH_TIMEOUT(form.Model()->Universe().Loader().LoadComplete ||
                                                 !messages.Texts.isEmpty(),
                                             20000);
                    form.close();
                }
            }
            qunsetenv("CORVANE_HOME");
            QCOMPARE(messages.Texts, QStringList{text});
        }

        // corvane-cli writes it to standard error and fails.
        const TRun cli = Run(&RunInfo, {QStringLiteral("--home"), dir.path()});
        if (cliFails) {
            QCOMPARE(cli.Status, 1);
            QCOMPARE(cli.Err, text + QLatin1Char('\n'));
        } else {
            QVERIFY2(cli.Status == 0, qPrintable(cli.Err));
            QVERIFY(cli.Err.isEmpty());
        }
    }

    void loadersThatDoNotFinishAreAFailure()
    {
        // The wait ends at its time limit and says so, never taking an
        // unfinished universe for a loaded one.
        QTemporaryDir dir;
        QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"), QString()));
        TAppOptions options = TAppOptions::InFolder(dir.path());
        options.TimeoutMs = 1;
        TCorvaneApp app;
        QVERIFY(app.OpenDatabases(options));
        app.CreateGalaxy(); // the load is never started
        QVERIFY(!app.WaitForLoad());
        QCOMPARE(app.Failure(), TStartFailure::Timeout);
        QCOMPARE(app.Error(), QStringLiteral("the background loading did not finish in time"));
    }

    void readOnlyStartWritesNothing()
    {
        // Without a custom.db of the user's, a read-only start works on an
        // empty one elsewhere; the folder is left as it was.
        QTemporaryDir dir;
        QVERIFY(MakeUniverseFolder(dir.path(), QStringLiteral("universe_map.sql"), QString()));
        QVERIFY(QFile::remove(dir.filePath("custom.db")));
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
        {
            TCorvaneApp app;
            QVERIFY2(app.Open(TAppOptions::InFolder(dir.path(), true)), qPrintable(app.Error()));
            QVERIFY(app.Galaxy().Universe().SystemCount > 0);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
