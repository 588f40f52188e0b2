// The client folder dialog.
#include "smallgalaxy.h"

#include "forms/evePaths.h"
#include "tracking/charactertracker.h"

#include <QListWidget>
#include <QSpinBox>
#include <QtTest>

class TestEvePaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addingFolders()
    {
        TSmallGalaxy g;
        TCharacterTracker tracker(&g.Galaxy.CharacterSink(), [](const QString&) {});
        TEVEPathForm form(&tracker, &g.Galaxy);
        form.ChooseClientFile = [] { return QStringLiteral("/games/EVE/bin/eve.exe"); };
        form.BitBtn2Click();
        form.BitBtn2Click(); // the same folder again
        QVERIFY(!form.AddFolder("/GAMES/eve/bin"));
        form.ChooseFolder = [] { return QStringLiteral("/home/me/Documents/EVE/logs/Gamelogs/"); };
        form.btnAddFolderClick();
        QCOMPARE(form.pathList->count(), 2);
        QCOMPARE(form.pathList->item(0)->text(), QStringLiteral("/games/EVE/bin/"));
        form.pathList->setCurrentRow(0);
        form.BitBtn3Click();
        QCOMPARE(form.pathList->count(), 1);
        form.ChooseFolder = [] { return QString(); }; // cancelled picker
        form.btnAddFolderClick();
        QCOMPARE(form.pathList->count(), 1);
    }

    void hidingCharacters()
    {
        TSmallGalaxy g;
        g.Add("Jita");
        g.Finish();
        TCharacterTracker tracker(&g.Galaxy.CharacterSink(), [](const QString&) {});
        tracker.IgnoredCharacters = {"Bob"};
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Ana", "Jita", false);
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Bob", "Jita", false);
        TEVEPathForm form(&tracker, &g.Galaxy);
        QCOMPARE(form.lbIgnore->count(), 2);
        QCOMPARE(form.lbIgnore->item(1)->checkState(), Qt::Unchecked); // hidden Bob
        // Unticking hides at once; OK stores the hidden names.
        form.lbIgnore->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(g.Galaxy.CharacterLocationByName("Ana")->Hidden);
        form.lbIgnore->item(1)->setCheckState(Qt::Checked);
        form.spinDays->setValue(7);
        form.Apply();
        QCOMPARE(tracker.IgnoredCharacters, QStringList{"Ana"});
        QCOMPARE(tracker.ScanLimitDays, 7);
        QCOMPARE(g.Galaxy.CharacterLocations.Count(), 0); // the monitors rebuild the list
    }
};

QTEST_MAIN(TestEvePaths)
#include "tst_evepaths.moc"
