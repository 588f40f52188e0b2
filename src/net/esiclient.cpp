/*
 * Calls the game's web API: Get and Post go through Call, which answers a GET from a cache keyed
 * by path and token, or refuses at once while an error-limit or failure hold is on, and otherwise
 * sends the request with StartHTTPCall. Evaluate turns each HTTP answer into a TEsiAnswer and
 * updates the hold state (FErrorLimitUntil, FBackoffMs, FBackoffUntil) that later calls consult.
 * Expiry times are taken from the server's Date and Expires headers, with Clock giving the local
 * now. Early answers come through the event loop, so Done never runs inside Call.
 */
#include "net/esiclient.h"

#include "library/functions.h"
#include "net/weblinks.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

namespace {

qint64 EpochMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// An HTTP date ("Thu, 17 Dec 2026 11:40:00 GMT"); invalid when unreadable.
QDateTime HttpDate(const QByteArray& Text)
{
    const QString text = QString::fromLatin1(Text).trimmed();
    // The preferred form of HTTP (RFC 9110), always in GMT.
    QDateTime date =
        QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (date.isValid()) {
        // The format has GMT as literal text and no zone field, so the parsed wall time is
        // relabelled as UTC without being shifted.
        date.setTimeZone(QTimeZone::utc());
        return date;
    }
    // For other RFC 2822 forms, such as a numeric zone.
    return QDateTime::fromString(text, Qt::RFC2822Date);
}

QString Seconds(qint64 Ms)
{
    // Rounds up to whole seconds and never below zero: 1 ms gives "1", 1001 ms gives "2", and -5
    // ms gives "0".
    return QString::number((std::max<qint64>(Ms, 0) + 999) / 1000);
}

} // namespace

TEsiClient::TEsiClient(const QString& Base, const QString& Contact, QObject* Parent)
    : QObject(Parent), Clock(EpochMs), FBase(Base), FContact(Contact.simplified())
{
    FManager.setAutoDeleteReplies(false);
}

void TEsiClient::SetBase(const QString& Base, const QString& Contact)
{
    // Cached answers belong to the old base; the same base keeps them even when the contact
    // changes.
    if (Base != FBase)
        FCache.clear();
    FBase = Base;
    FContact = Contact.simplified();
}

QString TEsiClient::UserAgent() const
{
    // Only printable ASCII goes into a header.
    QString contact;
    // The contact sits inside the parentheses of the header, so parentheses and control characters
    // are dropped, and it is cut to 200 characters.
    for (const QChar c : FContact)
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != '(' && c != ')')
            contact += c;
    return QStringLiteral("Corvane/%1 (%2)")
        .arg(GetVersionInfo(QStringLiteral("FileVersion")), contact.left(200));
}

qint64 TEsiClient::HeldUntil() const
{
    const qint64 until = std::max(FErrorLimitUntil, FBackoffUntil);
    // The later of the two holds, or 0 once both have passed.
    return until > Clock() ? until : 0;
}

void TEsiClient::Get(const QString& Path, const QByteArray& Token, TEsiDone Done)
{
    Call("GET", Path, Token, std::move(Done));
}

void TEsiClient::Post(const QString& Path, const QByteArray& Token, TEsiDone Done)
{
    Call("POST", Path, Token, std::move(Done));
}

void TEsiClient::Call(const QByteArray& Method, const QString& Path, const QByteArray& Token,
                      TEsiDone Done)
{
    const qint64 now = Clock();
    // Hashing the token keeps answers for different tokens apart without the token itself being
    // kept as a key.
    const QString key =
        Path + '\n' +
        QString::fromLatin1(QCryptographicHash::hash(Token, QCryptographicHash::Sha256).toHex());
    TEsiAnswer early;
    bool answered = false;
    if (Method == "GET") {
        const auto kept = FCache.constFind(key);
        // The cache is checked before the holds, so a cached answer is still given during a hold.
        if (kept != FCache.constEnd() && kept->ExpiresMs > now) {
            early.Ok = true;
            early.Code = 200;
            early.Json = kept->Json;
            early.ExpiresMs = kept->ExpiresMs;
            early.FromCache = true;
            answered = true;
        }
    }
    // The error-limit hold comes first, so its message wins when both holds are on.
    if (!answered && FErrorLimitUntil > now) {
        early.Error = tr("The game's web API refuses calls for now (error limit reached); "
                         "next try in %1 s.")
                          .arg(Seconds(FErrorLimitUntil - now));
        early.ExpiresMs = FErrorLimitUntil;
        answered = true;
    } else if (!answered && FBackoffUntil > now) {
        early.Error = tr("The game's web API is failing; next try in %1 s.")
                          .arg(Seconds(FBackoffUntil - now));
        early.ExpiresMs = FBackoffUntil;
        answered = true;
    }
    if (answered) {
        // Always later, as a real answer would come.
        QTimer::singleShot(0, this, [Done, early] { Done(early); });
        return;
    }
    THTTPCall call;
    call.Method = Method;
    call.URL = JoinWebAddress(FBase, Path);
    call.Headers = {{"User-Agent", UserAgent().toUtf8()},
                    {"Accept", "application/json"},
                    {"Authorization", "Bearer " + Token}};
    if (Method != "GET")
        call.ContentType = "application/json";
    StartHTTPCall(FManager, call, Limits, this,
                  [this, Done, key, get = Method == "GET"](const THTTPAnswer& Answer) {
                      const TEsiAnswer answer = Evaluate(Answer);
                      // Only successful GETs that expire later than now are kept.
                      if (get && answer.Ok && answer.ExpiresMs > Clock())
                          FCache.insert(key, {answer.Json, answer.ExpiresMs});
                      Done(answer);
                  });
}

