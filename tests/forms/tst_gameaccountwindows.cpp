// The windows that use a signed-in character, against the fake sign-in
// server and web API: the jump planner's fatigue read from a character (the
// field set and what was read said; a bad answer leaves the field as it
// was), and the leg of a route the send dialog preselects for a character.
#include "fakegameserver.h"
#include "forms/jumps/jumpplanner.h"
#include "forms/route/autopilotsend.h"
#include "library/inifile.h"
#include "net/gameaccount.h"
#include "net/tokenstore.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestGameAccountWindows : public QObject {
    Q_OBJECT
private slots:
    void FatigueFromCharacter();
    void SendDialogPicksTheCharactersLeg();
};

void TestGameAccountWindows::FatigueFromCharacter()
{
    TJumpPlannerForm form;
    const TJumpPlannerControls& c = form.Controls();
    QMenu* menu = c.btnFatigueFrom->menu();
    Q_EMIT menu->aboutToShow();
    QCOMPARE(menu->actions().size(), 1);
    QVERIFY(!menu->actions().first()->isEnabled()); // no account: nobody to choose

    TFakeGameServer server;
    server.ExpiresSeconds = 0; // every read asks
    QTemporaryDir dir;
    TFakeSession session(server, dir.path());
    QVERIFY(session.SignIn());
    TGameAccount& account = *session.Account;
    form.SetGameAccount(&account);
    Q_EMIT menu->aboutToShow();
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Test Pilot"));

    c.seFatigue->setValue(42.5);
    QSignalSpy changed(&form, &TJumpPlannerForm::SettingsChanged);
    server.Fatigue = QStringLiteral(R"({"jump_fatigue_expire_date":"%1","last_jump_date":"%2"})")
                         .arg(QDateTime::currentDateTimeUtc().addSecs(1800).toString(Qt::ISODate),
                              QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
                         .toLatin1();
    menu->actions().first()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(c.lblFatigueFrom->text().startsWith("Jump fatigue of Test Pilot"),
                             15000);
    QCOMPARE(c.seFatigue->value(), 30.0); // a tenth up: never less than there is
    QVERIFY2(c.lblFatigueFrom->text().contains(": 30:00 (it ends at "),
             qPrintable(c.lblFatigueFrom->text()));
    QVERIFY(c.lblFatigueFrom->text().contains("; last jump "));
    QCOMPARE(changed.size(), 1);

    // An answer that is not the fatigue: said, the field kept.
    server.Fatigue = R"({"jump_fatigue_expire_date":"tomorrow"})";
    form.TakeFatigueFrom(90000001);
    QTRY_VERIFY_WITH_TIMEOUT(c.lblFatigueFrom->text().contains("was not read"), 15000);
    QVERIFY(c.lblFatigueFrom->text().contains("\"tomorrow\", not a time"));
    QVERIFY(c.lblFatigueFrom->text().endsWith("The field is as it was."));
    QCOMPARE(c.seFatigue->value(), 30.0);
    QCOMPARE(changed.size(), 1);

    // No fatigue: none.
    server.Fatigue = "{}";
    form.TakeFatigueFrom(90000001);
    QTRY_VERIFY_WITH_TIMEOUT(c.lblFatigueFrom->text().endsWith(": none."), 15000);
    QCOMPARE(c.seFatigue->value(), 0.0);
    QCOMPARE(server.Matching("/esi/characters/90000001/fatigue/").size(), 3);
}

void TestGameAccountWindows::SendDialogPicksTheCharactersLeg()
{
    QList<int> asked;
    TAutopilotSendForm dialog({"Ann", "Bob"}, {"1. A \u2192 B", "2. C \u2192 D", "3. E \u2192 F"},
                              [&](int Character, QString& Why) {
                                  asked << Character;
                                  Why = Character == 1 ? QStringLiteral("Bob is in C") : QString();
                                  return Character == 1 ? 1 : 0;
                              });
    const TAutopilotSendFormControls& c = dialog.Controls();
    QCOMPARE(dialog.Leg(), 0);
    c.cbCharacter->setCurrentIndex(1);
    QCOMPARE(dialog.Character(), 1);
    QCOMPARE(dialog.Leg(), 1);
    QCOMPARE(c.lblWhere->text(), QStringLiteral("Bob is in C"));
    QCOMPARE(asked, (QList<int>{0, 1}));
    // Another leg may be chosen.
    c.legList->setCurrentRow(2);
    QCOMPARE(dialog.Leg(), 2);
    QVERIFY(c.btnSend->isEnabled());
}

QTEST_MAIN(TestGameAccountWindows)
#include "tst_gameaccountwindows.moc"
