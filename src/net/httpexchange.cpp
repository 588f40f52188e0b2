/*
 * Runs one HTTP request of any method without blocking and reports it once through a callback,
 * with FormBody building a percent-encoded form body for such calls. StartHTTPCall checks the
 * address, sends the request through the given manager and attaches handlers to the reply. The
 * handlers share one heap TCallState that holds the body read so far and the reasons the call
 * ended. The size cap, the deadline and the destruction of Context each abort the reply, and only
 * the finished handler turns the state into a THTTPAnswer and hands it on.
 */
#include "net/httpexchange.h"

#include "library/functions.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

// The state of one request in flight; freed with its reply.
struct TCallState {
    // Bytes read so far, kept to at most MaxBytes + 1, so one byte over the cap shows that the
    // answer is too large.
    QByteArray Body;
    bool TooLarge = false;
    bool TimedOut = false;
    // Set when the answer was handed on or the call was abandoned with Context; a later finished
    // signal then delivers nothing.
    bool Done = false;
};

} // namespace

QByteArray FormBody(const QList<QPair<QString, QString>>& Fields)
{
    QByteArray out;
    for (const auto& [name, value] : Fields) {
        // Separators go only between pairs, so an empty list gives an empty body.
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

void StartHTTPCall(QNetworkAccessManager& Manager, const THTTPCall& Call, const THTTPLimits& Limits,
                   QObject* Context, THTTPDone Done)
{
    // Lets finish skip the callback when Context has been destroyed by the time the answer is
    // ready.
    QPointer<QObject> context(Context);
    auto finish = [context, Done](const THTTPAnswer& Answer) {
        if (context && Done)
            Done(Answer);
    };
    if (!IsWebAddress(Call.URL)) {
        THTTPAnswer answer;
        answer.Error = QStringLiteral("not an http or https address: %1").arg(Call.URL);
        // Always later, never from inside the caller.
        QTimer::singleShot(0, Context, [finish, answer] { finish(answer); });
        return;
    }
    QNetworkRequest request{QUrl(Call.URL.trimmed(), QUrl::StrictMode)};
    // The method is compared exactly, so only upper-case GET has its redirects followed.
    const bool get = Call.Method == "GET";
    // A form or a waypoint is never sent again to wherever a redirect points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         get ? QNetworkRequest::NoLessSafeRedirectPolicy
                             : QNetworkRequest::ManualRedirectPolicy);
    request.setMaximumRedirectsAllowed(Limits.MaxRedirects);
    for (const auto& [name, value] : Call.Headers)
        request.setRawHeader(name, value);
    if (!Call.ContentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, Call.ContentType);
    QNetworkReply* reply = Manager.sendCustomRequest(request, Call.Method, Call.Body);
    reply->setReadBufferSize(64 * 1024);
    // Shared by every handler below, which are all tied to the reply, so the state lives as long
    // as the reply's connections.
    auto state = std::make_shared<TCallState>();
    if (Context)
        QObject::connect(Context, &QObject::destroyed, reply, [reply, state] {
            state->Done = true;
            reply->abort();
        });

    auto refuse = [reply, state] {
        if (state->TooLarge)
            return;
        state->TooLarge = true;
        // Queued, so the abort does not run inside the reply's own readyRead or metaDataChanged
        // signal.
        QMetaObject::invokeMethod(
            reply,
            [reply] {
                if (!reply->isFinished())
                    reply->abort();
            },
            Qt::QueuedConnection);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, refuse, Limits] {
        if (state->TooLarge)
            return;
        // Reads only up to one byte past the cap: with MaxBytes 1000 and 990 bytes held it asks
        // for 11, and the max keeps the count from going negative.
        state->Body += reply->read(std::max<qint64>(0, Limits.MaxBytes + 1 - state->Body.size()));
        if (state->Body.size() > Limits.MaxBytes)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse, Limits] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A declared length over the cap refuses the answer before its body arrives, except on a
        // 3xx status.
        if (length.isValid() && length.toLongLong() > Limits.MaxBytes && (code < 300 || code > 399))
            refuse();
    });
    // Parented to the reply, so the timer is freed with it.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, state] {
        state->TimedOut = true;
        reply->abort();
    });
    deadline->start(Limits.TimeoutMs);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state, finish, Limits] {
        // Deletion is deferred, so the reply stays usable for the rest of this handler.
        reply->deleteLater();
        if (state->Done)
            return;
        state->Done = true;
        THTTPAnswer answer;
        // A time-out is reported ahead of the size cap when both flags were set.
        if (state->TimedOut) {
            answer.Error =
                QStringLiteral("no answer within %1 seconds").arg(Limits.TimeoutMs / 1000.0);
        } else if (state->TooLarge) {
            answer.Error = QStringLiteral("answer larger than %1 bytes").arg(Limits.MaxBytes);
        } else {
            answer.Code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Picks up data still buffered when finished came, again only up to one byte past the
            // cap.
            state->Body += reply->read(Limits.MaxBytes + 1 - state->Body.size());
            if (state->Body.size() > Limits.MaxBytes)
                answer.Error = QStringLiteral("answer larger than %1 bytes").arg(Limits.MaxBytes);
            else if (answer.Code == 0)
                answer.Error = reply->errorString();
            // Names are stored in lower case, so THTTPAnswer::Header must be asked with a
            // lower-case name.
            for (const auto& [name, value] : reply->rawHeaderPairs())
                answer.Headers.insert(name.toLower(), value);
            // Any error clears the code, so a caller sees either a status with its body or code 0
            // with a reason.
            if (answer.Error.isEmpty())
                answer.Body = state->Body;
            else
                answer.Code = 0;
        }
        finish(answer);
    });
}
