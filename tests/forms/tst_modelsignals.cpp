// An edit made in one window reaches the map and the other windows through
// the model's signals: a region's colour, a system's note, a character
// hidden.  The map is the galaxy's picture on a surface of its own.
#include "fixtureuniverse.h"
#include "recordinghost.h"

#include "db/userstore.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/map/regionswindow.h"
#include "forms/region3d/region3dwindow.h"
#include "forms/search/systemsearch.h"
#include "forms/tracking/clientfolders.h"
#include "library/colortypes.h"
#include "map/galaxy.h"
#include "map/scene3d.h"
#include "tracking/charactertracker.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

// Dir and App are rebuilt for every test in init and destroyed in cleanup, app first, so each test
// starts from the fixture files again.
class TestModelSignals : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<TRecordedApp> App;

    TGalaxy& G() { return App->Galaxy(); }
    TSystem* Sys(const char* Name) { return G().Universe().FindSystemByName(Name); }

    // The map's pixels in Color.
    int PixelsOf(TColor Color)
    {
        // Counts exact RGB matches, reading each scan line as 32-bit QRgb values. This needs a
        // buffer format that stores one QRgb per pixel.
        const QImage& picture = App->MapSurface().Buffer;
        const QRgb rgb = ToQColor(Color).rgb();
        int n = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                n += line[x] == rgb;
        }
        return n;
    }

