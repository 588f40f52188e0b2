#pragma once
// Watches one game-log folder on its own thread: lists the logs, notices new
// and changed ones by size and last-write time, parses each such log and
// hands the character's location to the thread that created the monitor
// (the main thread), waiting until it has been handled.
//
// Configure before start(); afterwards only Stop() (or deleting the object)
// may be called from outside. A monitor deletes itself once its thread has
// ended unless FreeOnTerminate is cleared.
#include "library/handover.h"
#include "tracking/logparser.h"

#include <QDateTime>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <map>

class TFolderMonitor;

// kind, character name, target system name, whether the event comes from the
// initial scan, and the monitor that raised it. Runs on the creating thread.
using TLogEventHandler =
    std::function<void(TLogLineKind kind, const QString& name, const QString& target,
                       bool initialScan, TFolderMonitor* monitor)>;

// Bit n set: kind n may raise an event.
using TLogKindSet = quint32;

class TFolderMonitor : public QThread {
    Q_OBJECT
public:
    explicit TFolderMonitor(QObject* parent = nullptr);
    ~TFolderMonitor() override;

    // The folder becomes the path with a trailing "/" when it is a directory,
    // otherwise empty (and the thread then ends at once).
    void SetFolder(const QString& path);
    QString Folder() const { return FFolder; }
    // "txt", ".txt" and "*.txt" all watch *.txt.
    void SetExtension(const QString& extension);
    QString Extension() const { return FExtension; }

    int ScanInterval = 5000; // milliseconds between rescans
    int LimitDays = 0;       // logs last written this many days ago or earlier are ignored; 0: none
    TLogKindSet KindFilter = 0xFFFF; // kinds 0..15
    TLogEventHandler OnLogEvent;
    bool FreeOnTerminate = true;
    // E.g. to give it a system-name resolver before start. The parser runs on
    // the monitor's thread, so the resolver must be safe to call there (a
    // copy of the names, not the live universe model).
    TLogParser& Parser() { return FParser; }

    // Asks the thread to end; it leaves its pause (or a pending delivery) at
    // once. Never blocks, so it is safe to call and then wait() for the thread.
    void Stop();
    bool StopRequested() const { return FHandOver.Stopping(); }
    bool InitialScanRunning() const { return FInitial.load(); }

    // The scans the thread runs. They may also be called directly while the
    // thread is not running; events are then handled before they return.
    void InitialScan();
    void Rescan();

    // Counters for tests and benchmarks; safe to read from any thread.
    qint64 BytesRead() const { return FBytesRead.load(); }
    qint64 FilesExamined() const { return FFilesExamined.load(); }
    // The time of the line of the event being handled (UTC; invalid when the
    // line has none); read by OnLogEvent.
    QDateTime EventTime() const { return FEventTime; }
    // The thread waits for the creating thread to take an event.
    bool DeliveryWaiting() const { return FHandOver.Waiting(); }

signals:
    // After every scan (queued to the creating thread).
    void ScanFinished(bool initialScan);

protected:
    void run() override;

private:
    struct TFile {
        QString Path;
        qint64 Time = 0; // last write, milliseconds since the epoch
        qint64 Size = 0;
    };
    struct TNameLess {
        bool operator()(const QString& a, const QString& b) const;
    };
    struct TEntry {
        QString Name;
        TFile File;
    };

    QList<TEntry> ListFolder() const;
    void ExamineFile(const TFile& file);
    void Deliver(TLogLineKind kind, const QString& name, const QString& target,
                 const QDateTime& time);

    QString FFolder;
    QString FExtension;
    std::map<QString, TFile, TNameLess> FFiles;
    TLogParser FParser;
    std::atomic<bool> FInitial{false};
    QDateTime FEventTime; // set by the monitor's thread while it waits for the handler
    THandOver FHandOver;  // deliveries to the creating thread, pauses, the stop
    std::atomic<qint64> FBytesRead{0};
    std::atomic<qint64> FFilesExamined{0};
};
