// The region window: visibility from the check marks, the highlight while
// a row is held, and colour changes written to map.db.
#include "fixtureuniverse.h"

#include "db/connection.h"
#include "forms/map/regionswindow.h"
#include "map/galaxy.h"
#include "recordinghost.h"

#include <QCheckBox>
#include <QtTest>

namespace {

// Opens the fixture universe; ReadOnly opens map.db so that writes fail.
std::unique_ptr<TRecordedApp> OpenUniverse(const QTemporaryDir& dir, bool readOnly)
{
    auto app = std::make_unique<TRecordedApp>();
    if (!MakeUniverseFolder(dir.path(), "universe_map.sql", "") ||
        !app->Open({dir.filePath("map.db"), dir.filePath("custom.db"), QString(), readOnly})) {
        qWarning("%s", qPrintable(app->Error()));
        return nullptr;
    }
    return app;
}

qint64 StoredColor(const QString& mapPath, int regionID)
{
    auto db = TDbConnection::Open(mapPath, TDbKind::Map, nullptr, true);
    TQuery q(*db, "select color from regions where regionID=?");
    q.Bind(regionID);
    q.Open();
    return q.Next() ? q.Value(0).toLongLong() : -1;
}

int RowOf(TShowRegionForm& form, const QString& name)
{
    for (int i = 0; i < form.Controls().regionList->count(); ++i)
        if (form.Controls().regionList->item(i)->text() == name)
            return i;
    return -1;
}

} // namespace

class TestRegionsForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkMarksSetVisibility()
    {
        QTemporaryDir dir;
        auto app = OpenUniverse(dir, false);
        QVERIFY(app);
        TGalaxy& galaxy = app->Galaxy();
        TShowRegionForm form(&galaxy);
        QCOMPARE(form.windowTitle(), QString("Hide / Show regions"));
        // With Beta hidden before FillRegionList, the list is built from each region's current
        // Visible flag, so Beta's row comes up unchecked while Alpha's is checked.
        galaxy.Universe().RegionByID(10000002)->Visible = false; // hidden before the list is filled
        form.FillRegionList();
        // The fixture universe has two regions, Alpha and Beta; rows are found by their text
        // through RowOf wherever the order matters less than the name.
        QCOMPARE(form.Controls().regionList->count(), 2);
        QCOMPARE(form.Controls().regionList->item(0)->text(), QString("Alpha"));
        QCOMPARE(form.Controls().regionList->item(1)->checkState(), Qt::Unchecked);

        TRegion* alpha = galaxy.Universe().RegionByID(10000001);
        TRegion* beta = galaxy.Universe().RegionByID(10000002);
        // Redraws counts the map repaint requests the recording host received; comparing it before
        // and after a change shows whether the change asked the map to redraw.
        int redraws = app->Host().Redraws;
        // Checking Beta's box sets Beta->Visible at once, and Alpha stays visible, so both flags
        // are true afterwards.
        form.Controls().regionList->item(RowOf(form, "Beta"))->setCheckState(Qt::Checked);
        QVERIFY(alpha->Visible && beta->Visible);
        QVERIFY(app->Host().Redraws > redraws);

        // InvertVisible flips every region's flag: both were visible, so both end hidden, and the
        // check marks are rewritten to match.
        form.InvertVisible();
        QVERIFY(!alpha->Visible && !beta->Visible);
        QCOMPARE(form.Controls().regionList->item(0)->checkState(), Qt::Unchecked);
        // Hit-testing the screen point of Alpha1's map position finds no system while Alpha is
        // hidden, so hidden regions are also left out of the map's picking.
        QCOMPARE(galaxy.View().SystemAt(
                     galaxy.View().ScreenX(galaxy.Universe().FindSystemByName("Alpha1")->MapX),
                     galaxy.View().ScreenY(galaxy.Universe().FindSystemByName("Alpha1")->MapY)),
                 nullptr);
        form.SetAllVisible(true);
        QVERIFY(alpha->Visible && beta->Visible);

        // Hidden on the map elsewhere: the next tick applies every check mark.
        alpha->Visible = false;
        beta->Visible = false;
        // A check-mark change applies every row's mark, not just the changed one: Alpha's
        // still-checked box makes it visible again, while Beta's cleared box keeps it hidden.
        form.Controls().regionList->item(RowOf(form, "Beta"))->setCheckState(Qt::Unchecked);
        QVERIFY(alpha->Visible && !beta->Visible);

        // Shown or hidden anywhere else (the map's popup menu): the check
        // marks follow at once, and the map redraws.
        redraws = app->Host().Redraws;
        // ShowRegions takes a predicate over all regions; here only Beta passes, so Alpha is
        // hidden and Beta shown, and the form's boxes are updated without a click in the list.
        galaxy.ShowRegions([beta](const TRegion* r) { return r == beta; });
        QCOMPARE(form.Controls().regionList->item(RowOf(form, "Alpha"))->checkState(),
                 Qt::Unchecked);
        QCOMPARE(form.Controls().regionList->item(RowOf(form, "Beta"))->checkState(), Qt::Checked);
        QVERIFY(app->Host().Redraws > redraws);
        // SetRegionVisible changes one region, and only that region's row changes its mark.
        galaxy.SetRegionVisible(alpha, true);
        QCOMPARE(form.Controls().regionList->item(RowOf(form, "Alpha"))->checkState(), Qt::Checked);
    }

    void heldRowIsHighlighted()
    {
        QTemporaryDir dir;
        auto app = OpenUniverse(dir, false);
        QVERIFY(app);
        // Each test opens its own temporary universe, so colour writes from colourChange never
        // reach this one.
        TShowRegionForm form(&app->Galaxy());
        form.FillRegionList();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TRegion* beta = app->Galaxy().Universe().RegionByID(10000002);
        const QRect row = form.Controls().regionList->visualItemRect(
            form.Controls().regionList->item(RowOf(form, "Beta")));
        QWidget* viewport = form.Controls().regionList->viewport();
        // Beta stays highlighted and reported by Pressed() only while the button is held; the
        // release below clears both.
        QTest::mousePress(viewport, Qt::LeftButton, {}, row.center() + QPoint(20, 0));
        QVERIFY(beta->Highlighted);
        QCOMPARE(form.Pressed(), beta);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, row.center() + QPoint(20, 0));
        QVERIFY(!beta->Highlighted);

        // While the picker runs, presses are ignored.
        bool pressedWhileBusy = true;
        // PickColor stands in for the colour dialog; pressing a row from inside it shows whether
        // presses are taken while the picker is running, and returning nullopt cancels the change.
        form.PickColor = [&](const QColor&) -> std::optional<QColor> {
            QTest::mousePress(viewport, Qt::LeftButton, {}, row.center() + QPoint(20, 0));
            pressedWhileBusy = beta->Highlighted;
            return std::nullopt;
        };
        form.ChangeRegionColor();
        QVERIFY(!pressedWhileBusy);
    }

    void colourChange_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("reported");
        // The stored value puts the colour's red byte lowest: QColor(0x12, 0x34, 0x56) is written
        // as 0x563412, and the starting 255 is what the picker receives as QColor(255, 0, 0). Only
        // the "written" row changes the file.
        QTest::newRow("written") << false << true << qint64(0x563412) << "";
        QTest::newRow("cancelled") << false << false << qint64(255) << "";
        QTest::newRow("read-only map.db")
            << true << true << qint64(255) << "unable to save the color of Beta";
    }

    void colourChange()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, confirm);
        QFETCH(qint64, stored);
        QFETCH(QString, reported);
        QTemporaryDir dir;
        auto app = OpenUniverse(dir, readOnly);
        QVERIFY(app);
        TShowRegionForm form(&app->Galaxy());
        form.FillRegionList();
        // The current row selects the region that BitBtn4Click recolours.
        form.Controls().regionList->setCurrentRow(RowOf(form, "Beta"));
        bool busyWhilePicking = false;
        form.PickColor = [&](const QColor& initial) -> std::optional<QColor> {
            // Records, while the picker runs, that the form reports itself busy and that the
            // picker starts from Beta's current colour.
            busyWhilePicking = form.IsBusy() && initial == QColor(255, 0, 0);
            return confirm ? std::optional<QColor>(QColor(0x12, 0x34, 0x56)) : std::nullopt;
        };
        // Only log lines added after this point are compared, so messages from opening the
        // universe do not count.
        const int logLines = app->Host().LogLines.size();
        form.BitBtn4Click();

        QVERIFY(busyWhilePicking);
        // Busy is cleared again once the picker returns, whether the colour was confirmed,
        // cancelled or refused by the file.
        QVERIFY(!form.IsBusy());
        TRegion* beta = app->Galaxy().Universe().RegionByID(10000002);
        // The map keeps the new colour for this run even when the file refused it.
        QCOMPARE(qint64(beta->Color), confirm ? qint64(0x563412) : qint64(255));
        const QStringList logged = app->Host().LogLines.mid(logLines);
        if (reported.isEmpty())
            QVERIFY(logged.isEmpty());
        else
            QVERIFY2(logged.size() == 1 && logged.first().startsWith(reported),
                     qPrintable(logged.join('|')));
        app.reset(); // closes map.db before it is read again
        // The file holds 0x563412 only when the write succeeded; a cancelled pick or a read-only
        // map.db leaves 255.
        QCOMPARE(StoredColor(dir.filePath("map.db"), 10000002), stored);
    }
};

QTEST_MAIN(TestRegionsForm)
#include "tst_regionsform.moc"
