#pragma once
// The pieces of the game's single sign-on that need no network: the
// settings in [esi] of corvane.cfg, the PKCE verifier and challenge, the
// address of the sign-in page, and the checks of an access token (a JWT
// signed RS256 with one of the keys the sign-in server publishes).
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>

class TIniFile;

// [esi] of corvane.cfg.
struct TEsiSettings {
    // The application's client id, registered by the user; empty: nothing is
    // requested.
    QString ClientId;
    // The port of the sign-in answer: http://127.0.0.1:<port>/callback.
    int CallbackPort = 8735;
    QString SsoBase = QStringLiteral("https://login.eveonline.com");
    QString EsiBase = QStringLiteral("https://esi.evetech.net/latest");
    // The contact named in the User-Agent of every call; empty: the client id.
    QString Contact;

    QString CallbackURL() const;
};
TEsiSettings ReadEsiSettings(const TIniFile& Ini);
void WriteEsiSettings(TIniFile& Ini, const TEsiSettings& Settings);

// The scopes every sign-in asks for: location, online state and ship, jump
// fatigue, and writing autopilot waypoints.
QStringList EsiScopes();

// Base64url without padding.
QByteArray Base64Url(const QByteArray& Bytes);
// Random bytes from the system's secure source, as base64url.
QByteArray RandomToken(int Bytes);

// The proof key of one sign-in: a random verifier and its S256 challenge.
struct TPkce {
    QByteArray Verifier;
    QByteArray Challenge;
    static TPkce Make();
    static QByteArray ChallengeOf(const QByteArray& Verifier);
};

// <SSO>/v2/oauth/authorize with every parameter percent-encoded.
QString AuthorizeURL(const TEsiSettings& Settings, const QByteArray& State,
                     const QByteArray& Challenge);
// <SSO>/v2/oauth/token, <SSO>/oauth/jwks, <SSO>/v2/oauth/revoke.
QString SsoURL(const TEsiSettings& Settings, const char* Path);

// What a valid access token says.
struct TTokenClaims {
    qint64 CharacterId = 0;
    QString Name;
    QStringList Scopes;
    qint64 Expires = 0; // seconds since the epoch
};

// Checks Token against the key set (the JSON of <SSO>/oauth/jwks): an RS256
// signature by one of its RSA keys (by "kid" when the token names one), the
// issuer (the sign-in base address, or its host alone), the audience (must
// hold ClientId and "EVE Online"), the expiry (against Now, seconds since
// the epoch), and a subject "CHARACTER:EVE:<id>".  Returns an empty text and
// fills Claims when every check passes, else says which one failed.
QString ValidateAccessToken(const QByteArray& Token, const QJsonObject& Keys,
                            const QString& SsoBase, const QString& ClientId, qint64 Now,
                            TTokenClaims& Claims);
