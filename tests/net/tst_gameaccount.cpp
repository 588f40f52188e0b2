// The whole sign-in against the fake sign-in server, with a "browser" that
// follows the sign-in page's redirect to our callback listener: the answer's
// checks, junk and repeated callbacks, refreshing an expired token (once for
// all who wait), a refused refresh, and signing out; and a call with the
// token: the character's jump fatigue, with answers that are not one.  Run by with-keyring.sh
// the refresh tokens go to a private keyring; without it, they live for the
// session only.
#include "net/gameaccount.h"
#include "net/gamecalls.h"

#include "fakegameserver.h"
#include "library/inifile.h"
#include "net/tokenstore.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// with-keyring.sh sets CORVANE_TEST_KEYRING to 1. Otherwise the store keeps tokens for the session
// only.
bool KeyringRuns()
{
    return qEnvironmentVariableIntValue("CORVANE_TEST_KEYRING") == 1;
}

// A fake sign-in server, a program folder and a signed-out account.
struct TSetting {
    // Members are built in declared order, so the server and the folder exist before the account.
    TFakeGameServer Server;
    QTemporaryDir Dir;
    TTokenStore Store{KeyringRuns()};
    std::unique_ptr<TGameAccount> Account;
    TSetting()
    {
        TIniFile ini(Dir.filePath("corvane.cfg"));
        // The settings point the account at this fake server.
        WriteEsiSettings(ini, Server.Settings(FreePort()));
        ini.UpdateFile();
        // The account is made after corvane.cfg is written, since it is given that file.
        Account = std::make_unique<TGameAccount>(Dir.filePath("corvane.cfg"), Store);
    }
    // Signs in as the browser would; the message of SignInFailed, or empty.
    QString SignIn()
    {
        // The spies are made before BeginSignIn, so an outcome that comes quickly is not missed.
        QSignalSpy in(Account.get(), &TGameAccount::SignedIn);
        QSignalSpy failed(Account.get(), &TGameAccount::SignInFailed);
        QString error;
        // An empty URL means the sign-in never began, and error says why.
        const QString url = Account->BeginSignIn(&error);
        if (url.isEmpty())
            return error;
        Browse(url);
        // Either signal ends the wait; neither within 15 s gives "no outcome".
        if (!QTest::qWaitFor([&] { return in.size() + failed.size() > 0; }, 15000))
            return QStringLiteral("no outcome");
        // The message is the first argument of the first SignInFailed.
        return failed.isEmpty() ? QString() : failed.first().first().toString();
    }
    // Reads the stored refresh token through the store's callback. The result is empty when none
    // is stored or the store does not answer within 10 s.
    QString StoredToken(qint64 Id)
    {
        QString out;
        bool done = false;
        Store.Read(Id, [&](const QString& Token, const QString&) {
            out = Token;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qWarning("the store did not answer");
        return out;
    }
    // Returns the access token and an error text, or "no answer" after 15 s.
    QPair<QByteArray, QString> Token(qint64 Id)
    {
        QPair<QByteArray, QString> out;
        bool done = false;
        Account->AccessToken(Id, [&](const QByteArray& T, const QString& E) {
            out = {T, E};
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 15000))
            out.second = QStringLiteral("no answer");
        return out;
    }
};

} // namespace

class TestGameAccount : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void SignInDance();
    void SignInRefused_data();
    void SignInRefused();
    void JunkAndRepeatedCallbacks();
    void ExpiredTokenRefreshedOnce();
    void RefusedRefreshAsksToSignInAgain();
    void SignOutRevokesAndForgets();
    void JumpFatigue_data();
    void JumpFatigue();
};

void TestGameAccount::initTestCase()
{
    qInfo("secret store: %s", KeyringRuns() ? "a private keyring" : "none (session only)");
}

