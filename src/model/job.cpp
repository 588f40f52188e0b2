/*
 * Runs one work function at a time on a std::thread and hands its end back through a queued call
 * that joins the thread, clears Busy and emits Finished on the owner's thread. Worker and Busy are
 * touched only from the owner's thread; the work reads CancelFlag.
 */
#include "model/job.h"

#include <QCoreApplication>

#include <exception>

TJob::TJob(QObject* Parent) : QObject(Parent)
{}

TJob::~TJob()
{
    Cancel();
    Wait();
}

bool TJob::Start(std::function<bool(TJob&)> Work)
{
    if (Busy)
        return false;
    Wait(); // a run whose Finished is still queued
    Busy = true;
    CancelFlag = false;
    Worker = std::thread([this, work = std::move(Work)] {
        bool complete = false;
        QString error;
        try {
            // A run cancelled after it returned true still counts as not complete.
            complete = work(*this) && !CancelFlag;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        Post([this, complete, error] {
            // The worker may still be leaving its lambda after posting; joining here lets Start
            // make a new thread.
            Wait();
            Busy = false;
            Q_EMIT Finished(complete, error);
        });
    });
    return true;
}

void TJob::Wait()
{
    if (Worker.joinable())
        Worker.join();
}

void TJob::Finish()
{
    if (!Busy)
        return;
    Wait();
    // The work's calls, its end last, in the order it posted them.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TJob::Post(std::function<void()> Call)
{
    QMetaObject::invokeMethod(this, std::move(Call), Qt::QueuedConnection);
}
