// The sign-in's pieces without a network: the PKCE challenge (the example of
// RFC 7636), the sign-in page's address, the settings, and every check of an
// access token against tokens signed by a key of the test's own.
#include "net/signon.h"

#include "fakegameserver.h"
#include "library/inifile.h"

#include <QTemporaryDir>
#include <QTest>

class TestSignOn : public QObject {
    Q_OBJECT
private slots:
    void PkceChallenge();
    void AuthorizeAddress();
    void SettingsRoundTrip();
    void TokenChecks_data();
    void TokenChecks();
    void TamperedTokens_data();
    void TamperedTokens();
};

void TestSignOn::PkceChallenge()
{
    // A fixed verifier must give exactly this challenge, which pins ChallengeOf's output byte for
    // byte without relying on Make's randomness.
    QCOMPARE(TPkce::ChallengeOf("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
             QByteArray("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const TPkce a = TPkce::Make();
    const TPkce b = TPkce::Make();
    // Every fresh verifier is 43 characters long, and two calls to Make must give different
    // verifiers or the next check fails.
    QCOMPARE(a.Verifier.size(), 43);
    QVERIFY(a.Verifier != b.Verifier);
    QCOMPARE(a.Challenge, TPkce::ChallengeOf(a.Verifier));
    // The verifier must hold no '=', '+' or '/', so it can be carried as it is in an address
    // query.
    QVERIFY(!a.Verifier.contains('=') && !a.Verifier.contains('+') && !a.Verifier.contains('/'));
}

void TestSignOn::AuthorizeAddress()
{
    TEsiSettings s;
    // The '&' in the client id shows that the value is escaped and stays one parameter instead of
    // splitting the query.
    s.ClientId = QStringLiteral("abc&def");
    s.CallbackPort = 8123;
    // The trailing slash on the base must not double up: the path must still come out as
    // /v2/oauth/authorize.
    s.SsoBase = QStringLiteral("https://login.example.org/");
    const QUrl url(AuthorizeURL(s, "st4te", "ch-all"));
    QCOMPARE(url.host(), QStringLiteral("login.example.org"));
    QCOMPARE(url.path(), QStringLiteral("/v2/oauth/authorize"));
    const QUrlQuery q(url);
    QCOMPARE(q.queryItemValue("response_type"), QStringLiteral("code"));
    QCOMPARE(q.queryItemValue("client_id", QUrl::FullyDecoded), QStringLiteral("abc&def"));
    QCOMPARE(q.queryItemValue("redirect_uri", QUrl::FullyDecoded),
             QStringLiteral("http://127.0.0.1:8123/callback"));
    // Compared fully decoded, so how the spaces between the scopes are encoded does not matter,
    // only that EsiScopes are joined by single spaces.
    QCOMPARE(q.queryItemValue("scope", QUrl::FullyDecoded), EsiScopes().join(' '));
    QCOMPARE(q.queryItemValue("state"), QStringLiteral("st4te"));
    QCOMPARE(q.queryItemValue("code_challenge"), QStringLiteral("ch-all"));
    QCOMPARE(q.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
    // A base with a javascript: scheme gives an empty string rather than an address, so callers
    // must treat an empty result as a refusal.
    s.SsoBase = QStringLiteral("javascript:alert(1)");
    QVERIFY(AuthorizeURL(s, "s", "c").isEmpty());
}

void TestSignOn::SettingsRoundTrip()
{
    // The temporary folder and the settings file in it are removed when dir goes out of scope at
    // the end of the test.
    QTemporaryDir dir;
    const QString file = dir.filePath("corvane.cfg");
    {
        TIniFile ini(file);
        const TEsiSettings defaults = ReadEsiSettings(ini);
        QVERIFY(defaults.ClientId.isEmpty()); // nothing is requested until the user sets one
        QCOMPARE(defaults.SsoBase, QStringLiteral("https://login.eveonline.com"));
        // With no port stored, the callback address uses the default port 8735.
        QCOMPARE(defaults.CallbackURL(), QStringLiteral("http://127.0.0.1:8735/callback"));
        TEsiSettings s;
        s.ClientId = "client-1";
        s.CallbackPort = 9001;
        s.SsoBase = "http://127.0.0.1:1";
        s.EsiBase = "http://127.0.0.1:2";
        WriteEsiSettings(ini, s);
        // Contact is written directly into the esi section, not through WriteEsiSettings, and must
        // still be read back by ReadEsiSettings.
        ini.WriteString("esi", "Contact", "me@example.org");
        ini.UpdateFile();
    }
    // Each field written above must come back unchanged through a new TIniFile on the same path.
    const TEsiSettings back = ReadEsiSettings(TIniFile(file));
    QCOMPARE(back.ClientId, QStringLiteral("client-1"));
    QCOMPARE(back.CallbackPort, 9001);
    QCOMPARE(back.SsoBase, QStringLiteral("http://127.0.0.1:1"));
    QCOMPARE(back.EsiBase, QStringLiteral("http://127.0.0.1:2"));
    QCOMPARE(back.Contact, QStringLiteral("me@example.org"));
    {
        TIniFile ini(file);
        // 99999 is above the largest TCP port, 65535, so the reader must fall back to the default
        // 8735, as checked below.
        ini.WriteString("esi", "CallbackPort", "99999");
        // With Contact removed, ReadEsiSettings fills it with "client_id " followed by the stored
        // client id, here "client-1".
        ini.DeleteKey("esi", "Contact");
        ini.UpdateFile();
    }
    const TEsiSettings bad = ReadEsiSettings(TIniFile(file));
    QCOMPARE(bad.CallbackPort, 8735);
    QCOMPARE(bad.Contact, QStringLiteral("client_id client-1"));
}

void TestSignOn::TokenChecks_data()
{
    QTest::addColumn<QString>("issuer");       // "" = the server's base address
    QTest::addColumn<QStringList>("audience"); // empty = client id and "EVE Online"
    QTest::addColumn<int>("expiresIn");
    QTest::addColumn<bool>("otherKey");
    QTest::addColumn<QString>("error"); // start of the error; empty = accepted

    QTest::newRow("valid") << "" << QStringList() << 600 << false << "";
    // "host" and "slash" are markers that TokenChecks turns into forms of the server's own base.
    // Both forms must still be accepted as the expected issuer.
    QTest::newRow("issuer as host only") << "host" << QStringList() << 600 << false << "";
    QTest::newRow("issuer with trailing slash") << "slash" << QStringList() << 600 << false << "";
    QTest::newRow("other issuer") << "https://login.example.org" << QStringList() << 600 << false
                                  << "the access token comes from another issuer";
    // The audience must hold both the client id and "EVE Online". A token that lacks either one
    // gets the same error.
    QTest::newRow("audience without the game") << "" << QStringList{"test-client"} << 600 << false
                                               << "the access token is meant for another audience";
    QTest::newRow("other client") << "" << QStringList{"other", "EVE Online"} << 600 << false
                                  << "the access token is meant for another audience";
    // A negative ExpiresIn gives a token whose expiry lies 5 seconds before the time passed to the
    // check.
    QTest::newRow("expired") << "" << QStringList() << -5 << false
                             << "the access token has expired";
    // The token is signed with a key other than the one in server.Keys(), so it differs from the
    // valid row only in its signature.
    QTest::newRow("signed by another key")
        << "" << QStringList() << 600 << true << "the access token's signature is not valid";
}

void TestSignOn::TokenChecks()
{
    QFETCH(QString, issuer);
    QFETCH(QStringList, audience);
    QFETCH(int, expiresIn);
    QFETCH(bool, otherKey);
    QFETCH(QString, error);
    TFakeGameServer server;
    // Turns the marker rows into issuer forms. Any other non-empty text is used as the issuer as
    // it stands, and an empty one leaves server.Issuer untouched.
    if (issuer == "host")
        server.Issuer = server.Base().mid(QStringLiteral("http://").size());
    else if (issuer == "slash")
        server.Issuer = server.Base() + '/';
    else if (!issuer.isEmpty())
        server.Issuer = issuer;
    server.Audience = audience;
    server.ExpiresIn = expiresIn;
    server.SignWithOtherKey = otherKey;
    TTokenClaims claims;
    // The time is passed in, so expiry is judged against the test's clock. An empty result means
    // the token was accepted.
    const QString problem =
        ValidateAccessToken(server.MakeToken(), server.Keys(), server.Base(), server.ClientId,
                            QDateTime::currentSecsSinceEpoch(), claims);
    if (error.isEmpty()) {
        QCOMPARE(problem, QString());
        // These values must match what TFakeGameServer puts into its tokens, which shows that
        // claims are filled from the accepted payload.
        QCOMPARE(claims.CharacterId, 90000001);
        QCOMPARE(claims.Name, QStringLiteral("Test Pilot"));
        QVERIFY(claims.Scopes.contains("esi-ui.write_waypoint.v1"));
    } else {
        // Only the start of the message is compared, so detail may follow it. The full text is
        // printed if the check fails.
        QVERIFY2(problem.startsWith(error), qPrintable(problem));
        // A refused token must leave CharacterId at 0, so a caller cannot act on a partly filled
        // result.
        QCOMPARE(claims.CharacterId, 0);
    }
}

void TestSignOn::TamperedTokens_data()
{
    QTest::addColumn<QByteArray>("change"); // what is done to a valid token
    QTest::addColumn<QString>("error");
    QTest::newRow("payload swapped")
        << QByteArray("payload") << "the access token's signature is not valid";
    QTest::newRow("alg none") << QByteArray("none") << "the access token is not signed RS256";
    QTest::newRow("two parts") << QByteArray("cut") << "the access token is not a JWT";
    QTest::newRow("junk") << QByteArray("junk") << "the access token cannot be read";
    QTest::newRow("unknown key id")
        << QByteArray("kid") << "the sign-in server publishes no RSA key";
}

void TestSignOn::TamperedTokens()
{
    QFETCH(QByteArray, change);
    QFETCH(QString, error);
    TFakeGameServer server;
    // The token splits on '.' into its header, payload and signature parts.
    QList<QByteArray> parts = server.MakeToken().split('.');
    // Writes a JSON object the way a JWT part is written: compact JSON, then Base64Url.
    const auto json = [](const QJsonObject& o) {
        return Base64Url(QJsonDocument(o).toJson(QJsonDocument::Compact));
    };
    if (change == "payload") {
        // The second token is validly signed, but only its payload is taken; the first token's
        // signature does not cover it.
        server.CharacterId = 90000002; // a valid signature of another payload
        parts[1] = server.MakeToken().split('.')[1];
    } else if (change == "none") {
        // The header claims no algorithm and the signature is emptied. The token must be refused
        // for its algorithm, not accepted as unsigned.
        parts[0] = json({{"alg", "none"}, {"typ", "JWT"}});
        parts[2].clear();
    } else if (change == "cut") {
        // Dropping the signature leaves two parts, which fails the JWT shape check.
        parts.removeLast();
    } else if (change == "junk") {
        // "!!!" is not Base64Url, so the header cannot be decoded.
        parts[0] = "!!!";
    } else if (change == "kid") {
        // A well-formed RS256 header that names a key id absent from server.Keys().
        parts[0] = json({{"alg", "RS256"}, {"kid", "another"}});
    }
    TTokenClaims claims;
    const QString problem =
        ValidateAccessToken(parts.join('.'), server.Keys(), server.Base(), server.ClientId,
                            QDateTime::currentSecsSinceEpoch(), claims);
    QVERIFY2(problem.startsWith(error), qPrintable(problem));
    // Every tampered form must leave the claims unfilled.
    QCOMPARE(claims.CharacterId, 0);
}

QTEST_GUILESS_MAIN(TestSignOn)
#include "tst_signon.moc"
