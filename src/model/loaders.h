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
#include <memory>
#include <vector>

class TUniverseLoader;
class TUniverse;

// The agents with their corporation, division, station and system, as the
// station loader reads them; agents missing any of those are not returned.
extern const char* const AgentsJoinSql;
// Known space's extents on the three axes, the highest system id, the range of
// luminosity, the lowest id and the count, over the rows of solarSystems the
// load can use (it checks each row again as it reads it).  Wormhole space lies
// far away from known space: it would shrink the map to a dot.
extern const char* const SystemExtentsSql;

class TLoaderThread : public QThread {
    Q_OBJECT
public:
    explicit TLoaderThread(TUniverseLoader* Owner);

    // Ends the loader's reading and any hand-over it waits for; the owner
    // calls it before waiting for the thread. Never blocks.
    void Stop();

protected:
    // Runs Work on the main thread and waits for it; false when the loader
    // was stopped first (Work then never runs).
    bool RunOnMainThread(std::function<void()> Work);
    // Hands Records to the universe's Publish on the main thread; false (the
    // records stay in Records, whose owner frees them) when stopped.
    template <class T>
    bool HandOver(std::vector<std::unique_ptr<T>>& Records,
                  void (TUniverse::*Publish)(std::vector<std::unique_ptr<T>>));
    // Posts Work to the main thread without waiting.
    void PostToMainThread(std::function<void()> Work);
    bool Stopping() const;

    TUniverseLoader* const Loader;
    // The records the loader fills; read on this thread, written on the
    // main thread only.
    TUniverse& Universe;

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
