/*
 * The server runs entirely on the event loop. Each accepted socket feeds Read, which buffers until
 * a whole request has arrived, records it, and hands it to Serve; the answer is written after an
 * optional delay. Serve keeps state between calls: authorize stores the PKCE challenge and a
 * one-use code that the token exchange then checks, and every token answer adds a refresh token
 * that a refresh or revoke consumes. Tests set the public fields to shape tokens and API answers.
 * Browse, FreePort and TFakeSession drive a TGameAccount through this flow as a browser would.
 */
#pragma once
// A fake of the game's sign-in server and web API on 127.0.0.1, for tests:
// it signs its access tokens RS256 with a key made for the test (or, when
// asked, with another key, for another issuer or audience, already
// expired), hands out one-use refresh tokens, checks the PKCE verifier,
// answers the API's calls with Expires and error-limit headers, and records
// every request.  Bounded: a request cap, a size cap on what it reads, and
// connections that say nothing are dropped.  Runs on the test's main thread.
#include "library/inifile.h"
#include "net/gameaccount.h"
#include "net/signon.h"
#include "net/tokenstore.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <memory>

// One parsed request as Read records it: Target is the second word of the request line, Path is
// Target up to the first '?', and Body holds exactly Content-Length bytes. Form() reads Body as
// URL-encoded form data.
struct TFakeRequest {
    QByteArray Method, Path, Target, Body;
    QHash<QByteArray, QByteArray> Headers; // names in lower case
    QUrlQuery Form() const { return QUrlQuery(QString::fromUtf8(Body)); }
};

class TFakeGameServer : public QObject {
public:
    // Once Requests holds this many entries, each further complete request is aborted without
    // being recorded or answered.
    static constexpr int MaxRequests = 200;
    // Read takes at most this many bytes per readyRead. A buffer that has grown past it is never
    // parsed again, so an oversized request just waits for the 20 s abort.
    static constexpr int MaxRequestBytes = 64 * 1024;

