// The update check and the web pages against a server of the test's own on
// 127.0.0.1: what the user is told and asked, what the log says, what is
// opened in the browser, and the main window's start-up check.
#include "forms/inspectors/systeminspector.h"
#include "forms/main/mainform.h"
#include "forms/online/online.h"
#include "library/functions.h"
#include "map/galaxy.h"

#include "../library/testfiles.h"
#include "fixtureuniverse.h"
#include "localhttpserver.h"
#include "webcatcher.h"

#include <QAction>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

namespace {

// The path the test server answers for the update check. The client appends its version query,
// plus "&start=true" for a start-up check.
const QByteArray CheckPath = "/home/vorel/files/version_map.php";

// The program's own version string. It is sent in the query and appears in the "up to date"
// answers.
QString OwnVersion()
{
    return GetVersionInfo("FileVersion");
}

} // namespace

class TestOnline : public QObject {
    Q_OBJECT
private slots:
    void UpdateCheck_data();
    void UpdateCheck();
    void DuplicateManualCheckIsAnsweredOnce();
    void NoServerConfigured();
    void WebPages();
    void MainWindowStartUpCheck_data();
    void MainWindowStartUpCheck();
    // Clears the program-folder variable that MainWindowStartUpCheck sets, so later tests do not
    // read that test's folder.
    void cleanup() { qunsetenv("CORVANE_HOME"); }
};

void TestOnline::UpdateCheck_data()
{
    QTest::addColumn<QByteArray>("answer"); // the whole HTTP answer
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("yes");             // the answer to a question
    QTest::addColumn<QStringList>("messages"); // shown to the user, in order
    QTest::addColumn<QString>("logLine");      // one line the log must hold
    QTest::addColumn<QStringList>("opened");

    const QString own = OwnVersion();
    // The location value has spaces around it, and the browser must receive it trimmed. The lines
    // end in "\r\n" here and in "\n" in other rows, so both line endings are parsed.
    const QByteArray newer = TLocalHTTPServer::Answer(
        200, "OK", "latestversion=99.0\r\nlocation= https://downloads.example/corvane-99 \r\n");
    const QString question = "a newer version (99.0) of the Corvane is available, do you want to "
                             "download it?";
    QTest::newRow("newer, yes opens the trimmed address")
        << newer << true << true << QStringList{question}
        << "check for update: version 99.0 is available"
        << QStringList{"https://downloads.example/corvane-99"};
    QTest::newRow("newer at start-up, no opens nothing")
        << newer << false << false << QStringList{question}
        << "check for update: version 99.0 is available" << QStringList();
    QTest::newRow("current, manual")
        << TLocalHTTPServer::Answer(200, "OK", "latestversion=" + own.toUtf8() + "\n") << true
        << false
        << QStringList{"the latest available version is " + own +
                       ", your version of Corvane is up to date"}
        << "check for update: your version is up-to-date" << QStringList();
    QTest::newRow("current, automatic says nothing")
        << TLocalHTTPServer::Answer(200, "OK", "latestversion=" + own.toUtf8() + "\n") << false
        << false << QStringList() << "check for update: your version is up-to-date"
        << QStringList();
    // A 200 answer with no latestversion line counts as a failed check, not as "up to date".
    QTest::newRow("an answer without a version fails the check")
        << TLocalHTTPServer::Answer(200, "OK", "<html>maintenance</html>") << true << false
        << QStringList{"the check for updates failed\n\nthe answer of the update server holds "
                       "no version"}
        << "[version update] the answer of the update server holds no version" << QStringList();
    // A manual check that meets an HTTP error shows a fixed message, while the log holds the
    // status code and reason phrase.
    QTest::newRow("HTTP error, manual")
        << TLocalHTTPServer::Answer(500, "Internal Server Error", "") << true << false
        << QStringList{"unable to connect to update URL"}
        << "[version update] 500 Internal Server Error" << QStringList();
    // A failed automatic check shows nothing, but it still writes a log line.
    QTest::newRow("HTTP error, automatic says nothing")
        << TLocalHTTPServer::Answer(404, "Not Found", "") << false << false << QStringList()
        << "[version update] unable to connect" << QStringList();
    QTest::newRow("unreadable version")
        << TLocalHTTPServer::Answer(200, "OK", "latestversion=two\n") << true << false
        << QStringList{"the check for updates failed\n\nthe update server sent an unreadable "
                       "version: two"}
        << "[version update] the update server sent an unreadable version: two" << QStringList();
    // Even after the user answers yes, an address that is not a web address is not opened, and a
    // second message says so.
    QTest::newRow("download address of another kind is refused")
        << TLocalHTTPServer::Answer(200, "OK", "latestversion=99.0\nlocation=file:///bin/sh\n")
        << true << true
        << QStringList{question, "the download address sent by the update server is not a web "
                                 "address and was not opened"}
        << "[version update] download address refused: file:///bin/sh" << QStringList();
    // The version is shown as literal text, markup included.
    QTest::newRow("markup in the answer stays text")
        << TLocalHTTPServer::Answer(200, "OK", "latestversion=99.0.0.0.<b>x</b>\n") << true << false
        << QStringList{"a newer version (99.0.0.0.<b>x</b>) of the Corvane is available, do you "
                       "want to download it?"}
        << "check for update: version 99.0.0.0.<b>x</b> is available" << QStringList();
}

