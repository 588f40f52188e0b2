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
    if (m_Next <= 0)
        return false;
    line = m_Lines[--m_Next];
    return true;
}

TLogFileReader::TLogFileReader(qint64 blockSize, qint64 maxLineBytes)
    // Even and at least two code units, so UTF-16 stays aligned and a CR LF
    // pair at the end of the first block read is always seen whole.
    : m_BlockSize(qMax<qint64>(4, (blockSize + 1) & ~qint64(1))),
      m_NextBlock(qMin(m_BlockSize, FirstTailBlock)), m_MaxLineBytes(qMax<qint64>(1, maxLineBytes))
{}

bool TLogFileReader::Fail(const QString& why)
{
    if (m_Error.isEmpty())
        m_Error = why;
    m_Done = true;
    m_Buf.clear();
    return false;
}

bool TLogFileReader::ReadAt(qint64 offset, qint64 count, QByteArray& out)
{
    if (offset + count <= m_Head.size()) {
        out = m_Head.mid(offset, count);
        return true;
    }
    if (!m_File.seek(offset))
        return Fail(m_File.errorString());
    out = m_File.read(count);
    m_BytesRead += out.size();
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
    if (!m_File.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(m_File.errorString());
    }

    const qint64 size = m_File.size();
    if (!ReadAt(0, qMin(size, FirstRead), m_Head))
        return false;
    if (m_Head.startsWith("\xEF\xBB\xBF")) {
        m_DataStart = 3;
    } else if (m_Head.startsWith("\xFF\xFE")) {
        m_DataStart = 2;
        m_Unit = 2;
    }
    m_DataEnd = m_DataStart + (size - m_DataStart) / m_Unit * m_Unit; // a stray odd byte is dropped
    m_BufStart = m_DataEnd;
    m_Done = m_DataEnd == m_DataStart;
    if (m_Done)
        return true;

    // A break at the very end closes the last line rather than starting one.
    if (Load() < 0)
        return false;
    qsizetype n = m_Buf.size();
    const uint last = UnitAt(m_Buf, n - m_Unit);
    if (last == '\n' || last == '\r') {
        n -= m_Unit;
        if (last == '\n' && n >= m_Unit && UnitAt(m_Buf, n - m_Unit) == '\r')
            n -= m_Unit;
        m_Buf.truncate(n);
    }
    return true;
}

uint TLogFileReader::UnitAt(const QByteArray& bytes, qsizetype index) const
{
    const uint low = uchar(bytes[index]);
    return m_Unit == 1 ? low : low | uint(uchar(bytes[index + 1])) << 8;
}

qint64 TLogFileReader::Load()
{
    const qint64 from = qMax(m_DataStart, m_BufStart - m_NextBlock);
    m_NextBlock = qMin(m_BlockSize, m_NextBlock * 2);
    QByteArray block;
    if (!ReadAt(from, m_BufStart - from, block))
        return -1;
    m_Buf.prepend(block);
    m_BufStart = from;
    return block.size();
}

qsizetype TLogFileReader::LastBreak(qsizetype before) const
{
    for (qsizetype i = before - m_Unit; i >= 0; i -= m_Unit) {
        const uint u = UnitAt(m_Buf, i);
        if (u == '\n' || u == '\r')
            return i;
    }
    return -1;
}

QString TLogFileReader::Decode(const QByteArray& raw) const
{
    if (m_Unit == 2)
        return QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless)
            .decode(raw);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(raw);
    // Older clients wrote 8-bit text.
    return utf8.hasError() ? QString::fromLatin1(raw) : text;
}

bool TLogFileReader::Previous(QString& line)
{
    if (m_Done)
        return false;
    bool tooLong = false;
    qsizetype searchBefore = m_Buf.size();
    for (;;) {
        const qsizetype at = LastBreak(searchBefore);
        if (at >= 0) {
            const bool lf = UnitAt(m_Buf, at) == '\n';
            if (lf && at == 0 && m_BufStart > m_DataStart) {
                // The CR of a CR LF pair may lie in the block before.
                const qint64 added = Load();
                if (added < 0)
                    return false;
                searchBefore = added + m_Unit;
                continue;
            }
            line = tooLong ? QString() : Decode(m_Buf.mid(at + m_Unit));
            qsizetype cut = at;
            if (lf && at >= m_Unit && UnitAt(m_Buf, at - m_Unit) == '\r')
                cut -= m_Unit;
            m_Buf.truncate(cut);
            return true;
        }
        if (m_BufStart == m_DataStart) {
            line = tooLong ? QString() : Decode(m_Buf);
            m_Buf.clear();
            m_Done = true;
            return true;
        }
        if (m_Buf.size() > m_MaxLineBytes) {
            // Drop what is held of an overlong line and skip the rest of it.
            tooLong = true;
            m_Buf.clear();
        }
        const qint64 added = Load();
        if (added < 0)
            return false;
        searchBefore = added;
    }
}

QString TLogFileReader::HeaderLine(const QByteArray& marker, qint64 maxBytes)
{
    if (!m_Error.isEmpty() || m_DataEnd == m_DataStart)
        return {};
    const qint64 count = qMin(m_DataEnd - m_DataStart, qMax<qint64>(0, maxBytes) / m_Unit * m_Unit);
    QByteArray bytes;
    if (!ReadAt(m_DataStart, qMin(count, (m_Head.size() - m_DataStart) / m_Unit * m_Unit), bytes))
        return {};
    const QString line = FindLine(bytes, marker, m_DataStart + bytes.size() == m_DataEnd);
    if (!line.isNull() || bytes.size() == count)
        return line;
    if (!ReadAt(m_DataStart, count, bytes))
        return {};
    return FindLine(bytes, marker, m_DataStart + count == m_DataEnd);
}

QString TLogFileReader::FindLine(const QByteArray& bytes, const QByteArray& marker,
                                 bool toEnd) const
{
    // Looked for in the bytes: decoding the whole header would cost more.
    QByteArray pattern;
    for (const char c : marker)
        pattern += m_Unit == 1 ? QByteArray(1, c) : QByteArray(1, c) + '\0';
    qsizetype at = bytes.indexOf(pattern);
    while (at >= 0 && at % m_Unit != 0)
        at = bytes.indexOf(pattern, at + 1);
    if (at < 0)
        return QString();
    qsizetype begin = at;
    while (begin > 0 && UnitAt(bytes, begin - m_Unit) != '\n' &&
           UnitAt(bytes, begin - m_Unit) != '\r')
        begin -= m_Unit;
    qsizetype end = at + pattern.size();
    while (end < bytes.size() && UnitAt(bytes, end) != '\n' && UnitAt(bytes, end) != '\r')
        end += m_Unit;
    // A line cut off by the end of what was read is not taken.
    if (end == bytes.size() && !toEnd)
        return QString();
    return Decode(bytes.mid(begin, end - begin)); // never null: it holds the marker
}