    explicit TFakeGameServer(const QString& ClientId = QStringLiteral("test-client"))
        : ClientId(ClientId), Key(SharedKey(0)), OtherKey(SharedKey(1))
    {
        // Both keys come from SharedKey, so every server in the test program signs with the same
        // pair. Port 0 lets the system pick the port, and Issuer then follows it through Base(). A
        // missing key or a failed listen ends the test program.
        if (!Key || !OtherKey || !Server.listen(QHostAddress::LocalHost, 0))
            qFatal("fake game server: no key or no port");
        Issuer = Base();
        // Each accepted socket is owned by the server and parsed on every readyRead. It is aborted
        // 20 s after connecting, whether or not it has finished; the timer's context is the
        // socket, so the timer goes away with it.
        connect(&Server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = Server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
                QTimer::singleShot(20000, socket, [socket] { socket->abort(); });
            }
        });
    }
    // The signing key and the other one, made once per test program (making
    // a key takes a while).
    static EVP_PKEY* SharedKey(int Which)
    {
        // Function-local statics are initialised once, on the first call, so both keys are made
        // then even if only one is asked for. Which must be 0 or 1.
        static EVP_PKEY* const Keys[2] = {EVP_RSA_gen(2048), EVP_RSA_gen(2048)};
        return Keys[Which];
    }

    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(Server.serverPort()); }

    // Both the sign-in base and the API base point at this server, so Serve sees API calls as
    // paths under /esi/.
    TEsiSettings Settings(int CallbackPort) const
    {
        TEsiSettings s;
        s.ClientId = ClientId;
        s.CallbackPort = CallbackPort;
        s.SsoBase = Base();
        s.EsiBase = Base() + QStringLiteral("/esi");
        s.Contact = QStringLiteral("tests@example.org");
        return s;
    }

    // The token's claims and signature.
    QString ClientId;
    // Set to Base() by the constructor; a test may replace it to issue tokens that name another
    // issuer.
    QString Issuer;          // "iss"
    QStringList Audience;    // empty: ClientId and "EVE Online"
    qint64 ExpiresIn = 1200; // seconds from now; negative: already expired
    bool SignWithOtherKey = false;
    qint64 CharacterId = 90000001;
    QString CharacterName = QStringLiteral("Test Pilot");
    // The authorize step: the state sent back (empty: the one given).
    QByteArray StateOverride;
    // When set, every refresh grant gets invalid_grant. The check comes before removeOne, so the
    // presented token stays live.
    bool RefuseRefresh = false;

    // The API: the location answered, and answers queued for the next calls
    // (a full answer each, status line to body).
    qint64 SystemId = 30000142;
    // Zero leaves station_id out of the location answer; any other value adds it.
    qint64 StationId = 0;
    bool Online = true;
    QByteArray Fatigue = "{}"; // the body of /fatigue/
    // Each /esi/ request takes the first queued answer and sends it as is, without the Date and
    // Expires headers. The built-in answers are used only when the queue is empty, so a queued
    // entry also answers paths that would otherwise get 404.
    QList<QByteArray> Queued;
    // Applies to every /esi/ path, queued answers included; sign-in paths are answered at once.
    int SlowMs = 0;         // before every API answer
    // Expires is set to Date plus this many seconds, for example 5 s after the answer is built.
    int ExpiresSeconds = 5; // of every API answer

    // Every recorded request, in arrival order, including those answered 404; requests beyond
    // MaxRequests are not here.
    QList<TFakeRequest> Requests;
    // Matches by prefix of Path, which excludes the query string. For example, "/esi/" selects
    // every API call.
    QList<TFakeRequest> Matching(const QByteArray& Path) const
    {
        QList<TFakeRequest> out;
        for (const TFakeRequest& r : Requests)
            if (r.Path.startsWith(Path))
                out << r;
        return out;
    }

    // Builds a whole HTTP/1.1 answer with a fixed reason phrase, a JSON content type and an exact
    // Content-Length. Headers must be complete CRLF-terminated lines, as the dates built in Serve
    // are.
    static QByteArray Answer(int Code, const QByteArray& Body,
                             const QByteArray& Headers = QByteArray())
    {
        return "HTTP/1.1 " + QByteArray::number(Code) + " X\r\nContent-Type: application/json" +
               "\r\nContent-Length: " + QByteArray::number(Body.size()) +
               "\r\nConnection: close\r\n" + Headers + "\r\n" + Body;
    }

    // A signed token with the current claims.
    QByteArray MakeToken() const
    {
        const QJsonObject header{{"alg", "RS256"}, {"kid", "JWT-Signature-Key"}, {"typ", "JWT"}};
        // An empty Audience gives the default pair; any non-empty list replaces it entirely.
        const QStringList audience =
            Audience.isEmpty() ? QStringList{ClientId, QStringLiteral("EVE Online")} : Audience;
        // sub carries CharacterId in the form CHARACTER:EVE:<id>, and jti is fresh for each token.
        // exp is the current time plus ExpiresIn, so with ExpiresIn at -60 the token expired a
        // minute before it was made.
        const QJsonObject payload{{"scp", QJsonArray::fromStringList(EsiScopes())},
                                  {"jti", QString::fromLatin1(RandomToken(8))},
                                  {"kid", "JWT-Signature-Key"},
                                  {"sub", QStringLiteral("CHARACTER:EVE:%1").arg(CharacterId)},
                                  {"azp", ClientId},
                                  {"name", CharacterName},
                                  {"owner", "owner-hash"},
                                  {"exp", QDateTime::currentSecsSinceEpoch() + ExpiresIn},
                                  {"iat", QDateTime::currentSecsSinceEpoch()},
                                  {"iss", Issuer},
                                  {"aud", QJsonArray::fromStringList(audience)}};
        // The JWT signing input: compact JSON for header and payload, each base64url-encoded,
        // joined by a dot.
        const QByteArray signedPart =
            Base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
            Base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact));
        // Keys() publishes only Key's numbers, so a token signed with OtherKey does not match the
        // published RSA key.
        return signedPart + '.' + Base64Url(Sign(SignWithOtherKey ? OtherKey : Key, signedPart));
    }

    // The RSA entry carries Key's public exponent and modulus. The second entry is an EC key with
    // no coordinates, listed under another kid.
    QJsonObject Keys() const
    {
        return QJsonObject{
            {"keys", QJsonArray{QJsonObject{{"alg", "RS256"},
                                            {"e", QString::fromLatin1(Number(Key, "e"))},
                                            {"kid", "JWT-Signature-Key"},
                                            {"kty", "RSA"},
                                            {"n", QString::fromLatin1(Number(Key, "n"))},
                                            {"use", "sig"}},
                                QJsonObject{{"alg", "ES256"},
                                            {"kid", "JWT-Signature-Key-2"},
                                            {"kty", "EC"},
                                            {"crv", "P-256"}}}}};
    }

    // Refresh tokens handed out and not yet used.
    QList<QByteArray> LiveRefreshTokens;

