// The model loaded from the universe imported from the real export.
#include "realuniverse.h"
#include "universedump.h"

#include "dijkstra/dijkstra.h"
#include "library/errors.h"
#include "map/galaxy.h"

#include <QtTest>

class TestRealUniverse : public QObject {
    Q_OBJECT
    std::unique_ptr<TRealUniverse> U;
    TGalaxy& G() { return U->App.Galaxy(); }

private Q_SLOTS:
    void initTestCase()
    {
        U = std::make_unique<TRealUniverse>();
        QVERIFY(U->Ok);
    }

    void counts()
    {
        QCOMPARE(G().Universe().SystemCount, 5433); // known space and Thera
        QCOMPARE(G().Universe().Loader().JumpCount.load(), 13776);
        QCOMPARE(G().Universe().Regions.Count(), 70);
        QCOMPARE(G().Universe().Constellations.Count(), 791);
        QCOMPARE(G().Universe().Stations->Count(), 5154);
        QCOMPARE(G().Universe().Agents->Count(), 10882);
    }

    void everySystemIsLinked()
    {
        size_t jumps = 0;
        for (const auto& line : G().Universe().Systems) {
            TSystem* s = line.Object;
            QVERIFY(s->Region);
            QVERIFY(s->Constellation);
            QCOMPARE(s->Constellation->Region, s->Region);
            QCOMPARE(G().Universe().SystemByID(s->SystemID), s);
            QVERIFY(s->MapX >= 0 && s->MapX <= 1000000 && s->MapY >= 0 && s->MapY <= 1000000);
            for (const auto& jump : s->Jumps)
                QVERIFY(jump->ToSystem->FindJump(s)); // every gate has its partner
            jumps += s->Jumps.size();
            TCustomVertex* v = G().Router().PathFinder->GetVertex(uint32_t(s->VertexIndex));
            QCOMPARE(v->NeighbourCount, uint32_t(s->Jumps.size()));
        }
        QCOMPARE(jumps, size_t(13776));
        QCOMPARE(G().Universe().MapExtent, (TIntRect{0, 0, 1000000, 1000000}));
    }

    void orientationAndBounds()
    {
        TSystem* jita = G().Universe().FindSystemByName("Jita");
        TSystem* amarr = G().Universe().FindSystemByName("Amarr");
        QVERIFY(jita && amarr);
        QVERIFY(jita->MapY < amarr->MapY); // Jita lies north of Amarr
        QVERIFY(jita->HasMarket());
        QVERIFY_THROWS_EXCEPTION(ECorvaneError, G().Universe().SystemByID(30000000));
        QVERIFY(G().Universe().SystemByID(30000001));
        QCOMPARE(
            G().Universe().SystemByID(FirstSystemID + int32_t(G().Universe().SystemsByID.size())),
            nullptr);
    }

    // Every field and link of every record, as a digest: that of the load
    // when it still read every value through Qt SQL and kept every record
    // in an allocation of its own, so that how rows are read and records
    // kept changes nothing.  It changes with the import.  A file named by
    // CORVANE_UNIVERSE_DUMP receives the dump itself, for a diff.
    void everyRecord()
    {
        const QStringList dump = universedump::Dump(G().Universe());
        const QString file = qEnvironmentVariable("CORVANE_UNIVERSE_DUMP");
        if (!file.isEmpty()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(dump.join(u'\n').toUtf8() + '\n');
        }
        QCOMPARE(dump.size(), 29002);
        QCOMPARE(
            universedump::Digest(G().Universe()),
            QStringLiteral("1795616d6ad369a67d1ac5a0f4c882ce70f28b8e750cf3786e7fe2d48734e520"));
    }
};

QTEST_GUILESS_MAIN(TestRealUniverse)
#include "tst_real_universe.moc"