void TestGameAccount::init()
{
    // The keyring outlives each case: every case starts signed out.
    TTokenStore store(KeyringRuns());
    bool done = false;
    // Any token of the test character left by an earlier case is removed before the case starts.
    store.Remove(90000001, [&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
}

void TestGameAccount::SignInDance()
{
    TSetting s;
    QSignalSpy in(s.Account.get(), &TGameAccount::SignedIn);
    QCOMPARE(s.SignIn(), QString());
    // SignedIn's second argument is a warning. It is empty when the keyring kept the token, and
    // set when the token is kept for the session only.
    QCOMPARE(in.first().at(1).toString().isEmpty(), KeyringRuns()); // warned when session-only
    QCOMPARE(s.Account->Characters().size(), 1);
    QCOMPARE(s.Account->Characters().first().Name, QStringLiteral("Test Pilot"));
    // Once signed in, the account is no longer signing in.
    QVERIFY(!s.Account->SigningIn());

    // The code went with its verifier; the refresh token is in the store,
    // never in corvane.cfg.
    const QList<TFakeRequest> posts = s.Server.Matching("/v2/oauth/token");
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().Form().queryItemValue("grant_type"),
             QStringLiteral("authorization_code"));
    // The code is exchanged together with a verifier 43 characters long.
    QCOMPARE(posts.first().Form().queryItemValue("code_verifier").size(), 43);
    // The store holds exactly the refresh token the server last issued.
    QCOMPARE(s.StoredToken(90000001).toLatin1(), s.Server.LiveRefreshTokens.first());
    QFile cfg(s.Dir.filePath("corvane.cfg"));
    QVERIFY(cfg.open(QIODevice::ReadOnly));
    const QByteArray text = cfg.readAll();
    QVERIFY(text.contains("Character.90000001=Test Pilot"));
    // corvane.cfg keeps the character's name but not its token.
    QVERIFY(!text.contains(s.Server.LiveRefreshTokens.first()));

    // A fresh token is handed out without asking the server; the character
    // list comes back with a new account object.
    QVERIFY(!s.Token(90000001).first.isEmpty());
    // A token still fresh is handed out without another token request.
    QCOMPARE(s.Server.Matching("/v2/oauth/token").size(), 1);
    TGameAccount again(s.Dir.filePath("corvane.cfg"), s.Store);
    // The new account reads the character from corvane.cfg, and the lookup ignores case.
    QCOMPARE(again.FindCharacter("test pilot")->Id, 90000001);
}

void TestGameAccount::SignInRefused_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // Each row sets one fault and gives the start of the expected error.
    QTest::newRow("wrong state") << "state"
                                 << "The sign-in answer does not belong to this sign-in";
    QTest::newRow("bad signature") << "signature"
                                   << "Sign-in failed: the access token's signature is not valid";
    QTest::newRow("wrong issuer") << "issuer"
                                  << "Sign-in failed: the access token comes from another issuer";
    QTest::newRow("wrong audience")
        << "audience"
        << "Sign-in failed: the access token is meant for another audience";
    // The client row clears the client id, so the sign-in cannot begin.
    QTest::newRow("no client id") << "client"
                                  << "No client id is set";
    // In the port row another socket holds the callback port first.
    QTest::newRow("port taken") << "port"
                                << "Cannot listen on 127.0.0.1 port";
}

void TestGameAccount::SignInRefused()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TSetting s;
    // squatter lives for the whole case, so it keeps the port through the sign-in.
    QTcpServer squatter;
    if (fault == "state")
        s.Server.StateOverride = "forged";
    else if (fault == "signature")
        s.Server.SignWithOtherKey = true;
    else if (fault == "issuer")
        s.Server.Issuer = "https://login.example.org";
    else if (fault == "audience")
        s.Server.Audience = {"someone-else", "EVE Online"};
    // The settings are set again in every row; only the client and port rows change them.
    TEsiSettings settings = s.Account->Settings();
    if (fault == "client")
        settings.ClientId.clear();
    if (fault == "port")
        squatter.listen(QHostAddress::LocalHost, quint16(settings.CallbackPort));
    QVERIFY(s.Account->SetSettings(settings));
    const QString error = s.SignIn();
    // The error must begin with the expected message, and nothing may be stored.
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QVERIFY(s.Account->Characters().isEmpty());
    QVERIFY(s.StoredToken(90000001).isEmpty());
    if (fault == "state")
        QVERIFY(s.Server.Matching("/v2/oauth/token").isEmpty()); // the code was not even used
}

