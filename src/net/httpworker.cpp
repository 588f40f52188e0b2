/*
 * Runs each HTTP GET in a QThread of its own with a private event loop, and keeps the shared list
 * of running requests. Request builds a THTTPthread, and its constructor registers it with
 * TMyThreadList; a refused duplicate still runs so that run can report HTTPRefused. run calls
 * Fetch, hands the outcome to the main thread through Deliver, then marks the entry finished, and
 * the destructor removes it from the list. StopAll and the list's destructor set the stopping
 * flag, abort every worker and wait for them while letting blocked deliveries through.
 */
#include "net/httpworker.h"

#include "library/functions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// The Kind this worker registers under, the value TThreadItem documents as an HTTP request.
constexpr uint8_t HTTPKind = 1;
// How often a running request looks whether it was asked to stop.
constexpr int AbortPollMs = 25;

// The list's default clock; it is steady, so entries age correctly even when the wall clock
// changes.
qint64 SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// --- THTTPthread ---

THTTPthread* THTTPthread::Request(TMyThreadList& List, const QString& URL,
                                  THTTPResultHandler OnHTTPResult, int32_t RequestID,
                                  const THTTPLimits& Limits)
{
    // A stopping list takes no new worker, and no handler is called in that case.
    if (List.Stopping())
        return nullptr;
    THTTPthread* thread = nullptr;
    try {
        // The constructor already registers with List before the thread starts.
        thread = new THTTPthread(List, URL, OnHTTPResult, RequestID, Limits);
    } catch (const std::exception& e) {
        // Reported at once, on the calling thread, with status HTTPInternal.
        if (OnHTTPResult)
            OnHTTPResult(RequestID, QStringLiteral("create: ") + QString::fromUtf8(e.what()),
                         QString(), URL, HTTPInternal);
        return nullptr;
    }
    // Once run returns, the object is deleted through the event loop of the thread that called
    // Request.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

THTTPthread::THTTPthread(TMyThreadList& List, const QString& URL, THTTPResultHandler OnHTTPResult,
                         int32_t RequestID, const THTTPLimits& Limits)
    : URL(URL), RequestID(RequestID), Limits(Limits), FList(List),
      FOnHTTPResult(std::move(OnHTTPResult))
{
    setObjectName(QStringLiteral("HTTP %1").arg(RequestID));
    // Registering here means a refused duplicate also sits in FThreads until it is destroyed, so
    // StopAll waits for it too.
    FAllowed = FList.RegisterRequest(HTTPKind, this, RequestKey(), URL);
}

THTTPthread::~THTTPthread()
{
    // Drops both the entry and the pointer, so the list holds no pointer to a destroyed worker.
    FList.RemoveRequest(this);
}

QString THTTPthread::RequestKey() const
{
    // For id 7 the key is 7R0; the duplicate rule compares it together with the URL.
    return QString::number(RequestID) + QStringLiteral("R0");
}

void THTTPthread::Abort()
{
    // Only sets the flag: Fetch's poll timer sees it within AbortPollMs, and Deliver then drops
    // the result.
    FAborted = true;
}

void THTTPthread::run()
{
    if (!FAllowed) {
        // A refused duplicate reports HTTPRefused without touching the network.
        Deliver(QStringLiteral("create: not allowed"), QString(), HTTPRefused);
    } else {
        QString result;
        QString error;
        const int32_t status = Fetch(result, error);
        Deliver(result, error, status);
    }
    // Marked inactive only after delivery, so an identical request made while the handler runs is
    // still refused.
    FList.MarkFinished(HTTPKind, this);
}

int32_t THTTPthread::Fetch(QString& Result, QString& Error)
{
    if (!IsWebAddress(URL)) {
        Error = QStringLiteral("not an http or https address: %1").arg(URL);
        return HTTPFailed;
    }
    // The manager and the loop are local to this worker thread and end with Fetch.
    QNetworkAccessManager manager;
    // Redirects are followed, but never from https down to plain http.
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request{QUrl(URL.trimmed(), QUrl::StrictMode)};
    request.setMaximumRedirectsAllowed(Limits.MaxRedirects);
    // Declared after the manager, so the reply is deleted before the manager on every return.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // Data waits in the socket rather than piling up in the reply.
    reply->setReadBufferSize(64 * 1024);

    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
    QEventLoop loop;
    // Stops the transfer once; never from inside the reply's own signal,
    // which is still reporting.
    auto refuse = [&] {
        if (tooLarge)
            return;
        tooLarge = true;
        QNetworkReply* r = reply.get();
        QMetaObject::invokeMethod(
            r,
            [r] {
                if (!r->isFinished())
                    r->abort();
            },
            Qt::QueuedConnection);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (tooLarge)
            return;
        // Reads only up to one byte past the cap: with MaxBytes 1000 and 990 bytes held it asks
        // for 11, and the max keeps the count from going negative.
        body += reply->read(std::max<qint64>(0, Limits.MaxBytes + 1 - body.size()));
        if (body.size() > Limits.MaxBytes)
            refuse();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        // A declared length over the cap is refused before any of it comes.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (length.isValid() && length.toLongLong() > Limits.MaxBytes && (code < 300 || code > 399))
            refuse();
    });
    // Every way the transfer ends (done, aborted by size, deadline or stop) comes through
    // finished, which quits the loop.
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // One deadline covers the whole exchange, redirects included.
    deadline.start(Limits.TimeoutMs);
    QTimer abortPoll;
    QObject::connect(&abortPoll, &QTimer::timeout, &loop, [&] {
        if (FAborted || FList.Stopping())
            reply->abort();
    });
    // Abort can come from any thread, so the loop checks the flags on a timer in this thread
    // rather than being called into.
    abortPoll.start(AbortPollMs);
    // An already finished reply would not emit finished into the loop, so exec is skipped for it.
    if (!reply->isFinished())
        loop.exec();

    // The order sets which reason wins: stop, then time-out, then size, then HTTP status, then
    // network error.
    if (FAborted || FList.Stopping()) {
        Error = QStringLiteral("stopped");
        return HTTPFailed;
    }
    if (timedOut) {
        Error = QStringLiteral("no answer within %1 seconds").arg(Limits.TimeoutMs / 1000.0);
        return HTTPFailed;
    }
    if (tooLarge) {
        Error = QStringLiteral("answer larger than %1 bytes").arg(Limits.MaxBytes);
        return HTTPFailed;
    }
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any status of 300 or more is a failure, reported as the code followed by the reason phrase.
    if (code >= 300) {
        // The status line's own words, as the server sent them.
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        Error = QStringLiteral("%1 %2").arg(code).arg(reason).trimmed();
        return HTTPFailed;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Error = reply->errorString();
        return HTTPFailed;
    }
    // Takes what is still buffered, and a body that passes the cap here fails as well.
    body += reply->readAll();
    if (body.size() > Limits.MaxBytes) {
        Error = QStringLiteral("answer larger than %1 bytes").arg(Limits.MaxBytes);
        return HTTPFailed;
    }
    // Decoded as UTF-8 whatever charset the answer declared.
    Result = QString::fromUtf8(body);
    return HTTPOk;
}

