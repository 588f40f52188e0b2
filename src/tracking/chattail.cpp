/*
 * Follows one log file across calls. Read reopens the file each time and spots one replaced or
 * shortened by device, inode and size. On the first read it sniffs the encoding from the head and
 * may jump to the backlog, then reads at most MaxRead bytes from FOffset. Split turns bytes into
 * lines and holds an unfinished line in FPartial. TakeHeader moves lines into FHeader until the
 * first message.
 */
#include "tracking/chattail.h"

#include "tracking/chatlog.h"
#include "tracking/logreader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 HeaderRead = 4096;

// Closes the descriptor however the read ends.
struct TFd {
    int Fd;
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// pread reads at an absolute offset and is retried after EINTR. End of file or an error stops it
// early, and Out keeps only what arrived, so the caller advances by that and reads the rest next
// call.
bool ReadAll(int Fd, qint64 Offset, qint64 Count, QByteArray& Out)
{
    Out.resize(Count);
    qint64 done = 0;
    while (done < Count) {
        const ssize_t n =
            ::pread(Fd, Out.data() + done, size_t(Count - done), off_t(Offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    Out.truncate(done);
    return true;
}

} // namespace

QStringList TChatTail::TakeHeader(const QStringList& Lines)
{
    qsizetype i = 0;
    for (; i < Lines.size() && !FMessageSeen; ++i) {
        if (ParseChatMessage(Lines[i]))
            FMessageSeen = true;
        else
            FHeader << Lines[i];
    }
    // Example: for h1, h2, m1, FMessageSeen is set at index 2 and i ends at 3, so m1 onward comes
    // back.
    return FMessageSeen ? Lines.mid(i - 1) : QStringList();
}

void TChatTail::Reset()
{
    FMessageSeen = false;
    FStarted = false;
    FOffset = 0;
    FPartial.clear();
    FSkipping = false;
    FHeader.clear();
    // FRestarts and FBytesRead survive a reset, and the encoding is sniffed again.
    FUnit = 1;
}

QStringList TChatTail::Split(const QByteArray& Bytes)
{
    QStringList lines;
    FPartial += Bytes;
    const char* data = FPartial.constData();
    // Rounded down to whole code units, so a lone byte of a UTF-16 unit waits in FPartial.
    const qsizetype n = FPartial.size() / FUnit * FUnit;
    qsizetype start = 0;
    bool skipFirst = FSkipping;
    for (qsizetype i = 0; i < n; i += FUnit) {
        const uint unit =
            FUnit == 1 ? uchar(data[i]) : uchar(data[i]) | uint(uchar(data[i + 1])) << 8;
        if (unit != '\n' && unit != '\r')
            continue;
        // The empty span between CR and LF gives no line; a line over MaxLine, or the first one
        // while skipping, is dropped.
        if (!skipFirst && i > start && i - start <= MaxLine)
            lines << DecodeLogText(FPartial.mid(start, i - start), FUnit);
        skipFirst = false;
        start = i + FUnit;
    }
    FPartial.remove(0, start);
    FSkipping = skipFirst;
    // An unfinished line already over MaxLine is discarded, and the rest of it is skipped up to
    // its end.
    if (FPartial.size() > MaxLine) {
        FPartial.clear();
        FSkipping = true;
    }
    return lines;
}

QStringList TChatTail::Read(const QString& Path)
{
    FError.clear();
    // O_NONBLOCK keeps the open of a FIFO from blocking.
    TFd fd{::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (fd.Fd < 0) {
        FError = errno == ENOENT ? QStringLiteral("file not found") : qt_error_string(errno);
        return {};
    }
    struct stat status {};
    if (::fstat(fd.Fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        FError = QStringLiteral("not a regular file");
        return {};
    }
    const qint64 size = status.st_size;
    if (FStarted && (status.st_dev != FDevice || status.st_ino != FInode || size < FOffset)) {
        ++FRestarts;
        Reset();
    }
    QStringList lines;
    bool atStart = false;
    if (!FStarted) {
        QByteArray head;
        ReadAll(fd.Fd, 0, qMin(size, HeaderRead), head);
        FBytesRead += head.size();
        if (head.size() < 2)
            return {}; // nothing to tell the encoding by yet
        FDevice = status.st_dev;
        FInode = status.st_ino;
        if (head.startsWith("\xFF\xFE")) {
            FUnit = 2;
            FOffset = 2;
        } else if (head.startsWith("\xEF\xBB\xBF")) {
            FOffset = 3;
        } else if (head[0] != '\0' && head[1] == '\0') {
            FUnit = 2; // UTF-16 LE without a mark
        }
        FStarted = true;
        // Example: 1,000,000 bytes with the UTF-16 mark and a Backlog of 65,536 give an offset of
        // 2 + (999,998 - 65,536), rounded to whole units: 934,464. FMessageSeen is set, so backlog
        // lines are never taken for header.
        if (Backlog >= 0 && size - FOffset > Backlog) {
            // The header from the head, then on from the backlog's start.
            TakeHeader(Split(head.mid(FOffset)));
            FMessageSeen = true;
            FPartial.clear();
            FOffset = FOffset + (size - FOffset - Backlog) / FUnit * FUnit;
            atStart = true; // the line cut by the start is dropped
        }
    }
    const qint64 available = (size - FOffset) / FUnit * FUnit;
    // Each call reads at most MaxRead bytes in whole units; the rest waits for later calls.
    const qint64 count = qMin(available, MaxRead / FUnit * FUnit);
    if (count <= 0)
        return lines;
    QByteArray bytes;
    ReadAll(fd.Fd, FOffset, count, bytes);
    FBytesRead += bytes.size();
    FOffset += bytes.size();
    FSkipping = FSkipping || atStart;
    lines = Split(bytes);
    if (!FMessageSeen)
        lines = TakeHeader(lines);
    return lines;
}
