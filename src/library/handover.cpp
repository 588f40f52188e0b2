/*
 * Passes a worker's work to a context object's thread through a queued call, then blocks the
 * worker on a condition variable until that call reports Done or Stop arrives first. A per-call
 * state decides which wins: the queued lambda and the waiting worker share it and change it only
 * under the shared lock. The lambda runs work only while that state is still Pending, and the
 * worker marks it Dropped when it leaves early.
 */
#include "library/handover.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

enum class TCallState { Pending, Running, Done, Dropped };

} // namespace

struct THandOver::TShared {
    std::mutex Lock;
    std::condition_variable Wake;
    // Stopped is set under Lock so that a waiter checking its predicate cannot miss the notify.
    std::atomic<bool> Stopped{false}; // changed under Lock, read without it
    std::atomic<bool> Waiting{false};
};

THandOver::THandOver() : FShared(std::make_shared<TShared>())
{}

bool THandOver::Run(QObject* Context, std::function<void()> Work)
{
    if (QThread::currentThread() == Context->thread()) {
        Work();
        return true;
    }
    TShared& shared = *FShared;
    if (shared.Stopped)
        return false;
    auto state = std::make_shared<TCallState>(TCallState::Pending);
    QMetaObject::invokeMethod(
        Context,
        [sharedPtr = FShared, state, work = std::move(Work)] {
            TShared& s = *sharedPtr;
            {
                const std::lock_guard lock(s.Lock);
                // The worker has already returned false, so work, which may refer to the worker's
                // stack, must not run.
                if (*state == TCallState::Dropped)
                    return;
                *state = TCallState::Running;
            }
            // Marks Done in a destructor so that the worker wakes even when work throws.
            struct TDone {
                TShared& S;
                TCallState& State;
                ~TDone()
                {
                    {
                        const std::lock_guard lock(S.Lock);
                        State = TCallState::Done;
                    }
                    S.Wake.notify_all();
                }
            } done{s, *state};
            work();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(shared.Lock);
    shared.Waiting = true;
    shared.Wake.wait(lock, [&] {
        // Stop ends only a wait whose work has not started; work already running is waited for.
        return *state == TCallState::Done || (*state == TCallState::Pending && shared.Stopped);
    });
    shared.Waiting = false;
    if (*state == TCallState::Done)
        return true;
    *state = TCallState::Dropped;
    return false;
}

void THandOver::Stop()
{
    {
        const std::lock_guard lock(FShared->Lock);
        FShared->Stopped = true;
    }
    FShared->Wake.notify_all();
}

bool THandOver::Stopping() const
{
    return FShared->Stopped;
}

bool THandOver::Waiting() const
{
    return FShared->Waiting;
}

void THandOver::Pause(int Milliseconds)
{
    std::unique_lock lock(FShared->Lock);
    FShared->Wake.wait_for(lock, std::chrono::milliseconds(qMax(0, Milliseconds)),
                           [this] { return FShared->Stopped.load(); });
}
