/*
 * Keeps the game account's sign-in state: the settings and the signed-in characters are read from
 * and written back to the config file, refresh tokens go through TTokenStore, and access tokens
 * live only in memory, one TAccess per character. A sign-in runs BeginSignIn, the callback
 * listener, ExchangeCode, PostToken and CheckTokenAnswer, which validates the access token against
 * the sign-in server's key set and fetches that set at most once per answer. AccessToken serves a
 * token more than a minute from expiry; otherwise it queues the caller, and a single Refresh per
 * character feeds every queued caller through FinishAccess. SignOut drops the memory token and the
 * API cache, tries to revoke, then forgets the refresh token and the character.
 */
#include "net/gameaccount.h"

#include "library/errors.h"
#include "library/inifile.h"
#include "net/tokenstore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimer>

namespace {

const QString Section = QStringLiteral("esi");
// Each character is stored in the section as this prefix plus its id, with the name as the value,
// e.g. Character.42=Name.
const QString CharacterKey = QStringLiteral("Character.");
// An access token this close to its expiry is refreshed first.
constexpr qint64 RefreshAheadSeconds = 60;

// Seconds, the unit the token claims' Expires is compared in by AccessToken.
qint64 NowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// The error of a sign-in server's answer, from its JSON ("error" and
// "error_description") or its status.
QString ServerError(const THTTPAnswer& Answer)
{
    // A transport error wins over whatever body came with it.
    if (!Answer.Error.isEmpty())
        return Answer.Error;
    const QJsonObject json = QJsonDocument::fromJson(Answer.Body).object();
    const QString error = json.value("error").toString().left(100);
    const QString description = json.value("error_description").toString().left(200);
    // Example: status 400 with error "invalid_grant" and description "x" gives "400 invalid_grant
    // (x)"; Refresh looks for that error word in this text.
    QString out = QString::number(Answer.Code);
    if (!error.isEmpty())
        out += QStringLiteral(" ") + error;
    if (!description.isEmpty())
        out += QStringLiteral(" (") + description + ')';
    return out;
}

} // namespace

TGameAccount::TGameAccount(const QString& ConfigFile, TTokenStore& Store, QObject* Parent)
    : QObject(Parent), FConfigFile(ConfigFile), FStore(Store)
{
    // Settings come first because the web API client is built from them.
    const TIniFile ini(FConfigFile);
    FSettings = ReadEsiSettings(ini);
    FEsi = std::make_unique<TEsiClient>(FSettings.EsiBase, FSettings.Contact, this);
    ReadCharacters();
}

TGameAccount::~TGameAccount() = default;

bool TGameAccount::SetSettings(const TEsiSettings& Settings, QString* Error)
{
    try {
        TIniFile ini(FConfigFile);
        WriteEsiSettings(ini, Settings);
        ini.UpdateFile();
        // Read back, so FSettings holds what the file now says rather than the argument.
        FSettings = ReadEsiSettings(ini);
    } catch (const ECorvaneError& e) {
        if (Error)
            *Error = QString::fromUtf8(e.what());
        return false;
    }
    // The client and the key set change only once the file was written.
    FEsi->SetBase(FSettings.EsiBase, FSettings.Contact);
    // The sign-in server may have changed, so its key set is fetched again at the next token
    // check.
    FKeys = QJsonObject();
    return true;
}

const TEsiCharacter* TGameAccount::FindCharacter(const QString& NameOrId) const
{
    // Trimmed input matches a name in any letter case or the exact decimal id; the first match in
    // sign-in order wins, e.g. " 42 " finds the character with Id 42.
    for (const TEsiCharacter& c : FCharacters)
        if (c.Name.compare(NameOrId.trimmed(), Qt::CaseInsensitive) == 0 ||
            QString::number(c.Id) == NameOrId.trimmed())
            return &c;
    return nullptr;
}