private:
    // EVP_DigestSign with SHA-256 and an RSA key: the first call only asks for the signature size,
    // and the second writes the signature. If init or the size query fails, the result is empty.
    static QByteArray Sign(EVP_PKEY* With, const QByteArray& Data)
    {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        size_t size = 0;
        QByteArray out;
        if (EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, With) == 1 &&
            EVP_DigestSign(context, nullptr, &size,
                           reinterpret_cast<const unsigned char*>(Data.constData()),
                           size_t(Data.size())) == 1) {
            out.resize(qsizetype(size));
            EVP_DigestSign(context, reinterpret_cast<unsigned char*>(out.data()), &size,
                           reinterpret_cast<const unsigned char*>(Data.constData()),
                           size_t(Data.size()));
        }
        EVP_MD_CTX_free(context);
        return out;
    }
    // Reads an RSA parameter such as "n" or "e" as a BIGNUM and returns its big-endian bytes,
    // without leading zeros, base64url-encoded as JWK fields expect.
    static QByteArray Number(EVP_PKEY* Of, const char* Name)
    {
        BIGNUM* n = nullptr;
        EVP_PKEY_get_bn_param(Of, Name, &n);
        QByteArray bytes(BN_num_bytes(n), Qt::Uninitialized);
        BN_bn2bin(n, reinterpret_cast<unsigned char*>(bytes.data()));
        BN_free(n);
        return Base64Url(bytes);
    }

    // Nothing is recorded until the blank line after the headers and Content-Length body bytes
    // have arrived. readyRead is then disconnected, so each connection carries one request and
    // later bytes on it are ignored.
    void Read(QTcpSocket* Socket)
    {
        QByteArray& buffer = Buffers[Socket];
        buffer += Socket->read(MaxRequestBytes);
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0 || buffer.size() > MaxRequestBytes)
            return;
        TFakeRequest request;
        // Lines are split on '\n' and trimmed, which drops the '\r'. A repeated header keeps its
        // last value, because insert replaces.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.Method = first.value(0);
        request.Target = first.value(1);
        // For example, "/v2/oauth/authorize?state=x" gives the Path "/v2/oauth/authorize".
        request.Path = request.Target.left(
            request.Target.indexOf('?') < 0 ? request.Target.size() : request.Target.indexOf('?'));
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.Headers.insert(line.left(colon).trimmed().toLower(),
                                       line.mid(colon + 1).trimmed());
        }
        // A missing or unparsable Content-Length reads as 0, so the body is empty. With headers
        // ending at offset 100 and a length of 20, 124 bytes must be buffered.
        const qsizetype length = request.Headers.value("content-length").toLongLong();
        if (buffer.size() < end + 4 + length)
            return; // the body is still coming
        request.Body = buffer.mid(end + 4, length);
        disconnect(Socket, &QTcpSocket::readyRead, this, nullptr);
        Buffers.remove(Socket);
        if (Requests.size() >= MaxRequests) {
            Socket->abort();
            return;
        }
        Requests << request;
        const QByteArray answer = Serve(request);
        // The QPointer makes the delayed write skip a socket that has been deleted in the
        // meantime.
        QPointer<QTcpSocket> socket(Socket);
        const int delay = request.Path.startsWith("/esi/") ? SlowMs : 0;
        QTimer::singleShot(delay, this, [socket, answer] {
            if (socket) {
                socket->write(answer);
                socket->disconnectFromHost();
            }
        });
    }

    // Each call adds a new live refresh token. expires_in is always 1199, regardless of the
    // ExpiresIn claim.
    QByteArray TokenAnswer()
    {
        const QByteArray refresh = RandomToken(16);
        LiveRefreshTokens << refresh;
        const QJsonObject json{{"access_token", QString::fromLatin1(MakeToken())},
                               {"expires_in", 1199},
                               {"token_type", "Bearer"},
                               {"refresh_token", QString::fromLatin1(refresh)}};
        return Answer(200, QJsonDocument(json).toJson(QJsonDocument::Compact));
    }

    // Sign-in paths are matched exactly. Anything not under /esi/ gets 404.
    QByteArray Serve(const TFakeRequest& Request)
    {
        const QUrlQuery query(QUrl(QString::fromLatin1(Request.Target)));
        // Stores the PKCE challenge and a fresh code for the token exchange that follows, so the
        // exchange only succeeds after authorize; a second authorize replaces both. The 302 sends
        // the browser to the decoded redirect_uri with code and state appended.
        if (Request.Path == "/v2/oauth/authorize") {
            Challenge = query.queryItemValue("code_challenge").toLatin1();
            Code = RandomToken(12);
            const QByteArray state =
                StateOverride.isEmpty() ? query.queryItemValue("state").toLatin1() : StateOverride;
            const QString location = query.queryItemValue("redirect_uri", QUrl::FullyDecoded) +
                                     "?code=" + Code + "&state=" + state;
            return "HTTP/1.1 302 Found\r\nLocation: " + location.toLatin1() +
                   "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        if (Request.Path == "/v2/oauth/token") {
            const QUrlQuery form = Request.Form();
            const QString grant = form.queryItemValue("grant_type");
            // client_id is checked before the grant type, so a wrong client gets 401 even for a
            // refresh.
            if (form.queryItemValue("client_id") != ClientId)
                return Answer(401, R"({"error":"invalid_client"})");
            if (grant == "authorization_code") {
                const QByteArray verifier = form.queryItemValue("code_verifier").toLatin1();
                // Fails when no code is pending, the code differs, or the verifier's challenge
                // does not equal the stored one. Clearing the code below makes a replay fail here.
                if (Code.isEmpty() || form.queryItemValue("code").toLatin1() != Code ||
                    TPkce::ChallengeOf(verifier) != Challenge)
                    return Answer(400, R"({"error":"invalid_grant"})");
                Code.clear(); // one use
                return TokenAnswer();
            }
            const QByteArray refresh =
                form.queryItemValue("refresh_token", QUrl::FullyDecoded).toLatin1();
            // removeOne consumes the token, so it works once. Unknown, used or revoked tokens, and
            // any other grant type, fall through to 400.
            if (grant == "refresh_token" && !RefuseRefresh && LiveRefreshTokens.removeOne(refresh))
                return TokenAnswer();
            return Answer(
                400, R"({"error":"invalid_grant","error_description":"Invalid refresh token."})");
        }
        if (Request.Path == "/oauth/jwks")
            return Answer(200, QJsonDocument(Keys()).toJson(QJsonDocument::Compact));
        if (Request.Path == "/v2/oauth/revoke") {
            // Removes every copy and answers 200 even for an unknown token.
            LiveRefreshTokens.removeAll(Request.Form().queryItemValue("token").toLatin1());
            return Answer(200, "");
        }
        if (!Request.Path.startsWith("/esi/"))
            return Answer(404, R"({"error":"not found"})");
        if (!Queued.isEmpty())
            return Queued.takeFirst();
        // Built only for built-in API answers. The error-limit headers are fixed values.
        const QByteArray dates =
            "Date: " + HttpDate(0) + "\r\nExpires: " + HttpDate(ExpiresSeconds) +
            "\r\nX-ESI-Error-Limit-Remain: 100\r\nX-ESI-Error-Limit-Reset: 30\r\n";
        // Matched by suffix, so any character id in the path gets the same answer.
        if (Request.Path.endsWith("/location/")) {
            QJsonObject json{{"solar_system_id", SystemId}};
            if (StationId)
                json.insert("station_id", StationId);
            return Answer(200, QJsonDocument(json).toJson(QJsonDocument::Compact), dates);
        }
        if (Request.Path.endsWith("/online/"))
            return Answer(200,
                          QJsonDocument(QJsonObject{{"online", Online}, {"logins", 3}})
                              .toJson(QJsonDocument::Compact),
                          dates);
        if (Request.Path.endsWith("/ship/"))
            return Answer(200,
                          R"({"ship_item_id":1000000016991,"ship_name":"Pod","ship_type_id":670})",
                          dates);
        if (Request.Path.endsWith("/fatigue/"))
            return Answer(200, Fatigue, dates);
        if (Request.Path == "/esi/ui/autopilot/waypoint/")
            return Answer(204, "");
        return Answer(404, R"({"error":"not found"})");
    }

    // The current UTC time, shifted ahead and formatted as RFC 2822.
    static QByteArray HttpDate(int SecondsAhead)
    {
        return QDateTime::currentDateTimeUtc()
            .addSecs(SecondsAhead)
            .toString(Qt::RFC2822Date)
            .toLatin1();
    }

    QTcpServer Server;
    EVP_PKEY* Key;
    EVP_PKEY* OtherKey;
    // Set by authorize and read by the token exchange; Code is emptied after one successful use.
    QByteArray Challenge, Code;
    // An entry is removed once its request is complete. Sockets that never complete one keep
    // theirs.
    QHash<QTcpSocket*, QByteArray> Buffers;
};

