// The colours window: changing one colour, returning to the defaults, and
// a colour file that cannot be written.
#include "smallgalaxy.h"

#include "forms/common/messagedialog.h"
#include "forms/settings/colorswindow.h"
#include "model/colors.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Reads a colour file as Latin-1 and splits it on CRLF. SkipEmptyParts drops the empty piece after
// the final CRLF. If the file cannot be opened, the result is an empty list.
QStringList FileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

// Finds a row by the colour key stored under ColorKeyRole in column 0, not by its text, since the
// text is a readable name (see readableNames). Returns null when no row has that key.
QTreeWidgetItem* RowOf(QTreeWidget* list, const QString& key)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->data(0, TSystemColorForm::ColorKeyRole).toString() == key)
            return list->topLevelItem(i);
    return nullptr;
}

// Makes the keyed row current, as a user's selection would, before a double click is simulated.
void SelectRow(QTreeWidget* list, const QString& key)
{
    QTreeWidgetItem* row = RowOf(list, key);
    QVERIFY(row);
    list->setCurrentItem(row);
}

} // namespace

class TestColorsForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test function can install a dialog runner that captures its own locals by reference.
    // Resetting the runner after each one keeps a later dialog from reaching a finished test's
    // variables.
    void cleanup() { SetDialogRunner({}); }

    void listsTheTable()
    {
        TSmallGalaxy g;
        TSystemColorForm form(&g.Galaxy);
        QCOMPARE(form.windowTitle(), QString("System colors"));
        form.FormShow();
        // There are 14 rows for the default palette; revertToDefaults expects 15 because it adds
        // one extra key.
        QCOMPARE(form.Controls().ColorList->topLevelItemCount(), 14);
        QCOMPARE(form.Controls().ColorList->topLevelItem(1)->text(0), QString("Route"));
        QCOMPARE(form.Controls().ColorList->headerItem()->text(1), QString("Color"));
    }

    // The list says what each colour is for, never the file's own keys.
    void readableNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("background") << "Galaxy"
                                    << "Map background";
        QTest::newRow("region jumps") << "RegionJump"
                                      << "Jumps between regions";
        QTest::newRow("route figures") << "Legend1"
                                       << "Route figures: captions";
        QTest::newRow("mouse") << "MouseOver"
                               << "System under the mouse";
    }

    void readableNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        TSmallGalaxy g;
        TSystemColorForm form(&g.Galaxy);
        form.FormShow();
        QTreeWidgetItem* row = RowOf(form.Controls().ColorList, key);
        QVERIFY(row);
        QCOMPARE(row->text(0), shown);
    }

    // A white colour on a white list still shows as a swatch with an edge.
    void whiteSwatchIsVisible()
    {
        // MouseOver defaults to white, and the list background is forced to white as well. Only
        // the colour-column cell of that row is grabbed, and its pixels with a grey level under
        // 128 are counted. A cell 100 pixels wide must contain more than 100 dark pixels.
        TSmallGalaxy g;
        TSystemColorForm form(&g.Galaxy);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The palette is changed after the window is exposed, so the grab shows the cell drawn on
        // a white base.
        QPalette white = form.Controls().ColorList->palette();
        white.setColor(QPalette::Base, Qt::white);
        white.setColor(QPalette::Text, Qt::black);
        form.Controls().ColorList->setPalette(white);
        QTreeWidgetItem* row = RowOf(form.Controls().ColorList, "MouseOver");
        QVERIFY(row);
        QCOMPARE(g.Galaxy.Universe().Palette().Colors().GetColor("MouseOver"), TColor(0xFFFFFF));
        const QRect cell = form.Controls().ColorList->visualItemRect(row).intersected(
            QRect(form.Controls().ColorList->columnViewportPosition(1), 0,
                  form.Controls().ColorList->columnWidth(1),
                  form.Controls().ColorList->viewport()->height()));
        const QImage image = form.Controls().ColorList->viewport()->grab(cell).toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        QVERIFY2(dark > image.width(), "no edge around the white swatch");
    }

    void doubleClick_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("routeLine");
        // The file stores a picked colour as a number: 0x00FFFF, the map value checked below, is
        // 65535 in decimal. The unchanged default keeps its name clYellow.
        QTest::newRow("yellow picked") << true << true << "Route=65535";
        QTest::newRow("picker cancelled") << true << false << "Route=clYellow";
        QTest::newRow("no row selected") << false << true << "Route=clYellow";
    }

    void doubleClick()
    {
        QFETCH(bool, select);
        QFETCH(bool, confirm);
        QFETCH(QString, routeLine);
        TSmallGalaxy g;
        const QString file = g.Galaxy.Universe().Palette().Colors().FileName();
        TSystemColorForm form(&g.Galaxy);
        form.FormShow();
        if (select)
            SelectRow(form.Controls().ColorList, "Route");
        int asked = 0;
        // This replaces the real colour picker so the test needs no user. The QCOMPARE sits in a
        // lambda that is called at once, because QCOMPARE expands to a bare return, which cannot
        // compile inside a lambda that returns std::optional.
        form.PickColor = [&](const QColor& initial) -> std::optional<QColor> {
            ++asked;
            [&] { QCOMPARE(initial, QColor(Qt::yellow)); }();
            return confirm ? std::optional<QColor>(QColor(Qt::yellow)) : std::nullopt;
        };
        const QStringList before = FileLines(file);
        const int redraws = g.Host.Redraws;
        form.ColorListDblClick();

        QCOMPARE(asked, select ? 1 : 0);
        QCOMPARE(before.value(1), QString("Route=clYellow"));
        QStringList expected = before;
        expected[1] = routeLine;
        QCOMPARE(FileLines(file), expected);
        // The map is redrawn only when a row was selected and a colour was picked.
        QCOMPARE(g.Host.Redraws > redraws, select && confirm);
        // The default Route colour is already yellow, so the map colour is the same in every row.
        // The file line is what tells the cases apart.
        QCOMPARE(g.Galaxy.Universe().Palette().MapColors().Route, TColor(0x00FFFF));
    }

    void revertToDefaults_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("reverted");
        QTest::newRow("yes") << int(TDialogResult::Yes) << true;
        QTest::newRow("no") << int(TDialogResult::No) << false;
        QTest::newRow("closed") << int(TDialogResult::Cancel) << false;
    }

    // Galaxy is set to a non-default colour and an extra key is added, then both are saved and
    // applied, so a revert shows both in the file and in the map. The runner records the question
    // and checks that only Yes and No are offered. Yes restores Defaults() and a Galaxy value of
    // 0, while No or closing the dialog keeps everything.
    void revertToDefaults()
    {
        QFETCH(int, answer);
        QFETCH(bool, reverted);
        TSmallGalaxy g;
        g.Galaxy.Universe().Palette().Colors().SetColor("Galaxy", MakeColor(1, 2, 3));
        g.Galaxy.Universe().Palette().Colors().SetColor("Extra", MakeColor(9, 9, 9));
        g.Galaxy.Universe().Palette().Colors().SaveColors();
        g.Galaxy.ApplyColors();
        TSystemColorForm form(&g.Galaxy);
        form.FormShow();
        QString question;
        bool yesNoOnly = false;
        SetDialogRunner([&](TDialogForm& d) {
            question = d.Controls().hdrlabel->text();
            yesNoOnly = !d.Controls().btnYes->isHidden() && !d.Controls().btnNo->isHidden() &&
                        d.Controls().btnOK->isHidden();
            return TDialogResult(answer);
        });
        form.btnDefaultClick();
        QCOMPARE(question, QString("do you want to revert to the default colors?"));
        QVERIFY(yesNoOnly);
        const QStringList lines = FileLines(g.Galaxy.Universe().Palette().Colors().FileName());
        QCOMPARE(lines == g.Galaxy.Universe().Palette().Colors().Defaults(), reverted);
        QCOMPARE(g.Galaxy.Universe().Palette().MapColors().Galaxy == 0, reverted);
        // The rows stay until the window is shown again.
        QCOMPARE(form.Controls().ColorList->topLevelItemCount(), 15);
    }

    // The colour is picked as 0,0,255 and is held as 0xFF0000, with blue in the high byte, the
    // same order that makes yellow 0x00FFFF in doubleClick.
    void unwritableFileIsReported()
    {
        TSmallGalaxy g;
        TSystemColorForm form(&g.Galaxy);
        form.FormShow();
        SelectRow(form.Controls().ColorList, "Avoid");
        form.PickColor = [](const QColor&) { return std::optional<QColor>(QColor(0, 0, 255)); };
        // The folder of colors.cfg goes away: the file cannot be written.
        QVERIFY(QDir(g.Dir.path()).removeRecursively());
        form.ColorListDblClick();
        QVERIFY(!g.Host.LogLines.isEmpty());
        QVERIFY(g.Host.LogLines.last().startsWith("unable to save the colors"));
        // The map still shows the colour for this run.
        QCOMPARE(g.Galaxy.Universe().Palette().MapColors().Avoid, TColor(0xFF0000));
    }
};

QTEST_MAIN(TestColorsForm)
#include "tst_colorsform.moc"
