// "Implant Management" and "Report an Implant Reward" on the fixture
// universe, with offers and without: the tree and the list, sorting, and the
// report addresses opened in the browser.
#include "forms/online/implantreport.h"
#include "forms/online/implants.h"
#include "library/functions.h"
#include "map/galaxy.h"
#include "net/weblinks.h"
#include "recordinghost.h"

#include "fixtureuniverse.h"
#include "formlists.h"
#include "shots.h"
#include "webcatcher.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace {

// The fixture holds one readable offer (Alpha Corp, Implant A) and one of an
// unknown implant type; these add two more.
const char* const MoreOffers =
    "INSERT INTO implants VALUES (11, 'zeta Implant', 'perception', 2);\n"
    "INSERT INTO corporationImplants VALUES (1000001, 11, 3), (1000003, 10, 1);\n";
// Tests TimplantUpdateForm, which shows corporations and their implant offers as a tree or as a
// list, and TreportImplantForm, which builds report addresses and opens them. Open makes two fresh
// databases in a temporary folder from the schemas, the fixture and extra SQL, then opens a
// TRecordedApp on them. It then makes the report form, and after it the management form, which is
// given that report form. Tests read the addresses the forms open from TBrowserCatcher and the
// dialog texts from TDialogAnswers. MoreOffers adds two offers and an implant; NoOffers removes
// every offer, so corporations stay but no offers are left.
const char* const NoOffers = "DELETE FROM corporationImplants;\n";

// Returns the column 0 text of each direct child, in tree order; a leaf gives an empty list.
QStringList Children(const QTreeWidgetItem* Node)
{
    QStringList texts;
    for (int i = 0; i < Node->childCount(); ++i)
        texts << Node->child(i)->text(0);
    return texts;
}

// Returns the first direct child whose column 0 text matches, or nullptr; callers use the result
// without checking it, so the name must exist.
QTreeWidgetItem* Child(const QTreeWidgetItem* Node, const QString& Text)
{
    for (int i = 0; i < Node->childCount(); ++i)
        if (Node->child(i)->text(0) == Text)
            return Node->child(i);
    return nullptr;
}

} // namespace

class TestImplants : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    // Both forms point into the galaxy this owns, so Open and cleanup reset Form, then Report,
    // then App; destroying them in any other order would leave the forms pointing at freed
    // objects.
    std::unique_ptr<TRecordedApp> App;
    // Both forms are given this member; ReportDialogAddresses clears MakerSite here and expects
    // the report dialog to notice, so it must outlive both forms.
    TWebSettings Web;
    std::unique_ptr<TreportImplantForm> Report;
    std::unique_ptr<TimplantUpdateForm> Form;

    // Returns false if either database or the app cannot be opened; callers wrap it in QVERIFY.
    bool Open(const char* ExtraSql)
    {
        Form.reset();
        Report.reset();
        App.reset();
        // removeRecursively also deletes the temporary folder itself, so mkpath makes it again
        // before the databases are written.
        QDir(Dir.path()).removeRecursively();
        QDir().mkpath(Dir.path());
        QString error;
        // The extra SQL comes after the fixture so that its INSERT and DELETE act on the fixture's
        // rows.
        const QString map = QString::fromUtf8(MapSchemaSql) + ReadFixture("universe_map.sql") +
                            QString::fromUtf8(ExtraSql);
        // The || stops at the first failure, so custom.db is not made when map.db fails; the error
        // text is not looked at.
        if (!TDbConnection::CreateDatabase(Dir.filePath("map.db"), map, &error) ||
            !TDbConnection::CreateDatabase(Dir.filePath("custom.db"),
                                           QString::fromUtf8(CustomSchemaSql), &error))
            return false;
        App = std::make_unique<TRecordedApp>();
        if (!App->Open(
                {Dir.filePath("map.db"), Dir.filePath("custom.db"), Dir.filePath("colors.cfg")}))
            return false;
        // This is set again on every Open because ReportDialogAddresses clears it.
        Web.MakerSite = "https://maker.example";
        Report = std::make_unique<TreportImplantForm>(Web);
        Report->SetGalaxy(&App->Galaxy());
        Form = std::make_unique<TimplantUpdateForm>(Web, Report.get());
        Form->SetGalaxy(&App->Galaxy());
        // FormShow fills the tree and the list, and the tests read both right after Open returns.
        Form->FormShow();
        return true;
    }
    // The tree has one top-level node, "implants", and every corporation sits below it.
    QTreeWidgetItem* Root() const { return Form->Controls().tree->topLevelItem(0); }

