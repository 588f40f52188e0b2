/*
 * Supports signing in: it reads and writes the sign-in settings in one ini section, builds the
 * authorization address with a PKCE challenge, and checks an access token without a network call.
 * RandomToken and TPkce use the system random generator and SHA-256, encoded as unpadded
 * base64url. ValidateAccessToken splits a token into header, payload and signature and verifies
 * the RS256 signature with OpenSSL against matching RSA keys from a JWK set. It then checks the
 * issuer, audience, expiry and subject before filling TTokenClaims. It returns an empty text on
 * success and the reason otherwise, and leaves Claims untouched on failure.
 */
#include "net/signon.h"

#include "library/inifile.h"
#include "net/weblinks.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

namespace {

// The ini section that every setting here is read from and written to.
const QString Section = QStringLiteral("esi");

// Decoding is strict: any invalid character sets *Ok to false, and Ok must point to a flag.
QByteArray FromBase64Url(const QByteArray& Text, bool* Ok)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        Text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    *Ok = bool(decoded);
    return decoded.decoded;
}

// A deleter that calls an OpenSSL free function, so each handle below is freed on every return
// path.
template <typename T, void (*Free)(T*)>
struct TFree {
    void operator()(T* p) const { Free(p); }
};
using TKey = std::unique_ptr<EVP_PKEY, TFree<EVP_PKEY, EVP_PKEY_free>>;
using TKeyContext = std::unique_ptr<EVP_PKEY_CTX, TFree<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using TDigestContext = std::unique_ptr<EVP_MD_CTX, TFree<EVP_MD_CTX, EVP_MD_CTX_free>>;
using TParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, TFree<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using TParams = std::unique_ptr<OSSL_PARAM, TFree<OSSL_PARAM, OSSL_PARAM_free>>;
using TNumber = std::unique_ptr<BIGNUM, TFree<BIGNUM, BN_free>>;

// An RSA public key from the modulus and exponent of a JWK (base64url,
// big-endian); null when they are not usable.
TKey RsaKey(const QJsonObject& Jwk)
{
    bool okN = false;
    bool okE = false;
    const QByteArray n = FromBase64Url(Jwk.value("n").toString().toLatin1(), &okN);
    const QByteArray e = FromBase64Url(Jwk.value("e").toString().toLatin1(), &okE);
    // The modulus must be 256 to 1024 bytes, that is 2048 to 8192 bits, and the exponent at most 8
    // bytes.
    if (!okN || !okE || n.size() < 256 || n.size() > 1024 || e.isEmpty() || e.size() > 8)
        return nullptr;
    TNumber bn(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(n.constData()), int(n.size()), nullptr));
    TNumber be(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(e.constData()), int(e.size()), nullptr));
    TParamBuilder builder(OSSL_PARAM_BLD_new());
    // A failed allocation or push gives null; the numbers are freed by their holders either way.
    if (!bn || !be || !builder ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, bn.get()) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, be.get()))
        return nullptr;
    TParams params(OSSL_PARAM_BLD_to_param(builder.get()));
    TKeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
        return nullptr;
    // Ownership of the new key passes to the returned TKey.
    return TKey(key);
}

// True only when both calls return 1; any other value, errors included, counts as not verified.
bool VerifyRs256(EVP_PKEY* Key, const QByteArray& Signed, const QByteArray& Signature)
{
    TDigestContext context(EVP_MD_CTX_new());
    return context &&
           EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, Key) == 1 &&
           EVP_DigestVerify(
               context.get(), reinterpret_cast<const unsigned char*>(Signature.constData()),
               size_t(Signature.size()), reinterpret_cast<const unsigned char*>(Signed.constData()),
               size_t(Signed.size())) == 1;
}

// Trailing slashes are removed, so bases with and without them compare and join alike.
QString TrimmedBase(const QString& Base)
{
    QString base = Base.trimmed();
    while (base.endsWith('/'))
        base.chop(1);
    return base;
}

// A claim that may be one text or an array of texts.
QStringList Texts(const QJsonValue& Value)
{
    QStringList out;
    if (Value.isString())
        out << Value.toString();
    // toArray of a non-array is empty, so a plain string yields one entry and any other value
    // none.
    for (const QJsonValue& item : Value.toArray())
        if (item.isString())
            out << item.toString();
    return out;
}

} // namespace

