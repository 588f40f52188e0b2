// corvane-cli's checks of what it is given, on the small universe: files
// that are no files or too large, values no search could mean, usage texts,
// and answers that must not claim success.
#include "clirun.h"
#include "fixtureuniverse.h"
#include "library/programlock.h"
#include "model/bridges.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using TCommandFn = int (*)(const QStringList&, TCliStreams);
// Registers the command function pointer type as a Qt metatype so it can be used as a QTest column
// in answers_data.
Q_DECLARE_METATYPE(TCommandFn)

class TestCliChecks : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

private Q_SLOTS:
    // Sets up files shared by every test in Dir: a universe folder, a named pipe, a symbolic link
    // to /dev/zero, and big.txt.
    void initTestCase()
    {
        QVERIFY(MakeUniverseFolder(Dir.path(), "universe_map.sql", QString()));
        // Opening a FIFO for reading waits for a writer that never comes, so the pipe rows finish
        // only if the file kind is checked before the file is opened.
        QVERIFY(::mkfifo(QFile::encodeName(Dir.filePath("pipe")).constData(), 0600) == 0);
        // /dev/zero never ends, so reading through this link without a limit would never finish.
        QVERIFY(QFile::link("/dev/zero", Dir.filePath("zero")));
        QFile big(Dir.filePath("big.txt"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // The file is one byte over MaxBridgeTextBytes, which is enough for the size check to
        // refuse it.
        QVERIFY(big.resize(MaxBridgeTextBytes + 1));
    }

    void answers_data()
    {
        // Status 2 marks refused input, 0 marks success with the text on stdout, and 3 means no
        // route exists.
        QTest::addColumn<TCommandFn>("command");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says"); // on stdout for 0, stderr otherwise
        // With 50000 characters, the error quotes the length back instead of the value.
        const QString long50k(50000, 'a');
        // Bridge files: nothing that is not a regular file is waited on or
        // read without end.
        QTest::newRow("bridges from a named pipe")
            << &RunBridges << QStringList{"import", Dir.filePath("pipe")} << 2
            << "is a named pipe, not a regular file";
        QTest::newRow("bridges from a device")
            << &RunBridges << QStringList{"import", Dir.filePath("zero")} << 2
            << "is a device, not a regular file";
        QTest::newRow("bridges from a folder") << &RunBridges << QStringList{"import", Dir.path()}
                                               << 2 << "is a folder, not a regular file";
        QTest::newRow("bridges from a file too large")
            << &RunBridges << QStringList{"import", Dir.filePath("big.txt")} << 2
            << "larger than 8 MB";
        // A missing file is refused with the same status as a file of the wrong kind.
        QTest::newRow("bridges from no file")
            << &RunBridges << QStringList{"import", Dir.filePath("none.txt")} << 2
            << "no such file";
        // --help succeeds and prints the usage on stdout.
        QTest::newRow("bridges help") << &RunBridges << QStringList{"--help"} << 0
                                      << "usage: corvane-cli bridges import FILE";
        // Search values.
        QTest::newRow("agent name far too long") << &RunAgents << QStringList{"--name", long50k}
                                                 << 2 << "bad value for --name: 50000 characters";
        QTest::newRow("station name far too long") << &RunStations << QStringList{"--name", long50k}
                                                   << 2 << "bad value for --name: 50000 characters";
        // Security values take a comparison sign before the number; NaN, infinity and a number far
        // outside any security are each refused, with the value quoted.
        QTest::newRow("security not a number") << &RunStations << QStringList{"--security", "=NaN"}
                                               << 2 << "bad value for --security: =NaN";
        QTest::newRow("security infinite") << &RunAgents << QStringList{"--security", ">inf"} << 2
                                           << "bad value for --security: >inf";
        QTest::newRow("security beyond any")
            << &RunStations << QStringList{"--security", "=-99999999999999999999"} << 2
            << "bad value for --security: =-99999999999999999999";
        // For standing, the message also shows the forms that are accepted.
        QTest::newRow("standing with two signs")
            << &RunAgents << QStringList{"--standing", "==4"} << 2
            << "bad value for --standing: ==4 (write =4, >3 or <0.5)";
        // An empty --sort names no column and is refused.
        QTest::newRow("closest sorted by nothing")
            << &RunClosest << QStringList{"Alpha1", "--sort", ""} << 2 << "unknown column";
        // Route commands: their own usage, and honest answers.
        QTest::newRow("length of one system")
            << &RunLength << QStringList{"Alpha1"} << 2
            << "length needs two systems, FROM and TO\nusage: corvane-cli length FROM TO";
        QTest::newRow("optimise of one stop")
            << &RunOptimise << QStringList{"Alpha1"} << 2
            << "optimise needs at least two stops\nusage: corvane-cli optimise";
        // A route from a system to itself is an answer, not an error: status 0 and zero jumps.
        QTest::newRow("route from a system to itself")
            << &RunRoute << QStringList{"Alpha1", "Alpha1"} << 0 << "Alpha1\t1.0\njumps: 0\n";
        // 30000001 is Alpha1's id, as bridgesByIdAndName shows, so this is the same system twice
        // and the length counts it once.
        QTest::newRow("length from a system to itself")
            << &RunLength << QStringList{"Alpha1", "30000001"} << 0 << "1\n";
        // Blocking Alpha3 and Beta2 leaves no way from Alpha1 to Beta1 in this universe, so the
        // command exits 3 instead of giving a length.
        QTest::newRow("length to where no jump leads")
            << &RunLength << QStringList{"Alpha1", "Beta1", "--block", "Alpha3", "--block", "Beta2"}
            << 3 << "DESTINATION UNREACHABLE";
        QTest::newRow("route help")
            << &RunRoute << QStringList{"--help"} << 0 << "usage: corvane-cli route FROM TO";
    }

    void answers()
    {
        QFETCH(TCommandFn, command);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, says);
        // --home points each command at Dir, so they all use the universe folder and the files
        // made in initTestCase.
        const TRun run = Run(command, args + QStringList{"--home", Dir.path()});
        QCOMPARE(run.Status, status);
        // A success is looked for on stdout and a failure on stderr; if the text is missing, both
        // streams are printed.
        QVERIFY2((status == 0 ? run.Out : run.Err).contains(says), qPrintable(run.Out + run.Err));
    }

    // regionCentral.xml that is no file: said at once, never waited on or
    // read without end.
    void centralRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("named pipe") << "pipe"
                                    << "is a named pipe, not a regular file";
        QTest::newRow("link to a device") << "zero"
                                          << "is a device, not a regular file";
    }

    void centralRefusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        QVERIFY(QDir(Dir.path()).mkpath("data"));
        const QString path = Dir.filePath("data/regionCentral.xml");
        const QString aside = path + ".aside";
        // Any existing regionCentral.xml is moved aside; had records whether one was there, so it
        // is put back only in that case.
        const bool had = QFile::rename(path, aside);
        QVERIFY(kind == "pipe" ? ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0
                               : QFile::link("/dev/zero", path));
        const TRun run = Run(&RunCentral, {"--home", Dir.path()});
        // The pipe or link is removed first so that the rename back finds its name free.
        QFile::remove(path);
        QVERIFY(!had || QFile::rename(aside, path));
        // The error must name both the full path and the kind of thing found there.
        QVERIFY2(run.Err.contains(path) && run.Err.contains(says), qPrintable(run.Err));
    }

    // Bridges given by solar system id, as routes take them.
    void bridgesByIdAndName()
    {
        // A fresh home is used so that the bridges imported here start from none.
        QTemporaryDir home;
        QVERIFY(MakeUniverseFolder(home.path(), "universe_map.sql", QString()));
        const QString file = home.filePath("bridges.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("30000001 --> Beta1\n");
        f.close();
        TRun run = Run(RunBridges, {"import", file, "--home", home.path()});
        QCOMPARE(run.Status, 0);
        run = Run(RunBridges, {"list", "--home", home.path()});
        // The id given in the file is listed under the system's name.
        QCOMPARE(run.Out, QStringLiteral("Alpha1 --> Beta1\n"));
    }

    // The bridges are changed only while no desktop program holds the
    // folder; a held folder is told and nothing is written.  Listing reads.
    void bridgesWaitForNoProgram_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("import") << QStringList{"import", "bridges.txt"} << 1;
        QTest::newRow("clear") << QStringList{"clear"} << 1;
        QTest::newRow("list") << QStringList{"list"} << 0;
    }

    void bridgesWaitForNoProgram()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QTemporaryDir home;
        QVERIFY(MakeUniverseFolder(home.path(), "universe_map.sql", QString()));
        QFile f(home.filePath("bridges.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Alpha1 --> Beta1\n");
        f.close();
        // A first bridge is imported with no lock held, so a refused change has something to leave
        // as it was.
        QVERIFY(Run(RunBridges, {"import", f.fileName(), "--home", home.path()}).Status == 0);
        // For import, the row's file name is replaced by a file holding a different bridge, so any
        // write that got through would show in the listing.
        if (args.first() == "import")
            args[1] = home.filePath("Beta1.txt");
        QFile other(home.filePath("Beta1.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("Beta1 --> Alpha1\n");
        other.close();

        TProgramLock program;
        // Holding the lock in this process makes the folder look held by a desktop program to the
        // command that runs next.
        QCOMPARE(program.Acquire(home.path()), TProgramLock::TResult::Locked);
        TRun run = Run(RunBridges, args + QStringList{"--home", home.path()});
        QCOMPARE(run.Status, status);
        // Changes are refused with status 1 and a message about the held folder, while list only
        // reads and succeeds.
        if (status == 1)
            QVERIFY2(run.Err.contains("Corvane is running on the program folder"),
                     qPrintable(run.Err));
        run = Run(RunBridges, {"list", "--home", home.path()});
        QCOMPARE(run.Out, QStringLiteral("Alpha1 --> Beta1\n")); // as it was

        // Once the lock is released, the same command succeeds.
        program.Release();
        run = Run(RunBridges, args + QStringList{"--home", home.path()});
        QCOMPARE(run.Status, 0);
    }

    // Systems the load had to leave out are named by info.
    void infoTellsWhatWasLeftOut()
    {
        QTemporaryDir home;
        QVERIFY(MakeUniverseFolder(home.path(), "universe_map.sql", QString()));
        {
            // A connection name of its own keeps this connection apart from any default one.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "leftout");
            db.setDatabaseName(home.filePath("map.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // The new row copies Alpha1's row under id 40000001, which the load then leaves out
            // because of its id.
            QVERIFY2(q.exec("insert into solarSystems select 40000001, 'Far Out', "
                            "constellationID, regionID, X, Y, Z, security, factionID, luminosity "
                            "from solarSystems where solarSystemID = 30000001"),
                     qPrintable(q.lastError().text()));
        }
        // The database is removed only after the block has ended and db and q are gone, because Qt
        // warns when a connection is removed while still in use.
        QSqlDatabase::removeDatabase("leftout");
        const TRun run = Run(RunInfo, {"--home", home.path()});
        QCOMPARE(run.Status, 0);
        // info must report the skipped system after its left out label.
        QVERIFY2(run.Out.contains(QRegularExpression("left out: .*1 solar system skipped: an id "
                                                     "outside")),
                 qPrintable(run.Out));
    }
};

QTEST_GUILESS_MAIN(TestCliChecks)
#include "tst_cli_checks.moc"
