#include "tracking/logreader.h"

#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first read holds the header of every log and the whole of many; the
// tail of a longer log is read backwards from a small first block on, since
// most logs end in a location line.
constexpr qint64 FirstRead = 16 * 1024;
constexpr qint64 FirstTailBlock = 4 * 1024;

} // namespace

QStringList SplitLogLines(QStringView text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines << text.mid(start, i - start).toString();
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = ++i;
    }
    if (start < n)
        lines << text.mid(start).toString();
    return lines;
}

bool TTextLineSource::Previous(QString& line)
{
    if (FNext <= 0)
        return false;
    line = FLines[--FNext];
    return true;
}

TLogFileReader::TLogFileReader(qint64 blockSize, qint64 maxLineBytes)
    // Even and at least two code units, so UTF-16 stays aligned and a CR LF
    // pair at the end of the first block read is always seen whole.
    : FBlockSize(qMax<qint64>(4, (blockSize + 1) & ~qint64(1))),
      FNextBlock(qMin(FBlockSize, FirstTailBlock)), FMaxLineBytes(qMax<qint64>(1, maxLineBytes))
{}

bool TLogFileReader::Fail(const QString& why)
{
    if (FError.isEmpty())
        FError = why;
    FDone = true;
    FBuf.clear();
    return false;
}

bool TLogFileReader::ReadAt(qint64 offset, qint64 count, QByteArray& out)
{
    if (offset + count <= FHead.size()) {
        out = FHead.mid(offset, count);
        return true;
    }
    if (!FFile.seek(offset))
        return Fail(FFile.errorString());
    out = FFile.read(count);
    FBytesRead += out.size();
    // A short read means the file was cut or rewritten under us.
    if (out.size() != count)
        return Fail(QStringLiteral("file changed while being read"));
    return true;
}

bool TLogFileReader::Open(const QString& path)
{
    // Opened without blocking and checked before reading: a pipe or device
    // named like a log could block or never end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fail(errno == ENOENT ? QStringLiteral("file not found") : qt_error_string(errno));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Fail(QStringLiteral("not a regular file"));
    }
    if (!FFile.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(FFile.errorString());
    }

    const qint64 size = FFile.size();
    if (!ReadAt(0, qMin(size, FirstRead), FHead))
        return false;
    if (FHead.startsWith("\xEF\xBB\xBF")) {
        FDataStart = 3;
    } else if (FHead.startsWith("\xFF\xFE")) {
        FDataStart = 2;
        FUnit = 2;
    }
    FDataEnd = FDataStart + (size - FDataStart) / FUnit * FUnit; // a stray odd byte is dropped
    FBufStart = FDataEnd;
    FDone = FDataEnd == FDataStart;
    if (FDone)
        return true;

    // A break at the very end closes the last line rather than starting one.
    if (Load() < 0)
        return false;
    qsizetype n = FBuf.size();
    const uint last = UnitAt(FBuf, n - FUnit);
    if (last == '\n' || last == '\r') {
        n -= FUnit;
        if (last == '\n' && n >= FUnit && UnitAt(FBuf, n - FUnit) == '\r')
            n -= FUnit;
        FBuf.truncate(n);
    }
    return true;
}

uint TLogFileReader::UnitAt(const QByteArray& bytes, qsizetype index) const
{
    const uint low = uchar(bytes[index]);
    return FUnit == 1 ? low : low | uint(uchar(bytes[index + 1])) << 8;
}

qint64 TLogFileReader::Load()
{
    const qint64 from = qMax(FDataStart, FBufStart - FNextBlock);
    FNextBlock = qMin(FBlockSize, FNextBlock * 2);
    QByteArray block;
    if (!ReadAt(from, FBufStart - from, block))
        return -1;
    FBuf.prepend(block);
    FBufStart = from;
    return block.size();
}

qsizetype TLogFileReader::LastBreak(qsizetype before) const
{
    for (qsizetype i = before - FUnit; i >= 0; i -= FUnit) {
        const uint u = UnitAt(FBuf, i);
        if (u == '\n' || u == '\r')
            return i;
    }
    return -1;
}

QString DecodeLogText(const QByteArray& Bytes, int Unit)
{
    if (Unit == 2)
        return QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless)
            .decode(Bytes);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(Bytes);
    return utf8.hasError() ? QString::fromLatin1(Bytes) : text;
}

bool TLogFileReader::Previous(QString& line)
{
    if (FDone)
        return false;
    bool tooLong = false;
    qsizetype searchBefore = FBuf.size();
    for (;;) {
        const qsizetype at = LastBreak(searchBefore);
        if (at >= 0) {
            const bool lf = UnitAt(FBuf, at) == '\n';
            if (lf && at == 0 && FBufStart > FDataStart) {
                // The CR of a CR LF pair may lie in the block before.
                const qint64 added = Load();
                if (added < 0)
                    return false;
                searchBefore = added + FUnit;
                continue;
            }
            line = tooLong ? QString() : DecodeLogText(FBuf.mid(at + FUnit), FUnit);
            qsizetype cut = at;
            if (lf && at >= FUnit && UnitAt(FBuf, at - FUnit) == '\r')
                cut -= FUnit;
            FBuf.truncate(cut);
            return true;
        }
        if (FBufStart == FDataStart) {
            line = tooLong ? QString() : DecodeLogText(FBuf, FUnit);
            FBuf.clear();
            FDone = true;
            return true;
        }
        if (FBuf.size() > FMaxLineBytes) {
            // Drop what is held of an overlong line and skip the rest of it.
            tooLong = true;
            FBuf.clear();
        }
        const qint64 added = Load();
        if (added < 0)
            return false;
        searchBefore = added;
    }
}

QString TLogFileReader::HeaderLine(const QByteArray& marker, qint64 maxBytes)
{
    if (!FError.isEmpty() || FDataEnd == FDataStart)
        return {};
    const qint64 count = qMin(FDataEnd - FDataStart, qMax<qint64>(0, maxBytes) / FUnit * FUnit);
    QByteArray bytes;
    if (!ReadAt(FDataStart, qMin(count, (FHead.size() - FDataStart) / FUnit * FUnit), bytes))
        return {};
    const QString line = FindLine(bytes, marker, FDataStart + bytes.size() == FDataEnd);
    if (!line.isNull() || bytes.size() == count)
        return line;
    if (!ReadAt(FDataStart, count, bytes))
        return {};
    return FindLine(bytes, marker, FDataStart + count == FDataEnd);
}

QString TLogFileReader::FindLine(const QByteArray& bytes, const QByteArray& marker,
                                 bool toEnd) const
{
    // Looked for in the bytes: decoding the whole header would cost more.
    QByteArray pattern;
    for (const char c : marker)
        pattern += FUnit == 1 ? QByteArray(1, c) : QByteArray(1, c) + '\0';
    qsizetype at = bytes.indexOf(pattern);
    while (at >= 0 && at % FUnit != 0)
        at = bytes.indexOf(pattern, at + 1);
    if (at < 0)
        return QString();
    qsizetype begin = at;
    while (begin > 0 && UnitAt(bytes, begin - FUnit) != '\n' &&
           UnitAt(bytes, begin - FUnit) != '\r')
        begin -= FUnit;
    qsizetype end = at + pattern.size();
    while (end < bytes.size() && UnitAt(bytes, end) != '\n' && UnitAt(bytes, end) != '\r')
        end += FUnit;
    // A line cut off by the end of what was read is not taken.
    if (end == bytes.size() && !toEnd)
        return QString();
    return DecodeLogText(bytes.mid(begin, end - begin), FUnit); // never null: it holds the marker
}
