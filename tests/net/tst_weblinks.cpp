// The addresses built for the update check, the web pages and the implant
// reports, and what the update server's answers are taken to mean.
#include "net/httpworker.h"
#include "net/weblinks.h"

#include <QTest>
#include <QUrlQuery>

class TestWebLinks : public QObject {
    Q_OBJECT
private slots:
    void Addresses_data();
    void Addresses();
    void UserTextStaysInItsParameter_data();
    void UserTextStaysInItsParameter();
    void UpdateAnswers_data();
    void UpdateAnswers();
};

void TestWebLinks::Addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    // All update-check rows share this server address, with or without a trailing slash.
    const QString server = "https://updates.example.org";
    // An automatic check adds start=true; a manual check leaves the parameter out.
    QTest::newRow("automatic check")
        << UpdateCheckURL(server, "0.1.0", true)
        << "https://updates.example.org/home/vorel/files/version_map.php?version=0.1.0&start=true";
    // A trailing slash on the server is dropped before the fixed path is added.
    QTest::newRow("manual check")
        << UpdateCheckURL(server + "/", "0.1.0", false)
        << "https://updates.example.org/home/vorel/files/version_map.php?version=0.1.0";
    // Several trailing slashes are dropped, while the folder under the host is kept.
    QTest::newRow("server under a folder")
        << UpdateCheckURL("http://h.example/eve//", "1.2", false)
        << "http://h.example/eve/home/vorel/files/version_map.php?version=1.2";
    // An empty server, or one that is not http or https, gives an empty address, which callers
    // must read as "no check".
    QTest::newRow("no server") << UpdateCheckURL("", "0.1.0", true) << "";
    QTest::newRow("server not a web address") << UpdateCheckURL("ftp://h.example", "1", true) << "";
    // The spaces around the address are trimmed, and the result gains the root '/'.
    QTest::newRow("home page") << UpdateHomeURL(" https://h.example ") << "https://h.example/";
    // PageURL puts the id into the default page pattern from TWebSettings.
    QTest::newRow("corporation page") << PageURL(TWebSettings().CorporationPage, 1000002)
                                      << "https://zkillboard.com/corporation/1000002/";
    QTest::newRow("faction page") << PageURL(TWebSettings().FactionPage, 500001)
                                  << "https://zkillboard.com/faction/500001/";
    // A pattern with a javascript: scheme gives an empty string rather than a page.
    QTest::newRow("page pattern of another kind") << PageURL("javascript:alert(%d)", 1) << "";
    QTest::newRow("support page") << SupportPageURL("https://maker.example")
                                  << "https://maker.example/eve/support_map.php";
    QTest::newRow("no maker site") << SupportPageURL("") << "";
    // The fields go out as type, corp, level, ID, check, name and bonus. The empty name is left
    // out, and the bonus is percent-encoded, so the space becomes %20 and '%' becomes %25.
    TImplantReport known{1, 1000002, 4, 10, "0A1B2C3D", "", "Agility 2%"};
    QTest::newRow("known implant")
        << ImplantReportURL("https://maker.example", known)
        << "https://maker.example/eve/submitImplant.php"
           "?corp=1000002&type=1&level=4&ID=10&check=0A1B2C3D&bonus=Agility%202%25";
    // With ID 0 the ID parameter is left out. The name is sent with '&' turned into '+', and bonus
    // is sent even when it is empty.
    TImplantReport unknown{2, 1000003, 2, 0, "E1E01001", "Memory & More", ""};
    QTest::newRow("unknown implant, & becomes +")
        << ImplantReportURL("https://maker.example", unknown)
        << "https://maker.example/eve/submitImplant.php"
           "?corp=1000003&type=2&level=2&check=E1E01001&name=Memory%20%2B%20More&bonus=";
    // With type 3 and level 0, only corp, type, ID and check are sent.
    TImplantReport doubted{3, 1000002, 0, 10, "0A1B2C3D", "", ""};
    QTest::newRow("offer doubted") << ImplantReportURL("https://maker.example", doubted)
                                   << "https://maker.example/eve/submitImplant.php"
                                      "?corp=1000002&type=3&ID=10&check=0A1B2C3D";
    QTest::newRow("report without maker site") << ImplantReportURL("", doubted) << "";
}

void TestWebLinks::Addresses()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    // Each address is built in the data function, so the test only compares the two strings.
    QCOMPARE(address, expected);
}

void TestWebLinks::UserTextStaysInItsParameter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("arrives"); // what the server reads back
    // An '&' in user text arrives as '+', so it cannot start a new parameter. In the next row, the
    // smuggled type and ID therefore stay inside the name.
    QTest::newRow("ampersand") << "a&b"
                               << "a+b";
    QTest::newRow("parameter smuggled") << "x&type=3&ID=1"
                                        << "x+type=3+ID=1";
    // '#' and '?' must stay inside the value without starting a fragment or a second query.
    QTest::newRow("fragment") << "a#b"
                              << "a#b";
    QTest::newRow("question mark") << "what?now"
                                   << "what?now";
    QTest::newRow("spaces and quotes") << " \"quoted\" 'single' "
                                       << " \"quoted\" 'single' ";
    // '%' and '+' arrive as they were, so the text is encoded once and '+' is not read back as a
    // space.
    QTest::newRow("percent and plus") << "5%+1"
                                      << "5%+1";
    QTest::newRow("letters beyond ASCII") << "Größe Ωmega 日本"
                                          << "Größe Ωmega 日本";
    QTest::newRow("line break") << "a\r\nb"
                                << "a\r\nb";
}

