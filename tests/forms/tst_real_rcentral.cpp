// The region central window's recalculation on the real universe (no
// exclusions, no security preference) writes what corvane-cli writes.
#include "forms/analysis/regioncentral.h"
#include "forms/common/messagedialog.h"
#include "map/galaxy.h"

#include "../library/testfiles.h"
#include "realuniverse.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

class TestRealRegionCentral : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowWritesTheCommandsFile()
    {
        TRealUniverse u;
        QVERIFY(u.Ok);
        // Any dialog whose header starts with "Please note" is answered Yes and every other dialog
        // No, so the recalculation goes on without anyone at the screen.
        SetDialogRunner([](TDialogForm& Form) {
            return Form.Controls().hdrlabel->text().startsWith("Please note") ? TDialogResult::Yes
                                                                              : TDialogResult::No;
        });
        TRegionCentralForm form;
        form.SetGalaxy(&u.App.Galaxy());
        form.SetDataFiles(u.Dir.filePath(QStringLiteral("regionCentral.xml")),
                          u.Dir.filePath(QStringLiteral("data/regionCentral.xml")));
        QSignalSpy ended(&form, &TRegionCentralForm::RecalculationEnded);
        form.Controls().btnRecalculate->click();
        // The recalculation may take up to 300000 ms, five minutes, before RecalculationEnded must
        // arrive.
        QVERIFY(ended.wait(300000));
        // Resetting the runner keeps later dialogs from being answered by the lambda above.
        SetDialogRunner({});
        QVERIFY(QFile::exists(form.OutputFile()));

        const QString file = u.Dir.filePath(QStringLiteral("cli/regionCentral.xml"));
        // The command line is run with --home set to u.Dir, so it needs map.db there; QFile::link
        // fails if that name already exists.
        QVERIFY(QFile::link(QStringLiteral(CORVANE_REAL_MAP_DB),
                            u.Dir.filePath(QStringLiteral("map.db"))));
        QProcess cli;
        cli.start(QStringLiteral(CORVANE_BIN_DIR "/corvane-cli"),
                  {QStringLiteral("--home"), u.Dir.path(), QStringLiteral("region-central"),
                   QStringLiteral("--write"), file});
        QVERIFY(cli.waitForFinished(300000));
        QCOMPARE(cli.exitCode(), 0);
        // The window's file and the command line's file must match byte for byte.
        QCOMPARE(ReadFileBytes(form.OutputFile()), ReadFileBytes(file));
    }
};

QTEST_MAIN(TestRealRegionCentral)
#include "tst_real_rcentral.moc"
