/*
 * Keeps the colour settings as "key=value" text lines in file order, starting from the built-in
 * defaults. LoadColors reads a Latin-1 file and keeps every line, and SaveColors writes the lines
 * back with the byte order mark that was read. Lookups match keys without regard to case, take the
 * first matching line and fall back to the default. TextToColor accepts a table name, "$" with hex
 * digits, or decimal.
 */
#include "model/colors.h"

#include "library/errors.h"
#include "library/functions.h"
#include "library/textlines.h"

#include <array>
#include <utility>

namespace {

struct TNamedColor {
    const char* Name;
    TColor Value;
};

constexpr std::array<TNamedColor, 20> ColorNameTable{{
    {"clBlack", 0x000000}, {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080}, {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},  {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},   {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
}};

// These are the built-in lines; a key that the loaded file lacks still gets its value here through
// DefaultValue.
const char* const DefaultTable[] = {
    "Galaxy=$000000",     "Route=clYellow",        "RouteName=clAqua", "System=$FF8000",
    "RegionJump=$4080FF", "ConstJump=$C08000",     "SysJump=$804000",  "Legend1=clFuchsia",
    "Legend2=$00FF80FF",  "Block=$0000FF",         "Avoid=$0080FF",    "MouseOver=$FFFFFF",
    "Character=clYellow", "CharacterText=$FFFF80",
};

// Splits "key=value" at the first "="; both sides trimmed.
bool SplitLine(const QString& Line, QString& Key, QString& Value)
{
    // Only the first "=" splits, so "A=B=C" gives key "A" and value "B=C".
    const qsizetype at = Line.indexOf(u'=');
    if (at < 0)
        return false;
    Key = Line.left(at).trimmed();
    Value = Line.mid(at + 1).trimmed();
    return true;
}

// The trimmed key of a "key=value" line, seen in place; empty without "=".
QStringView KeyView(QStringView Line)
{
    const qsizetype at = Line.indexOf(u'=');
    // A line without "=", or one with a blank key, gives an empty view, which FindKey never
    // matches.
    return at < 0 ? QStringView() : Line.left(at).trimmed();
}

QString KeyOf(const QString& Line)
{
    return KeyView(Line).toString();
}

// Index of the first line whose key is Key, ignoring case; -1 when none.
// Looks at the lines in place: a lookup copies no text.
qsizetype FindKey(const QStringList& Lines, const QString& Key)
{
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        const QStringView key = KeyView(Lines.at(i));
        if (!key.isEmpty() && key.compare(Key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ValueAt(const QStringList& Lines, qsizetype Index)
{
    QString key, value;
    // Lines reached through FindKey always contain "=".
    SplitLine(Lines.at(Index), key, value);
    return value;
}

} // namespace

TColorObj::TColorObj()
{
    for (const char* line : DefaultTable)
        FDefaults.append(QString::fromLatin1(line));
    FCurrent = FDefaults;
}

bool TColorObj::TextToColor(const QString& Text, TColor& Color)
{
    const QString text = Text.trimmed();
    for (const TNamedColor& named : ColorNameTable) {
        if (text.compare(QLatin1String(named.Name), Qt::CaseInsensitive) == 0) {
            Color = named.Value;
            return true;
        }
    }
    bool ok = false;
    qulonglong value = 0;
    // Text starting with "$" is read as hex, for example "$FF8000"; other text is read only when
    // IsDigitText accepts it as decimal. Otherwise ok stays false.
    if (text.startsWith(u'$')) {
        const QString digits = text.mid(1);
        if (IsDigitText(digits, 16))
            value = digits.toULongLong(&ok, 16);
    } else if (IsDigitText(text, 10)) {
        value = text.toULongLong(&ok, 10);
    }
    // A value wider than 32 bits is refused, just like text that does not parse.
    if (!ok || value > 0xFFFFFFFFull)
        return false;
    Color = TColor(value);
    return true;
}

void TColorObj::LoadColors(const QString& Path)
{
    // This is set first, so that saving the defaults for a missing file writes to Path.
    FFileName = Path;
    FIgnoredLines.clear();
    FLoadError.clear();
    FByteOrderMark.clear();
    TTextLines content;
    QString error;
    switch (ReadTextLines(Path, content, &error)) {
    case TTextReadResult::Missing:
        FCurrent = FDefaults;
        try {
            // A write failure is kept in FLoadError, and the defaults stay in use.
            SaveColors();
        } catch (const ECorvaneError& e) {
            FLoadError = QString::fromStdString(e.what());
        }
        return;
    case TTextReadResult::Unreadable:
        // Keep the user's file: drawing goes on with the defaults.
        FCurrent = FDefaults;
        FLoadError = QStringLiteral("unable to read %1: %2").arg(Path, error);
        return;
    case TTextReadResult::Read: break;
    }
    // Latin-1 maps every byte to one character and back, so lines this table
    // does not understand are written back byte for byte.
    FByteOrderMark = content.ByteOrderMark;
    // The file replaces the defaults wholly; keys it lacks fall back through DefaultValue when
    // they are read.
    FCurrent.clear();
    for (const QByteArray& raw : std::as_const(content.Lines)) {
        const QString line = QString::fromLatin1(raw);
        FCurrent.append(line);
        QString key, value;
        TColor color = 0;
        if (line.trimmed().isEmpty())
            continue;
        // Overlong lines, lines without "=" or a key, and values that are not colours are listed
        // here, yet they stay in FCurrent and are saved back.
        if (raw.size() > MaxTextLineLength || !SplitLine(line, key, value) || key.isEmpty() ||
            !TextToColor(value, color))
            FIgnoredLines.append(QuotedLine(raw));
    }
}

qsizetype TColorObj::IndexOfKey(const QString& Key) const
{
    return FindKey(FCurrent, Key.trimmed());
}

QString TColorObj::DefaultValue(const QString& Key) const
{
    const qsizetype at = FindKey(FDefaults, Key.trimmed());
    // A key with no default reads as "clWhite".
    return at < 0 ? QStringLiteral("clWhite") : ValueAt(FDefaults, at);
}

TColor TColorObj::GetColor(const QString& Key) const
{
    TColor color = 0;
    const qsizetype at = IndexOfKey(Key);
    // For example, "Route=bogus" in the file falls back to the default "clYellow".
    if (at >= 0 && TextToColor(ValueAt(FCurrent, at), color))
        return color;
    TextToColor(DefaultValue(Key), color); // every default is a valid colour
    return color;
}

QStringList TColorObj::ColorNames() const
{
    QStringList names;
    // Keys come in line order, including duplicates and keys whose values cannot be used.
    for (const QString& line : FCurrent) {
        const QString key = KeyOf(line);
        if (!key.isEmpty())
            names.append(key);
    }
    return names;
}

void TColorObj::SetColor(const QString& Key, TColor Color)
{
    // The colour is written in decimal: SetColor("Route", 255) gives "Route=255", which replaces
    // the first Route line in place or is appended.
    const QString line = Key.trimmed() + QLatin1Char('=') + QString::number(Color);
    const qsizetype at = IndexOfKey(Key);
    if (at >= 0)
        FCurrent[at] = line;
    else
        FCurrent.append(line);
}

void TColorObj::SaveColors() const
{
    TTextLines content;
    content.ByteOrderMark = FByteOrderMark;
    for (const QString& line : FCurrent)
        content.Lines.append(line.toLatin1());
    WriteTextLines(FFileName, content);
}

void TColorObj::ResetToDefaults()
{
    // Only memory changes here: the file keeps its lines until SaveColors, and FLoadError and the
    // byte order mark stay as they were.
    FCurrent = FDefaults;
    FIgnoredLines.clear();
}
