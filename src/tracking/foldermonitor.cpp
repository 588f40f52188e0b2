#include "tracking/foldermonitor.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr qint64 MillisecondsPerDay = 24LL * 60 * 60 * 1000;

} // namespace

bool TFolderMonitor::TNameLess::operator()(const QString& a, const QString& b) const
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

TFolderMonitor::TFolderMonitor(QObject* parent) : QThread(parent)
{
    connect(this, &QThread::finished, this, [this] {
        if (FreeOnTerminate)
            deleteLater();
    });
}

TFolderMonitor::~TFolderMonitor()
{
    Stop();
    wait();
}

void TFolderMonitor::SetFolder(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        FFolder.clear();
        return;
    }
    FFolder = path.endsWith(u'/') ? path : path + u'/';
}

void TFolderMonitor::SetExtension(const QString& extension)
{
    const qsizetype dot = extension.indexOf(u'.');
    FExtension = dot < 0 ? extension : extension.mid(dot + 1);
}

void TFolderMonitor::Stop()
{
    FHandOver.Stop();
    requestInterruption();
}

void TFolderMonitor::run()
{
    if (FFolder.isEmpty())
        return;
    InitialScan();
    while (!StopRequested()) {
        Rescan();
        FHandOver.Pause(ScanInterval);
    }
}

QList<TFolderMonitor::TEntry> TFolderMonitor::ListFolder() const
{
    QList<TEntry> entries;
    if (FFolder.isEmpty())
        return entries;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QDirIterator it(FFolder, {QStringLiteral("*.") + FExtension}, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString path = it.next();
        // stat itself: times through QFileInfo go through local-time
        // conversions that cost more than the rest of a rescan.
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        const qint64 time = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
        if (LimitDays != 0 && now - time >= LimitDays * MillisecondsPerDay)
            continue;
        entries.append({it.fileName(), {path, time, qint64(status.st_size)}});
    }
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return TNameLess()(a.Name, b.Name); });
    return entries;
}

void TFolderMonitor::InitialScan()
{
    FInitial = true;
    for (TEntry& entry : ListFolder())
        FFiles.insert_or_assign(entry.Name, entry.File);
    // Greatest name first: the newest log of a character is seen first.
    for (auto it = FFiles.rbegin(); it != FFiles.rend() && !StopRequested(); ++it)
        ExamineFile(it->second);
    FInitial = false;
    emit ScanFinished(true);
}

void TFolderMonitor::Rescan()
{
    for (const TEntry& entry : ListFolder()) {
        if (StopRequested())
            break;
        auto [it, added] = FFiles.try_emplace(entry.Name, entry.File);
        TFile& known = it->second;
        if (!added) {
            if (known.Time == entry.File.Time && known.Size == entry.File.Size)
                continue;
            // Stored before parsing: a log that cannot be read is tried again
            // only after its next change.
            known.Time = entry.File.Time;
            known.Size = entry.File.Size;
        }
        ExamineFile(known);
    }
    emit ScanFinished(false);
}

void TFolderMonitor::ExamineFile(const TFile& file)
{
    const TLogParseResult result = FParser.ParseFile(file.Path);
    ++FFilesExamined;
    FBytesRead = FParser.BytesRead();
    const uint kind = uint(result.Kind);
    if (result.Name.isEmpty() || result.Target.isEmpty() || kind > 31 ||
        (KindFilter & (1u << kind)) == 0 || result.Kind == TLogLineKind::Unrecognised)
        return;
    Deliver(result.Kind, result.Name, result.Target, result.Time);
}

void TFolderMonitor::Deliver(TLogLineKind kind, const QString& name, const QString& target,
                             const QDateTime& time)
{
    if (!OnLogEvent)
        return;
    FEventTime = time;
    const bool initial = FInitial;
    // Waits for the creating thread (this object's) to handle the event; a
    // stop request ends the wait, as that thread may be waiting for this one
    // to finish. The call is dropped if this object is deleted first.
    FHandOver.Run(this, [this, kind, name, target, initial] {
        OnLogEvent(kind, name, target, initial, this);
    });
}
