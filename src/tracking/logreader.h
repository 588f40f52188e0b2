#pragma once
// Lines of a game log, handed out from the last towards the first, either
// from a text in memory or straight from the file. The file reader holds one
// block and the line being assembled, never the whole log.
//
// Line breaks are CR LF, CR or LF; a break at the very end of the text does
// not start another (empty) line, and an empty text has no lines at all.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>

class TLogLineSource {
public:
    virtual ~TLogLineSource() = default;
    // The line before the one given last, starting with the last line; false
    // when the first line has been given or the source failed.
    virtual bool Previous(QString& line) = 0;
    // Why the source failed; empty while it has not.
    virtual QString Error() const { return {}; }
};

QStringList SplitLogLines(QStringView text);

class TTextLineSource : public TLogLineSource {
public:
    explicit TTextLineSource(QStringList lines) : FLines(std::move(lines)), FNext(FLines.size()) {}
    bool Previous(QString& line) override;

private:
    QStringList FLines;
    qsizetype FNext;
};

// One line of a log's bytes as text: UTF-16 little-endian when Unit is 2,
// else UTF-8, or Latin-1 when the bytes are not valid UTF-8 (older clients
// wrote 8-bit text).
QString DecodeLogText(const QByteArray& Bytes, int Unit);

// Reads a log written as UTF-8 (with or without byte order mark; lines that
// are not valid UTF-8 are taken as Latin-1) or as UTF-16 little-endian with
// byte order mark.
class TLogFileReader : public TLogLineSource {
public:
    // blockSize: bytes read per step backwards; maxLineBytes: longer lines are
    // skipped and given as empty lines (which no rule recognises).
    TLogFileReader(qint64 blockSize, qint64 maxLineBytes);

    // False when the path is missing, not a regular file or not readable.
    bool Open(const QString& path);
    // The first complete line within the first maxBytes bytes that holds
    // `marker` (ASCII, letter case matters); empty when there is none.
    QString HeaderLine(const QByteArray& marker, qint64 maxBytes);
    bool Previous(QString& line) override;
    QString Error() const override { return FError; }
    qint64 BytesRead() const { return FBytesRead; }

private:
    bool Fail(const QString& why);
    qint64 Load();
    uint UnitAt(const QByteArray& bytes, qsizetype index) const;
    qsizetype LastBreak(qsizetype before) const;
    // The line of `bytes` holding `marker`: null when there is none or when
    // it runs to the end of `bytes` and `toEnd` is false (cut off).
    QString FindLine(const QByteArray& bytes, const QByteArray& marker, bool toEnd) const;
    bool ReadAt(qint64 offset, qint64 count, QByteArray& out);

    QFile FFile;
    QByteArray FHead; // the first bytes of the file, read once
    qint64 FBlockSize;
    qint64 FNextBlock; // size of the next block read backwards; grows up to FBlockSize
    qint64 FMaxLineBytes;
    int FUnit = 1;         // bytes per code unit: 2 for UTF-16
    qint64 FDataStart = 0; // first byte after the byte order mark
    qint64 FDataEnd = 0;
    qint64 FBufStart = 0; // file offset of FBuf[0]; FBuf ends where the next line ends
    QByteArray FBuf;
    bool FDone = true;
    QString FError;
    qint64 FBytesRead = 0;
};
