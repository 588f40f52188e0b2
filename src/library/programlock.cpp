#include "library/programlock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TProgramLock::~TProgramLock()
{
    Release();
}

TProgramLock::TResult TProgramLock::Acquire(const QString& Folder)
{
    Release();
    FError.clear();
    const QByteArray path = QFile::encodeName(QDir(Folder).filePath(QLatin1String(FileName)));
    // O_NOFOLLOW: a link planted in the folder does not make us open (and
    // truncate) some other file.
    bool writable = true;
    int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const bool created = handle >= 0;
    if (handle < 0 && errno == EEXIST)
        handle = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        writable = false;
        handle = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (handle < 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        return TResult::Unlockable;
    }
    int status;
    do
        status = ::flock(handle, LOCK_EX | LOCK_NB);
    while (status != 0 && errno == EINTR);
    if (status != 0) {
        const int error = errno;
        ::close(handle);
        if (error == EWOULDBLOCK)
            return TResult::Busy;
        FError = QString::fromLocal8Bit(std::strerror(error));
        return TResult::Unlockable;
    }
    FHandle = handle;
    if (created)
        FCreatedPath = path;
    if (writable) {
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(handle, 0) == 0 && ::pwrite(handle, pid.constData(), pid.size(), 0) < 0) {
            // The process id is only for people who look; the lock holds without it.
        }
    }
    return TResult::Locked;
}

void TProgramLock::Release(bool RemoveOwnFile)
{
    if (FHandle < 0)
        return;
    // Removed while still locked, so that no other program can have taken
    // the lock on the file that goes.
    if (RemoveOwnFile && !FCreatedPath.isEmpty())
        ::unlink(FCreatedPath.constData());
    ::close(FHandle); // closing the only descriptor lets the lock go
    FHandle = -1;
    FCreatedPath.clear();
}
