// The client folder dialog.
#include "smallgalaxy.h"

#include "forms/tracking/clientfolders.h"
#include "tracking/charactertracker.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

// Exercises TEVEPathForm, a form that keeps a list of folders holding game logs and a ticked list
// of tracked characters. Its file and folder pickers are replaced by lambdas, so no dialog opens.
// Each test builds a TSmallGalaxy, then a TCharacterTracker on the galaxy's character sink with a
// callback that does nothing, then the form over both. addingFolders adds, refuses, removes and
// cancels entries in one list. foldersFoundOnThisMachine points the form at a temporary home and
// checks which folders it finds there and which one its pickers open on. hidingCharacters checks
// the tick list against both the tracker and the universe.
class TestEvePaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Folders with game logs are taken; a folder without any is refused
    // with what a right folder holds.
    void addingFolders()
    {
        // Every folder is made below this temporary home, and it is removed when the test ends, so
        // nothing outside it is touched.
        QTemporaryDir home;
        const QString client = home.filePath("games/EVE");
        const QString logs = home.filePath("Documents/EVE/logs/Gamelogs");
        // mkpath returns false on failure, so a folder that could not be made stops the test here
        // rather than showing up later as a wrong count.
        QVERIFY(QDir().mkpath(client + "/bin") && QDir().mkpath(client + "/capture/gamelogs"));
        QVERIFY(QDir().mkpath(logs) && QDir().mkpath(home.filePath("empty")));
        TSmallGalaxy g;
        TCharacterTracker tracker(&g.Galaxy.CharacterSink(), [](const QString&) {});
        TEVEPathForm form(&tracker, &g.Galaxy);
        form.ChooseClientFile = [&] { return client + "/eve.exe"; };
        form.BitBtn2Click();
        form.BitBtn2Click(); // the same folder again
        // The client path in upper case must be refused as well.
        QVERIFY(!form.AddFolder(client.toUpper()));
        form.ChooseFolder = [&] { return home.filePath("empty"); };
        form.btnAddFolderClick();
        // One entry: the client folder, picked twice, is counted once, and the folder without game
        // logs is refused.
        QCOMPARE(form.Controls().pathList->count(), 1);
        QVERIFY2(form.Controls().lblFound->text().startsWith("no game logs in"),
                 qPrintable(form.Controls().lblFound->text()));
        // The trailing slash is given on purpose; the count rising to 2 shows that such a path is
        // accepted.
        form.ChooseFolder = [&] { return logs + "/"; };
        form.btnAddFolderClick();
        QCOMPARE(form.Controls().pathList->count(), 2);
        QCOMPARE(form.Controls().pathList->item(0)->text(), client + "/");
        // Row 0 holds the client folder; BitBtn3 removes the current row, which leaves only the
        // logs folder.
        form.Controls().pathList->setCurrentRow(0);
        form.BitBtn3Click();
        QCOMPARE(form.Controls().pathList->count(), 1);
        form.ChooseFolder = [] { return QString(); }; // cancelled picker
        form.btnAddFolderClick();
        // The count is unchanged, so an empty answer from the picker adds nothing and is not
        // reported as a refused folder.
        QCOMPARE(form.Controls().pathList->count(), 1);
    }

    // The pickers open on the log folders found on this machine (documents,
    // Wine, Proton), never in the working folder.
    void foldersFoundOnThisMachine_data()
    {
        // Each path is relative to the temporary home; "found" lists what FoundFolders must
        // return, in order, and "start" is where StartFolder must point.
        QTest::addColumn<QStringList>("made"); // below the home folder
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("start");
        const QString docs = "Documents/EVE/logs/Gamelogs";
        const QString wine = ".wine/drive_c/users/me/My Documents/EVE/logs/Gamelogs";
        const QString proton =
            ".local/share/Steam/steamapps/compatdata/8500/pfx/drive_c/users/steamuser/Documents/"
            "EVE/logs/Gamelogs";
        QTest::newRow("nothing") << QStringList{"Documents"} << QStringList{} << "Documents";
        QTest::newRow("documents only") << QStringList{docs} << QStringList{docs} << docs;
        // Wine comes before Proton in the expected list, and the start folder is the Wine one, the
        // first folder found.
        QTest::newRow("Wine and Proton")
            << QStringList{wine, proton} << QStringList{wine, proton} << wine;
        // With no Documents folder, start is the home folder itself.
        QTest::newRow("no documents folder") << QStringList{} << QStringList{} << "";
    }

    void foldersFoundOnThisMachine()
    {
        QFETCH(QStringList, made);
        QFETCH(QStringList, found);
        QFETCH(QString, start);
        QTemporaryDir home;
        for (const QString& folder : made)
            QVERIFY(QDir(home.path()).mkpath(folder));
        TSmallGalaxy g;
        TCharacterTracker tracker(&g.Galaxy.CharacterSink(), [](const QString&) {});
        TEVEPathForm form(&tracker, &g.Galaxy);
        // SetHome points the search at the temporary home, so folders on the real machine cannot
        // appear in the results.
        form.SetHome(home.path());
        QStringList expected;
        for (const QString& folder : found)
            expected << QDir(QDir(home.path()).filePath(folder)).canonicalPath() + "/";
        QCOMPARE(form.FoundFolders(), expected);
        // Both sides are made canonical, so a trailing slash or a linked temp folder makes no
        // difference.
        QCOMPARE(QDir(form.StartFolder()).canonicalPath(),
                 QDir(QDir(home.path()).filePath(start)).canonicalPath());
        QVERIFY(form.Controls().lblHelp->text().contains("Gamelogs"));
        for (const QString& folder : expected)
            QVERIFY(form.Controls().lblHelp->text().contains(QDir::toNativeSeparators(folder)));
    }

    void hidingCharacters()
    {
        TSmallGalaxy g;
        g.Add("Jita");
        g.Finish();
        TCharacterTracker tracker(&g.Galaxy.CharacterSink(), [](const QString&) {});
        // Bob is ignored before any event arrives, so the form must show him unticked while still
        // listing him.
        tracker.IgnoredCharacters = {"Bob"};
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Ana", "Jita", false);
        tracker.OnCharacterEvent(TLogLineKind::StargateJump, "Bob", "Jita", false);
        TEVEPathForm form(&tracker, &g.Galaxy);
        // Both characters are listed, Ana first, even though Bob is ignored.
        QCOMPARE(form.Controls().lbIgnore->count(), 2);
        QCOMPARE(form.Controls().lbIgnore->item(1)->checkState(), Qt::Unchecked); // hidden Bob
        // Unticking hides at once; OK stores the hidden names.
        form.Controls().lbIgnore->item(0)->setCheckState(Qt::Unchecked);
        // Unticking Ana hides her in the universe's character list straight away, before Apply is
        // called.
        QVERIFY(g.Galaxy.Universe().CharacterLocations().ByName("Ana")->Hidden);
        form.Controls().lbIgnore->item(1)->setCheckState(Qt::Checked);
        form.Controls().spinDays->setValue(7);
        // Apply stores the unticked names, now only Ana because Bob was ticked again, and takes
        // the day limit from spinDays.
        form.Apply();
        QCOMPARE(tracker.IgnoredCharacters, QStringList{"Ana"});
        QCOMPARE(tracker.ScanLimitDays, 7);
        QCOMPARE(g.Galaxy.Universe().CharacterLocations().Count(),
                 0); // the monitors rebuild the list
    }
};

QTEST_MAIN(TestEvePaths)
#include "tst_evepaths.moc"