QString TEsiSettings::CallbackURL() const
{
    // Always plain http on the loopback address; only the port comes from the settings.
    return QStringLiteral("http://127.0.0.1:%1/callback").arg(CallbackPort);
}

TEsiSettings ReadEsiSettings(const TIniFile& Ini)
{
    TEsiSettings s;
    s.ClientId = Ini.ReadString(Section, QStringLiteral("ClientId"), s.ClientId).trimmed();
    s.CallbackPort = Ini.ReadInteger(Section, QStringLiteral("CallbackPort"), s.CallbackPort);
    // A port outside 1 to 65535 falls back to the default, so a bad ini value still gives a usable
    // port.
    if (s.CallbackPort < 1 || s.CallbackPort > 65535)
        s.CallbackPort = TEsiSettings().CallbackPort;
    s.SsoBase = Ini.ReadString(Section, QStringLiteral("SsoBase"), s.SsoBase).trimmed();
    s.EsiBase = Ini.ReadString(Section, QStringLiteral("EsiBase"), s.EsiBase).trimmed();
    s.Contact = Ini.ReadString(Section, QStringLiteral("Contact"), s.Contact).trimmed();
    // Without a stored contact, the client id stands in for it.
    if (s.Contact.isEmpty() && !s.ClientId.isEmpty())
        s.Contact = QStringLiteral("client_id ") + s.ClientId;
    return s;
}

// Contact is not written, so the fallback made when reading is never stored.
void WriteEsiSettings(TIniFile& Ini, const TEsiSettings& Settings)
{
    Ini.WriteString(Section, QStringLiteral("ClientId"), Settings.ClientId);
    Ini.WriteInteger(Section, QStringLiteral("CallbackPort"), Settings.CallbackPort);
    Ini.WriteString(Section, QStringLiteral("SsoBase"), Settings.SsoBase);
    Ini.WriteString(Section, QStringLiteral("EsiBase"), Settings.EsiBase);
}

QStringList EsiScopes()
{
    return {QStringLiteral("esi-location.read_location.v1"),
            QStringLiteral("esi-location.read_online.v1"),
            QStringLiteral("esi-location.read_ship_type.v1"),
            QStringLiteral("esi-characters.read_fatigue.v1"),
            QStringLiteral("esi-ui.write_waypoint.v1")};
}

QByteArray Base64Url(const QByteArray& Bytes)
{
    return Bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray RandomToken(int Bytes)
{
    // Filled byte by byte from the system generator; bounded(256) yields 0 to 255.
    QByteArray raw(Bytes, Qt::Uninitialized);
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& c : raw)
        c = char(random->bounded(256));
    // Unpadded base64url, so the token can go into a URL as it is.
    return Base64Url(raw);
}

TPkce TPkce::Make()
{
    TPkce pkce;
    pkce.Verifier = RandomToken(32); // 43 characters, the least RFC 7636 allows
    pkce.Challenge = ChallengeOf(pkce.Verifier);
    return pkce;
}

QByteArray TPkce::ChallengeOf(const QByteArray& Verifier)
{
    // The S256 method: SHA-256 of the verifier text, encoded as unpadded base64url.
    return Base64Url(QCryptographicHash::hash(Verifier, QCryptographicHash::Sha256));
}

QString AuthorizeURL(const TEsiSettings& Settings, const QByteArray& State,
                     const QByteArray& Challenge)
{
    const QString base = SsoURL(Settings, "/v2/oauth/authorize");
    // Without a usable sign-in base there is no address, and an empty text is returned.
    if (base.isEmpty())
        return {};
    QStringList query;
    const auto add = [&query](const char* Name, const QString& Value) {
        // Each value is percent-encoded, so the spaces in the scope list become %20.
        query << QString::fromLatin1(Name) + '=' +
                     QString::fromLatin1(QUrl::toPercentEncoding(Value));
    };
    add("response_type", QStringLiteral("code"));
    add("redirect_uri", Settings.CallbackURL());
    add("client_id", Settings.ClientId);
    add("scope", EsiScopes().join(' '));
    add("state", QString::fromLatin1(State));
    add("code_challenge", QString::fromLatin1(Challenge));
    add("code_challenge_method", QStringLiteral("S256"));
    return base + '?' + query.join('&');
}

QString SsoURL(const TEsiSettings& Settings, const char* Path)
{
    return JoinWebAddress(TrimmedBase(Settings.SsoBase), QString::fromLatin1(Path));
}