private slots:
    void TreeAndListWithOffers();
    void EveryCorporationWithoutOffers();
    void ListSortsByClickedColumn();
    void ReportsForTheSelection();
    void ReportDialogAddresses();
    void Pictures();
    void cleanup()
    {
        Form.reset();
        Report.reset();
        App.reset();
    }
};

void TestImplants::TreeAndListWithOffers()
{
    QVERIFY(Open(MoreOffers));
    QCOMPARE(Form->windowTitle(), "Implant Management");
    QVERIFY(Form->minimumWidth() >= 640);
    // The tree at first: every corporation below "implants" (not "unknown"),
    // its offers folded below it.
    QVERIFY(Form->Controls().SpeedButton2->isChecked() &&
            !Form->Controls().SpeedButton1->isChecked());
    QVERIFY(!Form->Controls().tree->isHidden() && Form->Controls().list->isHidden());
    QCOMPARE(Form->Controls().tree->topLevelItemCount(), 1);
    QCOMPARE(Root()->text(0), "implants");
    QVERIFY(Root()->isExpanded());
    // Corporations are sorted without regard to case, so "beta corp" falls between "Alpha Corp"
    // and "zeta corp".
    QCOMPARE(Children(Root()), QStringList({"Alpha Corp", "beta corp", "zeta corp"}));
    QCOMPARE(Children(Child(Root(), "Alpha Corp")), QStringList{"Implant A"});
    QCOMPARE(Children(Child(Root(), "beta corp")), QStringList{"Implant A"});
    QCOMPARE(Children(Child(Root(), "zeta corp")), QStringList{"zeta Implant"});
    QVERIFY(!Child(Root(), "Alpha Corp")->isExpanded());
    // The list: the offers only, in the model's order; the one of an
    // unknown implant type is in neither.
    QCOMPARE(ColumnTexts(Form->Controls().list, 0),
             QStringList({"Alpha Corp", "zeta corp", "beta corp"}));
    // Row by row: Alpha Corp with Implant A from the fixture, then the two MoreOffers rows as
    // inserted, zeta corp (1000001, implant 11) and beta corp (implant 10).
    QCOMPARE(ColumnTexts(Form->Controls().list, 1),
             QStringList({"Implant A", "zeta Implant", "Implant A"}));
    // The label saying there are no offers is hidden because offers exist.
    QVERIFY(Form->Controls().lblNoOffers->isHidden());

    // SpeedButton1 shows the list and SpeedButton2 the tree; checking one unchecks the other.
    Form->Controls().SpeedButton1->click();
    QVERIFY(Form->Controls().tree->isHidden() && !Form->Controls().list->isHidden());
    QVERIFY(!Form->Controls().SpeedButton2->isChecked());
    Form->Controls().SpeedButton2->click();
    QVERIFY(!Form->Controls().tree->isHidden() && Form->Controls().list->isHidden());
}

void TestImplants::EveryCorporationWithoutOffers()
{
    QVERIFY(Open(NoOffers));
    // The tree still lists every corporation after all offers are deleted, so corporations can be
    // reported without any offer.
    QCOMPARE(Children(Root()), QStringList({"Alpha Corp", "beta corp", "zeta corp"}));
    QCOMPARE(Form->Controls().list->topLevelItemCount(), 0);
    QVERIFY(!Form->Controls().lblNoOffers->isHidden());
    // A corporation can still be reported.
    Form->Controls().tree->setCurrentItem(Child(Root(), "beta corp"));
    // A corporation node gives a corporation and no offer.
    QCOMPARE(Form->SelectedCorporation()->Name, "beta corp");
    QVERIFY(!Form->SelectedOffer());
}

