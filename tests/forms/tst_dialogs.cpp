// The message dialog (buttons, link label, the button pressed) and the
// splash window.
#include "forms/common/messagedialog.h"
#include "forms/common/splash.h"
#include "library/functions.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { SetDialogRunner({}); }

    // The rows show the buttons argument as bit flags: 1 for Yes, 2 for No, 4 for OK, so 3 gives
    // Yes and No and 7 gives all three.
    void buttons_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("no");
        QTest::addColumn<bool>("ok");
        QTest::newRow("yes and no") << 3 << true << true << false;
        QTest::newRow("ok") << 4 << false << false << true;
        QTest::newRow("yes") << 1 << true << false << false;
        QTest::newRow("all") << 7 << true << true << true;
    }

    void buttons()
    {
        QFETCH(int, buttons);
        QFETCH(bool, yes);
        QFETCH(bool, no);
        QFETCH(bool, ok);
        TDialogForm form;
        form.Prepare("text", buttons, QString(), false, QString());
        QCOMPARE(!form.Controls().btnYes->isHidden(), yes);
        QCOMPARE(!form.Controls().btnNo->isHidden(), no);
        QCOMPARE(!form.Controls().btnOK->isHidden(), ok);
        QCOMPARE(form.Controls().hdrlabel->text(), QString("text"));
        // The window title stays the same whatever the text or buttons.
        QCOMPARE(form.windowTitle(), QString("Corvane"));
    }

    // An empty link hides the label and ignores the caption. With a link, the label shows the
    // caption, or the address itself when the caption is empty. LinkAddress returns the link in
    // every row.
    void linkLabel_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("no link") << ""
                                 << "ignored" << false << "";
        QTest::newRow("address shown") << "https://example.org/a"
                                       << "" << true << "https://example.org/a";
        QTest::newRow("caption shown") << "https://example.org/a"
                                       << "the page" << true << "the page";
    }

    void linkLabel()
    {
        QFETCH(QString, link);
        QFETCH(QString, caption);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        TDialogForm form;
        form.Prepare("text", dbOK, link, false, caption);
        QCOMPARE(!form.Controls().linkLabel->isHidden(), shown);
        if (shown)
            QCOMPARE(form.Controls().linkLabel->text(), text);
        QCOMPARE(form.LinkAddress(), link);
    }

    void buttonPressedIsReturned_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes") << "btnYes" << int(TDialogResult::Yes);
        QTest::newRow("no") << "btnNo" << int(TDialogResult::No);
        QTest::newRow("ok") << "btnOK" << int(TDialogResult::OK);
        QTest::newRow("closed") << "" << int(TDialogResult::Cancel);
    }

    // The runner stands in for showing the dialog. It clicks a button found by its object name and
    // returns Result(); with no click, the result is Cancel.
    void buttonPressedIsReturned()
    {
        QFETCH(QString, press);
        QFETCH(int, expected);
        bool stayOnTop = false;
        SetDialogRunner([&](TDialogForm& form) {
            stayOnTop = form.windowFlags() & Qt::WindowStaysOnTopHint;
            if (!press.isEmpty())
                form.findChild<QPushButton*>(press)->click();
            return form.Result();
        });
        // A true last argument must give WindowStaysOnTopHint. InfoDialog goes through the same
        // runner, so the second check sees its window flags.
        QCOMPARE(int(ShowMessageDialog("question", dbYes | dbNo | dbOK, QString(), true)),
                 expected);
        QVERIFY(stayOnTop);
        // The shortcuts are never kept on top.
        InfoDialog("info");
        QVERIFY(!stayOnTop);
    }

    // Return picks the default button: OK whenever it is offered, No for a Yes/No question, and
    // Yes when it stands alone.
    void enterAnswers_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("expected");
        QTest::newRow("ok") << int(dbOK) << int(TDialogResult::OK);
        QTest::newRow("question: the answer that changes nothing")
            << int(dbYes | dbNo) << int(TDialogResult::No);
        QTest::newRow("yes alone") << int(dbYes) << int(TDialogResult::Yes);
        QTest::newRow("all") << int(dbYes | dbNo | dbOK) << int(TDialogResult::OK);
    }

    void enterAnswers()
    {
        QFETCH(int, buttons);
        QFETCH(int, expected);
        // Shown twice in a row: the default of the first showing is not kept.
        for (const int other : {int(dbYes), buttons}) {
            TDialogForm form;
            form.Prepare("text", other, QString(), false, QString());
            form.Prepare("text", buttons, QString(), false, QString());
            form.show();
            QTest::keyClick(&form, Qt::Key_Return);
            QCOMPARE(int(form.Result()), expected);
        }
    }

    void longMessageIsNotCut()
    {
        TDialogForm form;
        form.Prepare("short", dbOK, QString(), false, QString());
        // A short message gives the fixed size of 380 by 107.
        QCOMPARE(form.size(), QSize(380, 107));
        const QString text = QStringLiteral("fatal: unable to open map database\n\n%1: file is "
                                            "not a database\nBuild it again with "
                                            "scripts/setup.sh (move the damaged file aside first).")
                                 .arg(QString(60, 'x'));
        form.Prepare(text, dbOK, QString(), false, QString());
        // A long message makes the window taller, gives the label at least the height it needs at
        // a width of 297, puts the OK button below Panel1, and ends the button on the last pixel
        // row of the window.
        QVERIFY(form.height() > 107);
        QVERIFY(form.Controls().hdrlabel->height() >=
                form.Controls().hdrlabel->heightForWidth(297));
        QVERIFY(form.Controls().btnOK->geometry().top() >=
                form.Controls().Panel1->geometry().bottom());
        QCOMPARE(form.Controls().btnOK->geometry().bottom(), form.height() - 1);
    }

    void messageComesInFrontOfTheSplash()
    {
        // An error at start-up, while the splash window stays on top.
        TSplashForm splash([] { return true; });
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        bool splashShown = true;
        // The runner records whether the splash is visible when the message is shown. It must be
        // hidden then, so the message is not left behind a window that stays on top.
        SetDialogRunner([&](TDialogForm& form) {
            splashShown = splash.isVisible();
            return form.Result();
        });
        InfoDialog("loading the universe failed");
        QVERIFY(!splashShown);
    }

    // Timer1Timer is called directly instead of waiting for the 1000 ms interval. While the
    // function returns true, the splash stays visible and the timer keeps running. Once it returns
    // false, one tick hides the splash and stops the timer.
    void splashClosesWhenStartingEnds()
    {
        bool starting = true;
        TSplashForm splash([&] { return starting; });
        // The version label is "v", then the FileVersion value, then " beta".
        QCOMPARE(splash.Controls().versionLabel->text(),
                 QString("v%1 beta").arg(GetVersionInfo("FileVersion")));
        QCOMPARE(splash.Controls().Timer1->interval(), 1000);
        splash.show();
        splash.Timer1Timer();
        QVERIFY(splash.isVisible());
        QVERIFY(splash.Controls().Timer1->isActive());
        starting = false;
        splash.Timer1Timer();
        QVERIFY(!splash.isVisible());
        QVERIFY(!splash.Controls().Timer1->isActive());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
