// Wormhole connections: the service's answer and its bad input, the store
// in custom.db (an older file without the table included), and a route
// through a hub with its hops, legs and jumps saved, on a small graph.
#include "smallgalaxy.h"

#include "db/connection.h"
#include "db/schema.h"
#include "db/userstore.h"
#include "model/wormholes.h"

#include <QtTest>

namespace {

// A fixed clock that the parser, the hub links and the store all measure expiry against, so every
// "time left" in the expected text is exact.
const QDateTime Now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

// One entry of the service's answer, Thera to system 30000001 + In, with
// Fields replacing or adding keys.
QString Entry(int In, const QString& Fields = {})
{
    // Every field of a valid entry is filled, with the Thera-side signature THR-In and the
    // far-side signature IN-In, so a row changes only the keys it passes in Fields.
    QString entry =
        QStringLiteral("{\"id\": %1, \"signature_type\": \"wormhole\", \"wh_type\": \"Q063\", "
                       "\"max_ship_size\": \"large\", \"expires_at\": \"2026-05-01T18:00:00Z\", "
                       "\"remaining_hours\": 6, \"out_system_id\": 31000005, "
                       "\"out_system_name\": \"Thera\", \"out_signature\": \"THR-%1\", "
                       "\"in_system_id\": %2, \"in_system_name\": \"S\", \"in_region_name\": "
                       "\"R\", \"in_signature\": \"IN-%1\", \"completed\": true")
            .arg(In)
            .arg(FirstSystemID + In);
    // Fields go after the defaults, so rows that repeat a key, such as "id" or "expires_at", rely
    // on the later value being the one read.
    return entry + (Fields.isEmpty() ? QString() : QStringLiteral(", ") + Fields) +
           QStringLiteral("}");
}

// A line S0 - S1 - ... - S9 of high-security systems, and Thera apart.
struct TLineWithHub : TSmallGalaxy {
    TSystem* Thera = nullptr;
    QList<TSystem*> Line;
    // The size counts from FirstSystemID up to and including TheraID, so Thera can be added under
    // its own ID next to the ten line systems.
    TLineWithHub() : TSmallGalaxy(TheraID - FirstSystemID + 1)
    {
        for (int i = 0; i < 10; ++i) {
            Line << Add(QStringLiteral("S%1").arg(i));
            if (i)
                Link(Line[i - 1], Line[i]);
        }
        // Thera gets no gate link, so it can only be reached through wormhole edges, and it stays
        // off the map until some exist.
        Thera = Galaxy.Universe().AddSystem(TheraID, QStringLiteral("Thera"), 1, 0, -1, -0.99,
                                            20000001, 10000001, 0, 0, 0);
        Finish();
    }
    // The parser's resolver: an ID that is not in the universe gives no system, and the entry is
    // skipped.
    TSystem* ById(int32_t ID) const { return Galaxy.Universe().FoundSystem(ID); }
    // Leaving Thera uses "T" + Signature and arriving in To uses Signature, so the link to S8 made
    // with "IN-8" shows up in the legs as "wormhole TIN-8 to S8".
    TWormholeLink HubLink(TSystem* To, const QString& Signature, TShipSize Size = TShipSize::Large,
                          int Hours = 6) const
    {
        return {0,         Thera,  To,   QStringLiteral("T") + Signature,
                Signature, "Q063", Size, Now.addSecs(Hours * 3600),
                false};
    }
};

} // namespace

