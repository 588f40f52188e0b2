#pragma once
// An initialisation file: "[Section]" lines open sections, "key=value" lines
// give values, ";" starts a comment. Section and key names compare without
// regard to case; names and values are trimmed, and one pair of matching
// quotes around a value is removed. The whole file is held in memory; writes
// change it there and UpdateFile writes it back with every line it did not
// change kept byte for byte, in order, ending in CR LF.
//
// Lines that cannot be read (not a section, key=value, comment or blank;
// invalid UTF-8; control characters; longer than MaxTextLineLength) are kept
// in the file but ignored when reading, and listed by IgnoredLines, cut to a
// readable length (QuotedLine), so that the caller can log them.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TIniFile {
public:
    // Reads FileName at once. A missing file is an empty one.
    explicit TIniFile(QString FileName);

    const QString& FileName() const { return FFileName; }

    // Missing file, section or key, or (for numbers) a value that is not an
    // integer, give Default. Integers are decimal with an optional sign, or
    // hexadecimal after "$" or "0x", within the 32-bit range. A Boolean is an
    // integer, any non-zero value being true.
    QString ReadString(const QString& Section, const QString& Key, const QString& Default) const;
    int ReadInteger(const QString& Section, const QString& Key, int Default) const;
    bool ReadBool(const QString& Section, const QString& Key, bool Default) const;
    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Key) const;
    // Section names in file order, each once.
    QStringList Sections() const;
    // Keys of a section in file order, each once.
    QStringList ReadSection(const QString& Section) const;

    // Replaces the value in place, or adds the key after the last value of its
    // section, adding the section at the end of the file when needed. Values
    // with blanks at either end are written in quotes so they read back the
    // same. Raises ECorvaneError for a name that could not be read back (empty,
    // with "=", "]", ";" or line breaks in the wrong place) and for values
    // with line breaks or other control characters.
    void WriteString(const QString& Section, const QString& Key, const QString& Value);
    void WriteInteger(const QString& Section, const QString& Key, int Value);
    void WriteBool(const QString& Section, const QString& Key, bool Value); // 1 or 0
    // Removes every line of the section, its header included.
    void EraseSection(const QString& Section);
    void DeleteKey(const QString& Section, const QString& Key);

    // Writes the file when something changed. Raises ECorvaneError when it
    // cannot be written, and when the file existed but could not be read (so
    // a file we never saw is not overwritten).
    void UpdateFile();

    const QStringList& IgnoredLines() const { return FIgnoredLines; }
    // Why an existing file could not be read; empty when it was read or missing.
    const QString& ReadError() const { return FReadError; }

private:
    enum class TLineKind { Blank, Comment, Section, Value, Unreadable };
    struct TLine {
        QByteArray Raw; // as read, or as written by us
        TLineKind Kind = TLineKind::Blank;
        QString Name;  // section name or key
        QString Value; // value lines: the value without quotes
    };

    static TLine ParseLine(const QByteArray& Raw);
    static TLine MakeValueLine(const QString& Key, const QString& Value);
    qsizetype FindKey(const QString& Section, const QString& Key) const;
    qsizetype InsertionPoint(const QString& Section) const;
    template <typename TVisit>
    void ForEachInSection(const QString& Section, TVisit Visit) const;
    // Removes the lines of every occurrence of Section (header included) that
    // Remove accepts.
    template <typename TPredicate>
    void RemoveInSection(const QString& Section, TPredicate Remove);

    QString FFileName;
    QByteArray FByteOrderMark;
    QList<TLine> FLines;
    QStringList FIgnoredLines;
    QString FReadError;
    bool FModified = false;
};
