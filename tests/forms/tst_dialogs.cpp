// The message dialog (buttons, link label, the button pressed) and the
// splash window.
#include "forms/mydialog.h"
#include "forms/splash.h"
#include "library/functions.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { SetDialogRunner({}); }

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
        QCOMPARE(!form.btnYes->isHidden(), yes);
        QCOMPARE(!form.btnNo->isHidden(), no);
        QCOMPARE(!form.btnOK->isHidden(), ok);
        QCOMPARE(form.hdrlabel->text(), QString("text"));
        QCOMPARE(form.windowTitle(), QString("message"));
    }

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
        QCOMPARE(!form.linkLabel->isHidden(), shown);
        if (shown)
            QCOMPARE(form.linkLabel->text(), text);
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
        QCOMPARE(int(ShowMessageDialog("question", dbYes | dbNo | dbOK, QString(), true)),
                 expected);
        QVERIFY(stayOnTop);
        // The shortcuts are never kept on top.
        InfoDialog("info");
        QVERIFY(!stayOnTop);
    }

    void splashClosesWhenStartingEnds()
    {
        bool starting = true;
        TSplashForm splash([&] { return starting; });
        QCOMPARE(splash.versionLabel->text(),
                 QString("v%1 beta").arg(GetVersionInfo("FileVersion")));
        QCOMPARE(splash.Timer1->interval(), 1000);
        splash.show();
        splash.Timer1Timer();
        QVERIFY(splash.isVisible());
        QVERIFY(splash.Timer1->isActive());
        starting = false;
        splash.Timer1Timer();
        QVERIFY(!splash.isVisible());
        QVERIFY(!splash.Timer1->isActive());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
