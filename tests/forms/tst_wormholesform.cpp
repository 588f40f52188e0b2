// The wormhole connections window (add, edit, delete by hand; a name that
// is no system named) and the shortcuts' settings and answers, on the
// fixture universe.
#include "fixtureuniverse.h"
#include "recordinghost.h"

#include "db/userstore.h"
#include "forms/route/wormholes.h"
#include "forms/route/wormholeshortcuts.h"
#include "library/inifile.h"
#include "map/galaxy.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

class TestWormholesForm : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    // Made in initTestCase and shared by both test slots, so the wormholes that addEditDelete
    // stores and deletes are in the same user store that shortcuts later fills.
    std::unique_ptr<TRecordedApp> App;
    // A fixed clock that the forms read through their Now hooks, so expiry times compare exactly;
    // for example, 2.5 hours typed in the editor must come back as Now plus 9000 seconds.
    const QDateTime Now{QDate(2026, 5, 1), QTime(12, 0), Qt::UTC};

private Q_SLOTS:
    void initTestCase()
    {
        // The universe folder must exist before Open, whose map and custom database paths both
        // point into the same temporary directory.
        QVERIFY(MakeUniverseFolder(Dir.path(), QStringLiteral("universe_map.sql"), QString()));
        App = std::make_unique<TRecordedApp>();
        TAppOptions options;
        options.MapPath = Dir.filePath(QStringLiteral("map.db"));
        options.CustomPath = Dir.filePath(QStringLiteral("custom.db"));
        options.TimeoutMs = 20000;
        // A failed open fails the whole case with the application's own error text.
        QVERIFY2(App->Open(options), qPrintable(App->Error()));
    }

    void addEditDelete()
    {
        TWormholesForm form(App->Galaxy().Universe(), App->UserStore());
        form.Now = [this] { return Now; };
        // Counts one Edited signal per completed action: add, edit and delete give 1, 2 and 3.
        QSignalSpy edited(&form, &TWormholesForm::Edited);
        // An unknown name keeps OK off and says which name; a known one is stored.
        form.RunEditor = [](TWormholeEditDialog& Dialog) {
            Dialog.edFrom->setText(QStringLiteral("Alpha1"));
            Dialog.edTo->setText(QStringLiteral("Betaa2"));
            // Returning Rejected here instead of going on makes the later edited count check fail,
            // so a missing or wrong problem text cannot slip through as a stored link.
            if (Dialog.btnOk->isEnabled() ||
                Dialog.lbProblem->text() != QStringLiteral("no system is called Betaa2"))
                return int(QDialog::Rejected);
            // The lower-case name is accepted and stored as "Beta2", so the editor matches system
            // names regardless of case.
            Dialog.edTo->setText(QStringLiteral("beta2"));
            Dialog.edToSignature->setText(QStringLiteral("XYZ-789"));
            // The combo box index is taken straight from the enum value, so its items follow
            // TShipSize's order.
            Dialog.cbSize->setCurrentIndex(int(TShipSize::Capital));
            // 2.5 hours gives ExpiresAt of Now plus 9000 seconds and a list text of "2h 30m left"
            // in column 6.
            Dialog.edHours->setValue(2.5);
            return Dialog.btnOk->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        form.btnAddClick();
        QCOMPARE(edited.count(), 1);
        QVERIFY(form.Refresh());
        QCOMPARE(int(form.Listed().size()), 1);
        const TWormholeLink added = form.Listed().front();
        QCOMPARE(added.To->Name, QStringLiteral("Beta2"));
        QCOMPARE(added.MaxShipSize, TShipSize::Capital);
        QCOMPARE(added.ExpiresAt, Now.addSecs(9000));
        // Typed is set for a link entered through the dialog.
        QVERIFY(added.Typed);
        QCOMPARE(form.connectionList->topLevelItem(0)->text(6), QStringLiteral("2h 30m left"));

        // Edited: the same row, changed.
        form.connectionList->setCurrentItem(form.connectionList->topLevelItem(0));
        form.RunEditor = [](TWormholeEditDialog& Dialog) {
            // The editor opens filled from the selected row, so the stored name "Beta2" must
            // already be in the To field; otherwise nothing is changed and the size check below
            // fails.
            if (Dialog.edTo->text() != QStringLiteral("Beta2"))
                return int(QDialog::Rejected);
            Dialog.cbSize->setCurrentIndex(int(TShipSize::Medium));
            return int(QDialog::Accepted);
        };
        form.btnEditClick();
        QCOMPARE(edited.count(), 2);
        QCOMPARE(int(form.Listed().size()), 1);
        QCOMPARE(form.Listed().front().MaxShipSize, TShipSize::Medium);
        // The same ID shows an edit changes the stored link in place rather than removing it and
        // adding a new one.
        QCOMPARE(form.Listed().front().ID, added.ID);

        form.connectionList->setCurrentItem(form.connectionList->topLevelItem(0));
        form.btnDeleteClick();
        QCOMPARE(edited.count(), 3);
        // Deleting reaches the user store itself, not only the list shown in the form.
        QVERIFY(App->UserStore().Wormholes().empty());
    }

    // Settings come back from corvane.cfg; an answer that is not the
    // service's list leaves the stored connections as they were; a good one
    // replaces them and the usable ones follow the ship size.
    void shortcuts()
    {
        QWidget parent;
        TWormholeShortcuts shortcuts(App->UserStore(), &parent);
        shortcuts.Universe = &App->Galaxy().Universe();
        shortcuts.Now = [this] { return Now; };
        QStringList errors;
        // Errors are collected and must stay empty at the end, so a bad answer is reported through
        // the Status signal and not through OnError.
        shortcuts.OnError = [&](const QString& Text) { errors << Text; };
        const QString path = Dir.filePath(QStringLiteral("corvane.cfg"));
        {
            // Scoped so the settings are written out by UpdateFile before Load reads the same
            // file.
            TIniFile ini(path);
            ini.WriteString(QStringLiteral("buttons"), QStringLiteral("UseWormholes"), "1");
            ini.WriteString(QStringLiteral("route"), QStringLiteral("ShipSize"), "xlarge");
            ini.UpdateFile();
        }
        shortcuts.Load(TIniFile(path));
        QVERIFY(shortcuts.UseAction()->isChecked());
        QCOMPARE(shortcuts.ShipSize(), TShipSize::XLarge);
        QCOMPARE(shortcuts.Settings().FetchMinutes, 0); // nothing fetched unless asked
        QCOMPARE(shortcuts.Settings().Server, QString::fromLatin1(DefaultWormholeServer));

        QSignalSpy changed(&shortcuts, &TWormholeShortcuts::Changed);
        QSignalSpy status(&shortcuts, &TWormholeShortcuts::Status);
        // Two links: the first fits ships up to large and expires one hour after Now; the second
        // fits capital ships and expires two hours after Now.
        const QByteArray answer =
            "[{\"id\": 1, \"signature_type\": \"wormhole\", \"wh_type\": \"Q063\", "
            "\"max_ship_size\": \"large\", \"expires_at\": \"2026-05-01T13:00:00Z\", "
            "\"out_system_id\": 30000001, \"out_signature\": \"A-1\", \"in_system_id\": 30000005, "
            "\"in_signature\": \"B-1\"}, {\"id\": 2, \"signature_type\": \"wormhole\", "
            "\"max_ship_size\": \"capital\", \"expires_at\": \"2026-05-01T14:00:00Z\", "
            "\"out_system_id\": 30000002, \"out_signature\": \"A-2\", \"in_system_id\": 30000004, "
            "\"in_signature\": \"B-2\"}]";
        shortcuts.TakeAnswer(answer);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(int(shortcuts.Stored().size()), 2);
        // An object instead of a list emits no Changed, reports "not a list" through Status and
        // keeps both stored links.
        shortcuts.TakeAnswer("{\"not\": \"a list\"}");
        QCOMPARE(changed.count(), 1);
        QVERIFY(status.last().first().toString().contains(QStringLiteral("not a list")));
        QCOMPARE(int(shortcuts.Stored().size()), 2);
        // Only the capital-sized one fits an xlarge ship.
        std::vector<TWormholeLink> usable = shortcuts.Usable();
        QCOMPARE(int(usable.size()), 1);
        // The link's FromSignature comes from the answer's out_signature.
        QCOMPARE(usable.front().FromSignature, QStringLiteral("A-2"));
        // A large ship fits both links, and changing the size emits Changed once.
        shortcuts.SetShipSize(TShipSize::Large);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(int(shortcuts.Usable().size()), 2);
        // An hour later the first has expired and is gone from the store.
        shortcuts.Now = [this] { return Now.addSecs(3600); };
        // At exactly one hour later the first link's expiry equals the clock and it counts as
        // expired; Usable also removes it from the user store, as the next check shows.
        QCOMPARE(int(shortcuts.Usable().size()), 1);
        QCOMPARE(int(App->UserStore().Wormholes().size()), 1);
        // With wormhole use switched off no link is usable, whatever the ship size or expiry.
        shortcuts.UseAction()->setChecked(false);
        QVERIFY(shortcuts.Usable().empty());

        TIniFile ini(path);
        // Save writes the ship size as the same text Load reads ("large") and the unchecked use
        // action as "0".
        shortcuts.Save(ini);
        QCOMPARE(ini.ReadString(QStringLiteral("route"), QStringLiteral("ShipSize"), ""),
                 QStringLiteral("large"));
        QCOMPARE(ini.ReadString(QStringLiteral("buttons"), QStringLiteral("UseWormholes"), ""),
                 QStringLiteral("0"));
        QVERIFY(errors.isEmpty());
    }
};

QTEST_MAIN(TestWormholesForm)
#include "tst_wormholesform.moc"
