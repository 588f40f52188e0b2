// Following characters: client folders, monitors, hidden characters and
// the location events, given to a sink: a list here, the model's character
// locations (which the map shows) in the program.
#include "chatlogs.h"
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
    // Returned as the sink's system names; the tests put in it the systems that their logs
    // mention.
    QSet<QString> Names;

    void ClearCharacters() override
    {
        Events << QStringLiteral("clear");
        // Clearing also forgets the known characters, so KnowsCharacter is false for everyone
        // afterwards.
        Known.clear();
    }
    bool KnowsCharacter(const QString& Name) const override
    {
        // Names are case-folded on both insert and lookup, so "Ana" and "ANA" count as one
        // character.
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

// Writes a complete game log with CRLF line ends, a header naming the listener, and a single
// timestamped line; WriteOnly truncates any earlier content, and a failed open returns early
// through QVERIFY.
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
        // With a log directly in the client folder, the folder itself is the answer, so the
        // expected suffix is empty.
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
        // "none" stands for an empty QString, because the other rows expect a path suffix.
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
        // The callback collects the tracker's messages so they can be compared in order.
        TCharacterTracker tracker(&sink, [&log](const QString& line) { log << line; });
        tracker.ClientFolders = {TCharacterTracker::WithSeparator(withLogs.path()),
                                 TCharacterTracker::WithSeparator(without.path())};
        tracker.StartMonitors();
        const QString first = tracker.ClientFolders[0];
        // Only the folder that has capture/gamelogs gets a monitor; the second is reported and
        // skipped, so one monitor runs.
        QCOMPARE(log,
                 (QStringList{"thread0: set scan limit to 30 days",
                              "thread0: set scan interval to 5 seconds",
                              "thread0: start monitoring " + first,
                              "thread: unable to set workfolder to " + tracker.ClientFolders[1]}));
        QCOMPARE(tracker.RunningMonitors(), 1);
        // StartMonitors clears the sink once, before any log is read.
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
        // A trailing slash and surrounding spaces are other spellings of the same path; the
        // gamelogs subfolder is a distinct entry, so ClientFolders keeps 2 entries, but only one
        // monitor runs.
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
        // Events go straight into the galaxy's character sink, so the model's character locations
        // can be checked.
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
        // The ignored name matches regardless of case; "Nowhere" is not in the galaxy, so the
        // entry has no System.
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Hidden One", "Nowhere", false);
        TCharacterLocation* hidden = g.Galaxy.Universe().CharacterLocations().ByName("Hidden One");
        QVERIFY(hidden->Hidden);
        QCOMPARE(hidden->System, nullptr); // listed, not drawn

        // Starting the monitors empties the list, and the map hears of it.
        QSignalSpy changed(&g.Galaxy, &TGalaxy::CharactersChanged);
        const int redraws = g.Host.Redraws;
        // The hidden entry is removed as well; one CharactersChanged signal and at least one
        // redraw must follow.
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
        // A 100 ms scan lets the log be read well inside the 5 s wait below.
        tracker.ScanIntervalMs = 100;
        tracker.ClientFolders = {TCharacterTracker::WithSeparator(client.path())};
        tracker.StartMonitors();
        // Two events are expected: the clear from StartMonitors and the jump's destination.
        QTRY_COMPARE_WITH_TIMEOUT(sink.Events.size(), 2, 5000);
        QCOMPARE(sink.Events, (QStringList{"clear", "Ana Ribeiro=YZS5-4"}));
    }

    void newestPlaceStands_data()
    {
        QTest::addColumn<QStringList>("events"); // "initial|later source system HH:MM"
        QTest::addColumn<QString>("expected");
        QTest::newRow("chat newer than game, either order")
            << QStringList{"initial game Jita 10:00", "initial chat Tama 10:05"} << "Ana=Tama";
        QTest::newRow("older chat after newer game")
            << QStringList{"initial game Jita 10:05", "initial chat Tama 10:00"} << "Ana=Jita";
        QTest::newRow("an older line read later changes nothing")
            << QStringList{"later chat Tama 10:05", "later game Jita 10:01"} << "Ana=Tama";
    }

    void newestPlaceStands()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, expected);
        TListSink sink;
        TCharacterTracker tracker(&sink, [](const QString&) {});
        for (const QString& event : events) {
            // Fields are initial/later, source, system and HH:MM; the date is fixed to 2026-12-17
            // in UTC, so only the times decide which place is newer.
            const QStringList f = event.split(' ');
            tracker.OnCharacterEvent(
                TLogLineKind::StargateJump, "Ana", f[2], f[0] == "initial",
                QDateTime(QDate(2026, 12, 17), QTime::fromString(f[3], "HH:mm"), Qt::UTC), f[1]);
        }
        QCOMPARE(sink.Events.last(), expected);
        // PlaceSeen is queried as "ANA" and records which source won, chat or game.
        QCOMPARE(tracker.PlaceSeen("ANA").Source, expected == "Ana=Tama" ? "chat" : "game");
    }

    void firstStartTakesFoundFolders()
    {
        QTemporaryDir home, program;
        // LoadFiles finds this client folder below home, under .wine, because program holds no
        // saved choice yet.
        QVERIFY(QDir(home.path()).mkpath(".wine/drive_c/users/ana/Documents/EVE/logs/Gamelogs"));
        TCharacterTracker tracker(nullptr, [](const QString&) {});
        tracker.LoadFiles(program.path(), home.path());
        QCOMPARE(tracker.ClientFolders.size(), 1);
        QVERIFY(tracker.ClientFolders[0].endsWith("/EVE/logs/Gamelogs/"));
        // The folder found is followed, empty as it is before the first game.
        tracker.StartMonitors();
        QCOMPARE(tracker.RunningMonitors(), 1);
        tracker.StopMonitors();
        // Once the user has chosen (even nothing), the choice stands.
        tracker.ClientFolders.clear();
        // Saving an empty list records a choice, so the next LoadFiles does not search home again.
        tracker.SaveFiles(program.path());
        tracker.LoadFiles(program.path(), home.path());
        QVERIFY(tracker.ClientFolders.isEmpty());
    }

    // The chat logs beside the game logs: the Local channel moves the
    // character when it is newer, intel channels give messages, a decloak
    // line written later gives an alert.
    void followsChatLogs()
    {
        TListSink sink;
        sink.Names = {"XF-TQL", "YZS5-4", "1DQ1-A"};
        QTemporaryDir client;
        const QString logs = client.filePath("logs/");
        QVERIFY(QDir(logs).mkpath("Gamelogs"));
        const QString game = logs + "Gamelogs/20261217_100000_90000001.txt";
        WriteLog(game, "Ana", "Jumping from XF-TQL to YZS5-4");
        const QString local = logs + "Chatlogs/Local_20261217_100000_90000001.txt";
        // The Local line at 10:05 on the 17th is newer than the game log's jump, which WriteLog
        // dates on the 16th, so the character ends in 1DQ1-A.
        QVERIFY(WriteChat(local,
                          ChatHeader("local", "Local", "Ana", "2026.12.17 10:00:00") +
                              ChatLine("2026.12.17 10:05:00", "EVE System",
                                       "Channel changed to Local : 1DQ1-A*") +
                              "\n",
                          TChatEncoding::Utf16));
        const QString intel = logs + "Chatlogs/Delve.Intel_20261217_100000_90000001.txt";
        QVERIFY(WriteChat(intel, ChatHeader("-1", "Delve.Intel", "Ana", "2026.12.17 10:00:00"),
                          TChatEncoding::Utf16));
        TCharacterTracker tracker(&sink, [](const QString&) {});
        tracker.ScanIntervalMs = 100;
        tracker.IntelChannels = {"delve.intel"};
        tracker.ClientFolders = {TCharacterTracker::WithSeparator(client.path())};
        QSignalSpy messages(&tracker, &TCharacterTracker::IntelMessages);
        QSignalSpy alerts(&tracker, &TCharacterTracker::GameAlert);
        tracker.StartMonitors();
        QTRY_COMPARE_WITH_TIMEOUT(sink.Events.last(), QStringLiteral("Ana=1DQ1-A"), 5000);
        // The last argument appends to the file, so this line arrives after the monitor has
        // already read the header.
        QVERIFY(WriteChat(intel,
                          ChatLine("2026.12.17 10:06:00", "Scout", "1DQ1-A <b>neut</b>") + "\n",
                          TChatEncoding::Utf16, true));
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 5000);
        // The signal carries a QList<TChannelMessage>; the text keeps its markup as written.
        const auto got = messages[0][0].value<QList<TChannelMessage>>();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].Channel, QStringLiteral("Delve.Intel"));
        QCOMPARE(got[0].Listener, QStringLiteral("Ana"));
        QCOMPARE(got[0].Message.Text, QStringLiteral("1DQ1-A <b>neut</b>"));
        QFile log(game);
        QVERIFY(log.open(QIODevice::Append));
        // A decloak line appended to the game log gives GameAlert with the listener and "decloak".
        log.write("[ 2026.12.17 10:07:00 ] (notify) Your cloak deactivates due to proximity to "
                  "a nearby Tristan.\r\n");
        log.close();
        QTRY_COMPARE_WITH_TIMEOUT(alerts.size(), 1, 5000);
        QCOMPARE(alerts[0][0].toString(), QStringLiteral("Ana"));
        QCOMPARE(alerts[0][1].toString(), QStringLiteral("decloak"));
        tracker.StopMonitors();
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
        // The file holds only the client folders, each followed by CRLF; the ignored names are not
        // written to it.
        QCOMPARE(file.readAll(), QByteArray("/games/eve/\r\n/home/me/Documents/EVE/\r\n"));
        TCharacterTracker again(nullptr, [](const QString&) {});
        again.LoadFiles(dir.path());
        QCOMPARE(again.ClientFolders, tracker.ClientFolders);
        QCOMPARE(again.IgnoredCharacters, tracker.IgnoredCharacters);
        // IsIgnored matches regardless of case, so "alt one" finds "Alt One".
        QVERIFY(again.IsIgnored("alt one"));
    }
};

QTEST_MAIN(TestCharacterTracker)
#include "tst_charactertracker.moc"
