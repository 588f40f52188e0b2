/*
 * Keeps an initialisation file as a list of parsed lines, each holding its original bytes, so that
 * writing back changes only the lines that were written or deleted. Reads search the value lines
 * of every occurrence of a section by case-insensitive name. Writes check names and values, then
 * replace, insert or append lines and set the modified flag. UpdateFile writes all raw lines back,
 * and only when something changed.
 */
#include "library/inifile.h"

#include "library/errors.h"
#include "library/functions.h"
#include "library/textlines.h"

#include <QStringDecoder>

#include <limits>
#include <utility>

namespace {

bool Same(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

bool HasControl(const QString& Text)
{
    for (QChar c : Text)
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F)
            return true;
    return false;
}

// Strips one pair of matching quotes: 'a' gives a, while "a' and a lone quote are left as they
// are.
QString Unquote(const QString& Value)
{
    if (Value.size() >= 2 && (Value.front() == u'"' || Value.front() == u'\'') &&
        Value.back() == Value.front())
        return Value.mid(1, Value.size() - 2);
    return Value;
}

// Quotes a value that the reader would otherwise trim or unquote.
QString QuoteIfNeeded(const QString& Value)
{
    if (Value.isEmpty())
        return Value;
    // Example: the value "a", quotes included, would lose its quotes on reading, so it is written
    // as ""a"" and the reader strips only the outer pair.
    const bool padded = Value.front().isSpace() || Value.back().isSpace();
    if (padded || Unquote(Value) != Value)
        return QLatin1Char('"') + Value + QLatin1Char('"');
    return Value;
}

[[noreturn]] void Refuse(const QString& What, const QString& Text)
{
    throw ECorvaneError(QStringLiteral("invalid %1 for an initialisation file: \"%2\"")
                            .arg(What, Text)
                            .toStdString());
}

// Refuses names the reader could not give back: empty ones, ones padded with blanks (the reader
// trims), and ones containing a control character or a character of Forbidden.
void CheckName(const QString& What, const QString& Name, const QString& Forbidden)
{
    bool ok = !Name.isEmpty() && Name.trimmed() == Name && !HasControl(Name);
    for (QChar c : Forbidden)
        ok = ok && !Name.contains(c);
    // A key opening with ; or [ would be read back as a comment or a section header.
    if (ok && What == QLatin1String("key"))
        ok = !Name.startsWith(u';') && !Name.startsWith(u'[');
    if (!ok)
        Refuse(What, Name);
}

// Accepts an optional sign, then decimal digits, or hex digits after $ or 0x: "-$10" gives -16.
// The limit lets -2147483648 through but not 2147483648. On failure Result is left untouched.
bool ParseInteger(const QString& Text, int& Result)
{
    QString text = Text;
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    if (!IsDigitText(text, base))
        return false;
    bool ok = false;
    const qulonglong magnitude = text.toULongLong(&ok, base);
    const qulonglong limit = negative ? 2147483648ull : 2147483647ull;
    if (!ok || magnitude > limit)
        return false;
    Result = negative ? int(-qint64(magnitude)) : int(magnitude);
    return true;
}

} // namespace

// When reading does not succeed the object stays empty; any error text is kept in FReadError,
// which makes UpdateFile refuse to write.
TIniFile::TIniFile(QString FileName) : FFileName(std::move(FileName))
{
    TTextLines content;
    if (ReadTextLines(FFileName, content, &FReadError) != TTextReadResult::Read)
        return;
    FByteOrderMark = content.ByteOrderMark;
    FLines.reserve(content.Lines.size());
    for (const QByteArray& raw : std::as_const(content.Lines)) {
        // Unreadable lines stay in FLines with their bytes, so they are written back unchanged.
        FLines.append(ParseLine(raw));
        if (FLines.last().Kind == TLineKind::Unreadable)
            FIgnoredLines.append(QuotedLine(raw));
    }
    // Keys above the first section belong to no section and cannot be read.
    for (TLine& line : FLines) {
        if (line.Kind == TLineKind::Section)
            break;
        if (line.Kind == TLineKind::Value) {
            line.Kind = TLineKind::Unreadable;
            FIgnoredLines.append(QuotedLine(line.Raw));
        }
    }
}

