#pragma once
// Calls of the game's web API.  Every call carries a User-Agent naming the
// program, its version and a contact; GET answers are kept until their
// Expires time and a repeat before then is answered from the copy; the
// error-limit headers are obeyed (status 420, or no errors left, stops all
// calls until the limit resets) and a server failure (5xx) holds further
// calls back for a while that doubles with each failure in a row.  Calls
// refused by those rules fail at once, saying when to try again; a POST is
// never sent twice on its own.  Main thread.
#include "net/httpexchange.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <functional>

struct TEsiAnswer {
    bool Ok = false;
    int Code = 0; // HTTP status; 0 when none came or the call was held back
    QJsonDocument Json;
    QString Error;        // a sentence for the user; empty when Ok
    qint64 ExpiresMs = 0; // when a fresh copy may be asked for (Clock's time)
    bool FromCache = false;
};
using TEsiDone = std::function<void(const TEsiAnswer& Answer)>;

class TEsiClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 FirstBackoffMs = 2000;
    static constexpr qint64 LongestBackoffMs = 120000;

    // Base: the API's base address ("https://esi.evetech.net/latest").
    // Contact: how the API's operators reach whoever runs this program (an
    // e-mail address, or the application's client id).
    TEsiClient(const QString& Base, const QString& Contact, QObject* Parent = nullptr);

    // New addresses and contact for the calls that follow; calls under way
    // end as they began.
    void SetBase(const QString& Base, const QString& Contact);

    // "Corvane/<version> (<contact>)".
    QString UserAgent() const;

    // GET Base+Path with the bearer Token.  Path starts with "/".
    void Get(const QString& Path, const QByteArray& Token, TEsiDone Done);
    // POST Base+Path (query included) with an empty body.
    void Post(const QString& Path, const QByteArray& Token, TEsiDone Done);

    // Until when calls are held back (Clock's time); 0: they are not.
    qint64 HeldUntil() const;
    // Forgets every kept answer (a sign-out).
    void ClearCache() { FCache.clear(); }

    THTTPLimits Limits;
    // Milliseconds since the epoch; tests replace it.
    std::function<qint64()> Clock;

private:
    void Call(const QByteArray& Method, const QString& Path, const QByteArray& Token,
              TEsiDone Done);
    TEsiAnswer Evaluate(const THTTPAnswer& Answer);

    QString FBase;
    QString FContact;
    QNetworkAccessManager FManager;
    struct TKept {
        QJsonDocument Json;
        qint64 ExpiresMs = 0;
    };
    QHash<QString, TKept> FCache; // by path and token
    qint64 FErrorLimitUntil = 0;
    qint64 FBackoffUntil = 0;
    qint64 FBackoffMs = 0;
};
