#pragma once
// The application log of the current run: every line begins with the local
// time "yyyymmdd hh:nn:ss.zzz", newest line first, lines end in CR LF. The
// file is rewritten whole from a writer thread, at most once per
// WriteIntervalMs however many lines arrive, and once more when the log is
// destroyed, so that no line is lost at exit. Log may be called from any
// thread.
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TAppLog {
public:
    static constexpr int WriteIntervalMs = 250;

    // FileName: the log file, replaced by the first write.
    explicit TAppLog(QString FileName);
    ~TAppLog(); // writes the lines not written yet
    TAppLog(const TAppLog&) = delete;
    TAppLog& operator=(const TAppLog&) = delete;

    // Adds a line at the top; the writer thread writes it soon. A file that
    // cannot be written keeps its old content whole (see
    // SetWriteFailedHandler); the line is kept in memory all the same.
    void Log(const QString& Text);
    // Writes now when there are lines not written yet.
    void Flush();
    // Called with the reason the first time the file cannot be written (on
    // the thread that wrote: the writer thread, or the caller of Flush or the
    // destructor); later failures are not reported again.
    void SetWriteFailedHandler(std::function<void(const QString& Error)> Handler);

    QStringList Lines() const; // newest first
    QString FileName() const { return FFileName; }
    // How often the file was written (or tried), for tests.
    int FileWrites() const;

private:
    void WriterLoop();
    // Writes the lines when they changed since the last write. Lock holds FLock.
    void WritePending(std::unique_lock<std::mutex>& Lock);

    const QString FFileName;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    QStringList FLines;
    bool FPending = false;  // lines not written yet
    bool FWriting = false;  // a write is under way (outside the lock)
    bool FStopping = false; // the writer thread is to end
    int FFileWrites = 0;
    bool FFailureReported = false;
    std::function<void(const QString&)> FWriteFailed;
    std::thread FWriter;
};