void TestImplants::ListSortsByClickedColumn()
{
    QVERIFY(Open(MoreOffers));
    // The first click on a column sorts ascending; the two Implant A rows tie, and column 0 shows
    // Alpha Corp before beta corp.
    Form->listColumnClick(1);
    QCOMPARE(ColumnTexts(Form->Controls().list, 1),
             QStringList({"Implant A", "Implant A", "zeta Implant"}));
    QCOMPARE(ColumnTexts(Form->Controls().list, 0),
             QStringList({"Alpha Corp", "beta corp", "zeta corp"}));
    // A second click on the same column reverses the order.
    Form->listColumnClick(1);
    QCOMPARE(ColumnTexts(Form->Controls().list, 1),
             QStringList({"zeta Implant", "Implant A", "Implant A"}));
    Form->listColumnClick(0); // another column starts ascending
    QCOMPARE(ColumnTexts(Form->Controls().list, 0),
             QStringList({"Alpha Corp", "beta corp", "zeta corp"}));
}

void TestImplants::ReportsForTheSelection()
{
    QVERIFY(Open(MoreOffers));
    TBrowserCatcher browser;
    TDialogAnswers dialogs;
    // Every question is answered Yes until the answer is changed further down.
    dialogs.Answer = TDialogResult::Yes;

    // A corporation node: a new offer can be reported, a doubt cannot.
    Form->Controls().tree->setCurrentItem(Child(Root(), "zeta corp"));
    // BitBtn3 on a corporation node asks nothing and opens nothing, because there is no offer to
    // doubt.
    Form->Controls().BitBtn3->click();
    QVERIFY(dialogs.Texts.isEmpty() && browser.Opened.isEmpty());
    const TCorporation* reported = nullptr;
    // The report dialog opened by BitBtn2 runs its own event loop, so this check is queued on a
    // zero timer to run inside it; reject ends that loop and lets the click return.
    QTimer::singleShot(0, this, [&] {
        reported = Report->ReportedCorporation();
        QCOMPARE(Report->Controls().edCorporation->text(), "zeta corp");
        Report->reject();
    });
    Form->Controls().BitBtn2->click();
    QVERIFY(reported && reported->Name == "zeta corp");

    // An offer in the list: doubted after the question.
    Form->Controls().SpeedButton1->click();
    // Row 1 in the list's order is zeta corp with zeta Implant.
    Form->Controls().list->setCurrentItem(
        Form->Controls().list->topLevelItem(1)); // zeta corp, zeta Implant
    QCOMPARE(Form->SelectedCorporation()->Name, "zeta corp");
    Form->Controls().BitBtn3->click();
    QCOMPARE(dialogs.Texts,
             QStringList{"Do you want to advise to have this implant removed from the database?"});
    // corp is 1000001, ID is implant 11 and type is 3, the third value of that offer's row in
    // MoreOffers.
    QCOMPARE(browser.Opened, QStringList{"https://maker.example/eve/submitImplant.php"
                                         "?corp=1000001&type=3&ID=11&check=" +
                                         MachineID()});
    dialogs.Answer = TDialogResult::No;
    Form->Controls().BitBtn3->click();
    // Answering No opens nothing more; the single earlier address stays.
    QCOMPARE(browser.Opened.size(), 1);

    // Nothing selected in the list: neither button does anything.
    Form->Controls().list->setCurrentItem(nullptr);
    // With no current item there is neither a corporation nor an offer.
    QVERIFY(!Form->SelectedCorporation() && !Form->SelectedOffer());
}

