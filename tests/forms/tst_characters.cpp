// Following characters: client folders, monitors, hidden characters and
// the location events that move characters on the map.
#include "smallgalaxy.h"

#include "forms/characters.h"
#include "library/textlines.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Writes a minimal game log with a header naming the listener and one event line, using CRLF line
// endings and UTF-8. A failed QVERIFY here only returns from this helper, but QTest still marks
// the calling test as failed.
void WriteLog(const QString& path, const QString& listener, const QString& line)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral("------------------------------------------------------------\r\n"
                       "  Gamelog\r\n  Listener: %1\r\n  Session Started: 2026.12.16 10:00:00\r\n"
                       "------------------------------------------------------------\r\n"
                       "[ 2026.12.16 10:01:00 ] (None) %2\r\n")
            .arg(listener, line)
            .toUtf8());
}

} // namespace

class TestCharacters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row makes one relative folder under a temporary client folder. The expected value is a
    // suffix added to the client folder with its separator: an empty suffix means the client
    // folder itself, and "none" means an empty result.
    void gamelogsFolder_data()
    {
        QTest::addColumn<QString>("make");   // folder made below the client folder
        QTest::addColumn<bool>("logInside"); // a log directly in the client folder
        QTest::addColumn<QString>("expected");
        QTest::newRow("older client") << "capture/gamelogs" << false << "capture/gamelogs/";
        QTest::newRow("documents folder") << "logs/Gamelogs" << false << "logs/Gamelogs/";
        // No subfolder is made here, but a log file is written straight into the client folder, so
        // the client folder itself must be reported and the suffix is empty.
        QTest::newRow("a game-log folder itself") << "" << true << "";
        // An empty string already means "the client folder itself", so "none" is needed as a
        // separate marker for no game-log folder at all.
        QTest::newRow("nothing") << "" << false << "none";
    }

    void gamelogsFolder()
    {
        QFETCH(QString, make);
        QFETCH(bool, logInside);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        if (!make.isEmpty())
            QVERIFY(QDir(dir.path()).mkpath(make));
        if (logInside)
            WriteLog(dir.filePath("20261216_100000_1.txt"), "Ana", "Jumping from A to B");
        // Only the client folder is passed in; finding the subfolder is left to GamelogsFolder.
        const QString found = TCharacterTracker::GamelogsFolder(dir.path());
        if (expected == QLatin1String("none"))
            QCOMPARE(found, QString());
        else
            QCOMPARE(found, TCharacterTracker::WithSeparator(dir.path()) + expected);
    }

    // Of the two folders, only the first has capture/gamelogs. The log shows the scan limit, the
    // interval and the start for thread0, while the second folder only gets a failure line with no
    // thread number, so exactly one monitor runs.
    void startMonitorsLogsPerFolder()
    {
        TSmallGalaxy g;
        QTemporaryDir withLogs, without;
        QVERIFY(QDir(withLogs.path()).mkpath("capture/gamelogs"));
        QStringList log;
        TCharacterTracker tracker(&g.Galaxy, [&log](const QString& line) { log << line; });
        tracker.ClientFolders = {TCharacterTracker::WithSeparator(withLogs.path()),
                                 TCharacterTracker::WithSeparator(without.path())};
        tracker.StartMonitors();
        // The stored folders are read back after StartMonitors because WithSeparator added a
        // trailing separator, and the log lines must match that form exactly.
        const QString first = tracker.ClientFolders[0];
        QCOMPARE(log,
                 (QStringList{"thread0: set scan limit to 30 days",
                              "thread0: set scan interval to 5 seconds",
                              "thread0: start monitoring " + first,
                              "thread: unable to set workfolder to " + tracker.ClientFolders[1]}));
        QCOMPARE(tracker.RunningMonitors(), 1);
        // Stops the one monitor started above before the tracker and the temporary folders go out
        // of scope.
        tracker.StopMonitors();
    }

    void oneMonitorPerFolder()
    {
        // 500 copies of one folder, and two more ways of writing it.
        TSmallGalaxy g;
        // The client folder holds the game logs, and the program folder holds eveclient.cfg, which
        // lists the client folders.
        QTemporaryDir client, program;
        QVERIFY(QDir(client.path()).mkpath("capture/gamelogs"));
        QByteArray lines;
        for (int i = 0; i < 500; ++i)
            lines += client.path().toUtf8() + "\r\n";
        // The three spellings plus the gamelogs path below make 503 lines in all. They must reduce
        // to two stored entries, and those two entries must still give one running monitor.
        lines += client.path().toUtf8() + "/\r\n  " + client.path().toUtf8() + "  \r\n";
        lines += client.path().toUtf8() + "/capture/gamelogs\r\n";
        QFile file(program.filePath("eveclient.cfg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines);
        file.close();
        TCharacterTracker tracker(&g.Galaxy, [](const QString&) {});
        // LoadFiles reads eveclient.cfg from the program folder, the same file SaveFiles writes in
        // filesRoundTrip.
        tracker.LoadFiles(program.path());
        QCOMPARE(tracker.ClientFolders.size(), 2);
        tracker.StartMonitors();
        QCOMPARE(tracker.RunningMonitors(), 1);
        tracker.StopMonitors();
    }

    // The last argument marks events from the initial scan. In that scan the first event for a
    // name wins, because the newest log is read first. Later events with false always update the
    // location.
    void characterEvents()
    {
        TSmallGalaxy g;
        g.Add("Jita");
        g.Add("ZD1-Z2");
        g.Finish();
        TCharacterTracker tracker(&g.Galaxy, [](const QString&) {});
        tracker.IgnoredCharacters = {"hidden one"};
        // The newest log comes first in the initial scan and stands.
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Ana", "ZD1-Z2", true);
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Ana", "Jita", true);
        // The lookup uses a lower-case name for a character added as "Ana", so name lookup ignores
        // case.
        QCOMPARE(g.Galaxy.CharacterLocationByName("ana")->System->Name, QStringLiteral("ZD1-Z2"));
        // A later change moves the character.
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Ana", "Jita", false);
        // Three events for one character still leave one entry, kept as a "Name=System" string.
        QCOMPARE(g.Galaxy.CharacterLocations.Count(), 1);
        QCOMPARE(g.Galaxy.CharacterLocations.Strings(0), QStringLiteral("Ana=Jita"));
        // The name differs in case from the ignored entry, yet the character is still marked
        // hidden.
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Hidden One", "Nowhere", false);
        TCharacterLocation* hidden = g.Galaxy.CharacterLocationByName("Hidden One");
        QVERIFY(hidden->Hidden);
        QCOMPARE(hidden->System, nullptr); // listed, not drawn
    }

    // The tracker is given the client folder and has to find logs/Gamelogs by itself, as in
    // gamelogsFolder. A jump line moves the character to the destination system.
    void followsALogFolder()
    {
        TSmallGalaxy g;
        g.Add("XF-TQL");
        g.Add("YZS5-4");
        g.Finish();
        QTemporaryDir client;
        QVERIFY(QDir(client.path()).mkpath("logs/Gamelogs"));
        const QString logs = client.filePath("logs/Gamelogs");
        WriteLog(logs + "/20261216_100000_90000001.txt", "Ana Ribeiro",
                 "Jumping from XF-TQL to YZS5-4");
        TCharacterTracker tracker(&g.Galaxy, [](const QString&) {});
        // A 100 ms scan interval lets the monitor pick up the log well within the 5000 ms wait
        // below.
        tracker.ScanIntervalMs = 100;
        tracker.ClientFolders = {TCharacterTracker::WithSeparator(client.path())};
        tracker.StartMonitors();
        // The check is repeated, with events processed in between, for up to 5000 ms until the
        // location appears.
        QTRY_VERIFY_WITH_TIMEOUT(g.Galaxy.CharacterLocationByName("Ana Ribeiro"), 5000);
        QCOMPARE(g.Galaxy.CharacterLocationByName("Ana Ribeiro")->System->Name,
                 QStringLiteral("YZS5-4"));
    }

    void filesRoundTrip()
    {
        QTemporaryDir dir;
        TSmallGalaxy g;
        TCharacterTracker tracker(&g.Galaxy, [](const QString&) {});
        // With no files present, LoadFiles leaves both lists empty and does not fail.
        tracker.LoadFiles(dir.path()); // missing files: empty lists
        QVERIFY(tracker.ClientFolders.isEmpty());
        QVERIFY(tracker.IgnoredCharacters.isEmpty());
        tracker.ClientFolders = {"/games/eve/", "/home/me/Documents/EVE/"};
        // A non-ASCII name checks that the ignored list keeps its encoding when saved and loaded.
        tracker.IgnoredCharacters = {"Alt One", "Ünïcode Name"};
        tracker.SaveFiles(dir.path());
        QFile file(dir.filePath("eveclient.cfg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The folders are written one per line, in list order, each ending in CRLF, and their
        // trailing separators are kept.
        QCOMPARE(file.readAll(), QByteArray("/games/eve/\r\n/home/me/Documents/EVE/\r\n"));
        TCharacterTracker again(&g.Galaxy, [](const QString&) {});
        again.LoadFiles(dir.path());
        QCOMPARE(again.ClientFolders, tracker.ClientFolders);
        QCOMPARE(again.IgnoredCharacters, tracker.IgnoredCharacters);
        // IsIgnored matches the lower-case form of a saved name, so the check ignores case.
        QVERIFY(again.IsIgnored("alt one"));
    }
};

QTEST_MAIN(TestCharacters)
#include "tst_characters.moc"