private Q_SLOTS:
    void init()
    {
        // A program folder of its own for every test: they write custom.db.
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(MakeUniverseFolder(Dir->path(), "universe_map.sql", "universe_custom.sql"));
        App = std::make_unique<TRecordedApp>();
        const TAppOptions files{Dir->filePath("map.db"), Dir->filePath("custom.db"),
                                Dir->filePath("colors.cfg")};
        QVERIFY2(App->Open(files), qPrintable(App->Error()));
        // Creates the app's map canvas so Buffer has pixels for PixelsOf to count, even with no
        // window open.
        App->MapSurface().CreateCanvas();
        // Colours systems by region, so a change to a region's colour shows up in the map's
        // pixels.
        G().Options().Set(TMapOption::SystemColorMode, int(TSystemColorMode::ByRegion));
        G().View().ResetView();
    }

    void cleanup()
    {
        App.reset();
        Dir.reset();
    }

    // Selects Beta in the region list and replaces the colour dialog with a stub that always
    // returns the same colour. A 3D view of Beta is opened with its OpenGL probe stubbed to report
    // failure. Before the change, the Beta2 sphere has colour 255 and no map pixel has the chosen
    // colour.
    void regionColour()
    {
        TRegion* beta = G().Universe().RegionByID(10000002);
        TShowRegionForm regions(&G());
        regions.FillRegionList();
        for (int i = 0; i < regions.Controls().regionList->count(); ++i)
            if (regions.Controls().regionList->item(i)->text() == "Beta")
                regions.Controls().regionList->setCurrentRow(i);
        regions.PickColor = [](const QColor&) { return QColor(0x12, 0x34, 0x56); };
        TRegion3dForm view3d;
        view3d.SetOpenGLProbe([](const QSurfaceFormat&, QSurfaceFormat&) { return false; });
        view3d.SetGalaxy(&G());
        view3d.ShowRegion(beta, nullptr);
        const int sphere = view3d.Scene()->SphereOf(Sys("Beta2"));
        QVERIFY(sphere >= 0);
        QCOMPARE(view3d.Scene()->Object(sphere).Color, TColor(255));
        const TColor chosen = FromQColor(QColor(0x12, 0x34, 0x56));
        QCOMPARE(PixelsOf(chosen), 0);

        // BitBtn4Click must emit RegionChanged exactly once, carrying Beta. After that one signal,
        // both the map picture and the 3D sphere show the chosen colour.
        QSignalSpy changed(&G(), &TGalaxy::RegionChanged);
        regions.BitBtn4Click();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<TRegion*>(), beta);
        QVERIFY(PixelsOf(chosen) > 0);
        QCOMPARE(view3d.Scene()->Object(sphere).Color, chosen);
    }

    // The search list shows Beta2 as its only row. Setting the inspector's note emits SystemEdited
    // for Beta2, and the open search window updates its note column, with the line break turned
    // into a space.
    void systemNote()
    {
        TSearchForm search;
        search.SetGalaxy(&G());
        search.Controls().edSystem->setText("Beta2");
        QCOMPARE(search.Controls().SystemList->topLevelItemCount(), 1);
        TSystemProps inspector;
        inspector.SetGalaxy(&G());
        inspector.ShowSystem(Sys("Beta2"));
        QSignalSpy edited(&G(), &TGalaxy::SystemEdited);

        inspector.Controls().notes->setPlainText("camp at the gate\nsecond line");
        QVERIFY(!edited.isEmpty());
        QCOMPARE(edited.last().at(0).value<TSystem*>(), Sys("Beta2"));
        QCOMPARE(search.Controls().SystemList->topLevelItem(0)->text(4),
                 QStringLiteral("camp at the gate second line"));
    }

    // An exclusion changed through the router reaches custom.db, the
    // thresholds and the map, with no window present.
    void exclusions_data()
    {
        QTest::addColumn<bool>("wholeRegion");
        QTest::addColumn<int>("threshold");
        QTest::newRow("avoid system") << false << int(AvoidedThreshold);
        QTest::newRow("block system") << false << int(BlockedThreshold);
        QTest::newRow("block region") << true << int(BlockedThreshold);
    }

    // Zooms to Beta2 first so its mark is large enough to change pixels. Storing through the
    // router gives one ExclusionsChanged and one Redrawn, sets the threshold and changes the map.
    // Removing gives one more of each, brings the threshold back to 1, leaves one row fewer, and
    // restores the picture pixel for pixel.
    void exclusions()
    {
        QFETCH(bool, wholeRegion);
        QFETCH(int, threshold);
        TRouter& router = G().Router();
        TSystem* beta2 = Sys("Beta2");
        G().View().ZoomToSystem(beta2); // large enough to show its mark
        G().Redraw();
        const QImage before = App->MapSurface().Buffer;

        QSignalSpy changed(&router, &TRouter::ExclusionsChanged);
        QSignalSpy redrawn(&G(), &TGalaxy::Redrawn);
        if (wholeRegion)
            router.StoreRegionExclusion(beta2->Region, threshold, "camp");
        else
            router.StoreExclusion(beta2, threshold, "camp");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(redrawn.size(), 1);
        QCOMPARE(beta2->Threshold(), threshold);
        QVERIFY(App->MapSurface().Buffer != before); // the mark is drawn
        const auto stored = [&] {
            return wholeRegion ? G().Universe().UserStore->RegionExclusions().size()
                               : G().Universe().UserStore->Exclusions().size();
        };
        // The row count is taken after storing, so the removal check is on the difference and does
        // not depend on what the custom fixture already holds.
        const size_t rows = stored();

        if (wholeRegion)
            router.RemoveRegionExclusion(beta2->Region);
        else
            router.RemoveExclusion(beta2);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(redrawn.size(), 2);
        QCOMPARE(beta2->Threshold(), 1);
        QCOMPARE(stored(), rows - 1);
        QCOMPARE(App->MapSurface().Buffer, before);
    }

    // A jump event puts Ana at Beta2, and a dialog opened afterwards lists her ticked. The map
    // shows her marker in the character colour.
    void hiddenCharacter()
    {
        TCharacterTracker tracker(&G().CharacterSink(), [](const QString&) {});
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Ana", "Beta2", false);
        TEVEPathForm paths(&tracker, &G());
        QCOMPARE(paths.Controls().lbIgnore->count(), 1);
        QCOMPARE(paths.Controls().lbIgnore->item(0)->checkState(), Qt::Checked);
        const TColor marker = G().Universe().Palette().MapColors().Character;
        const int shown = PixelsOf(marker);
        QVERIFY(shown > 0);

        // The tracker hides a character on the hidden list at its next
        // event: the map drops it and the open dialog unticks it.
        QSignalSpy changed(&G(), &TGalaxy::CharactersChanged);
        tracker.IgnoredCharacters = {"Ana"};
        // The new hidden list takes effect only when the next event for Ana arrives.
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Ana", "Beta2", false);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(paths.Controls().lbIgnore->item(0)->checkState(), Qt::Unchecked);
        QVERIFY(PixelsOf(marker) < shown);

        // Ticked in the dialog: on the map again.
        paths.Controls().lbIgnore->item(0)->setCheckState(Qt::Checked);
        // Ticking her in the dialog clears her Hidden flag, and the marker returns with exactly
        // the same number of pixels as before.
        QVERIFY(!G().Universe().CharacterLocations().ByName("Ana")->Hidden);
        QCOMPARE(PixelsOf(marker), shown);
    }
};

QTEST_MAIN(TestModelSignals)
#include "tst_modelsignals.moc"