// Each row gets its own server. CheckForUpdate takes the start-up flag, so a manual check passes
// false. The test waits up to ten seconds for the log line and then for no requests to remain, and
// only then compares dialogs and browser. The server must see exactly one request, with the start
// marker only when automatic.
void TestOnline::UpdateCheck()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, manual);
    QFETCH(bool, yes);
    QFETCH(QStringList, messages);
    QFETCH(QString, logLine);
    QFETCH(QStringList, opened);
    TLocalHTTPServer server;
    server.Answers[CheckPath] = answer;
    TWebSettings web;
    web.UpdateServer = server.Base();
    QStringList log;
    TOnlineServices online(web, [&log](const QString& Line) { log << Line; });
    TBrowserCatcher browser;
    TDialogAnswers dialogs;
    dialogs.Answer = yes ? TDialogResult::Yes : TDialogResult::No;

    online.CheckForUpdate(!manual);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(logLine), 10000);
    QTRY_COMPARE(online.Requests.Count(), 0);
    QCOMPARE(dialogs.Texts, messages);
    QCOMPARE(browser.Opened, opened);
    QCOMPARE(server.Requests.size(), 1);
    const QByteArray query = "?version=" + OwnVersion().toUtf8();
    QCOMPARE(server.Requests.first(), CheckPath + query + (manual ? "" : "&start=true"));
    // The update question is closed again once the check has finished.
    QVERIFY(!online.UpdateQuestionOpen);
}

void TestOnline::DuplicateManualCheckIsAnsweredOnce()
{
    // A second click while the first check still waits for its server: the
    // refused duplicate says nothing, the check that runs answers.
    TLocalHTTPServer server;
    server.Answers[CheckPath] = TLocalHTTPServer::Answer(200, "OK", "latestversion=0.0.0.1\n");
    // The 500 ms delay keeps the first request pending while the second call is made.
    server.DelayMs[CheckPath] = 500;
    TWebSettings web;
    web.UpdateServer = server.Base();
    QStringList log;
    TOnlineServices online(web, [&log](const QString& Line) { log << Line; });
    TDialogAnswers dialogs;
    online.CheckForUpdate(false);
    online.CheckForUpdate(false);
    // Exactly one dialog, the "up to date" answer of the check that ran, and no message for the
    // refused duplicate.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.Texts.size(), 1, 10000);
    QTRY_COMPARE(online.Requests.Count(), 0);
    QCOMPARE(dialogs.Texts,
             QStringList{"the latest available version is 0.0.0.1, your version of Corvane is up "
                         "to date"});
}

// With no server set, the start-up check and an automatic check send nothing and show nothing,
// while a manual check tells the user which setting to fill in.
void TestOnline::NoServerConfigured()
{
    TWebSettings web; // UpdateServer empty, the default
    QStringList log;
    TOnlineServices online(web, [&log](const QString& Line) { log << Line; });
    TDialogAnswers dialogs;
    online.StartUpCheck();
    online.CheckForUpdate(true);
    QCOMPARE(online.Requests.Count(), 0);
    QVERIFY(dialogs.Texts.isEmpty());
    online.CheckForUpdate(false);
    QCOMPARE(online.Requests.Count(), 0);
    QCOMPARE(dialogs.Texts, QStringList{"no update server is configured: set UpdateServer in "
                                        "section [application] of corvane.cfg"});

    // web is changed after online was built, and StartUpCheck uses the new value, so the settings
    // are read at call time. A file address is refused and logged, and no request is made.
    web.UpdateServer = "file:///etc";
    online.StartUpCheck();
    QCOMPARE(online.Requests.Count(), 0);
    QVERIFY(log.contains("[version update] update server is not a web address: file:///etc"));
}

// With default settings, the corporation and faction pages open with the id in the address. A null
// corporation or faction shows a message instead. The support page shows a message until MakerSite
// is set, then opens a fixed path under that site. A custom CorporationPage has its %d replaced by
// the corporation id.
void TestOnline::WebPages()
{
    TWebSettings web;
    TOnlineServices online(web, [](const QString&) {});
    TBrowserCatcher browser;
    TDialogAnswers dialogs;
    TFaction faction{500001, "Caldari State"};
    TCorporation corporation{1000002, "Alpha Corp", &faction};
    online.OpenCorporationPage(&corporation);
    online.OpenFactionPage(corporation.Faction);
    online.OpenCorporationPage(nullptr);
    online.OpenFactionPage(nullptr);
    online.OpenSupportPage(); // no maker site by default
    web.MakerSite = "https://maker.example/";
    web.CorporationPage = "https://corps.example/show?id=%d";
    online.OpenSupportPage();
    online.OpenCorporationPage(&corporation);
    QCOMPARE(browser.Opened, QStringList({"https://zkillboard.com/corporation/1000002/",
                                          "https://zkillboard.com/faction/500001/",
                                          "https://maker.example/eve/support_map.php",
                                          "https://corps.example/show?id=1000002"}));
    QCOMPARE(dialogs.Texts,
             QStringList({"no corporation found", "no faction found",
                          "no web address is configured for the support page (corvane.cfg, "
                          "section [web])"}));
}

