#pragma once
// Reads one game client log: who it belongs to ("Listener:" header), what its
// latest meaningful line says and which solar system that line names.
// A parser keeps no state from one file to the next; one instance must not be
// used by two threads at once (the byte counter is its only member state).
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class TLogLineSource;

// Code of a recognised log line. 8 is not used; 15 and 16 are the kinds the
// backward scan skips.
enum class TLogLineKind : quint8 {
    DockRequested = 0,
    DockAccepted = 1,
    DockingPerimeter = 2,
    Undocking = 3,
    WarpToStargate = 4,
    AutopilotWarpToStargate = 5,
    StargateJump = 6,
    AutopilotJump = 7,
    AutopilotEngaged = 9,
    AutopilotApproaching = 10,
    WaypointReached = 11,
    WarpTo = 12,
    Combat = 13,
    EmptyLog = 14,
    Unrecognised = 15,
    Ignorable = 16,
};

struct TLogLine {
    TLogLineKind Kind = TLogLineKind::Unrecognised;
    QString Target; // system name, empty when the line names none
};

struct TLogParseResult {
    TLogLineKind Kind = TLogLineKind::Unrecognised;
    QString Name;   // character name, empty when the log names none
    QString Target; // system name, empty when the line names none
    QString Error;  // why the file could not be read; empty when it was read
    QDateTime Time; // UTC, of the line that gave the target; invalid when it has none
};

// The time a log line starts with ("[ 2024.01.02 03:04:05 ] ..."), as UTC;
// invalid when it starts with none.
QDateTime LogLineTime(const QString& line);

class TLogParser {
public:
    // Answers whether a text is the exact name of a known solar system. With
    // it, a system name holding a dash or spaces is cut out of a station or
    // destination name whole; without it a rule on the name's shape is used.
    std::function<bool(const QString&)> IsSystemName;

    // Reading limits of ParseFile. The tail of a log is read backwards in
    // blocks of BlockSize bytes; a line longer than MaxLineBytes counts as
    // unrecognised and is skipped without being held; the character name is
    // looked for in the first HeaderBytes bytes.
    qint64 BlockSize = 64 * 1024;
    qint64 MaxLineBytes = 1024 * 1024;
    qint64 HeaderBytes = 64 * 1024;

    TLogLine ParseLine(const QString& line) const;
    TLogParseResult ParseText(const QString& text) const;
    // Never throws. A file that does not exist or cannot be read (or is not
    // a regular file) gives kind Unrecognised, no name, and Error set.
    TLogParseResult ParseFile(const QString& path);

    // Bytes read from files by ParseFile since construction.
    qint64 BytesRead() const { return FBytesRead; }

    // The system a station, planet or moon name lies in.
    QString SystemPart(const QString& place) const;

private:
    TLogParseResult Scan(TLogLineSource& lines) const;
    QString KnownSystemPrefix(const QString& text) const;
    QString JumpTarget(const QString& rest) const;
    QString UndockTarget(const QString& rest) const;
    // The destination of a conduit or jump bridge line.
    QString BridgeTarget(const QString& line) const;
    // Walks back from a docking acceptance to the request: the system of the
    // station, nothing when there is no request.
    std::optional<QString> DockedSystem(TLogLineSource& lines) const;

    qint64 FBytesRead = 0;
};

// Removes leading and trailing characters with codes up to 32.
QString TrimLogText(const QString& text);
// Removes markup tags such as <color=0x77ffffff>, <b>, </url>.
QString StripLogMarkup(const QString& line);
