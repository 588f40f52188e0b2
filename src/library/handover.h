#pragma once
// Hands work from a worker thread to the thread an object lives on (the main
// thread) and waits until it has run, giving up as soon as the worker is told
// to stop. The main thread may therefore wait for a worker to end, without
// running its event loop, right after calling Stop: a worker never waits on
// the main thread while the main thread waits on it.
//
// One THandOver belongs to one worker. Run and Pause are called by the
// worker; Stop and Stopping from any thread.
#include <QObject>

#include <functional>
#include <memory>

class THandOver {
public:
    THandOver();
    THandOver(const THandOver&) = delete;
    THandOver& operator=(const THandOver&) = delete;

    // Runs Work on Context's thread and waits until it has run. False when
    // Stop came first (or comes while Work is still queued): Work then never
    // runs, so it may refer to the caller's own data. Work that has begun is
    // waited for. On Context's own thread Work runs at once. A Context
    // deleted before Work was run drops it; the wait then ends only by Stop.
    bool Run(QObject* Context, std::function<void()> Work);

    // Ends every wait of Run and Pause at once; later calls return at once.
    // Never blocks for long (the lock is not held while Work runs).
    void Stop();
    bool Stopping() const;

    // Waits Milliseconds, or until Stop.
    void Pause(int Milliseconds);

    // True while the worker waits in Run for its Work to be run.
    bool Waiting() const;

private:
    struct TShared;
    // Shared with the queued calls, which may run after this object is gone.
    std::shared_ptr<TShared> FShared;
};
