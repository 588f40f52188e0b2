#pragma once
// The two background loaders that finish loading the universe after the
// synchronous part: stations, agents and agent notes; stargate jumps and the
// path graph.  Each opens its own database connections.  Whatever they link
// into lists the main thread reads is handed to the main thread and linked
// there; a loader waits for each hand-over but gives up as soon as it is
// told to stop (Stop), so the main thread may wait for a loader to end,
// after stopping it, without running its event loop.
#include "library/handover.h"

#include <QString>
#include <QThread>

#include <functional>
#include <vector>

class TUniverse;
template <class T>
struct TPending;

// The agents with their corporation, division, station and system, as the
// station loader reads them; agents missing any of those are not returned.
extern const char* const AgentsJoinSql;

class TLoaderThread : public QThread {
    Q_OBJECT
public:
    explicit TLoaderThread(TUniverse* galaxy) : Galaxy(galaxy) {}
    TUniverse* Galaxy;

    // Ends the loader's reading and any hand-over it waits for; the galaxy
    // calls it before waiting for the thread. Never blocks.
    void Stop();

protected:
    // Runs Work on the main thread and waits for it; false when the loader
    // was stopped first (Work then never runs).
    bool RunOnMainThread(std::function<void()> Work);
    // Hands Pending's records to the galaxy's Publish on the main thread;
    // false (the records stay in Pending, which frees them) when stopped.
    template <class T>
    bool HandOver(TPending<T>& Pending, void (TUniverse::*Publish)(std::vector<T*>));
    // Posts Work to the main thread without waiting.
    void PostToMainThread(std::function<void()> Work);
    bool Stopping() const;

private:
    THandOver FHandOver;
};

class TStationLoader : public TLoaderThread {
    Q_OBJECT
public:
    using TLoaderThread::TLoaderThread;

protected:
    void run() override;
};

class TJumpLoader : public TLoaderThread {
    Q_OBJECT
public:
    using TLoaderThread::TLoaderThread;

protected:
    void run() override;
};
