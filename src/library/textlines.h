#pragma once
// Small text files read and written line by line. The bytes of every line are
// kept exactly as read, so a file can be written back with only the lines a
// caller changed being different. Lines read end in LF or CR LF; lines written
// end in CR LF. A UTF-8 byte order mark at the start is kept apart and written
// back as it was.
//
// Only regular files are read (a FIFO or a device is refused without waiting
// on it), and only up to MaxTextFileSize bytes: these are configuration files
// and the log, a few kilobytes each.
#include "library/safefile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TTextLines {
    QByteArray ByteOrderMark; // empty, or the three bytes EF BB BF
    QList<QByteArray> Lines;  // without their line ends
};

inline constexpr qint64 MaxTextFileSize = 4 << 20;
// Lines longer than this are not understood by any reader of these files.
inline constexpr qsizetype MaxTextLineLength = 4096;

using TTextReadResult = TFileReadResult;

// A line as it may be quoted in a message: decoded as UTF-8 and cut after
// the first hundred characters.
QString QuotedLine(const QByteArray& Line);

// Reads FileName into Out (cleared first). A file that exists but cannot be
// read gives Unreadable with the reason in ErrorText.
TTextReadResult ReadTextLines(const QString& FileName, TTextLines& Out,
                              QString* ErrorText = nullptr);

// Splits file content into lines as ReadTextLines does.
TTextLines SplitTextLines(const QByteArray& Content);

// Replaces FileName with the lines, each followed by CR LF. The file is
// written to a temporary name in its folder, every write checked and synced,
// and renamed over the old one, so a failure (a full disk, say) leaves the
// old file intact. A link is followed: its target is replaced. Raises
// ECorvaneError.
void WriteTextLines(const QString& FileName, const TTextLines& Content);

// The same for any content.
void ReplaceFileContent(const QString& FileName, const QByteArray& Data);

// A list file (client folders, ignored characters): one entry a line, each
// trimmed. Blank lines, lines longer than MaxTextLineLength or not UTF-8, and
// entries with the same Key as an earlier one are left out. A missing or unreadable file
// is an empty list.
QStringList ReadTextList(const QString& FileName,
                         const std::function<QString(const QString&)>& Key);
// Replaces FileName with the entries, one a line (as WriteTextLines).
void WriteTextList(const QString& FileName, const QStringList& List);
