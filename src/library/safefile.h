#pragma once
// Reading a file the program does not control (settings, data the user puts
// in the program folder, files named on the command line) without being held
// up or swamped by it. Only a regular file is opened: a named pipe, a device
// or a folder is refused before anything waits on it (the type is checked
// before the open, which never blocks, and again on the open descriptor, in
// case the name was swapped in between), and no more than a given number of
// bytes is ever read, whatever size the file claims.
#include <QByteArray>
#include <QString>

enum class TFileReadResult { Read, Missing, Unreadable };

// Reads the whole of FileName into Out (cleared first). A missing file gives
// Missing; one that is not a regular file, cannot be read or holds more than
// Limit bytes gives Unreadable, with the reason ("is a named pipe, not a
// regular file", "larger than 4 MB") in ErrorText.
TFileReadResult ReadRegularFile(const QString& FileName, qint64 Limit, QByteArray& Out,
                                QString* ErrorText = nullptr);

// The same, but a longer file is not refused: only its first Limit bytes are
// read.
TFileReadResult ReadRegularFileStart(const QString& FileName, qint64 Limit, QByteArray& Out,
                                     QString* ErrorText = nullptr);

// Reads an open descriptor (standard input, say) to its end, refusing more
// than Limit bytes. False with the reason in ErrorText on a failure.
bool ReadDescriptor(int Fd, qint64 Limit, QByteArray& Out, QString* ErrorText = nullptr);

// A size as people read it: "4 MB", "512 KB", "100 bytes".
QString SizeText(qint64 Bytes);