QString ValidateAccessToken(const QByteArray& Token, const QJsonObject& Keys,
                            const QString& SsoBase, const QString& ClientId, qint64 Now,
                            TTokenClaims& Claims)
{
    // A JWT has exactly three dot-separated parts, and any other count is rejected.
    const QList<QByteArray> parts = Token.split('.');
    if (parts.size() != 3)
        return QStringLiteral("the access token is not a JWT");
    bool okHeader = false;
    bool okPayload = false;
    bool okSignature = false;
    const QJsonObject header = QJsonDocument::fromJson(FromBase64Url(parts[0], &okHeader)).object();
    const QJsonObject payload =
        QJsonDocument::fromJson(FromBase64Url(parts[1], &okPayload)).object();
    const QByteArray signature = FromBase64Url(parts[2], &okSignature);
    // Empty objects are rejected too, since invalid JSON or a non-object parses to an empty
    // object.
    if (!okHeader || !okPayload || !okSignature || header.isEmpty() || payload.isEmpty())
        return QStringLiteral("the access token cannot be read");
    // Any alg other than RS256 is rejected before a key is looked at.
    if (header.value("alg").toString() != QLatin1String("RS256"))
        return QStringLiteral("the access token is not signed RS256 (alg %1)")
            .arg(header.value("alg").toString());

    const QString kid = header.value("kid").toString();
    bool verified = false;
    bool keyFound = false;
    for (const QJsonValue& value : Keys.value("keys").toArray()) {
        const QJsonObject jwk = value.toObject();
        // With a kid, only RSA keys carrying that kid are tried; without one, every RSA key is.
        if (jwk.value("kty").toString() != QLatin1String("RSA") ||
            (!kid.isEmpty() && jwk.value("kid").toString() != kid))
            continue;
        const TKey key = RsaKey(jwk);
        if (!key)
            continue;
        // A usable key that fails to verify still counts as found, so the two errors below tell a
        // missing key from a bad signature.
        keyFound = true;
        // The signature covers the header and payload exactly as sent, still base64url-encoded and
        // joined by the dot.
        if (VerifyRs256(key.get(), parts[0] + '.' + parts[1], signature)) {
            verified = true;
            break;
        }
    }
    if (!keyFound)
        return QStringLiteral("the sign-in server publishes no RSA key %1").arg(kid);
    if (!verified)
        return QStringLiteral("the access token's signature is not valid");

    const QString issuer = payload.value("iss").toString();
    const QString base = TrimmedBase(SsoBase);
    const QUrl baseUrl(base);
    // The issuer may be the whole base or only its host, with the port when one is given; port()
    // is -1 when the base has none.
    const QString hostOnly = baseUrl.port() < 0
                                 ? baseUrl.host()
                                 : QStringLiteral("%1:%2").arg(baseUrl.host()).arg(baseUrl.port());
    if (issuer.isEmpty() || (TrimmedBase(issuer) != base && issuer != hostOnly))
        return QStringLiteral("the access token comes from another issuer: %1").arg(issuer);
    const QStringList audience = Texts(payload.value("aud"));
    // Both the client id and the fixed second audience text must appear, and aud may be a single
    // string or an array.
    if (!audience.contains(ClientId) || !audience.contains(QStringLiteral("EVE Online")))
        return QStringLiteral("the access token is meant for another audience: %1")
            .arg(audience.join(QStringLiteral(", ")));
    // A missing exp reads as 0 and fails, and a token whose exp equals Now already counts as
    // expired.
    const qint64 expires = payload.value("exp").toInteger(0);
    if (expires <= Now)
        return QStringLiteral("the access token has expired");
    // The subject must be the fixed prefix followed by 1 to 18 digits, so the id always fits in a
    // qint64.
    static const QRegularExpression SubjectPattern(QStringLiteral("^CHARACTER:EVE:([0-9]{1,18})$"));
    const QRegularExpressionMatch subject = SubjectPattern.match(payload.value("sub").toString());
    const QString name = payload.value("name").toString().trimmed();
    if (!subject.hasMatch() || name.isEmpty())
        return QStringLiteral("the access token names no character: %1")
            .arg(payload.value("sub").toString());
    // Claims are filled only here, after every check has passed.
    Claims.CharacterId = subject.captured(1).toLongLong();
    Claims.Name = name;
    Claims.Scopes = Texts(payload.value("scp"));
    Claims.Expires = expires;
    return {};
}