void TestOnline::MainWindowStartUpCheck_data()
{
    QTest::addColumn<QByteArray>("application"); // lines of [application] in corvane.cfg
    QTest::addColumn<bool>("requests");
    QTest::newRow("check on") << QByteArray("CheckForUpdateStartup=1\r\n") << true;
    QTest::newRow("check off") << QByteArray("CheckForUpdateStartup=0\r\n") << false;
}

// The main form reads corvane.cfg from the folder named by CORVANE_HOME. The server also answers
// "/", and with the check on, the expected requests are "/" followed by the start-up check. With
// the check off, a manual check is the only request.
void TestOnline::MainWindowStartUpCheck()
{
    QFETCH(QByteArray, application);
    QFETCH(bool, requests);
    TLocalHTTPServer server;
    server.Answers[CheckPath] = TLocalHTTPServer::Answer(200, "OK", "latestversion=99.1\n");
    server.Answers["/"] = TLocalHTTPServer::Answer(200, "OK", "welcome");
    QTemporaryDir dir;
    QVERIFY(MakeUniverseFolder(dir.path(), "universe_map.sql", QString()));
    QVERIFY(WriteFileBytes(dir.filePath("corvane.cfg"),
                           "[application]\r\n" + application +
                               "UpdateServer=" + server.Base().toUtf8() + "\r\n"));
    qputenv("CORVANE_HOME", dir.path().toUtf8());
    TDialogAnswers dialogs;
    // Answering No to every question means nothing is opened in the browser during start-up.
    dialogs.Answer = TDialogResult::No;
    {
        TMainForm form;
        form.show();
        form.StartUp();
        // Help: "Support Us!" and the check; the support button ends the tool bar.
        QMenu* help = form.findChild<QMenu*>("HelpMenu");
        QVERIFY(help);
        QStringList titles;
        for (const QAction* entry : form.menuBar()->actions())
            titles << entry->text().remove('&');
        // The last two menus on the menu bar are Help and Debug, with the accelerator ampersands
        // removed before comparing.
        QCOMPARE(titles.mid(titles.size() - 2), QStringList({"Help", "Debug"}));
        QCOMPARE(help->actions(),
                 QList<QAction*>({form.Controls().acAbout, form.Controls().acSupportUs,
                                  form.Controls().acCheckUpdate}));
        QCOMPARE(form.Controls().ToolBar->actions().last(), form.Controls().acSupportUs);
        QCOMPARE(form.Controls().acSupportUs->toolTip(), "support Quillon by donating ISK");
        // The system inspector's "Browse To" opens the pages.
        TBrowserCatcher browser;
        // Emits the inspector's signals directly; the main form must route them to the online
        // services, which open the default pages.
        Q_EMIT form.Controls().SystemProps->CorporationPageRequested(
            form.Model()->Universe().CorporationByID(1000002));
        Q_EMIT form.Controls().SystemProps->FactionPageRequested(
            form.Model()->Universe().CorporationByID(1000002)->Faction);
        QCOMPARE(browser.Opened, QStringList({"https://zkillboard.com/corporation/1000002/",
                                              "https://zkillboard.com/faction/500001/"}));
        const auto asked = [&dialogs] {
            return !dialogs.Texts.filter("a newer version (99.1)").isEmpty();
        };
        if (requests) {
            QTRY_VERIFY_WITH_TIMEOUT(asked(), 10000);
            QCOMPARE(server.Requests,
                     QList<QByteArray>(
                         {"/", CheckPath + "?version=" + OwnVersion().toUtf8() + "&start=true"}));
        } else {
            // Nothing was asked at start-up: a check the player starts is
            // the first and only request the server sees.
            form.Controls().acCheckUpdate->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(asked(), 10000);
            QCOMPARE(server.Requests,
                     QList<QByteArray>({CheckPath + "?version=" + OwnVersion().toUtf8()}));
        }
        form.close();
    }
    // After the form is destroyed, corvane.cfg still has the test's update server and has gained a
    // [web] section with the default corporation page and an empty MakerSite.
    const QByteArray settings = ReadFileBytes(dir.filePath("corvane.cfg"));
    QVERIFY(settings.contains("UpdateServer=" + server.Base().toUtf8() + "\r\n"));
    QVERIFY(settings.contains("[web]\r\nCorporationPage=https://zkillboard.com/corporation/%d/"));
    QVERIFY(settings.contains("MakerSite=\r\n"));
}

QTEST_MAIN(TestOnline)
#include "tst_online.moc"