TIniFile::TLine TIniFile::ParseLine(const QByteArray& Raw)
{
    TLine line;
    line.Raw = Raw;
    if (Raw.size() > MaxTextLineLength) {
        line.Kind = TLineKind::Unreadable;
        return line;
    }
    // A mark opening a line is a character of it (the file's own mark is
    // taken off before lines are split).
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decoder(Raw);
    const QString text = decoded.trimmed();
    // Controls are checked on the untrimmed text, since trimming would remove whitespace controls
    // such as a carriage return at either end.
    if (decoder.hasError() || HasControl(decoded)) {
        line.Kind = TLineKind::Unreadable;
    } else if (text.isEmpty()) {
        line.Kind = TLineKind::Blank;
    } else if (text.startsWith(u';')) {
        line.Kind = TLineKind::Comment;
    } else if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        // A "[" with no "]" makes the line unreadable; text after "]" is ignored, so "[Main] ;
        // note" is the section Main.
        line.Kind = close > 0 ? TLineKind::Section : TLineKind::Unreadable;
        line.Name = text.mid(1, close - 1).trimmed();
    } else if (const qsizetype at = text.indexOf(u'='); at > 0) {
        line.Kind = TLineKind::Value;
        line.Name = text.left(at).trimmed();
        line.Value = Unquote(text.mid(at + 1).trimmed());
        if (line.Name.isEmpty())
            line.Kind = TLineKind::Unreadable;
    } else {
        line.Kind = TLineKind::Unreadable;
    }
    return line;
}

TIniFile::TLine TIniFile::MakeValueLine(const QString& Key, const QString& Value)
{
    TLine line;
    line.Kind = TLineKind::Value;
    line.Name = Key;
    line.Value = Value;
    // Written as Key=Value with no blanks around "="; the value is quoted only when reading would
    // alter it.
    line.Raw = (Key + QLatin1Char('=') + QuoteIfNeeded(Value)).toUtf8();
    return line;
}

template <typename TVisit>
void TIniFile::ForEachInSection(const QString& Section, TVisit Visit) const
{
    // A header with another name pauses the scan, and a later header with the same name resumes
    // it, so every occurrence of the section is visited. Visit returning false ends the walk.
    bool inside = false;
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        const TLine& line = FLines.at(i);
        if (line.Kind == TLineKind::Section)
            inside = Same(line.Name, Section);
        else if (inside && line.Kind == TLineKind::Value && !Visit(i, line))
            return;
    }
}

qsizetype TIniFile::FindKey(const QString& Section, const QString& Key) const
{
    qsizetype found = -1;
    // Stops at the first match, so when a key appears twice, the first one is read and rewritten.
    ForEachInSection(Section, [&](qsizetype index, const TLine& line) {
        if (Same(line.Name, Key))
            found = index;
        return found < 0;
    });
    return found;
}

// Where a new key of Section goes: after the last value of the section's
// first occurrence (comments and blanks that lead into the next section stay
// with it), or right after the header. -1 when the section does not exist.
qsizetype TIniFile::InsertionPoint(const QString& Section) const
{
    // Only the first occurrence is used. Example: [A] a=1 ; c [B] gives the index just after a=1,
    // so the comment stays before [B].
    qsizetype point = -1;
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        const TLine& line = FLines.at(i);
        if (line.Kind == TLineKind::Section) {
            if (point >= 0)
                break;
            if (Same(line.Name, Section))
                point = i + 1;
        } else if (point >= 0 && line.Kind == TLineKind::Value) {
            point = i + 1;
        }
    }
    return point;
}

QString TIniFile::ReadString(const QString& Section, const QString& Key,
                             const QString& Default) const
{
    const qsizetype at = FindKey(Section, Key);
    return at < 0 ? Default : FLines.at(at).Value;
}

int TIniFile::ReadInteger(const QString& Section, const QString& Key, int Default) const
{
    const qsizetype at = FindKey(Section, Key);
    int value = 0;
    // A value that is not an integer in ParseInteger's range gives Default, as a missing key does.
    return at >= 0 && ParseInteger(FLines.at(at).Value, value) ? value : Default;
}

bool TIniFile::ReadBool(const QString& Section, const QString& Key, bool Default) const
{
    // Any non-zero integer is true; "yes" is not an integer and gives Default.
    return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString& Section) const
{
    // A section with no keys still exists, since its header alone gives a point.
    return InsertionPoint(Section) >= 0;
}

