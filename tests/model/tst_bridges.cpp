// Jump bridges: the text forms they are pasted in, and routes that take
// them, on a small graph.
#include "smallgalaxy.h"

#include "model/bridges.h"

#include <QtTest>

namespace {

// A line S0 - S1 - ... - S9 of high-security systems, "New Caldari" at the
// end (a name with a space).
void MakeLine(TSmallGalaxy& g)
{
    // Each system is linked only to the one before it, so S0 and New Caldari are ten systems apart
    // with no other way between them, and routesTakeBridges relies on that single path.
    TSystem* prev = nullptr;
    for (int i = 0; i < 10; ++i) {
        TSystem* s = g.Add(i == 9 ? QStringLiteral("New Caldari") : QStringLiteral("S%1").arg(i));
        if (prev)
            g.Link(prev, s);
        prev = s;
    }
    g.Finish();
}

// Turns parsed bridges into their BridgeLine text, in the order ParseBridgeText returned them, so
// they can be compared with the plain strings of the data rows.
QStringList Lines(const std::vector<TJumpBridge>& Bridges)
{
    QStringList lines;
    for (const TJumpBridge& b : Bridges)
        lines << BridgeLine(b);
    return lines;
}

} // namespace

class TestBridges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row is parsed against two bridges that are already known: S0 --> S8, unnamed, and S5
    // <-> S6, named Old Gate. Duplicates counts lines that repeat a bridge already pasted or
    // known.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("bridges"); // as BridgeLine writes them
        QTest::addColumn<QStringList>("unknown");
        QTest::addColumn<QStringList>("bad");
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<QStringList>("updated"); // known bridges as they become
        // CRLF and LF endings, a blank line, a line starting with # and blanks around a line are
        // all accepted. Names match regardless of case and come back spelled as the galaxy has
        // them, and the sign » reads as a one-way arrow.
        QTest::newRow("the three forms, blank and comment lines")
            << QStringLiteral(
                   "S0 --> S5\r\n\n# ours\n  s1 <-> new caldari  \nS2 \u00BB S7 - Hop Gate\n")
            << QStringList{"S0 --> S5", "S1 <-> New Caldari", "S2 --> S7 - Hop Gate"}
            << QStringList() << QStringList() << 0 << QStringList();
        // This row has three duplicates: S2 <-> S1 repeats S1 <-> S2 reversed, the second S3 -->
        // S4 repeats the first, and S0 --> S8 is known. S4 --> S3 is new, since a one-way bridge
        // back is a different bridge.
        QTest::newRow("duplicates: repeated, reversed both ways, already known")
            << QStringLiteral("S1 <-> S2\nS2 <-> S1\nS3 --> S4\nS3 --> S4\nS4 --> S3\nS0 --> S8")
            << QStringList{"S1 <-> S2", "S3 --> S4", "S4 --> S3"} << QStringList() << QStringList()
            << 3 << QStringList();
        // A line that names any unknown system is dropped whole. Each unknown name is listed once,
        // in order of first appearance, so Jita appears once though it is used twice.
        QTest::newRow("unknown names listed once, nothing taken")
            << QStringLiteral("S0 --> Jita\nJita <-> S1\nS2 --> Amarr\nS3 --> S4")
            << QStringList{"S3 --> S4"} << QStringList{"Jita", "Amarr"} << QStringList() << 0
            << QStringList();
        // The refused lines are a two-character arrow, no arrow, a missing start, a missing end, a
        // bridge from a system to itself, and control bytes. Each is quoted with its outer blanks
        // trimmed, as S2 <-> shows.
        QTest::newRow("garbage")
            << QStringLiteral("S0 -> S1\nS0 S1\n --> S1\nS2 <-> \nS3 --> S3\n\x01\u00BB\u00BB")
            << QStringList() << QStringList()
            << QStringList{"S0 -> S1", "S0 S1", "--> S1", "S2 <->", "S3 --> S3", "\x01\u00BB\u00BB"}
            << 0 << QStringList();
        // Both lines repeat known bridges and count as duplicates, but they carry names, so each
        // known bridge is reported as updated. The two-way one is written S5 <-> S6 although it
        // was pasted as S6 <-> S5.
        QTest::newRow("a known bridge named again takes the new name")
            << QStringLiteral("S0 \u00BB S8 - Fast Gate\nS6 <-> S5 - New Gate") << QStringList()
            << QStringList() << QStringList() << 2
            << QStringList{"S0 --> S8 - Fast Gate", "S5 <-> S6 - New Gate"};
        QTest::newRow("a line without a name keeps the known name")
            << QStringLiteral("S5 <-> S6") << QStringList() << QStringList() << QStringList() << 1
            << QStringList();
        // Each one-way line is already covered by the known two-way bridge, so both count as
        // duplicates, and the new name Other Gate is not taken.
        QTest::newRow("one way of a known two-way bridge adds nothing")
            << QStringLiteral("S6 --> S5\nS5 \u00BB S6 - Other Gate") << QStringList()
            << QStringList() << QStringList() << 2 << QStringList();
        // A two-way line widens the known one-way S0 --> S8 in place; it is reported as updated,
        // and it is neither new nor a duplicate.
        QTest::newRow("both ways over a known one-way bridge")
            << QStringLiteral("S8 <-> S0") << QStringList() << QStringList() << QStringList() << 0
            << QStringList{"S0 <-> S8"};
        QTest::newRow("both ways over a one-way line of the same text")
            << QStringLiteral("S3 --> S4 - Hop\nS4 <-> S3") << QStringList{"S3 <-> S4 - Hop"}
            << QStringList() << QStringList() << 0 << QStringList();
        // The one-way S4 --> S3 merges into the widened pair, which leaves one two-way bridge
        // named Hop and one counted duplicate.
        QTest::newRow("both ways over the two one-way lines of a pair: one bridge")
            << QStringLiteral("S3 --> S4 - Hop\nS4 --> S3\nS3 <-> S4")
            << QStringList{"S3 <-> S4 - Hop"} << QStringList() << QStringList() << 1
            << QStringList();
        // S8 --> S0 is new until S0 <-> S8 widens the known bridge to cover it; after that nothing
        // new is taken and one duplicate is counted.
        QTest::newRow("both ways over a known one-way bridge and a new one back")
            << QStringLiteral("S8 --> S0\nS0 <-> S8") << QStringList() << QStringList()
            << QStringList() << 1 << QStringList{"S0 <-> S8"};
        // A lone CR also separates lines, and a number is taken as a solar system id; here
        // 30000003 resolves to S2 and 30000004 to S3.
        QTest::newRow("old line ends, solar system ids")
            << QStringLiteral("S0 --> S5\rS1 <-> 30000003\r30000004 --> S6")
            << QStringList{"S0 --> S5", "S1 <-> S2", "S3 --> S6"} << QStringList() << QStringList()
            << 0 << QStringList();
        // The second line is MaxBridgeLineLength + 12 characters long and is refused. Its quote
        // keeps the first 100 characters (the 12-character prefix plus 88 x) and then states the
        // full length.
        QTest::newRow("a line longer than any real one is quoted cut short")
            << QStringLiteral("S0 --> S5\nS1 --> S2 - ") + QString(MaxBridgeLineLength, 'x')
            << QStringList{"S0 --> S5"} << QStringList()
            << QStringList{QStringLiteral("S1 --> S2 - ") + QString(88, 'x') +
                           QStringLiteral("... (%1 characters)").arg(MaxBridgeLineLength + 12)}
            << 0 << QStringList();
    }

    // Text beyond the bound is refused whole, before any line is looked at.
    void parseRefusesHugeText()
    {
        TSmallGalaxy g;
        MakeLine(g);
        // Each line is ASCII, so its characters and UTF-8 bytes agree, and the loop stops as soon
        // as the text exceeds MaxBridgeTextBytes.
        const QString line = QStringLiteral("S0 --> S5 - ") + QString(50, 'n') + '\n';
        QString text;
        while (text.size() * 1 <= MaxBridgeTextBytes)
            text += line;
        const TBridgeText parsed = ParseBridgeText(text, SystemNameLookup(g.Galaxy.Universe()));
        QVERIFY(!parsed.Ok());
        // The refusal names the 8 MB bound, and no line is parsed even though every line would be
        // valid.
        QVERIFY2(parsed.Refused.contains("8 MB"), qPrintable(parsed.Refused));
        QVERIFY(parsed.Bridges.empty() && parsed.BadLines.isEmpty());
        // Three-byte characters count as such.
        const TBridgeText wide = ParseBridgeText(QString(MaxBridgeTextBytes / 3 + 1, QChar(0x20AC)),
                                                 SystemNameLookup(g.Galaxy.Universe()));
        // U+20AC takes three bytes in UTF-8, so this text is over the bound in bytes while its
        // character count is about a third of it.
        QVERIFY(!wide.Refused.isEmpty());
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, bridges);
        QFETCH(QStringList, unknown);
        QFETCH(QStringList, bad);
        QFETCH(int, duplicates);
        QFETCH(QStringList, updated);
        TSmallGalaxy g;
        MakeLine(g);
        const std::vector<TJumpBridge> known{{g["S0"], g["S8"], false, QString()},
                                             {g["S5"], g["S6"], true, QStringLiteral("Old Gate")}};
        const TBridgeText parsed =
            ParseBridgeText(text, SystemNameLookup(g.Galaxy.Universe()), known);
        QCOMPARE(Lines(parsed.Bridges), bridges);
        QCOMPARE(parsed.UnknownNames, unknown);
        QCOMPARE(parsed.BadLines, bad);
        QCOMPARE(parsed.Duplicates, duplicates);
        QStringList became;
        // Updated pairs each known bridge before and after the paste; only the after side is
        // compared.
        for (const auto& [was, now] : parsed.Updated)
            became << BridgeLine(now);
        QCOMPARE(became, updated);
        // Duplicates and updates do not make a parse fail; only unknown names or bad lines do.
        QCOMPARE(parsed.Ok(), unknown.isEmpty() && bad.isEmpty());
        QCOMPARE(parsed.Refused, QString());
        // What BridgeLine writes reads back the same.
        const TBridgeText again = ParseBridgeText(Lines(parsed.Bridges).join('\n'),
                                                  SystemNameLookup(g.Galaxy.Universe()));
        QCOMPARE(Lines(again.Bridges), bridges);
    }

    // A one-way bridge shortens the way there only; both ways, both; taken
    // out again, the line is as before.  Kept searches follow every change.
    void routesTakeBridges()
    {
        TSmallGalaxy g;
        MakeLine(g);
        TSystem* first = g["S0"];
        TSystem* last = g["New Caldari"];
        // RouteLength counts the systems on the route, both ends included: ten along the line, and
        // four (S0, S1, S8, New Caldari) once S1 --> S8 is open.
        QCOMPARE(g.Galaxy.Router().RouteLength(first, last), 10);
        QVERIFY(ApplyBridges(g.Galaxy.Router(), {{g["S1"], g["S8"], false, QString()}}));
        QCOMPARE(g.Galaxy.Router().RouteLength(first, last), 4);
        QVERIFY(g.Galaxy.Router().FindRoute(first, last));
        // Path lists the route found by FindRoute from its end back to its start.
        QCOMPARE(g.Path(), (QStringList{"New Caldari", "S8", "S1", "S0"}));
        // The bridge is one-way, so the way back still walks the whole line.
        QCOMPARE(g.Galaxy.Router().RouteLength(last, first), 10);
        QVERIFY(ApplyBridges(g.Galaxy.Router(), {{g["S1"], g["S8"], true, QString()}}));
        QCOMPARE(g.Galaxy.Router().RouteLength(last, first), 4);
        // A blocked end keeps the bridge shut; an avoided one costs as avoided.
        g["S8"]->SetThreshold(BlockedThreshold);
        // S8 lies on every way from S0 to New Caldari, by the line or by the bridge, so blocking
        // it leaves no route and RouteLength gives -1.
        QCOMPARE(g.Galaxy.Router().RouteLength(first, last), -1);
        g["S8"]->SetThreshold(AvoidedThreshold);
        // An avoided S8 can still be passed and is the only way through, so the length stays 4.
        QCOMPARE(g.Galaxy.Router().RouteLength(first, last), 4);
        g["S8"]->SetThreshold(1);
        // With searches not kept, the way back is worked out afresh after the threshold changes,
        // and the two-way bridge still gives 4.
        g.Galaxy.Router().KeepSearches = false;
        QCOMPARE(g.Galaxy.Router().RouteLength(last, first), 4);
        g.Galaxy.Router().KeepSearches = true;
        // An empty list removes every bridge, and both directions return to ten, so searches kept
        // earlier do not keep the bridges in use.
        QVERIFY(ApplyBridges(g.Galaxy.Router(), {}));
        QCOMPARE(g.Galaxy.Router().RouteLength(first, last), 10);
        QCOMPARE(g.Galaxy.Router().RouteLength(last, first), 10);

        // While the graph is being built nothing changes.
        g.Galaxy.Router().PathFinder->Busy = true;
        // While PathFinder is busy, ApplyBridges returns false and the graph stays without
        // bridges.
        QVERIFY(!ApplyBridges(g.Galaxy.Router(), {{g["S1"], g["S8"], true, QString()}}));
        g.Galaxy.Router().PathFinder->Busy = false;
        QCOMPARE(g.Galaxy.Router().RouteLength(first, last), 10);
    }
};

QTEST_GUILESS_MAIN(TestBridges)
#include "tst_bridges.moc"
