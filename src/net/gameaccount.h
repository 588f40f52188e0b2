#pragma once
// The player's game account as seen through the single sign-on: the
// settings ([esi] of corvane.cfg), the signed-in characters (ids and names
// in corvane.cfg, refresh tokens in the secret store), the sign-in itself
// (PKCE, the one-shot callback listener, the code exchange, the token's
// checks), fresh access tokens on demand (one refresh at a time per
// character), sign-out, and the web API client the calls go through.
// Main thread.
#include "net/callbacklistener.h"
#include "net/esiclient.h"
#include "net/signon.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TTokenStore;

struct TEsiCharacter {
    qint64 Id = 0;
    QString Name;
};

class TGameAccount : public QObject {
    Q_OBJECT
public:
    // ConfigFile: corvane.cfg, read now and written on every change of the
    // settings or of the characters.
    TGameAccount(const QString& ConfigFile, TTokenStore& Store, QObject* Parent = nullptr);
    ~TGameAccount() override;

    const TEsiSettings& Settings() const { return FSettings; }
    // Stores the settings; false with the reason when corvane.cfg cannot be
    // written.
    bool SetSettings(const TEsiSettings& Settings, QString* Error = nullptr);

    // Signed-in characters, in the order they signed in.
    const QList<TEsiCharacter>& Characters() const { return FCharacters; }
    // By name (any letter case) or id; null when none.
    const TEsiCharacter* FindCharacter(const QString& NameOrId) const;

    // Starts a sign-in: listens for the answer and returns the address of the
    // sign-in page (also signalled by SignInAddress).  Empty, with Error,
    // when no client id is set or the port cannot be taken.  A sign-in still
    // waiting is abandoned.
    QString BeginSignIn(QString* Error);
    void CancelSignIn();
    bool SigningIn() const { return FListener != nullptr; }

    // A valid access token of the character, refreshed when it is within a
    // minute of its expiry; Error says why there is none.
    using TTokenDone = std::function<void(const QByteArray& Token, const QString& Error)>;
    void AccessToken(qint64 CharacterId, TTokenDone Done);

    // Revokes the character's refresh token at the sign-in server (best
    // effort), forgets it in the secret store and drops the character.
    void SignOut(qint64 CharacterId, std::function<void()> Done = {});

    TEsiClient& Esi() { return *FEsi; }
    TTokenStore& Store() { return FStore; }
    THTTPLimits Limits;

Q_SIGNALS:
    void SignInAddress(const QString& URL);
    // Warning: set when the token lives for this session only.
    void SignedIn(const TEsiCharacter& Character, const QString& Warning);
    void SignInFailed(const QString& Message);
    void CharactersChanged();

private:
    struct TAccess {
        QByteArray Token;
        qint64 Expires = 0;
        bool Refreshing = false;
        std::vector<TTokenDone> Waiting;
    };
    // The token answer checked: Done gets the claims and the refresh token,
    // or an error.
    using TCheckedDone = std::function<void(const TTokenClaims& Claims, const QByteArray& Access,
                                            const QString& Refresh, const QString& Error)>;
    void PostToken(const QList<QPair<QString, QString>>& Form, TCheckedDone Done);
    void CheckTokenAnswer(const THTTPAnswer& Answer, TCheckedDone Done, bool KeysFetched);
    void ExchangeCode(const QByteArray& Code);
    void Refresh(qint64 CharacterId);
    void FinishAccess(qint64 CharacterId, const QString& Error);
    void AddCharacter(const TEsiCharacter& Character);
    void RemoveCharacter(qint64 CharacterId);
    void ReadCharacters();
    bool WriteCharacters(QString* Error);

    QString FConfigFile;
    TTokenStore& FStore;
    TEsiSettings FSettings;
    QList<TEsiCharacter> FCharacters;
    std::unique_ptr<TEsiClient> FEsi;
    QNetworkAccessManager FManager;
    TCallbackListener* FListener = nullptr;
    TPkce FPkce;
    QJsonObject FKeys; // the sign-in server's key set, fetched once
    QHash<qint64, TAccess> FAccess;
};
