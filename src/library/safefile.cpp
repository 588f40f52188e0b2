/*
 * Reads files and descriptors under a byte limit. ReadRegularFile and ReadRegularFileStart both go
 * through ReadBounded, which checks the type with stat, opens without blocking, checks the type
 * again on the descriptor and reads through ReadUpTo. The two differ only in whether going past
 * Limit is a failure or a cut. ReadDescriptor uses ReadUpTo directly, and SizeText words the limit
 * in "larger than" messages.
 */
#include "library/safefile.h"

#include "library/descriptor.h"

#include <QFile>

#include <algorithm>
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

// Why a file of this type is not read; empty for a regular file.
QString TypeProblem(mode_t Mode)
{
    if (S_ISREG(Mode))
        return {};
    QString kind = QStringLiteral("a special file");
    if (S_ISDIR(Mode))
        kind = QStringLiteral("a folder");
    else if (S_ISFIFO(Mode))
        kind = QStringLiteral("a named pipe");
    else if (S_ISCHR(Mode) || S_ISBLK(Mode))
        kind = QStringLiteral("a device");
    else if (S_ISSOCK(Mode))
        kind = QStringLiteral("a socket");
    return QStringLiteral("is %1, not a regular file").arg(kind);
}

// Reads up to Limit bytes; sets Over when there was more.
int ReadUpTo(int Fd, qint64 Limit, QByteArray& Out, bool& Over)
{
    Out.clear();
    Over = false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 room = Limit - Out.size();
        // One byte past the limit tells a longer file from one of exactly Limit bytes.
        const size_t wanted = size_t(std::min<qint64>(qint64(sizeof buffer), room + 1));
        const ssize_t n = ::read(Fd, buffer, wanted);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        // With Limit 10, an 11-byte file gets 11 bytes on the first read (11 wanted): ten are kept
        // and Over is set. A 10-byte file gets 10, then the one-byte read returns 0 and Over stays
        // false.
        if (n > room) {
            Out.append(buffer, qsizetype(room));
            Over = true;
            return 0;
        }
        Out.append(buffer, n);
    }
}

TFileReadResult ReadBounded(const QString& FileName, qint64 Limit, bool Cut, QByteArray& Out,
                            QString* ErrorText)
{
    Out.clear();
    auto unreadable = [ErrorText](const QString& Reason) {
        if (ErrorText != nullptr)
            *ErrorText = Reason;
        return TFileReadResult::Unreadable;
    };
    const QByteArray name = QFile::encodeName(FileName);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        if (errno == ENOENT)
            return TFileReadResult::Missing;
        return unreadable(SystemError(errno));
    }
    if (const QString problem = TypeProblem(status.st_mode); !problem.isEmpty())
        return unreadable(problem);
    // Not blocking: should a pipe have taken the name since, the open
    // does not wait for a writer.
    const TDescriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Fd < 0) {
        // ENOENT here counts as Missing just as it does at the stat, so a file removed between the
        // two is Missing too.
        if (errno == ENOENT)
            return TFileReadResult::Missing;
        return unreadable(SystemError(errno));
    }
    // Checked again on the descriptor, since the name may now be something other than what stat
    // saw.
    if (::fstat(file.Fd, &status) != 0)
        return unreadable(SystemError(errno));
    if (const QString problem = TypeProblem(status.st_mode); !problem.isEmpty())
        return unreadable(problem);
    const QString tooLarge = QStringLiteral("larger than %1").arg(SizeText(Limit));
    // With Cut false, a reported size above Limit is refused before reading. The read below still
    // stops at Limit+1 bytes, so a file that grows after fstat is refused as well.
    if (!Cut && status.st_size > Limit)
        return unreadable(tooLarge);
    bool over = false;
    if (const int error = ReadUpTo(file.Fd, Limit, Out, over); error != 0) {
        // Out is cleared on every failure, so a caller never sees part of a file.
        Out.clear();
        return unreadable(SystemError(error));
    }
    if (over && !Cut) {
        Out.clear();
        return unreadable(tooLarge);
    }
    return TFileReadResult::Read;
}

} // namespace

TFileReadResult ReadRegularFile(const QString& FileName, qint64 Limit, QByteArray& Out,
                                QString* ErrorText)
{
    return ReadBounded(FileName, Limit, false, Out, ErrorText);
}

TFileReadResult ReadRegularFileStart(const QString& FileName, qint64 Limit, QByteArray& Out,
                                     QString* ErrorText)
{
    return ReadBounded(FileName, Limit, true, Out, ErrorText);
}

bool ReadDescriptor(int Fd, qint64 Limit, QByteArray& Out, QString* ErrorText)
{
    bool over = false;
    const int error = ReadUpTo(Fd, Limit, Out, over);
    if (error == 0 && !over)
        return true;
    Out.clear();
    if (ErrorText != nullptr)
        *ErrorText =
            error != 0 ? SystemError(error) : QStringLiteral("larger than %1").arg(SizeText(Limit));
    return false;
}

QString SizeText(qint64 Bytes)
{
    // Whole megabytes, then whole kilobytes, else bytes. 4194304 gives "4 MB"; 1536 gives "1536
    // bytes", not being a whole number of kilobytes; 0 gives "0 bytes".
    if (Bytes >= (1 << 20) && Bytes % (1 << 20) == 0)
        return QStringLiteral("%1 MB").arg(Bytes >> 20);
    if (Bytes >= (1 << 10) && Bytes % (1 << 10) == 0)
        return QStringLiteral("%1 KB").arg(Bytes >> 10);
    return QStringLiteral("%1 bytes").arg(Bytes);
}
