/*
 * Turns logged lines into whole-file rewrites on one writer thread. Log prepends a time-stamped
 * line and sets FPending. WriterLoop wakes, writes through WritePending, then waits
 * WriteIntervalMs unless stopping, which limits how often the file is written. WritePending copies
 * the lines under FLock and writes with the lock released. FWriting makes concurrent writers (the
 * writer thread, Flush and the destructor) take turns. The destructor stops and joins the thread,
 * then writes what is left.
 */
#include "library/applog.h"

#include "library/errors.h"
#include "library/textlines.h"

#include <QDateTime>

#include <chrono>

TAppLog::TAppLog(QString FileName) : FFileName(std::move(FileName))
{
    // FWriter is the last member declared, so every member the loop uses exists before the thread
    // starts.
    FWriter = std::thread([this] { WriterLoop(); });
}

TAppLog::~TAppLog()
{
    {
        const std::lock_guard lock(FLock);
        FStopping = true;
    }
    FWake.notify_all();
    // Joined before the final write, so that write never overlaps the loop.
    FWriter.join();
    std::unique_lock lock(FLock);
    WritePending(lock);
}

void TAppLog::Log(const QString& Text)
{
    {
        const std::lock_guard lock(FLock);
        // Stamped under the lock so that lines from several threads stay in time order.
        FLines.prepend(
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss.zzz")) +
            QLatin1Char(' ') + Text);
        FPending = true;
    }
    FWake.notify_all();
}

void TAppLog::Flush()
{
    std::unique_lock lock(FLock);
    WritePending(lock);
}

void TAppLog::SetWriteFailedHandler(std::function<void(const QString&)> Handler)
{
    const std::lock_guard lock(FLock);
    FWriteFailed = std::move(Handler);
}

QStringList TAppLog::Lines() const
{
    const std::lock_guard lock(FLock);
    return FLines;
}

int TAppLog::FileWrites() const
{
    const std::lock_guard lock(FLock);
    return FFileWrites;
}

void TAppLog::WriterLoop()
{
    std::unique_lock lock(FLock);
    for (;;) {
        FWake.wait(lock, [this] { return FPending || FStopping; });
        if (FStopping)
            return; // the destructor writes what is left
        WritePending(lock);
        // Lines logged meanwhile wait for the next write.
        FWake.wait_for(lock, std::chrono::milliseconds(WriteIntervalMs),
                       [this] { return FStopping; });
    }
}

void TAppLog::WritePending(std::unique_lock<std::mutex>& Lock)
{
    // Waits out a write another thread is making outside the lock, then re-checks FPending; a
    // Flush during such a write returns without writing if no line arrived meanwhile.
    FWake.wait(Lock, [this] { return !FWriting; });
    if (!FPending)
        return;
    TTextLines content;
    content.Lines.reserve(FLines.size());
    for (const QString& each : std::as_const(FLines))
        content.Lines.append(each.toUtf8());
    FPending = false;
    FWriting = true;
    Lock.unlock();
    QString failure;
    try {
        WriteTextLines(FFileName, content);
    } catch (const ECorvaneError& e) {
        // Logging must never stop the operation that logs.
        failure = QString::fromUtf8(e.what());
    }
    Lock.lock();
    if (!failure.isEmpty() && !FFailureReported && FWriteFailed) {
        FFailureReported = true;
        // The handler is copied and called without the lock, so it may call Log without
        // deadlocking on the non-recursive mutex.
        const auto report = FWriteFailed;
        Lock.unlock();
        report(failure);
        Lock.lock();
    }
    FWriting = false;
    // Counted even when the write failed.
    ++FFileWrites;
    FWake.notify_all();
}
