// The intel board: reports from channel messages, alerts near followed
// characters, the rings' lifetime, the options in corvane.cfg, and routes
// that avoid fresh reports.
#include "smallgalaxy.h"

#include "library/inifile.h"
#include "model/intelboard.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QDateTime Start(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC);

// A - B - C - D - E, and a detour A - W - X - Y - Z - E; Ana sits in A.
struct TIntelGalaxy : TSmallGalaxy {
    QDateTime Clock = Start;
    TIntelGalaxy()
    {
        const char* chain[] = {"A", "B", "C", "D", "E"};
        const char* detour[] = {"A", "W", "X", "Y", "Z", "E"};
        for (const char* name : {"A", "B", "C", "D", "E", "W", "X", "Y", "Z"})
            Add(name);
        for (int i = 0; i + 1 < 5; ++i)
            Link((*this)[chain[i]], (*this)[chain[i + 1]]);
        for (int i = 0; i + 1 < 6; ++i)
            Link((*this)[detour[i]], (*this)[detour[i + 1]]);
        Finish();
        Board().Now = [this] { return Clock; };
        Board().UniverseLoaded();
        Galaxy.Universe().CharacterLocations().Set("Ana", "A", false);
    }
    TIntelBoard& Board() { return Galaxy.Intel(); }
    // A message of the intel channel, Seconds after the start.
    void Say(int Seconds, const QString& Text, const QString& Listener = "Ana",
             bool Initial = false)
    {
        Clock = Start.addSecs(Seconds);
        Board().AddMessages({{"Intel", Listener, {Clock, "Scout", Text}}}, Initial);
    }
};

} // namespace

class TestIntelBoard : public QObject {
    Q_OBJECT
private slots:
    void alerts_data();
    void alerts();
    void sameMessageTwiceIsOneReport();
    void ringsFadeAndRoutesAvoid();
    void optionsRoundTrip();
};

void TestIntelBoard::alerts_data()
{
    QTest::addColumn<QStringList>("said"); // "seconds text"
    QTest::addColumn<int>("jumps");        // Ana's own limit; -1: the default 3
    QTest::addColumn<QStringList>("alerts");
    QTest::newRow("within three jumps") << QStringList{"0 D neut"} << -1 << QStringList{"Ana D 3"};
    QTest::newRow("the nearest system named")
        << QStringList{"0 E Y C gang"} << -1 << QStringList{"Ana C 2"};
    QTest::newRow("too far for Ana's two jumps") << QStringList{"0 D neut"} << 2 << QStringList{};
    QTest::newRow("clear gives none") << QStringList{"0 B clr"} << -1 << QStringList{};
    QTest::newRow("repeat within a minute alerts once")
        << QStringList{"0 C red", "30 c RED +1", "70 C still"} << -1
        << QStringList{"Ana C 2", "Ana C 2"};
    QTest::newRow("no system near") << QStringList{"0 nothing here"} << -1 << QStringList{};
}

void TestIntelBoard::alerts()
{
    QFETCH(QStringList, said);
    QFETCH(int, jumps);
    QFETCH(QStringList, alerts);
    TIntelGalaxy g;
    TIntelOptions options;
    if (jumps >= 0)
        options.CharacterJumps.insert("ana", jumps);
    g.Board().SetOptions(options);
    QSignalSpy raised(&g.Board(), &TIntelBoard::AlertRaised);
    for (const QString& line : said)
        g.Say(line.section(' ', 0, 0).toInt(), line.section(' ', 1));
    QStringList got;
    for (const QList<QVariant>& args : raised) {
        const auto alert = args[0].value<TIntelAlert>();
        got << QStringLiteral("%1 %2 %3").arg(alert.Character, alert.System->Name).arg(alert.Jumps);
    }
    QCOMPARE(got, alerts);
    // The alerting lines are marked for the window.
    int marked = 0;
    for (const TIntelEntry& entry : g.Board().Entries())
        marked += entry.Alerted;
    QCOMPARE(marked, alerts.size());
    // Nothing from the first scan's old lines, nor for a hidden character.
    TIntelGalaxy quiet;
    QSignalSpy none(&quiet.Board(), &TIntelBoard::AlertRaised);
    quiet.Say(0, "B neut", "Ana", true);
    quiet.Galaxy.Universe().CharacterLocations().Set("Ana", "A", true);
    quiet.Say(5, "B neut again");
    QCOMPARE(none.size(), 0);
    QCOMPARE(quiet.Board().Entries().size(), size_t(2));
}

