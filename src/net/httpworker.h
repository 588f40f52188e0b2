#pragma once
// One HTTP GET in a thread of its own, its answer handed to a handler on the
// main thread, and the list of requests in flight that refuses a request
// repeating one still running.
//
// A request never runs unbounded: it gives up after a time-out, refuses an
// answer larger than a size cap (both are failures, status 1315), follows at
// most a few redirects and never from https down to http, and fetches only
// http and https addresses.  Nothing it receives is executed or opened: the
// body is handed over as text.
#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class TMyThreadList;

// Outcome codes handed to OnHTTPResult.
enum THTTPStatus : int32_t {
    HTTPOk = 0,          // the body is the result text
    HTTPFailed = 1315,   // no connection, time-out, HTTP error, too large; see the error text
    HTTPRefused = 405,   // a duplicate of a request still running
    HTTPInternal = -999, // the worker could not be made or released
};

// Request id, result text, error text, URL, status.  Runs on the main thread
// while the worker waits.
using THTTPResultHandler =
    std::function<void(int32_t RequestID, const QString& Result, const QString& Error,
                       const QString& URL, int32_t Status)>;

struct THTTPLimits {
    int TimeoutMs = 20000;         // the whole request, redirects included
    qint64 MaxBytes = 1024 * 1024; // the largest body accepted
    int MaxRedirects = 5;
};

class THTTPthread final : public QThread {
    Q_OBJECT
public:
    // Registers the request in List and starts it; the object deletes itself
    // when done, so the caller keeps no reference.  A refused duplicate still
    // runs, to report 405.  Call on the main thread (the thread of the
    // QCoreApplication), which must run an event loop for the result to be
    // delivered and the object freed.
    static THTTPthread* Request(TMyThreadList& List, const QString& URL,
                                THTTPResultHandler OnHTTPResult, int32_t RequestID,
                                const THTTPLimits& Limits = THTTPLimits());

    ~THTTPthread() override;

    const QString URL;
    const int32_t RequestID;
    const THTTPLimits Limits;
    bool Allowed() const { return FAllowed; }
    // The request key of the duplicate rule: the id in decimal and "R0".
    QString RequestKey() const;

    // Asks a running request to stop at once; no result is delivered.  Any
    // thread.
    void Abort();

protected:
    void run() override;

private:
    THTTPthread(TMyThreadList& List, const QString& URL, THTTPResultHandler OnHTTPResult,
                int32_t RequestID, const THTTPLimits& Limits);
    // Fetches URL; Result is the body on success, Error the reason otherwise.
    int32_t Fetch(QString& Result, QString& Error);
    void Deliver(const QString& Result, const QString& Error, int32_t Status);

    TMyThreadList& FList;
    THTTPResultHandler FOnHTTPResult;
    bool FAllowed = false;
    std::atomic<bool> FAborted{false};
};

// The requests in flight, shared by the main thread and the workers; every
// operation holds the lock for its whole run.  Destroying the list stops the
// requests still running (their results are dropped) and waits for them, so
// that no worker outlives it: a server that never answers does not delay the
// program's end.
class TMyThreadList {
public:
    struct TThreadItem {
        uint8_t Kind = 1; // 1: HTTP request
        THTTPthread* Thread = nullptr;
        bool Active = false;
        qint64 Created = 0; // Clock() when added
        QString URL;
        QString RequestKey;
        QString Text() const; // "[" key "] " URL
    };

    // How long an identical running request refuses a new one.
    static constexpr qint64 DuplicateWindowMs = 59000;

    TMyThreadList();
    ~TMyThreadList();
    TMyThreadList(const TMyThreadList&) = delete;
    TMyThreadList& operator=(const TMyThreadList&) = delete;

    // True when the request may run; a refused request adds no entry.
    bool RegisterRequest(uint8_t Kind, THTTPthread* Thread, const QString& RequestKey,
                         const QString& URL);
    void MarkFinished(uint8_t Kind, THTTPthread* Thread);
    void RemoveRequest(THTTPthread* Thread);

    // Copies of the entries, for looking at them.
    std::vector<TThreadItem> Items() const;
    int Count() const;

    // Stops every request and waits for the workers to end, at most about
    // WaitMs, letting their pending deliveries through (dropped).  Main
    // thread.  Returns true when none is left running.
    bool StopAll(int WaitMs = 3000);
    bool Stopping() const { return FStopping; }

    // Milliseconds on a steady clock; tests replace it to age entries.
    std::function<qint64()> Clock;

private:
    // Waits for Thread to end, letting its delivery through; false when
    // WaitMs (negative: no limit) ran out first.
    static bool WaitFor(THTTPthread* Thread, const QElapsedTimer& Since, qint64 WaitMs);

    mutable QMutex FLock;
    std::vector<TThreadItem> FItems;
    std::vector<THTTPthread*> FThreads; // every worker not yet destroyed, refused ones too
    std::atomic<bool> FStopping{false};
};
