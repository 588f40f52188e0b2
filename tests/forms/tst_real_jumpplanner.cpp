// The jump planner window on the real universe: its legs and totals are
// corvane-cli jump's answer, the map follows what it shows, the range marks
// follow the selection and tell the light years from their centre, and its
// inputs, plan and range come back from corvane.cfg.
#include "clirun.h"
#include "forms/jumps/jumpplanner.h"
#include "library/inifile.h"
#include "map/galaxy.h"
#include "realuniverse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

// The real universe is built once in initTestCase and shared by every slot. The galaxy's jump plan
// and range outlive each window, which is why ComesBack clears them before it reloads.
class TestJumpPlannerForm : public QObject {
    Q_OBJECT
    std::unique_ptr<TRealUniverse> Real;
    // Home lives as long as the test object, so the map database linked into it stays in place for
    // every command-line run pointed at it with --home.
    QTemporaryDir Home;
    TGalaxy& G() { return Real->App.Galaxy(); }

    // These inputs must stay in step with the arguments given to the command line in
    // SameAsCommandLine, and with the values ComesBack expects after reloading.
    void Fill(TJumpPlannerForm& Form)
    {
        const TJumpPlannerControls& c = Form.Controls();
        c.edFrom->setText(QStringLiteral("1DQ1-A"));
        c.edTo->setText(QStringLiteral("Amamake"));
        c.edVia->setText(QStringLiteral("Tama"));
        c.edAvoid->setText(QStringLiteral("Resbroko, Egghelende"));
        c.cbShip->setCurrentIndex(c.cbShip->findText(QStringLiteral("carrier")));
        c.seJDC->setValue(5);
        c.seJFC->setValue(3);
        c.seFatigue->setValue(42.5);
        c.cbStationsOnly->setChecked(true);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Real = std::make_unique<TRealUniverse>();
        QVERIFY(Real->Ok);
        // The command-line run reads its map from Home, so the link must exist before any slot
        // runs.
        QVERIFY(LinkRealMapDb(Home));
    }

    // The window's rows are the command's legs; the map redraws when the
    // plan is shown.
    void SameAsCommandLine()
    {
        TJumpPlannerForm form;
        form.SetGalaxy(&G());
        Fill(form);
        // The spy is attached before Plan so that a redraw emitted during Plan is counted.
        QSignalSpy redrawn(&G(), &TGalaxy::Redrawn);
        form.Plan();
        QVERIFY(redrawn.count() >= 1);
        const TJumpPlan& plan = G().Jumps().Plan();
        QVERIFY2(plan.Found, qPrintable(plan.Error));

        // These arguments mirror Fill: the comma-separated avoid field becomes two --avoid flags,
        // and the checked stations-only box becomes --stations-only. --json makes the output
        // parsable below.
        const TRun run = Run(RunJump, {"1DQ1-A",          "Amamake",  "--via",     "Tama",
                                       "--avoid",         "Resbroko", "--avoid",   "Egghelende",
                                       "--ship",          "carrier",  "--jdc",     "5",
                                       "--jfc",           "3",        "--fatigue", "42.5",
                                       "--stations-only", "--json",   "--home",    Home.path()});
        QCOMPARE(run.Status, 0);
        // Output that is not JSON gives an empty object and an empty legs array, so the count
        // comparisons below fail.
        const QJsonObject o = QJsonDocument::fromJson(run.Out.toUtf8()).object();
        const QJsonArray legs = o["legs"].toArray();
        const QTreeWidget* list = form.Controls().legList;
        QCOMPARE(list->topLevelItemCount(), legs.size());
        QCOMPARE(int(plan.Legs.size()), legs.size());
        for (int i = 0; i < legs.size(); ++i) {
            const QJsonObject leg = legs[i].toObject();
            const QTreeWidgetItem* row = list->topLevelItem(i);
            QCOMPARE(row->text(0), leg["from"].toString());
            QCOMPARE(row->text(1), leg["to"].toString());
            // Going through JumpMinutesText checks the window's formatting of each leg's fatigue
            // minutes, not only the number.
            QCOMPARE(row->text(5), JumpMinutesText(leg["fatigue_minutes"].toDouble()));
            // Fuel is checked on the plan model, since the row's text is not compared for it.
            QCOMPARE(plan.Legs[size_t(i)].Fuel, leg["fuel"].toInteger());
        }
        QVERIFY(form.Controls().lblTotals->text().contains(
            JumpMinutesText(o["fatigue_minutes"].toDouble())));

        // A name that is no system: said, and nothing is drawn.
        form.Controls().edVia->setText(QStringLiteral("Tama, Nowhere"));
        // A failed plan must clear the previous plan's legs both in the model and in the list.
        form.Plan();
        QCOMPARE(form.Controls().lblTotals->text(), QStringLiteral("unknown system: Nowhere"));
        QVERIFY(G().Jumps().Plan().Legs.empty());
        QCOMPARE(form.Controls().legList->topLevelItemCount(), 0);
    }