// What a browser does with an address: GET it, following redirects; the
// status and body of the last answer (the error text when there is none).
inline QPair<int, QByteArray> Browse(const QString& URL)
{
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(URL))));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    // The isFinished check covers a reply that finished before the spy existed. After 15 s without
    // finishing, the result is -1 with an empty body.
    if (!reply->isFinished() && !done.wait(15000))
        return {-1, {}};
    const QByteArray body = reply->readAll();
    // With no HTTP answer, for example a refused connection, the status attribute reads as 0 and
    // the body is the error text.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            body.isEmpty() ? reply->errorString().toUtf8() : body};
}

// A port nobody listens on now, for a callback listener.
inline quint16 FreePort()
{
    // The probe closes on return, so the port is free again but not reserved.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A signed-in session against Server: Folder's corvane.cfg points at it
// (with a callback port of its own), the refresh token lives for the
// session, and the account has signed in as the browser would.
struct TFakeSession {
    TTokenStore Store{false};
    std::unique_ptr<TGameAccount> Account;
    TFakeSession(const TFakeGameServer& Server, const QString& Folder)
    {
        // The inner block ends the TIniFile, after UpdateFile, before TGameAccount is built on the
        // same file.
        const QString config = QDir(Folder).filePath(QStringLiteral("corvane.cfg"));
        {
            TIniFile ini(config);
            WriteEsiSettings(ini, Server.Settings(FreePort()));
            ini.UpdateFile();
        }
        Account = std::make_unique<TGameAccount>(config, Store);
    }
    // True once the character signed in, within 15 s.
    bool SignIn()
    {
        // The spy exists before BeginSignIn, so a SignedIn emitted while Browse follows the
        // redirect to the callback is already counted; otherwise SignIn waits up to 15 s.
        QSignalSpy in(Account.get(), &TGameAccount::SignedIn);
        Browse(Account->BeginSignIn(nullptr));
        return in.size() == 1 || in.wait(15000);
    }
};