bool TIniFile::ValueExists(const QString& Section, const QString& Key) const
{
    return FindKey(Section, Key) >= 0;
}

QStringList TIniFile::Sections() const
{
    QStringList names;
    for (const TLine& line : FLines)
        if (line.Kind == TLineKind::Section && !names.contains(line.Name, Qt::CaseInsensitive))
            names.append(line.Name);
    return names;
}

QStringList TIniFile::ReadSection(const QString& Section) const
{
    QStringList keys;
    ForEachInSection(Section, [&](qsizetype, const TLine& line) {
        if (!keys.contains(line.Name, Qt::CaseInsensitive))
            keys.append(line.Name);
        return true;
    });
    return keys;
}

void TIniFile::WriteString(const QString& Section, const QString& Key, const QString& Value)
{
    // All checks run before any line changes, so a refused write leaves the lines as they were.
    CheckName(QStringLiteral("section"), Section, QStringLiteral("]"));
    CheckName(QStringLiteral("key"), Key, QStringLiteral("="));
    if (HasControl(Value))
        Refuse(QStringLiteral("value"), Value);

    // An existing key is rewritten in place, and a new key goes after the section's last value. A
    // new section is appended, with a blank line before it unless the list is empty or already
    // ends blank.
    const qsizetype existing = FindKey(Section, Key);
    if (existing >= 0) {
        if (FLines.at(existing).Value == Value)
            return; // keep the line exactly as the user wrote it
        // Keep the key as it is spelled in the file.
        FLines[existing] = MakeValueLine(FLines.at(existing).Name, Value);
    } else if (const qsizetype point = InsertionPoint(Section); point >= 0) {
        FLines.insert(point, MakeValueLine(Key, Value));
    } else {
        if (!FLines.isEmpty() && FLines.last().Kind != TLineKind::Blank)
            FLines.append(TLine());
        TLine header;
        header.Kind = TLineKind::Section;
        header.Name = Section;
        header.Raw = (QLatin1Char('[') + Section + QLatin1Char(']')).toUtf8();
        FLines.append(header);
        FLines.append(MakeValueLine(Key, Value));
    }
    FModified = true;
}

void TIniFile::WriteInteger(const QString& Section, const QString& Key, int Value)
{
    WriteString(Section, Key, QString::number(Value));
}

void TIniFile::WriteBool(const QString& Section, const QString& Key, bool Value)
{
    WriteString(Section, Key, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

template <typename TPredicate>
void TIniFile::RemoveInSection(const QString& Section, TPredicate Remove)
{
    QList<TLine> kept;
    kept.reserve(FLines.size());
    bool inside = false;
    for (TLine& line : FLines) {
        if (line.Kind == TLineKind::Section)
            inside = Same(line.Name, Section);
        // The header itself is passed to Remove, so EraseSection drops it together with the
        // section's comments and blanks, in every occurrence.
        if (!inside || !Remove(line))
            kept.append(std::move(line));
    }
    // Only a change in the line count marks the file modified, so deleting a missing key changes
    // nothing.
    FModified = FModified || kept.size() != FLines.size();
    FLines = std::move(kept);
}

void TIniFile::EraseSection(const QString& Section)
{
    RemoveInSection(Section, [](const TLine&) { return true; });
}

void TIniFile::DeleteKey(const QString& Section, const QString& Key)
{
    RemoveInSection(Section, [&](const TLine& line) {
        // Removes every line with this key in every occurrence of the section, not only the first
        // one that reads find.
        return line.Kind == TLineKind::Value && Same(line.Name, Key);
    });
}

void TIniFile::UpdateFile()
{
    // A file that could not be read holds no lines here, so writing it would replace its content
    // with only what was set since.
    if (!FReadError.isEmpty())
        throw ECorvaneError(QStringLiteral("%1 was not written because it could not be read: %2")
                                .arg(FFileName, FReadError)
                                .toStdString());
    if (!FModified)
        return;
    TTextLines content;
    content.ByteOrderMark = FByteOrderMark;
    content.Lines.reserve(FLines.size());
    for (const TLine& line : std::as_const(FLines))
        content.Lines.append(line.Raw);
    WriteTextLines(FFileName, content);
    FModified = false;
}