TEsiAnswer TEsiClient::Evaluate(const THTTPAnswer& Answer)
{
    const qint64 now = Clock();
    TEsiAnswer out;
    out.Code = Answer.Code;
    // A call that got no answer returns before the headers are read, so neither hold changes.
    if (!Answer.Error.isEmpty()) {
        out.Error = tr("The game's web API did not answer: %1").arg(Answer.Error);
        return out;
    }
    // The error limit: what is left of it, and when it resets.
    bool haveRemain = false;
    const int remain = Answer.Header("x-esi-error-limit-remain").toInt(&haveRemain);
    bool haveReset = false;
    const int reset = Answer.Header("x-esi-error-limit-reset").toInt(&haveReset);
    // The reset is capped at one hour and is 60 s when missing or negative: "37" gives 37000 ms,
    // "5000" gives 3600000 ms.
    const qint64 resetMs = (haveReset && reset >= 0 ? std::min(reset, 3600) : 60) * qint64(1000);
    if (Answer.Code == 420 || (haveRemain && remain <= 0))
        FErrorLimitUntil = now + resetMs;
    if (Answer.Code >= 500) {
        // Each 5xx in a row doubles the wait from FirstBackoffMs up to LongestBackoffMs; a lower
        // code resets the step, while an FBackoffUntil already set stands until it passes.
        FBackoffMs = FBackoffMs == 0 ? FirstBackoffMs : std::min(FBackoffMs * 2, LongestBackoffMs);
        FBackoffUntil = now + FBackoffMs;
    } else {
        FBackoffMs = 0;
    }
    // Expires against the server's own Date, so that a wrong clock here
    // neither hammers the server nor stops the updates.
    const QDateTime expires = HttpDate(Answer.Header("expires"));
    const QDateTime date = HttpDate(Answer.Header("date"));
    // With Date 12:00:00 and Expires 12:05:00, the answer expires 300000 ms from the local now,
    // whatever the local clock reads; without Date, the local now stands in.
    if (expires.isValid())
        out.ExpiresMs =
            now + std::clamp<qint64>(expires.toMSecsSinceEpoch() -
                                         (date.isValid() ? date.toMSecsSinceEpoch() : now),
                                     0, 3600 * 1000);
    if (Answer.Code == 420) {
        out.Error = tr("The game's web API refuses calls for now (error limit reached); "
                       "next try in %1 s.")
                        .arg(Seconds(resetMs));
        // The caller may try again when the error-limit hold ends.
        out.ExpiresMs = FErrorLimitUntil;
        return out;
    }
    if (Answer.Code >= 200 && Answer.Code < 300) {
        QJsonParseError parse;
        out.Json = QJsonDocument::fromJson(Answer.Body, &parse);
        // An empty body counts as success with an empty document.
        if (!Answer.Body.trimmed().isEmpty() && parse.error != QJsonParseError::NoError) {
            out.Error = tr("The game's web API answered something that is not JSON.");
            return out;
        }
        out.Ok = true;
        return out;
    }
    // The API's own words when it gives them ({"error": "..."}), cut short.
    const QString said =
        QJsonDocument::fromJson(Answer.Body).object().value("error").toString().left(200);
    out.Error = tr("The game's web API answered %1%2")
                    .arg(Answer.Code)
                    .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said);
    // A server failure expires when the backoff ends.
    if (Answer.Code >= 500)
        out.ExpiresMs = FBackoffUntil;
    return out;
}
