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
    explicit TTextLineSource(QStringList lines) : m_Lines(std::move(lines)), m_Next(m_Lines.size())
    {}
    bool Previous(QString& line) override;

private:
    QStringList m_Lines;
    qsizetype m_Next;
};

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
    QString Error() const override { return m_Error; }
    qint64 BytesRead() const { return m_BytesRead; }

private:
    bool Fail(const QString& why);
    qint64 Load();
    uint UnitAt(const QByteArray& bytes, qsizetype index) const;
    qsizetype LastBreak(qsizetype before) const;
    QString Decode(const QByteArray& raw) const;
    // The line of `bytes` holding `marker`: null when there is none or when
    // it runs to the end of `bytes` and `toEnd` is false (cut off).
    QString FindLine(const QByteArray& bytes, const QByteArray& marker, bool toEnd) const;
    bool ReadAt(qint64 offset, qint64 count, QByteArray& out);

    QFile m_File;
    QByteArray m_Head; // the first bytes of the file, read once
    qint64 m_BlockSize;
    qint64 m_NextBlock; // size of the next block read backwards; grows up to m_BlockSize
    qint64 m_MaxLineBytes;
    int m_Unit = 1;         // bytes per code unit: 2 for UTF-16
    qint64 m_DataStart = 0; // first byte after the byte order mark
    qint64 m_DataEnd = 0;
    qint64 m_BufStart = 0; // file offset of m_Buf[0]; m_Buf ends where the next line ends
    QByteArray m_Buf;
    bool m_Done = true;
    QString m_Error;
    qint64 m_BytesRead = 0;
};
