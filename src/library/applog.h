#pragma once
// The application log of the current run: every line begins with the local
// time "yyyymmdd hh:nn:ss.zzz", newest line first, and the whole file is
// rewritten (CR LF) on every call so that it is complete at any moment.
// Log may be called from any thread.
#include <QMutex>
#include <QString>
#include <QStringList>

class TAppLog {
public:
    // FileName: the log file, replaced on the first Log call.
    explicit TAppLog(QString FileName);
    TAppLog(const TAppLog&) = delete;
    TAppLog& operator=(const TAppLog&) = delete;

    // Adds a line at the top and rewrites the file. A file that cannot be
    // written is skipped silently; the line is kept in memory all the same.
    void Log(const QString& Text);

    QStringList Lines() const; // newest first
    QString FileName() const { return FFileName; }

private:
    const QString FFileName;
    mutable QMutex FLock;
    QStringList FLines;
};
