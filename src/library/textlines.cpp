/*
 * Reads and writes small line-based text files. ReadTextLines reads through ReadRegularFile under
 * MaxTextFileSize and splits with SplitTextLines. WriteTextLines joins lines with CR LF and hands
 * the bytes to ReplaceFileContent, which writes a temporary file beside the target and renames it
 * over. When the folder refuses the new file, it falls back to RewriteInPlace. ReadTextList and
 * WriteTextList build one-entry-a-line lists on these, and every write failure is raised as
 * ECorvaneError through FailWrite.
 */
#include "library/textlines.h"

#include "library/descriptor.h"

#include "library/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemError(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

[[noreturn]] void FailWrite(const QString& FileName, const QString& Reason)
{
    throw ECorvaneError(
        QStringLiteral("unable to write %1: %2").arg(FileName, Reason).toStdString());
}

// Writes all of Data at Offset; 0 or the error number.
int WriteAll(int Fd, QByteArrayView Data, off_t Offset)
{
    while (!Data.isEmpty()) {
        const ssize_t n = ::pwrite(Fd, Data.data(), size_t(Data.size()), Offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write of zero bytes would loop forever, so it is reported as a full disk.
        if (n == 0)
            return ENOSPC;
        Data = Data.sliced(n);
        Offset += n;
    }
    return 0;
}

// Reads the whole of an open regular file of at most Limit bytes.
int ReadAll(int Fd, qint64 Limit, QByteArray& Out)
{
    Out.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(Fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        // A file past Limit gives EFBIG rather than being cut, so RewriteInPlace never holds a
        // partial copy to restore.
        if (Out.size() + n > Limit)
            return EFBIG;
        Out.append(buffer, n);
    }
}

// The folder may not take new files, but the file itself may be written:
// it is rewritten in place. On a failure the old content is put back over
// the blocks it had, which needs no new space.
void RewriteInPlace(const QString& FileName, const QByteArray& Data, int CreateError)
{
    const TDescriptor file(::open(QFile::encodeName(FileName).constData(), O_RDWR | O_CLOEXEC));
    if (file.Fd < 0)
        FailWrite(FileName, SystemError(CreateError));
    struct stat status {};
    QByteArray old;
    // The old content is read before anything is written, so that it can be put back. Failures up
    // to here report CreateError, as the file has not changed yet.
    if (::fstat(file.Fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        ReadAll(file.Fd, MaxTextFileSize, old) != 0)
        FailWrite(FileName, SystemError(CreateError));
    int error = WriteAll(file.Fd, Data, 0);
    if (error == 0 && ::ftruncate(file.Fd, off_t(Data.size())) != 0)
        error = errno;
    if (error == 0 && ::fsync(file.Fd) != 0)
        error = errno;
    if (error != 0) {
        // The restore is best effort: its own failures are ignored, and the error from writing
        // Data is the one raised.
        if (WriteAll(file.Fd, old, 0) == 0 && ::ftruncate(file.Fd, off_t(old.size())) == 0)
            ::fsync(file.Fd);
        FailWrite(FileName, SystemError(error));
    }
}

} // namespace

TTextLines SplitTextLines(const QByteArray& Content)
{
    TTextLines result;
    QByteArrayView rest(Content);
    static constexpr char Bom[] = "\xEF\xBB\xBF";
    if (rest.startsWith(QByteArrayView(Bom, 3))) {
        result.ByteOrderMark = QByteArray(Bom, 3);
        rest = rest.sliced(3);
    }
    // Each LF ends a line and one CR before it is dropped, so "a\r\nb" gives "a" and "b". A final
    // LF adds no empty line, but "a\n\n" gives "a" and one empty line.
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        result.Lines.append(line.toByteArray());
    }
    return result;
}

QString QuotedLine(const QByteArray& Line)
{
    // At most 400 bytes are decoded, enough for 100 characters at up to four UTF-8 bytes each. A
    // line comes back whole only within both 100 characters and 400 bytes; otherwise its first 100
    // characters are followed by its full byte count.
    constexpr qsizetype Shown = 100;
    const QString text = QString::fromUtf8(Line.left(Shown * 4));
    if (text.size() <= Shown && Line.size() <= Shown * 4)
        return text;
    return text.left(Shown) + QStringLiteral("... (%1 bytes)").arg(Line.size());
}

TTextReadResult ReadTextLines(const QString& FileName, TTextLines& Out, QString* ErrorText)
{
    // Out is reset first, so on Missing or Unreadable it holds no lines and no byte order mark.
    Out = TTextLines();
    QByteArray content;
    const TFileReadResult result = ReadRegularFile(FileName, MaxTextFileSize, content, ErrorText);
    if (result == TFileReadResult::Read)
        Out = SplitTextLines(content);
    return result;
}

void ReplaceFileContent(const QString& FileName, const QByteArray& Data)
{
    QString target = FileName;
    // A link to an existing file is resolved, so the rename replaces its target and stat reads the
    // target's mode. A link whose target is missing is left as the name to replace.
    if (const QFileInfo info(FileName); info.isSymLink() && info.exists())
        target = info.canonicalFilePath();
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old {};
    const bool existed = ::stat(targetName.constData(), &old) == 0;

    QByteArray tempName;
    int fd = -1;
    // Random base-36 suffixes are tried up to 100 times. Only a name clash retries; any other
    // error ends the loop with errno set for the check below.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName =
            targetName + ".tmp-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM) && existed)
            return RewriteInPlace(target, Data, error);
        FailWrite(FileName, SystemError(error));
    }
    TDescriptor temp(fd);
    if (existed)
        ::fchmod(fd, old.st_mode & 07777); // a file of another owner keeps ours
    // Write, sync, close and rename run in order, each error stopping the rest. On any error the
    // temporary file is removed, and the target is not touched.
    int error = WriteAll(fd, Data, 0);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error == 0)
        error = temp.Close();
    if (error == 0 && ::rename(tempName.constData(), targetName.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(tempName.constData());
        FailWrite(FileName, SystemError(error));
    }
}

void WriteTextLines(const QString& FileName, const TTextLines& Content)
{
    // The byte order mark comes first, then each line with CR LF. An empty Lines writes only the
    // mark, or an empty file.
    QByteArray data = Content.ByteOrderMark;
    for (const QByteArray& line : Content.Lines) {
        data += line;
        data += "\r\n";
    }
    ReplaceFileContent(FileName, data);
}

QStringList ReadTextList(const QString& FileName, const std::function<QString(const QString&)>& Key)
{
    TTextLines lines;
    QStringList result;
    QSet<QString> keys;
    if (ReadTextLines(FileName, lines) != TTextReadResult::Read)
        return result;
    for (const QByteArray& line : std::as_const(lines.Lines)) {
        if (line.size() > MaxTextLineLength)
            continue;
        // A fresh decoder for each line, so an invalid sequence drops only that line.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = QString(decoder(line)).trimmed();
        if (decoder.hasError())
            continue;
        // A byte order mark opening an entry would open the file it is written to.
        while (text.startsWith(QChar(0xFEFF)))
            text = text.mid(1).trimmed();
        if (text.isEmpty())
            continue;
        const QString key = Key(text);
        // The first entry for a key is kept: with a Key that lowercases, "Abc" followed by "abc"
        // keeps "Abc".
        if (!keys.contains(key)) {
            keys.insert(key);
            result << text;
        }
    }
    return result;
}

void WriteTextList(const QString& FileName, const QStringList& List)
{
    TTextLines lines;
    for (const QString& entry : List)
        lines.Lines << entry.toUtf8();
    WriteTextLines(FileName, lines);
}