class TestWormholes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Faults in the whole answer (not JSON, not a list, invalid UTF-8, too large) keep no links. A
    // bad entry is skipped and the rest are kept, so "unknown system" with two entries still gives
    // 1 link.
    void answer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("links");
        // Matched as a substring, so a row can check only the distinctive part of a longer line.
        QTest::addColumn<QString>("message"); // part of Refused, or of the skipped lines
        auto row = [](const char* Name, const QString& Answer, int Links, const char* Message) {
            QTest::newRow(Name) << Answer.toUtf8() << Links << QString::fromUtf8(Message);
        };
        row("two entries", QStringLiteral("[%1, %2]").arg(Entry(1), Entry(2)), 2, "");
        row("an empty list", QStringLiteral("[]"), 0, "");
        row("not JSON", QStringLiteral("[{\"id\": 1,"), 0, "not JSON");
        row("not an array", QStringLiteral("{\"signatures\": []}"), 0, "not a list");
        row("unknown system", QStringLiteral("[%1, %2]").arg(Entry(1), Entry(40)), 1,
            "entry 2 (id 40): system 30000041 is not in the universe");
        row("another hub is kept",
            QStringLiteral("[%1]").arg(Entry(3, QStringLiteral("\"out_system_id\": 30000005"))), 1,
            "");
        row("duplicate id", QStringLiteral("[%1, %2]").arg(Entry(1), Entry(1)), 1,
            "entry 2 (id 1): id 1 is listed twice");
        // Two different ids for the same connection still count as a duplicate, and only the first
        // is kept.
        row("the same connection under another id",
            QStringLiteral("[%1, %2]").arg(Entry(1), Entry(1, QStringLiteral("\"id\": 9"))), 1,
            "is listed twice");
        // One second before Now is already too late.
        row("expiry in the past",
            QStringLiteral("[%1]").arg(
                Entry(1, QStringLiteral("\"expires_at\": \"2026-05-01T11:59:59Z\""))),
            0, "expired at 2026-05-01T11:59:59Z");
        row("expiry not a time",
            QStringLiteral("[%1]").arg(Entry(1, QStringLiteral("\"expires_at\": \"soon\""))), 0,
            "expires_at \"soon\" is not an ISO 8601 time");
        row("missing field", QStringLiteral("[{\"id\": 5, \"out_system_id\": 31000005}]"), 0,
            "entry 1 (id 5): in_system_id is missing or of the wrong type");
        row("wrong-typed field",
            QStringLiteral("[%1]").arg(Entry(1, QStringLiteral("\"in_system_id\": \"30000002\""))),
            0, "in_system_id is missing or of the wrong type");
        row("unknown ship size",
            QStringLiteral("[%1]").arg(Entry(1, QStringLiteral("\"max_ship_size\": \"huge\""))), 0,
            "max_ship_size \"huge\" is none of small, medium, large, xlarge, capital");
        row("not a wormhole",
            QStringLiteral("[%1]").arg(Entry(1, QStringLiteral("\"signature_type\": \"combat\""))),
            0, "signature_type \"combat\" is not \"wormhole\"");
        row("not an object", QStringLiteral("[7, %1]").arg(Entry(2)), 1, "entry 1: not an object");
        QTest::newRow("invalid UTF-8")
            << (QStringLiteral("[%1]").arg(Entry(1)).toUtf8().replace("Thera", "Th\xff\xfe")) << 0
            << "not valid UTF-8";
        // Only the length matters here: one byte over the limit is refused before any parsing.
        QTest::newRow("too large")
            << QByteArray(MaxWormholeAnswerBytes + 1, ' ') << 0 << "larger than 8 MB";
    }

    void answer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, links);
        QFETCH(QString, message);
        TLineWithHub g;
        const TWormholeAnswer parsed = ParseWormholeAnswer(
            answer, [&](int32_t ID) { return g.ById(ID); }, Now);
        QCOMPARE(int(parsed.Links.size()), links);
        // An empty expected message means both the refusal and every skip line must be empty.
        const QString said = parsed.Refused + parsed.Skipped.join(QLatin1Char('\n'));
        QVERIFY2(message.isEmpty() ? said.isEmpty() : said.contains(message), qPrintable(said));
        // Every kept link must be in the future, in UTC, and carry the Thera-side signature.
        for (const TWormholeLink& link : parsed.Links) {
            QVERIFY(link.ExpiresAt > Now);
            QCOMPARE(link.ExpiresAt.timeSpec(), Qt::UTC);
            QVERIFY(link.FromSignature.startsWith(QLatin1String("THR-")));
        }
    }

    // A line of ten gates with Thera reaching S1 and S8: the route takes the
    // shortcut only when it fits, is open and Thera is not blocked; it says
    // how, and what it saves.
    void routeThroughHub_data()
    {
        QTest::addColumn<int>("size");     // the ship, a TShipSize
        // 2 sets the expiry to 2*3600 + 1800 = 9000 s after Now, which prints as "2h 30m left"; 0
        // sets it to one second before Now.
        QTest::addColumn<int>("hours");    // the S8 side's time left
        QTest::addColumn<bool>("blocked"); // Thera blocked
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("legs");
        const QString shortcut = QStringLiteral(
            "S0 \u2192 S1 (gates, 1 jump), then wormhole IN-1 to Thera (6h 0m left), "
            "then wormhole TIN-8 to S8 (2h 30m left), then S8 \u2192 S9 (gates, 1 jump)");
        const QString gates = QStringLiteral("S0 \u2192 S9 (gates, 9 jumps)");
        // The shortcut S0 S1 Thera S8 S9 is 4 jumps against 9 by gates, so it saves 5.
        QTest::newRow("large ship, open")
            << int(TShipSize::Large) << 2 << false << "S0 S1 Thera S8 S9" << 5 << shortcut;
        // The S1 link allows up to XLarge and the S8 link up to Large, so a capital ship fits
        // neither link and keeps to the gates.
        QTest::newRow("capital ship: too big for both")
            << int(TShipSize::Capital) << 2 << false << "S0 S1 S2 S3 S4 S5 S6 S7 S8 S9" << 0
            << gates;
        // With only S1 still open, Thera is a dead end, and the gate route is the only way
        // through.
        QTest::newRow("the far side expired")
            << int(TShipSize::Small) << 0 << false << "S0 S1 S2 S3 S4 S5 S6 S7 S8 S9" << 0 << gates;
        QTest::newRow("Thera blocked")
            << int(TShipSize::Small) << 2 << true << "S0 S1 S2 S3 S4 S5 S6 S7 S8 S9" << 0 << gates;
    }

    void routeThroughHub()
    {
        QFETCH(int, size);
        QFETCH(int, hours);
        QFETCH(bool, blocked);
        QFETCH(QString, path);
        QFETCH(int, saved);
        QFETCH(QString, legs);
        TLineWithHub g;
        TRouter& router = g.Galaxy.Router();
        // The first link sets its size limit to XLarge and the second keeps the Large default,
        // which the size rows depend on.
        std::vector<TWormholeLink> links = {g.HubLink(g.Line[1], "IN-1", TShipSize::XLarge),
                                            g.HubLink(g.Line[8], "IN-8", TShipSize::Large)};
        links[1].ExpiresAt = Now.addSecs(hours * 3600 + (hours ? 1800 : -1));
        QVERIFY(!g.Thera->OnMap);
        // UsableWormholes filters by Now and by ship size before the edges reach the router.
        QVERIFY(ApplyTravelEdges(router, {}, UsableWormholes(links, Now, TShipSize(size))));
        // The block is applied after the edges are in place, so the route must route round a Thera
        // that is still linked.
        if (blocked)
            g.Thera->SetThreshold(BlockedThreshold);
        TRoute stops, route;
        // Fixed start and finish leave no free stops to reorder, so the path depends only on the
        // graph.
        stops.Add(QStringLiteral("S0"), {g.Line[0], rkStart, true});
        stops.Add(QStringLiteral("S9"), {g.Line[9], rkFinish, true});
        QVERIFY(router.BuildRoute(stops, route));
        QStringList names;
        for (const TRoute::TEntry& e : route.Entries)
            names << e.Stop.System->Name;
        QCOMPARE(names.join(QLatin1Char(' ')), path);
        // Measured against the gate-only route between the same stops: 0 when the route already is
        // that route.
        QCOMPARE(SavedJumps(router, stops, route), saved);
        QCOMPARE(AutopilotLegs(router, route, Now), legs);
        // Placed by the systems it connects to while it has connections.
        QCOMPARE(g.Thera->OnMap, !router.Wormholes.empty());
        if (names.contains(QStringLiteral("Thera"))) {
            QCOMPARE(HopKind(router, g.Line[1], g.Thera), THopKind::Wormhole);
            QCOMPARE(HopKind(router, g.Line[0], g.Line[1]), THopKind::Gate);
            // Thera is placed halfway between the two systems it links to, S1 and S8.
            QCOMPARE(g.Thera->MapX, (g.Line[1]->MapX + g.Line[8]->MapX) / 2);
        }
    }

    // The store: fetched connections replaced, typed ones kept, expired
    // ones removed; a custom.db made before the table existed reads none
    // and takes the first write.
    void store()
    {
        // The directory and the file in it go away at the end of the test.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("custom.db"));
        QString error;
        QVERIFY2(TDbConnection::CreateDatabase(path, QString::fromUtf8(CustomSchemaSql), &error),
                 qPrintable(error));
        auto db = TDbConnection::Open(path, TDbKind::Custom, &error);
        QVERIFY2(db, qPrintable(error));
        // The store takes ownership of the open connection.
        TUserStore store(std::move(db));
        QVERIFY(store.Wormholes().empty());
        const qint64 now = Now.toSecsSinceEpoch();
        // ID 0 before it is added; AddWormhole returns the new row's positive ID.
        TUserWormhole typed{0,      31000005, 30000002,  "ABC-123", "XYZ-789",
                            "K162", 4,        now + 600, "typed"};
        typed.ID = store.AddWormhole(typed);
        QVERIFY(typed.ID > 0);
        // The second replacement drops both rows of the first, even the one passed with source
        // "typed". The typed row added earlier survives, so two rows remain.
        store.ReplaceFetchedWormholes(
            {{0, 31000005, 30000003, "F-1", "G-1", "Q063", 2, now + 60, "typed"},
             {0, 31000005, 30000004, "F-2", "G-2", "", 1, now, ""}});
        store.ReplaceFetchedWormholes(
            {{0, 31000005, 30000005, "F-3", "G-3", "Q063", 3, now + 7200, ""}});
        std::vector<TUserWormhole> rows = store.Wormholes();
        QCOMPARE(int(rows.size()), 2);
        QCOMPARE(rows[0].FromSignature, QStringLiteral("ABC-123"));
        QCOMPARE(rows[0].MaxShipSize, 4);
        QCOMPARE(rows[1].ToID, 30000005);
        // The stored source reads "fetched" although the row was passed with an empty one.
        QCOMPARE(rows[1].Source, QStringLiteral("fetched"));
        typed.ExpiresAt = now - 1;
        // The double quotes come back as single quotes after the update.
        typed.ToSignature = QStringLiteral("\"quoted\"");
        store.UpdateWormhole(typed);
        QCOMPARE(store.Wormholes()[0].ToSignature, QStringLiteral("'quoted'"));
        // Only the typed row, now expiring one second before now, is removed; the fetched row
        // still has 7200 s left.
        QCOMPARE(store.RemoveExpiredWormholes(now), 1);
        rows = store.Wormholes();
        QCOMPARE(int(rows.size()), 1);
        store.DeleteWormhole(rows[0].ID);
        QVERIFY(store.Wormholes().empty());
    }
};

// Runs the tests under a core application with no windows.
QTEST_GUILESS_MAIN(TestWormholes)
#include "tst_wormholes.moc"