void TestIntelBoard::sameMessageTwiceIsOneReport()
{
    TIntelGalaxy g;
    QSignalSpy raised(&g.Board(), &TIntelBoard::AlertRaised);
    g.Say(0, "C neut", "Ana");
    g.Say(0, "C neut", "Bob"); // Bob listens to the same channel
    QCOMPARE(g.Board().Entries().size(), size_t(1));
    QCOMPARE(raised.size(), 1);
}

void TestIntelBoard::ringsFadeAndRoutesAvoid()
{
    TIntelGalaxy g;
    TIntelOptions options;
    options.RingMinutes = 10;
    options.AvoidMinutes = 5;
    g.Board().SetOptions(options);
    g.Galaxy.Plan().SetStart(g["A"]);
    g.Galaxy.Plan().SetFinish(g["E"]);
    QCOMPARE(g.Galaxy.Planner().Route().Count(), 5); // A B C D E
    g.Say(0, "C 5x hostiles");
    // The route goes round the fresh report, with a word in the status line.
    QCOMPARE(g.Galaxy.Planner().Route().Count(), 6);
    for (int i = 0; i < g.Galaxy.Planner().Route().Count(); ++i)
        QVERIFY(g.Galaxy.Planner().Route().Stop(i).System != g["C"]);
    QVERIFY(g.Host.StatusTexts.last().contains("C"));
    const TIntelEntry& entry = g.Board().Entries().front();
    QVERIFY(g.Board().RingShown(entry));
    // Six minutes on: no longer avoided, the short route comes back; the
    // ring still shows.
    g.Clock = Start.addSecs(6 * 60);
    QTRY_COMPARE_WITH_TIMEOUT(g.Galaxy.Planner().Route().Count(), 5, 10000);
    QVERIFY(g.Board().RingShown(entry));
    QVERIFY(g.Board().Avoided().isEmpty());
    g.Clock = Start.addSecs(11 * 60);
    QVERIFY(!g.Board().RingShown(entry));
    // A clear report is never avoided.
    g.Say(11 * 60, "C clear");
    QVERIFY(g.Board().Avoided().isEmpty());
}

void TestIntelBoard::optionsRoundTrip()
{
    QTemporaryDir dir;
    TIntelOptions options;
    options.Channels = {"Delve.Intel", "Querious Intel"};
    options.Regions = {"Delve", "Querious"};
    options.ClearWords = {"clr", "nv"};
    options.RingMinutes = 20;
    options.RingColor = MakeColor(255, 128, 0);
    options.AlertJumps = 4;
    options.CharacterJumps = {{"ana", 1}, {"bob ribeiro", 0}};
    options.AlertSound = false;
    options.AlertCombat = true;
    options.AvoidMinutes = 15;
    {
        TIniFile ini(dir.filePath("corvane.cfg"));
        WriteIntelOptions(ini, options);
        ini.UpdateFile();
    }
    QCOMPARE(ReadIntelOptions(TIniFile(dir.filePath("corvane.cfg"))), options);
    // Values out of range take their defaults.
    QFile file(dir.filePath("bad.cfg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[intel]\r\nRingMinutes=0\r\nAlertJumps=9\r\nRingColor=nocolour\r\n");
    file.close();
    const TIntelOptions read = ReadIntelOptions(TIniFile(dir.filePath("bad.cfg")));
    QCOMPARE(read, TIntelOptions());
}

QTEST_MAIN(TestIntelBoard)
#include "tst_intelboard.moc"