void THTTPthread::Deliver(const QString& Result, const QString& Error, int32_t Status)
{
    // Checked first, so an aborted or stopping worker never blocks on the main thread.
    if (!FOnHTTPResult || FAborted || FList.Stopping())
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The handler runs on the main thread while this thread waits.  A list
    // that began stopping meanwhile drops the result (it is then called from
    // TMyThreadList::StopAll, which lets this delivery through).
    QMetaObject::invokeMethod(
        app,
        [&] {
            // The by-reference captures stay valid because this thread waits inside invokeMethod
            // until the lambda returns.
            if (!FAborted && !FList.Stopping())
                FOnHTTPResult(RequestID, Result, Error, URL, Status);
        },
        Qt::BlockingQueuedConnection);
}

// --- TMyThreadList ---

QString TMyThreadList::TThreadItem::Text() const
{
    // For key 7R0 and URL u this gives "[7R0] u".
    return QStringLiteral("[") + RequestKey + QStringLiteral("] ") + URL;
}

TMyThreadList::TMyThreadList() : Clock(SteadyMilliseconds)
{}

TMyThreadList::~TMyThreadList()
{
    // StopAll waits only up to its default time; whatever still runs after that is waited for
    // below with no limit.
    StopAll();
    std::vector<THTTPthread*> threads;
    {
        QMutexLocker lock(&FLock);
        // The wait happens outside the lock, because workers take it in MarkFinished and in their
        // destructor.
        threads = FThreads;
    }
    // Each has been told to stop; none may outlive the list it reports to.
    QElapsedTimer since;
    since.start();
    for (THTTPthread* thread : threads) {
        WaitFor(thread, since, -1);
        // Its destructor removes it from FThreads and FItems under the lock.
        delete thread;
    }
}