void TestImplants::ReportDialogAddresses()
{
    QVERIFY(Open(MoreOffers));
    TBrowserCatcher browser;
    TDialogAnswers dialogs;
    const TCorporation* alpha = App->Galaxy().Universe().CorporationByID(1000002);
    Report->SetCorporation(alpha);
    Report->FormShow();
    QCOMPARE(Report->Controls().edCorporation->text(), "Alpha Corp");
    QVERIFY(Report->Controls().edCorporation->isReadOnly());
    QVERIFY(Report->Controls().rbAttr->isChecked());
    QCOMPARE(Report->Controls().cbAttrImp->count(), 2);
    QCOMPARE(Report->Controls().cbAttrImp->itemText(0), "Implant A");
    // Two known implants are offered and none is chosen at first.
    QCOMPARE(Report->Controls().cbAttrImp->currentIndex(), -1);

    // "Known Implants:" without an implant: the dialog closes, nothing opens.
    Report->open();
    // With no known implant chosen, BitBtn1 closes the dialog without opening an address.
    Report->Controls().BitBtn1->click();
    QVERIFY(!Report->isVisible());
    QVERIFY(browser.Opened.isEmpty());

    // Typing in the other box switches to "Unknown"; the user's text cannot
    // reach another parameter.
    Report->FormShow();
    Report->Controls().spinAgent->setValue(3);
    QTest::keyClicks(Report->Controls().edOtherName, "Brain & Body #1?");
    QVERIFY(Report->Controls().rbOther->isChecked());
    QTest::keyClicks(Report->Controls().edBonus, "Agility 2%");
    // This sends an unknown implant: type=2, level 3 from spinAgent, plus the name and the bonus.
    Report->Controls().BitBtn1->click();
    // Choosing a known implant switches back.
    Report->FormShow();
    Report->Controls().cbAttrImp->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is emitted by hand to switch the radio buttons back.
    emit Report->Controls().cbAttrImp->activated(0);
    QVERIFY(Report->Controls().rbAttr->isChecked());
    QTest::keyClicks(Report->Controls().edBonusKnown, "+3 & more");
    // This sends a known implant: type=1, ID=10 for Implant A, the bonus and no name, with level 3
    // kept from before.
    Report->Controls().BitBtn1->click();
    const QString base = "https://maker.example/eve/submitImplant.php?corp=1000002";
    QCOMPARE(browser.Opened,
             QStringList({base + "&type=2&level=3&check=" + MachineID() +
                              "&name=Brain%20%2B%20Body%20%231%3F&bonus=Agility%202%25",
                          base + "&type=1&level=3&ID=10&check=" + MachineID() +
                              "&bonus=%2B3%20%2B%20more"}));
    // Neither address asked a question.
    QVERIFY(dialogs.Texts.isEmpty());

    // Without a maker site the user is told so.
    Web.MakerSite.clear();
    // The cleared MakerSite in the shared settings reaches the open dialog, and it reports this
    // instead of opening an address.
    Report->Controls().BitBtn1->click();
    QCOMPARE(dialogs.Texts, QStringList{"no web address is configured for the implant reports "
                                        "(corvane.cfg, section [web])"});
}

void TestImplants::Pictures()
{
    // Pictures are only saved when a folder is given; otherwise the test is skipped.
    const QString dir = ShotsFolder();
    if (dir.isEmpty())
        QSKIP("set CORVANE_SHOTS to a folder to save window pictures");
    QVERIFY(Open(MoreOffers));
    Form->show();
    Child(Root(), "Alpha Corp")->setExpanded(true);
    QVERIFY(Form->grab().save(QDir(dir).filePath("implants-tree.png")));
    Form->Controls().SpeedButton1->click();
    QVERIFY(Form->grab().save(QDir(dir).filePath("implants-list.png")));
    Report->SetCorporation(App->Galaxy().Universe().CorporationByID(1000002));
    Report->show();
    QVERIFY(Report->grab().save(QDir(dir).filePath("implant-report.png")));
    // The second Open replaces the forms shown above with new ones on databases that have no
    // offers.
    QVERIFY(Open(NoOffers));
    Form->show();
    QVERIFY(Form->grab().save(QDir(dir).filePath("implants-none.png")));
}

QTEST_MAIN(TestImplants)
#include "tst_implants.moc"