void TestWebLinks::UserTextStaysInItsParameter()
{
    QFETCH(QString, text);
    QFETCH(QString, arrives);
    // The same text goes into both name and bonus. Type 2 with ID 0 matches the unknown-implant
    // row, so both parameters are sent.
    TImplantReport report{2, 7, 1, 0, "CHECK", text, text};
    // In StrictMode, a character left unencoded where it is not allowed makes the address invalid.
    const QUrl url(ImplantReportURL("https://maker.example", report), QUrl::StrictMode);
    QVERIFY(url.isValid());
    QCOMPARE(url.host(), "maker.example");
    QCOMPARE(url.path(), "/eve/submitImplant.php");
    // A null fragment shows that no '#' escaped from the query.
    QVERIFY(url.fragment().isNull());
    const QUrlQuery query(url);
    // Exactly six items are expected: corp, type, level, check, name and bonus, with ID 0 left
    // out. Any other count means the user text split a parameter.
    QCOMPARE(query.queryItems().size(), 6);
    QCOMPARE(query.queryItemValue("type"), "2");
    QCOMPARE(query.queryItemValue("name", QUrl::FullyDecoded), arrives);
    QCOMPARE(query.queryItemValue("bonus", QUrl::FullyDecoded), arrives);
}

void TestWebLinks::UpdateAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<bool>("locationAllowed");
    // The verdict kinds are cast to int so they can be data columns.
    const int failed = TUpdateVerdict::Failed, newer = TUpdateVerdict::Newer,
              current = TUpdateVerdict::UpToDate;
    // The program's own version is 0.6.0 in every row.
    QTest::newRow("same version") << 0 << "latestversion=0.6.0\nlocation=https://d.example/x"
                                  << current << "0.6.0" << false;
    // CRLF line ends and spaces around the location are accepted; the trimming is checked at the
    // end of UpdateAnswers.
    QTest::newRow("newer version") << 0 << "latestversion=0.7\r\nlocation= https://d.example/x \r\n"
                                   << newer << "0.7" << true;
    QTest::newRow("older version") << 0 << "latestversion=0.5.9.9" << current << "0.5.9.9" << false;
    // Lines without a key are ignored, keys match in any case, and spaces around '=' are allowed.
    QTest::newRow("keys in any case, other lines ignored")
        << 0 << "<html>\nLatestVersion = 1.0\nnoise\nLOCATION=http://d.example/\n"
        << newer << "1.0" << true;
    // The first latestversion wins. With no location line, LocationAllowed stays false.
    QTest::newRow("first of repeated keys")
        << 0 << "latestversion=1.0\nlatestversion=0.1" << newer << "1.0" << false;
    QTest::newRow("no version is a failed check")
        << 0 << "location=https://d.example/" << failed << "" << false;
    QTest::newRow("empty answer") << 0 << "" << failed << "" << false;
    // A blank version leaves LatestVersion empty, whereas an unreadable or negative one keeps its
    // raw text.
    QTest::newRow("blank version") << 0 << "latestversion= \nlocation=x" << failed << "" << false;
    QTest::newRow("unreadable version") << 0 << "latestversion=1.x" << failed << "1.x" << false;
    QTest::newRow("negative part") << 0 << "latestversion=-1.0" << failed << "-1.0" << false;
    // 1315 is the status the HTTP worker reports for a failed request. Whatever the body says, the
    // verdict fails and LatestVersion stays empty.
    QTest::newRow("request failed") << 1315 << "latestversion=9.9" << failed << "" << false;
    // 405 is the status of a refused duplicate request, and it also fails the check.
    QTest::newRow("refused duplicate") << 405 << "create: not allowed" << failed << "" << false;
    // A newer version is still reported when the download address is refused. LocationAllowed is
    // false for both file: and javascript:.
    QTest::newRow("download address of another kind")
        << 0 << "latestversion=2.0\nlocation=file:///bin/sh" << newer << "2.0" << false;
    QTest::newRow("download address that runs script")
        << 0 << "latestversion=2.0\nlocation=javascript:alert(1)" << newer << "2.0" << false;
}

void TestWebLinks::UpdateAnswers()
{
    QFETCH(int, status);
    QFETCH(QString, answer);
    QFETCH(int, kind);
    QFETCH(QString, latest);
    QFETCH(bool, locationAllowed);
    // The program's own version is fixed at "0.6.0", so the rows do not depend on the build's
    // version.
    const TUpdateVerdict verdict = EvaluateUpdateAnswer(status, answer, "0.6.0");
    QCOMPARE(int(verdict.Kind), kind);
    QCOMPARE(verdict.LatestVersion, latest);
    QCOMPARE(verdict.LocationAllowed, locationAllowed);
    // A failed check says why, unless the request itself failed (the worker
    // gives that reason).
    QCOMPARE(verdict.Problem.isEmpty(), kind != TUpdateVerdict::Failed || status == 1315);
    // An allowed location must already be trimmed, as in the "newer version" row.
    if (locationAllowed)
        QCOMPARE(verdict.Location, verdict.Location.trimmed());
}

QTEST_GUILESS_MAIN(TestWebLinks)
#include "tst_weblinks.moc"
