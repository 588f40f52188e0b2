#pragma once
// Reads a growing chat log forwards, from where the last read ended: each
// call hands out the lines completed since, decoded (UTF-16 LE with byte
// order mark, UTF-8 with or without one, UTF-16 LE without a mark told by its
// zero bytes; a line that is not valid UTF-8 is read as Latin-1).  A line not
// yet ended is kept until its end arrives.  A file replaced (another file
// under the name) or cut shorter is read again from its start.  A file that
// is not a regular file gives nothing and is never waited on.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class TChatTail {
public:
    // At most MaxRead bytes are read per call (the rest on the next calls);
    // a line longer than MaxLine bytes is dropped.
    qint64 MaxRead = 4 << 20;
    qint64 MaxLine = 256 << 10;

    // The first read of a file that already holds more than Backlog bytes
    // starts that many bytes before its end, at the next line (the header is
    // read apart, see Header).  Negative: from the start.
    qint64 Backlog = -1;

    // The lines completed since the last call.  Error tells why none could
    // be read.
    QStringList Read(const QString& Path);
    // The header lines (those before the first message), as far as read:
    // complete once HeaderComplete.
    const QStringList& Header() const { return FHeader; }
    bool HeaderComplete() const { return FMessageSeen; }
    const QString& Error() const { return FError; }
    qint64 Offset() const { return FOffset; }
    qint64 BytesRead() const { return FBytesRead; }
    // Times the file was found replaced or cut and read again.
    int Restarts() const { return FRestarts; }

private:
    void Reset();
    QStringList Split(const QByteArray& Bytes);
    // Moves the lines before the first message into the header; the rest
    // comes back.
    QStringList TakeHeader(const QStringList& Lines);

    QString FError;
    QStringList FHeader;
    bool FStarted = false;
    bool FMessageSeen = false;
    dev_t FDevice = 0;
    ino_t FInode = 0;
    int FUnit = 1; // bytes per code unit: 2 for UTF-16
    qint64 FOffset = 0;
    QByteArray FPartial;    // bytes of the line not yet ended
    bool FSkipping = false; // dropping the rest of an overlong (or cut) line
    qint64 FBytesRead = 0;
    int FRestarts = 0;
};