void TestGameAccount::JunkAndRepeatedCallbacks()
{
    TSetting s;
    QSignalSpy in(s.Account.get(), &TGameAccount::SignedIn);
    QSignalSpy failed(s.Account.get(), &TGameAccount::SignInFailed);
    QString error;
    const QString url = s.Account->BeginSignIn(&error);
    const QString callback = s.Account->Settings().CallbackURL();
    // Junk is refused and the listener goes on waiting.
    QCOMPARE(Browse(callback.left(callback.lastIndexOf('/')) + "/favicon.ico").first, 404);
    // A callback with no query, or with a code but no state, gets 400.
    QCOMPARE(Browse(callback).first, 400);
    QCOMPARE(Browse(callback + "?code=abc").first, 400);
    {
        QTcpSocket flood;
        flood.connectToHost(QHostAddress::LocalHost, quint16(s.Account->Settings().CallbackPort));
        QVERIFY(flood.waitForConnected(5000));
        // A request line of MaxRequestBytes plus its prefix is over the listener's limit, so it is
        // answered 431 even before the line ends.
        flood.write("GET /callback?" + QByteArray(TCallbackListener::MaxRequestBytes, 'a'));
        // The wait ends on any reply bytes or on the connection closing.
        QTRY_VERIFY_WITH_TIMEOUT(
            flood.bytesAvailable() > 0 || flood.state() != QAbstractSocket::ConnectedState, 10000);
        QVERIFY(flood.readAll().startsWith("HTTP/1.1 431"));
    }
    // After all this junk the account is still waiting for a real answer and has reported no
    // failure.
    QVERIFY(s.Account->SigningIn());
    QVERIFY(failed.isEmpty());

    // The real sign-in page redirects to the callback, and SignedIn follows.
    const QPair<int, QByteArray> page = Browse(url);
    QVERIFY2(page.first == 200, page.second.constData());
    QTRY_COMPARE_WITH_TIMEOUT(in.size(), 1, 15000);
    // The answer again (a reload): nobody listens any more, nothing is sent.
    QVERIFY(Browse(callback + "?code=x&state=y").first != 200);
    // Only one token request was made, for the first answer.
    QCOMPARE(s.Server.Matching("/v2/oauth/token").size(), 1);
    QCOMPARE(in.size(), 1);
    QVERIFY(failed.isEmpty());
}

void TestGameAccount::ExpiredTokenRefreshedOnce()
{
    TSetting s;
    s.Server.ExpiresIn = 30; // inside the minute before expiry: renewed before use
    QCOMPARE(s.SignIn(), QString());
    const QString firstRefresh = s.StoredToken(90000001);
    // From now on tokens last 1200 s, so the refreshed token is not renewed again at once.
    s.Server.ExpiresIn = 1200;
    QList<QPair<QByteArray, QString>> got;
    // All three calls are made before any answer. They wait together on a single refresh.
    for (int i = 0; i < 3; ++i)
        s.Account->AccessToken(
            90000001, [&](const QByteArray& T, const QString& E) { got << qMakePair(T, E); });
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 3, 15000);
    const QList<TFakeRequest> posts = s.Server.Matching("/v2/oauth/token");
    QCOMPARE(posts.size(), 2); // the sign-in and one refresh for all three
    QCOMPARE(posts.last().Form().queryItemValue("grant_type"), QStringLiteral("refresh_token"));
    // The form is URL-encoded, so the refresh token is read fully decoded before it is compared.
    QCOMPARE(posts.last().Form().queryItemValue("refresh_token", QUrl::FullyDecoded), firstRefresh);
    for (const auto& [token, error] : got) {
        QCOMPARE(error, QString());
        // All three callers get the same token and no error.
        QCOMPARE(token, got.first().first);
    }
    // The renewed refresh token replaced the used one.
    QCOMPARE(s.StoredToken(90000001).toLatin1(), s.Server.LiveRefreshTokens.last());
}

void TestGameAccount::RefusedRefreshAsksToSignInAgain()
{
    TSetting s;
    s.Server.ExpiresIn = 30;
    QCOMPARE(s.SignIn(), QString());
    // The next refresh is refused, and the 30 s token is already due for renewal.
    s.Server.RefuseRefresh = true;
    const auto [token, error] = s.Token(90000001);
    QVERIFY(token.isEmpty());
    // The error carries the server's invalid_grant and ends by asking to sign in again.
    QVERIFY2(error.contains("invalid_grant") && error.endsWith("Sign in again."),
             qPrintable(error));
    QVERIFY(s.StoredToken(90000001).isEmpty()); // the refused token is forgotten
}