    void Range()
    {
        TJumpPlannerForm form;
        form.SetGalaxy(&G());
        // With the black-ops ship chosen, the range expected below is 8.0 ly.
        form.Controls().cbShip->setCurrentIndex(
            form.Controls().cbShip->findText(QStringLiteral("black-ops")));
        TSystem* amamake = G().Universe().FindSystemByName(QStringLiteral("Amamake"));
        TSystem* rens = G().Universe().FindSystemByName(QStringLiteral("Rens"));
        form.SetSelectedSystem(amamake);
        // ShowRange(true) must emit RangeToggled exactly once.
        QSignalSpy toggled(&form, &TJumpPlannerForm::RangeToggled);
        form.ShowRange(true);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(G().Jumps().RangeCentre(), amamake);
        QCOMPARE(G().Jumps().RangeLy(), 8.0);
        // Rens (0.9) is in range but out of bounds.
        QCOMPARE(G().Jumps().HotText(rens),
                 QStringLiteral("2.85 ly from Amamake, out of bounds: high security 0.9"));
        // The marks follow the map's selection.
        form.SetSelectedSystem(rens);
        QCOMPARE(G().Jumps().RangeCentre(), rens);
        // Turning the range off clears the centre, and a system then has no hot text.
        form.ShowRange(false);
        QVERIFY(!G().Jumps().RangeCentre());
        QCOMPARE(G().Jumps().HotText(amamake), QString());
    }

    // Saved and read back: the inputs, the plan and the range return.
    void ComesBack()
    {
        // A separate temporary directory keeps the saved file apart from Home.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("corvane.cfg"));
        {
            TJumpPlannerForm form;
            form.SetGalaxy(&G());
            Fill(form);
            form.Plan();
            form.SetSelectedSystem(G().Universe().FindSystemByName(QStringLiteral("Amamake")));
            form.ShowRange(true);
            TIniFile ini(path);
            form.SaveSettings(ini);
            // The second window reads the file from path, so what SaveSettings wrote must be
            // written out here first.
            ini.UpdateFile();
        }
        // Clearing the galaxy's plan and range means the checks after Restore pass only if the
        // file brings them back.
        G().Jumps().ClearPlan();
        G().Jumps().ShowRange(nullptr, nullptr, {});
        TJumpPlannerForm form;
        form.SetGalaxy(&G());
        form.LoadSettings(TIniFile(path));
        const TJumpPlannerControls& c = form.Controls();
        QCOMPARE(c.edAvoid->text(), QStringLiteral("Resbroko, Egghelende"));
        QCOMPARE(c.cbShip->currentText(), QStringLiteral("carrier"));
        QCOMPARE(c.seJDC->value(), 5);
        QCOMPARE(c.seJFC->value(), 3);
        QCOMPARE(c.seFatigue->value(), 42.5);
        QVERIFY(c.cbStationsOnly->isChecked());
        // Fill never checks this box, so it must come back unchecked.
        QVERIFY(!c.cbPreferFatigue->isChecked());
        // The plan and the range are checked only after Restore.
        form.Restore();
        QVERIFY(G().Jumps().Plan().Found);
        QVERIFY(c.legList->topLevelItemCount() > 0);
        QCOMPARE(G().Jumps().RangeCentre()->Name, QStringLiteral("Amamake"));
    }
};

QTEST_MAIN(TestJumpPlannerForm)
#include "tst_real_jumpplanner.moc"