bool TMyThreadList::RegisterRequest(uint8_t Kind, THTTPthread* Thread, const QString& RequestKey,
                                    const QString& URL)
{
    QMutexLocker lock(&FLock);
    // A pointer is added only once, even if the same worker registers twice.
    if (std::find(FThreads.begin(), FThreads.end(), Thread) == FThreads.end())
        FThreads.push_back(Thread);
    const qint64 now = Clock();
    for (TThreadItem& item : FItems) {
        // An entry of the same kind, URL and key that is still active may be a duplicate.
        if (item.Kind != Kind || !item.Active || item.URL != URL || item.RequestKey != RequestKey)
            continue;
        // With Created at 1000 and now at 60000 the gap is 59000, so the request is refused; at
        // 60001 the old entry is retired instead and the request proceeds.
        if (now - item.Created <= DuplicateWindowMs)
            return false;
        item.Active = false;
    }
    // Retired entries stay in FItems; an entry leaves only through RemoveRequest.
    FItems.push_back(TThreadItem{Kind, Thread, true, now, URL, RequestKey});
    return true;
}

void TMyThreadList::MarkFinished(uint8_t Kind, THTTPthread* Thread)
{
    QMutexLocker lock(&FLock);
    for (TThreadItem& item : FItems)
        if (item.Kind == Kind && item.Thread == Thread)
            item.Active = false;
}

void TMyThreadList::RemoveRequest(THTTPthread* Thread)
{
    QMutexLocker lock(&FLock);
    std::erase_if(FItems, [Thread](const TThreadItem& item) { return item.Thread == Thread; });
    std::erase(FThreads, Thread);
}

std::vector<TMyThreadList::TThreadItem> TMyThreadList::Items() const
{
    QMutexLocker lock(&FLock);
    return FItems;
}

int TMyThreadList::Count() const
{
    QMutexLocker lock(&FLock);
    return int(FThreads.size());
}

bool TMyThreadList::StopAll(int WaitMs)
{
    // Set first, so Request turns away new workers while the existing ones are aborted.
    FStopping = true;
    std::vector<THTTPthread*> threads;
    {
        QMutexLocker lock(&FLock);
        threads = FThreads;
    }
    for (THTTPthread* thread : threads)
        thread->Abort();
    // Threads are deleted only by the main thread's event loop, which does
    // not run here, so the pointers stay good.
    QElapsedTimer waited;
    waited.start();
    bool allEnded = true;
    for (THTTPthread* thread : threads)
        allEnded = WaitFor(thread, waited, WaitMs) && allEnded;
    return allEnded;
}

bool TMyThreadList::WaitFor(THTTPthread* Thread, const QElapsedTimer& Since, qint64 WaitMs)
{
    // Polls in 10 ms steps rather than one long wait, so queued calls from workers can run in
    // between.
    while (!Thread->wait(10)) {
        // A worker blocked handing over its result gets through (and its
        // result is dropped).
        if (QCoreApplication* app = QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
        // A negative WaitMs never runs out.
        if (WaitMs >= 0 && Since.elapsed() > WaitMs)
            return false;
    }
    return true;
}
