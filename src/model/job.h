#pragma once
// Long work on a thread of its own, owned by an object on the main thread.
// The work polls Cancelled() and hands progress over with Post(); Finished
// arrives on the owner's thread once the work has returned.  Deleting the
// job cancels the work and waits for it; calls still queued are dropped.
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

class TJob : public QObject {
    Q_OBJECT
public:
    explicit TJob(QObject* Parent = nullptr);
    ~TJob() override;

    // Runs Work on a new thread; it returns true when it ran to its end.
    // An exception it throws ends it as not complete, its text the error.
    // False (and nothing started) while an earlier run has not finished.
    bool Start(std::function<bool(TJob&)> Work);
    // Asks the work to stop; from any thread.
    void Cancel() { CancelFlag = true; }
    bool Cancelled() const { return CancelFlag; }
    // From Start until Finished has been emitted.
    bool Running() const { return Busy; }
    // Blocks until the work has returned; Finished still follows through
    // the event loop.
    void Wait();
    // Blocks until the work has returned, then delivers on the spot what
    // it posted and Finished (unless that has been emitted already).
    // Owner's thread only.
    void Finish();
    // Runs Call on the owner's thread later (the work's progress).
    void Post(std::function<void()> Call);

Q_SIGNALS:
    void Finished(bool Complete, const QString& Error);

private:
    std::thread Worker;
    std::atomic<bool> CancelFlag{false};
    bool Busy = false;
};
