// Following characters: client folders, monitors, hidden characters and
// the location events, given to a sink: a list here, the model's character
// locations (which the map shows) in the program.
#include "smallgalaxy.h"

#include "library/textlines.h"
#include "tracking/charactertracker.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Keeps what the tracker gives it, in order.
class TListSink : public TCharacterSink {
public:
    QStringList Events; // "clear", or "name=target", " hidden" added when hidden
    QSet<QString> Names;

    void ClearCharacters() override
    {
        Events << QStringLiteral("clear");
        Known.clear();
    }
    bool KnowsCharacter(const QString& Name) const override
    {
        return Known.contains(Name.toCaseFolded());
    }
    void PlaceCharacter(const QString& Name, const QString& Target, bool Hidden) override
    {
        Known.insert(Name.toCaseFolded());
        Events << Name + QLatin1Char('=') + Target + (Hidden ? QStringLiteral(" hidden") : "");
    }
    QSet<QString> SystemNames() const override { return Names; }

private:
    QSet<QString> Known;
};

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

class TestCharacterTracker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gamelogsFolder_data()
    {
        QTest::addColumn<QString>("make");   // folder made below the client folder
        QTest::addColumn<bool>("logInside"); // a log directly in the client folder
        QTest::addColumn<QString>("expected");
        QTest::newRow("older client") << "capture/gamelogs" << false << "capture/gamelogs/";
        QTest::newRow("documents folder") << "logs/Gamelogs" << false << "logs/Gamelogs/";
        QTest::newRow("a game-log folder itself") << "" << true << "";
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
        const QString found = TCharacterTracker::GamelogsFolder(dir.path());
        if (expected == QLatin1String("none"))
            QCOMPARE(found, QString());
        else
            QCOMPARE(found, TCharacterTracker::WithSeparator(dir.path()) + expected);
    }

    void startMonitorsLogsPerFolder()
    {
        TListSink sink;
        QTemporaryDir withLogs, without;
        QVERIFY(QDir(withLogs.path()).mkpath("capture/gamelogs"));
        QStringList log;
        TCharacterTracker tracker(&sink, [&log](const QString& line) { log << line; });
        tracker.ClientFolders = {TCharacterTracker::WithSeparator(withLogs.path()),
                                 TCharacterTracker::WithSeparator(without.path())};
        tracker.StartMonitors();
        const QString first = tracker.ClientFolders[0];
        QCOMPARE(log,
                 (QStringList{"thread0: set scan limit to 30 days",
                              "thread0: set scan interval to 5 seconds",
                              "thread0: start monitoring " + first,
                              "thread: unable to set workfolder to " + tracker.ClientFolders[1]}));
        QCOMPARE(tracker.RunningMonitors(), 1);
        QCOMPARE(sink.Events, QStringList{"clear"});
        tracker.StopMonitors();
    }

    void oneMonitorPerFolder()
    {
        // 500 copies of one folder, and two more ways of writing it.
        QTemporaryDir client, program;
        QVERIFY(QDir(client.path()).mkpath("capture/gamelogs"));
        QByteArray lines;
        for (int i = 0; i < 500; ++i)
            lines += client.path().toUtf8() + "\r\n";
        lines += client.path().toUtf8() + "/\r\n  " + client.path().toUtf8() + "  \r\n";
        lines += client.path().toUtf8() + "/capture/gamelogs\r\n";
        QFile file(program.filePath("eveclient.cfg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines);
        file.close();
        TListSink sink;
        TCharacterTracker tracker(&sink, [](const QString&) {});
        tracker.LoadFiles(program.path());
        QCOMPARE(tracker.ClientFolders.size(), 2);
        tracker.StartMonitors();
        QCOMPARE(tracker.RunningMonitors(), 1);
        tracker.StopMonitors();
    }

    void characterEvents()
    {
        TSmallGalaxy g;
        g.Add("Jita");
        g.Add("ZD1-Z2");
        g.Finish();
        TCharacterTracker tracker(&g.Galaxy.CharacterSink(), [](const QString&) {});
        tracker.IgnoredCharacters = {"hidden one"};
        // The newest log comes first in the initial scan and stands.
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Ana", "ZD1-Z2", true);
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Ana", "Jita", true);
        QCOMPARE(g.Galaxy.Universe().CharacterLocations().ByName("ana")->System->Name,
                 QStringLiteral("ZD1-Z2"));
        // A later change moves the character.
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Ana", "Jita", false);
        QCOMPARE(g.Galaxy.Universe().CharacterLocations().Count(), 1);
        QCOMPARE(g.Galaxy.Universe().CharacterLocations().Strings(0), QStringLiteral("Ana=Jita"));
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Hidden One", "Nowhere", false);
        TCharacterLocation* hidden = g.Galaxy.Universe().CharacterLocations().ByName("Hidden One");
        QVERIFY(hidden->Hidden);
        QCOMPARE(hidden->System, nullptr); // listed, not drawn

        // Starting the monitors empties the list, and the map hears of it.
        QSignalSpy changed(&g.Galaxy, &TGalaxy::CharactersChanged);
        const int redraws = g.Host.Redraws;
        tracker.StartMonitors();
        QCOMPARE(g.Galaxy.Universe().CharacterLocations().Count(), 0);
        QCOMPARE(changed.size(), 1);
        QVERIFY(g.Host.Redraws > redraws);
    }

    // A log line goes from the monitor's thread to the sink: no window and
    // no model on the way.
    void followsALogFolder()
    {
        TListSink sink;
        sink.Names = {"XF-TQL", "YZS5-4"};
        QTemporaryDir client;
        QVERIFY(QDir(client.path()).mkpath("logs/Gamelogs"));
        const QString logs = client.filePath("logs/Gamelogs");
        WriteLog(logs + "/20261216_100000_90000001.txt", "Ana Ribeiro",
                 "Jumping from XF-TQL to YZS5-4");
        TCharacterTracker tracker(&sink, [](const QString&) {});
        tracker.ScanIntervalMs = 100;
        tracker.ClientFolders = {TCharacterTracker::WithSeparator(client.path())};
        tracker.StartMonitors();
        QTRY_COMPARE_WITH_TIMEOUT(sink.Events.size(), 2, 5000);
        QCOMPARE(sink.Events, (QStringList{"clear", "Ana Ribeiro=YZS5-4"}));
    }

    void filesRoundTrip()
    {
        QTemporaryDir dir;
        TCharacterTracker tracker(nullptr, [](const QString&) {});
        tracker.LoadFiles(dir.path()); // missing files: empty lists
        QVERIFY(tracker.ClientFolders.isEmpty());
        QVERIFY(tracker.IgnoredCharacters.isEmpty());
        tracker.ClientFolders = {"/games/eve/", "/home/me/Documents/EVE/"};
        tracker.IgnoredCharacters = {"Alt One", "Ünïcode Name"};
        tracker.SaveFiles(dir.path());
        QFile file(dir.filePath("eveclient.cfg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("/games/eve/\r\n/home/me/Documents/EVE/\r\n"));
        TCharacterTracker again(nullptr, [](const QString&) {});
        again.LoadFiles(dir.path());
        QCOMPARE(again.ClientFolders, tracker.ClientFolders);
        QCOMPARE(again.IgnoredCharacters, tracker.IgnoredCharacters);
        QVERIFY(again.IsIgnored("alt one"));
    }
};

QTEST_MAIN(TestCharacterTracker)
#include "tst_charactertracker.moc"