void TGameAccount::ReadCharacters()
{
    FCharacters.clear();
    const TIniFile ini(FConfigFile);
    for (const QString& key : ini.ReadSection(Section)) {
        if (!key.startsWith(CharacterKey, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const qint64 id = key.mid(CharacterKey.size()).toLongLong(&ok);
        const QString name = ini.ReadString(Section, key, QString());
        // Keys whose suffix is not a positive number, or whose name is empty, are skipped.
        if (ok && id > 0 && !name.isEmpty())
            FCharacters.append({id, name});
    }
}

bool TGameAccount::WriteCharacters(QString* Error)
{
    try {
        TIniFile ini(FConfigFile);
        // Every character key is deleted first, so a removed character does not stay in the file;
        // the list is then written in its present order.
        for (const QString& key : ini.ReadSection(Section))
            if (key.startsWith(CharacterKey, Qt::CaseInsensitive))
                ini.DeleteKey(Section, key);
        for (const TEsiCharacter& c : FCharacters)
            ini.WriteString(Section, CharacterKey + QString::number(c.Id), c.Name);
        ini.UpdateFile();
    } catch (const ECorvaneError& e) {
        if (Error)
            *Error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void TGameAccount::AddCharacter(const TEsiCharacter& Character)
{
    // Removing first keeps one entry per id and moves a character that signs in again to the end;
    // RemoveCharacter may then write and signal as well.
    RemoveCharacter(Character.Id);
    FCharacters.append(Character);
    WriteCharacters(nullptr);
    emit CharactersChanged();
}

void TGameAccount::RemoveCharacter(qint64 CharacterId)
{
    const qsizetype before = FCharacters.size();
    FCharacters.removeIf([CharacterId](const TEsiCharacter& c) { return c.Id == CharacterId; });
    // The file is written and the signal sent only when an entry was removed.
    if (FCharacters.size() != before) {
        WriteCharacters(nullptr);
        emit CharactersChanged();
    }
}

QString TGameAccount::BeginSignIn(QString* Error)
{
    // Only one listener waits at a time.
    CancelSignIn();
    const auto fail = [Error](const QString& Message) {
        if (Error)
            *Error = Message;
        return QString();
    };
    if (FSettings.ClientId.isEmpty())
        return fail(tr("No client id is set: register an application on the game's developer "
                       "site and set ClientId in section [esi] of corvane.cfg (Settings ▸ Game "
                       "Account)."));
    // The same state goes into the sign-in address and to the listener.
    const QByteArray state = RandomToken(24);
    // Kept until ExchangeCode takes the verifier for the code exchange.
    FPkce = TPkce::Make();
    const QString url = AuthorizeURL(FSettings, state, FPkce.Challenge);
    if (url.isEmpty())
        return fail(
            tr("The sign-in address is not an http or https address: %1").arg(FSettings.SsoBase));
    FListener = new TCallbackListener(this);
    if (!FListener->Listen(quint16(FSettings.CallbackPort), state)) {
        // Copied before CancelSignIn hands the listener to deleteLater.
        const QString message = FListener->Error();
        CancelSignIn();
        return fail(message);
    }
    connect(FListener, &TCallbackListener::Answered, this, &TGameAccount::ExchangeCode);
    connect(FListener, &TCallbackListener::Failed, this, [this](const QString& Message) {
        // Torn down before the signal, so SigningIn() is false in its handlers.
        CancelSignIn();
        emit SignInFailed(Message);
    });
    emit SignInAddress(url);
    return url;
}

void TGameAccount::CancelSignIn()
{
    if (!FListener)
        return;
    FListener->Stop();
    // deleteLater, not delete: this runs from inside the listener's own signals (Answered reaches
    // ExchangeCode, which calls this).
    FListener->deleteLater();
    FListener = nullptr;
}

void TGameAccount::ExchangeCode(const QByteArray& Code)
{
    CancelSignIn();
    const QByteArray verifier = FPkce.Verifier;
    // The verifier is cleared so it serves one exchange only.
    FPkce = TPkce();
    PostToken({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
               {QStringLiteral("code"), QString::fromLatin1(Code)},
               {QStringLiteral("client_id"), FSettings.ClientId},
               {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)}},
              [this](const TTokenClaims& Claims, const QByteArray& Access, const QString& Refresh,
                     const QString& Error) {
                  if (!Error.isEmpty()) {
                      emit SignInFailed(tr("Sign-in failed: %1").arg(Error));
                      return;
                  }
                  // Storing the new token here means the first AccessToken call needs no refresh.
                  TAccess& access = FAccess[Claims.CharacterId];
                  access.Token = Access;
                  access.Expires = Claims.Expires;
                  const TEsiCharacter character{Claims.CharacterId, Claims.Name};
                  // The character is added and announced only after the store has answered; the
                  // store's warning is passed on with SignedIn.
                  FStore.Write(Claims.CharacterId, Refresh,
                               [this, character](bool, const QString& Warning) {
                                   AddCharacter(character);
                                   emit SignedIn(character, Warning);
                               });
              });
}

void TGameAccount::PostToken(const QList<QPair<QString, QString>>& Form, TCheckedDone Done)
{
    THTTPCall call;
    call.Method = "POST";
    call.URL = SsoURL(FSettings, "/v2/oauth/token");
    call.ContentType = "application/x-www-form-urlencoded";
    call.Headers = {{"User-Agent", FEsi->UserAgent().toUtf8()}};
    call.Body = FormBody(Form);
    // Each answer is checked with KeysFetched false, so a failed check may fetch the key set once.
    StartHTTPCall(FManager, call, Limits, this, [this, Done](const THTTPAnswer& Answer) {
        CheckTokenAnswer(Answer, Done, false);
    });
}

void TGameAccount::CheckTokenAnswer(const THTTPAnswer& Answer, TCheckedDone Done, bool KeysFetched)
{
    // Anything but a 200 without a transport error fails, with the server's error text.
    if (!Answer.Error.isEmpty() || Answer.Code != 200) {
        Done({}, {}, {}, tr("the sign-in server answered %1").arg(ServerError(Answer)));
        return;
    }
    const QJsonObject json = QJsonDocument::fromJson(Answer.Body).object();
    const QByteArray access = json.value("access_token").toString().toLatin1();
    const QString refresh = json.value("refresh_token").toString();
    // Both tokens are required; an answer with only one is refused.
    if (access.isEmpty() || refresh.isEmpty()) {
        Done({}, {}, {}, tr("the sign-in server's answer has no tokens"));
        return;
    }
    TTokenClaims claims;
    const QString problem = ValidateAccessToken(access, FKeys, FSettings.SsoBase,
                                                FSettings.ClientId, NowSeconds(), claims);
    if (problem.isEmpty()) {
        Done(claims, access, refresh, QString());
        return;
    }
    // The keys were fetched for this answer already: the problem stands.
    if (KeysFetched) {
        Done({}, {}, {}, problem);
        return;
    }
    // The keys may be new (or not fetched yet): fetch them once and look again.
    THTTPCall call;
    call.URL = SsoURL(FSettings, "/oauth/jwks");
    call.Headers = {{"User-Agent", FEsi->UserAgent().toUtf8()}};
    // The original Answer is captured so the same tokens are checked again with the new keys.
    StartHTTPCall(FManager, call, Limits, this, [this, Answer, Done](const THTTPAnswer& Keys) {
        if (!Keys.Error.isEmpty() || Keys.Code != 200) {
            Done({}, {}, {},
                 tr("the sign-in server's keys could not be fetched: %1").arg(ServerError(Keys)));
            return;
        }
        // A body that is not an object leaves an empty key set; the recheck then fails with
        // KeysFetched true, so there is no second fetch.
        FKeys = QJsonDocument::fromJson(Keys.Body).object();
        CheckTokenAnswer(Answer, Done, true);
    });
}

void TGameAccount::AccessToken(qint64 CharacterId, TTokenDone Done)
{
    TAccess& access = FAccess[CharacterId];
    // Example: Expires 1000 serves the kept token while the time is below 940, and refreshes from
    // 940 on.
    if (!access.Token.isEmpty() && access.Expires - RefreshAheadSeconds > NowSeconds()) {
        const QByteArray token = access.Token;
        // Posted through the event loop, so Done runs after this call returns, as it does after a
        // refresh.
        QTimer::singleShot(0, this, [Done, token] { Done(token, QString()); });
        return;
    }
    // Queued first, so a caller arriving during a refresh gets that refresh's result.
    access.Waiting.push_back(std::move(Done));
    if (access.Refreshing)
        return; // one refresh at a time: a refresh token is good for one use
    access.Refreshing = true;
    Refresh(CharacterId);
}

void TGameAccount::Refresh(qint64 CharacterId)
{
    if (FSettings.ClientId.isEmpty()) {
        FinishAccess(CharacterId, tr("No client id is set (ClientId in section [esi] of "
                                     "corvane.cfg)."));
        return;
    }
    FStore.Read(CharacterId, [this, CharacterId](const QString& Refresh, const QString& Error) {
        // An empty refresh token means no sign-in is stored; the store's Error explains why.
        if (Refresh.isEmpty()) {
            FinishAccess(CharacterId, tr("Not signed in: %1 Sign in again.").arg(Error));
            return;
        }
        PostToken(
            {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
             {QStringLiteral("refresh_token"), Refresh},
             {QStringLiteral("client_id"), FSettings.ClientId}},
            [this, CharacterId](const TTokenClaims& Claims, const QByteArray& Access,
                                const QString& NewRefresh, const QString& Problem) {
                if (!Problem.isEmpty()) {
                    // A refused refresh token is of no more use.
                    if (Problem.contains(QLatin1String("invalid_grant")))
                        FStore.Remove(CharacterId);
                    FinishAccess(
                        CharacterId,
                        tr("The sign-in could not be renewed: %1. Sign in again.").arg(Problem));
                    return;
                }
                // A token for another character is refused and the old access entry is left
                // unchanged.
                if (Claims.CharacterId != CharacterId) {
                    FinishAccess(CharacterId, tr("The renewed sign-in is for another character "
                                                 "(%1); nothing was accepted.")
                                                  .arg(Claims.Name));
                    return;
                }
                TAccess& access = FAccess[CharacterId];
                access.Token = Access;
                access.Expires = Claims.Expires;
                // Waiters are answered only after the new refresh token is stored, since the old
                // one is used up.
                FStore.Write(CharacterId, NewRefresh, [this, CharacterId](bool, const QString&) {
                    FinishAccess(CharacterId, QString());
                });
            });
    });
}

void TGameAccount::FinishAccess(qint64 CharacterId, const QString& Error)
{
    TAccess& access = FAccess[CharacterId];
    // Cleared and the queue swapped out before any callback runs, so a callback calling
    // AccessToken again starts a fresh queue and refresh.
    access.Refreshing = false;
    std::vector<TTokenDone> waiting;
    waiting.swap(access.Waiting);
    // On error waiters get an empty token even when an older one is still in memory.
    const QByteArray token = Error.isEmpty() ? access.Token : QByteArray();
    for (const TTokenDone& done : waiting)
        done(token, Error);
}

void TGameAccount::SignOut(qint64 CharacterId, std::function<void()> Done)
{
    FAccess.remove(CharacterId);
    // The whole cache goes, the answers of every character included.
    FEsi->ClearCache();
    const auto forget = [this, CharacterId, Done] {
        FStore.Remove(CharacterId, [this, CharacterId, Done] {
            RemoveCharacter(CharacterId);
            if (Done)
                Done();
        });
    };
    FStore.Read(CharacterId, [this, forget](const QString& Refresh, const QString&) {
        // Without a refresh token or a client id there is nothing to revoke; the character is
        // forgotten at once.
        if (Refresh.isEmpty() || FSettings.ClientId.isEmpty()) {
            forget();
            return;
        }
        THTTPCall call;
        call.Method = "POST";
        call.URL = SsoURL(FSettings, "/v2/oauth/revoke");
        call.ContentType = "application/x-www-form-urlencoded";
        call.Headers = {{"User-Agent", FEsi->UserAgent().toUtf8()}};
        call.Body = FormBody({{QStringLiteral("token_type_hint"), QStringLiteral("refresh_token")},
                              {QStringLiteral("token"), Refresh},
                              {QStringLiteral("client_id"), FSettings.ClientId}});
        // Forgotten here whatever the server says.
        StartHTTPCall(FManager, call, Limits, this, [forget](const THTTPAnswer&) { forget(); });
    });
}