void TestGameAccount::SignOutRevokesAndForgets()
{
    TSetting s;
    QCOMPARE(s.SignIn(), QString());
    // The token the sign-in stored is the one expected in the revoke request.
    const QByteArray refresh = s.Server.LiveRefreshTokens.first();
    QSignalSpy changed(s.Account.get(), &TGameAccount::CharactersChanged);
    bool done = false;
    s.Account->SignOut(90000001, [&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
    const QList<TFakeRequest> revokes = s.Server.Matching("/v2/oauth/revoke");
    QCOMPARE(revokes.size(), 1);
    QCOMPARE(revokes.first().Form().queryItemValue("token").toLatin1(), refresh);
    QVERIFY(s.Account->Characters().isEmpty());
    // Signing out removes the character and reports the change once.
    QCOMPARE(changed.size(), 1);
    QVERIFY(s.StoredToken(90000001).isEmpty());
    // A new account made from corvane.cfg has no characters either, so the sign-out also reached
    // the file.
    QVERIFY(TGameAccount(s.Dir.filePath("corvane.cfg"), s.Store).Characters().isEmpty());
}

void TestGameAccount::JumpFatigue_data()
{
    // The fatigue answer; %1 is its expiry, %2 a time before now.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("expiresIn");  // seconds from now, for %1
    QTest::addColumn<double>("minutes"); // -1: not read
    QTest::addColumn<QString>("error");
    // All three times are set. Both past times are 600 s before now.
    const QByteArray all = R"({"jump_fatigue_expire_date":"%1","last_jump_date":"%2",)"
                           R"("last_update_date":"%2"})";
    // An expiry 1800 s ahead is 30 minutes left.
    QTest::newRow("ends in half an hour") << all << 1800 << 30.0 << "";
    // An expiry already past leaves 0 minutes.
    QTest::newRow("ended") << all << -300 << 0.0 << "";
    // An object with none of the keys means no fatigue, which is 0 minutes.
    QTest::newRow("no keys: none") << QByteArray("{}") << 0 << 0.0 << "";
    // This expiry has milliseconds and no zone. The expected 10 minutes holds only if such a time
    // is taken as UTC.
    QTest::newRow("milliseconds, no zone")
        << QByteArray(R"({"jump_fatigue_expire_date":"%1"})") << 600 << 10.0 << "";
    // Minutes of -1 mark the rows that must fail with the given error and leave the times unset.
    QTest::newRow("an array") << QByteArray("[]") << 0 << -1.0
                              << "answered something other than the character's fatigue";
    QTest::newRow("a time that is none")
        << QByteArray(R"({"jump_fatigue_expire_date":"soon"})") << 0 << -1.0
        << "jump_fatigue_expire_date as \"soon\", not a time";
    QTest::newRow("a number for a time")
        << QByteArray(R"({"last_jump_date":5})") << 0 << -1.0 << "last_jump_date as 5";
    QTest::newRow("not JSON") << QByteArray("<html>") << 0 << -1.0 << "not JSON";
}

void TestGameAccount::JumpFatigue()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, expiresIn);
    QFETCH(double, minutes);
    QFETCH(QString, error);
    TSetting s;
    QCOMPARE(s.SignIn(), QString());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The data tag picks the row whose time is written without a zone.
    const bool bare = QByteArray(QTest::currentDataTag()).contains("no zone");
    const QString expires = bare ? now.addSecs(expiresIn).toString("yyyy-MM-ddTHH:mm:ss.zzz")
                                 : now.addSecs(expiresIn).toString(Qt::ISODate);
    s.Server.Fatigue = answer;
    // %1 becomes the expiry and %2 a time 600 s before now.
    s.Server.Fatigue.replace("%1", expires.toLatin1())
        .replace("%2", now.addSecs(-600).toString(Qt::ISODate).toLatin1());
    TJumpFatigue read;
    bool done = false;
    // The fatigue is fetched with the account's access token, which the header check below
    // confirms.
    FetchJumpFatigue(*s.Account, 90000001, [&](const TJumpFatigue& F) {
        read = F;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
    const QList<TFakeRequest> asked = s.Server.Matching("/esi/characters/90000001/fatigue/");
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().Headers.value("authorization").startsWith("Bearer "));
    if (minutes < 0) {
        QVERIFY2(read.Error.contains(error), qPrintable(read.Error));
        QVERIFY(!read.Expires.isValid() && !read.LastJump.isValid());
        return;
    }
    QVERIFY2(read.Error.isEmpty(), qPrintable(read.Error));
    // Read a moment after the answer was made.
    const double left = read.MinutesAt(QDateTime::currentDateTimeUtc());
    QVERIFY2(left <= minutes && left > minutes - 0.5, qPrintable(QString::number(left)));
    if (answer.contains("last_jump_date"))
        QCOMPARE(read.LastJump.secsTo(now), 600);
}

QTEST_GUILESS_MAIN(TestGameAccount)
#include "tst_gameaccount.moc"
