#pragma once
// Small text files read and written line by line. The bytes of every line are
// kept exactly as read, so a file can be written back with only the lines a
// caller changed being different. Lines read end in LF or CR LF; lines written
// end in CR LF. A UTF-8 byte order mark at the start is kept apart and written
// back as it was.
#include <QByteArray>
#include <QList>
#include <QString>

struct TTextLines {
    QByteArray ByteOrderMark; // empty, or the three bytes EF BB BF
    QList<QByteArray> Lines;  // without their line ends
};

enum class TTextReadResult { Read, Missing, Unreadable };

// Reads FileName into Out (cleared first). A file that exists but cannot be
// read gives Unreadable with the reason in ErrorText.
TTextReadResult ReadTextLines(const QString& FileName, TTextLines& Out,
                              QString* ErrorText = nullptr);

// Splits file content into lines as ReadTextLines does.
TTextLines SplitTextLines(const QByteArray& Content);

// Replaces FileName with the lines, each followed by CR LF. The file is
// written to a temporary name and renamed, so a failure leaves the old file
// intact. Raises ECorvaneError.
void WriteTextLines(const QString& FileName, const TTextLines& Content);
