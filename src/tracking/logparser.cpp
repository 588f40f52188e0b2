/*
 * Reads game logs from their end and tells where the character was last seen: the kind of the
 * latest meaningful line and the solar system it names. ParseLine sorts one line by its channel
 * tag ("(notify)", "(combat)", "(None)") and by fixed phrases, then cuts the target out with the
 * Target helpers. These helpers ask the optional IsSystemName resolver first and otherwise cut by
 * the client's wording. Scan pulls lines backwards from a TLogLineSource and, when the latest
 * meaningful line names no system, keeps walking back for one that does. ParseText and ParseFile
 * feed Scan from a string or a file reader and add the listener name from the header.
 */
#include "tracking/logparser.h"

#include "tracking/logreader.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// No solar system has a longer name; a bound keeps overlong lines cheap.
constexpr qsizetype MaxSystemNameLength = 64;

// `lower` is the lower-cased line and `phrase` is written in lower case.
bool Has(const QString& lower, QLatin1StringView phrase)
{
    // Callers pass the lower-cased line, so a plain contains is a case-insensitive test without
    // lower-casing the line again for each phrase.
    return lower.contains(phrase);
}

QString RestAfter(const QString& line, QLatin1StringView phrase)
{
    // The search ignores case, but the piece is cut from the line as given, so it keeps the
    // client's spelling.
    const qsizetype at = line.indexOf(phrase, 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : line.mid(at + phrase.size());
}

bool IsMeaningful(TLogLineKind kind)
{
    // Ignorable lines are known chatter that names no place; Scan passes over them just like
    // Unrecognised ones.
    return kind != TLogLineKind::Unrecognised && kind != TLogLineKind::Ignorable;
}

// A planet number as the client writes it after the system name: "Jita IV"
// is the fourth planet of Jita. Only the canonical spelling of a number counts.
bool IsRomanNumeral(const QString& word)
{
    // Fifteen letters is the longest canonical numeral below 4000 (MMMDCCCLXXXVIII), so any longer
    // word fails at once.
    if (word.isEmpty() || word.size() > 15)
        return false;
    static const struct {
        int Value;
        const char* Letters;
    } digits[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                  {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                  {5, "V"},    {4, "IV"},   {1, "I"}};
    const auto valueOf = [](QChar c) {
        switch (c.unicode()) {
        case 'I': return 1;
        case 'V': return 5;
        case 'X': return 10;
        case 'L': return 50;
        case 'C': return 100;
        case 'D': return 500;
        case 'M': return 1000;
        default: return 0;
        }
    };
    int value = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const int v = valueOf(word[i]);
        if (v == 0)
            return false;
        // A letter worth less than the one after it is subtracted: "IV" gives -1 + 5 = 4, and
        // "XIV" gives 10 - 1 + 5 = 14.
        value += i + 1 < word.size() && v < valueOf(word[i + 1]) ? -v : v;
    }
    if (value <= 0 || value >= 4000)
        return false;
    QString canonical;
    for (const auto& digit : digits)
        for (; value >= digit.Value; value -= digit.Value)
            canonical += QLatin1StringView(digit.Letters);
    // Writing the value out again and comparing rejects non-canonical spellings: "IIII" reads as 4
    // but is rewritten "IV", and "IC" reads as 99 but is rewritten "XCIX", so both fail.
    return canonical == word;
}

constexpr auto ListenerMarker = "Listener:"_L1; // letter case matters here

// The name after the marker, less the one character (a space) that follows it.
QString ListenerName(const QString& line)
{
    const qsizetype at = line.indexOf(ListenerMarker);
    return at < 0 ? QString()
                  : TrimLogText(StripLogMarkup(line.mid(at + ListenerMarker.size() + 1)));
}

TLogLine Line(TLogLineKind kind, QString target = {})
{
    return {kind, std::move(target)};
}

} // namespace

QString TrimLogText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code unit up to 32, which covers control characters and the space, is cut from both
    // ends; the string itself is returned when nothing is cut.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

QDateTime LogLineTime(const QString& line)
{
    const qsizetype open = line.indexOf(u'[');
    const qsizetype close = line.indexOf(u']');
    // The '[' must lie among the first five characters and the ']' within 40 after it, so a
    // bracket later in a chat text does not pass as a time stamp.
    if (open < 0 || close < open || open > 4 || close - open > 40)
        return {};
    // "yyyy.MM.dd HH:mm:ss", read digit by digit: QDateTime::fromString
    // costs more than the rest of a chat line's reading.
    const QString text = line.mid(open + 1, close - open - 1).trimmed();
    if (text.size() != 19)
        return {};
    int fields[6] = {};
    // Starts and Lengths place the six fields of the 19-character stamp; each field but the last
    // is followed by its separator, and the '\0' for the seconds skips that test because the
    // seconds end the text.
    static constexpr int Starts[6] = {0, 5, 8, 11, 14, 17};
    static constexpr int Lengths[6] = {4, 2, 2, 2, 2, 2};
    static constexpr char Separators[6] = {'.', '.', ' ', ':', ':', '\0'};
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i < Lengths[f]; ++i) {
            const QChar c = text[Starts[f] + i];
            if (c < u'0' || c > u'9')
                return {};
            fields[f] = fields[f] * 10 + (c.unicode() - u'0');
        }
        if (Separators[f] && text[Starts[f] + Lengths[f]] != QLatin1Char(Separators[f]))
            return {};
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    // A well-formed stamp with impossible values, such as month 13 or hour 24, gives a null
    // QDateTime just as a malformed one does.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

QString StripLogMarkup(const QString& line)
{
    if (!line.contains(u'<'))
        return line;
    QString out;
    out.reserve(line.size());
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        if (line[i] == u'<') {
            const qsizetype nameAt = i + 1 < n && line[i + 1] == u'/' ? i + 2 : i + 1;
            // Only a '<' followed by a letter, or by '/' and a letter, opens a tag: "<b>Jita</b>"
            // becomes "Jita", while "a < b" keeps its '<'.
            if (nameAt < n && line[nameAt].isLetter()) {
                qsizetype close = nameAt;
                while (close < n && line[close] != u'>' && line[close] != u'<')
                    ++close;
                // A tag that meets another '<' or the end before its '>' is no tag; its '<' is
                // copied as text and the scan goes on at the next character.
                if (close < n && line[close] == u'>') {
                    i = close + 1;
                    continue;
                }
            }
        }
        out += line[i++];
    }
    return out;
}

QString TLogParser::KnownSystemPrefix(const QString& text) const
{
    // Longest first: the whole text, then the text before each space.
    qsizetype end = text.size() <= MaxSystemNameLength
                        ? text.size()
                        : text.lastIndexOf(u' ', MaxSystemNameLength);
    // Each pass tries the text up to end, then moves end back to the previous space: "Jita IV -
    // Moon 4" is tried whole, then as "Jita IV - Moon", "Jita IV -", "Jita IV" and "Jita". A
    // longer text starts at its last space at or before position 64, and if there is none nothing
    // is tried.
    while (end > 0) {
        const QString candidate = TrimLogText(text.left(end));
        if (!candidate.isEmpty() && IsSystemName(candidate))
            return candidate;
        end = text.lastIndexOf(u' ', end - 1);
    }
    return {};
}

QString TLogParser::SystemPart(const QString& place) const
{
    QString text = TrimLogText(place);
    if (IsSystemName) {
        const QString known = KnownSystemPrefix(text);
        if (!known.isEmpty())
            return known;
    }
    // "Old Man Star VIII - Moon 1 - ..." lies in Old Man Star.
    const qsizetype dash = text.indexOf(" - "_L1);
    if (dash >= 0)
        text = TrimLogText(text.left(dash));
    const qsizetype space = text.lastIndexOf(u' ');
    // space > 0 keeps a one-word text whole; otherwise a last word that is a canonical numeral is
    // dropped, so "Old Man Star VIII" loses "VIII".
    if (space > 0 && IsRomanNumeral(text.mid(space + 1)))
        text = TrimLogText(text.left(space));
    return text;
}

QString TLogParser::UndockTarget(const QString& station) const
{
    // Newer clients name the system: "... to ZD1-Z2 solar system."
    const qsizetype suffix = station.lastIndexOf(" solar system"_L1, -1, Qt::CaseInsensitive);
    // The last " solar system" and the last " to " before it enclose the name: "... to ZD1-Z2
    // solar system." gives "ZD1-Z2". Without them the station name is cut down by SystemPart.
    const qsizetype to =
        suffix < 0 ? -1 : station.lastIndexOf(" to "_L1, suffix, Qt::CaseInsensitive);
    if (to >= 0)
        return TrimLogText(station.mid(to + 4, suffix - to - 4));
    return SystemPart(station);
}

QString TLogParser::JumpTarget(const QString& rest) const
{
    const qsizetype in = rest.indexOf(") in "_L1, 0, Qt::CaseInsensitive);
    if (in < 0)
        return {};
    const QString after = rest.mid(in + 5);
    if (IsSystemName) {
        const QString known = KnownSystemPrefix(TrimLogText(after));
        if (!known.isEmpty())
            return known;
    }
    // Without a resolver, or when it knows no start of the text, the name ends at " solar system",
    // else at the first space; a text with no space gives an empty target.
    const qsizetype suffix = after.indexOf(" solar system"_L1, 0, Qt::CaseInsensitive);
    if (suffix >= 0)
        return TrimLogText(after.left(suffix));
    const qsizetype space = after.indexOf(u' ');
    return space < 0 ? QString() : after.left(space);
}

QString TLogParser::BridgeTarget(const QString& line) const
{
    const qsizetype to = line.lastIndexOf(" to "_L1, -1, Qt::CaseInsensitive);
    if (to < 0)
        return {};
    QString rest = TrimLogText(line.mid(to + 4));
    if (IsSystemName) {
        const QString known = KnownSystemPrefix(rest);
        if (!known.isEmpty())
            return known;
    }
    const qsizetype suffix = rest.indexOf(" solar system"_L1, 0, Qt::CaseInsensitive);
    if (suffix >= 0)
        rest = rest.left(suffix);
    // Punctuation that closes the sentence is dropped, so "... to 1DQ1-A." gives "1DQ1-A".
    while (!rest.isEmpty() && QStringView(u".!:,").contains(rest.back()))
        rest.chop(1);
    return TrimLogText(rest);
}

TLogLine TLogParser::ParseLine(const QString& rawLine) const
{
    const QString line = StripLogMarkup(rawLine);
    // Phrases are looked for in a lower-cased copy, pieces are cut from the
    // line itself (by a search without regard to case).
    const QString lower = line.toLower();
    const bool notify = Has(lower, "(notify)"_L1);

    // Autopilot lines are tested first because "autopilot warping to" also contains "warping to"
    // and would otherwise become a plain WarpTo line.
    if (notify && Has(lower, "autopilot"_L1)) {
        if (Has(lower, "autopilot engaged"_L1))
            return Line(TLogLineKind::AutopilotEngaged);
        if (Has(lower, "autopilot warping to"_L1) && Has(lower, "stargate"_L1)) {
            QString rest = RestAfter(line, "autopilot warping to"_L1);
            // Such a line ends with the word "stargate"; chop(8) removes it, and TrimLogText
            // removes the space left before it.
            rest.chop(8);
            return Line(TLogLineKind::AutopilotWarpToStargate, TrimLogText(rest));
        }
        if (Has(lower, "autopilot approaching"_L1))
            return Line(TLogLineKind::AutopilotApproaching);
        if (Has(lower, "autopilot jumping to"_L1))
            return Line(TLogLineKind::AutopilotJump,
                        TrimLogText(RestAfter(line, "autopilot jumping to"_L1)));
        if (Has(lower, "waypoint reached"_L1))
            return Line(TLogLineKind::WaypointReached);
        return Line(TLogLineKind::Unrecognised);
    }

    if (notify) {
        if (Has(lower, "your docking request has been accepted"_L1))
            return Line(TLogLineKind::DockAccepted);
        if (Has(lower, "requested to dock at"_L1)) {
            QString station = RestAfter(line, "requested to dock at"_L1);
            station.chop(7); // " station" at the end, less its space
            return Line(TLogLineKind::DockRequested, SystemPart(station));
        }
        if (Has(lower, "setting course to docking perimeter"_L1))
            return Line(TLogLineKind::DockingPerimeter);
        if (Has(lower, "warping to stargate"_L1)) {
            QString rest = RestAfter(line, "warping to stargate"_L1);
            // Without a '(' indexOf gives -1 and mid(0) keeps the whole rest; a missing ')' gives
            // an empty target.
            rest = rest.mid(rest.indexOf(u'(') + 1);
            const qsizetype close = rest.indexOf(u')');
            return Line(TLogLineKind::WarpToStargate, close < 0 ? QString() : rest.left(close));
        }
        if (Has(lower, "can't navigate while warping"_L1))
            return Line(TLogLineKind::Ignorable);
        // Tested before "warping to" so that a conduit or bridge line that also mentions warping
        // is read as a jump; when no target can be cut, the later tests still apply.
        if (Has(lower, "jump"_L1) && (Has(lower, "conduit"_L1) || Has(lower, "bridge"_L1))) {
            // Conduits and jump bridges move a character without a stargate;
            // the line names the destination after its last " to ".
            const QString target = BridgeTarget(line);
            if (!target.isEmpty())
                return Line(TLogLineKind::StargateJump, target);
        }
        if (Has(lower, "warping to"_L1)) {
            const QString rest = RestAfter(line, "warping to"_L1);
            // A dash marks a station, planet or moon name such as "Jita IV - Moon 4", whose system
            // SystemPart extracts.
            if (rest.contains(u'-'))
                return Line(TLogLineKind::WarpTo, SystemPart(rest));
            // Without a dash the destination is no station or planet: the
            // target is what stands before the first space, normally nothing.
            const qsizetype space = rest.indexOf(u' ');
            return Line(TLogLineKind::WarpTo, space < 0 ? rest : rest.left(space));
        }
        static const QLatin1StringView ignorable[] = {
            "loading the missile into"_L1,
            "loading the torpedo into"_L1,
            "you cannot load or unload"_L1,
            "training of the skill"_L1,
            "trade with"_L1,
            "please wait while ship is entering hangar"_L1,
            "desired speed altered"_L1,
            "your cargo hold is full"_L1,
            "deactivates as it finds its asteroid"_L1,
            "you have initiated aggression against"_L1,
        };
        for (const QLatin1StringView phrase : ignorable)
            if (Has(lower, phrase))
                return Line(TLogLineKind::Ignorable);
        return Line(TLogLineKind::Unrecognised);
    }

    // Any line tagged (combat) is Combat whatever else it holds; only (None) lines below carry
    // undock and jump targets.
    if (Has(lower, "(combat)"_L1))
        return Line(TLogLineKind::Combat);

    if (Has(lower, "(none)"_L1)) {
        if (Has(lower, "undocking from"_L1))
            return Line(TLogLineKind::Undocking,
                        UndockTarget(TrimLogText(RestAfter(line, "undocking from"_L1))));
        if (Has(lower, "jumping to stargate"_L1))
            return Line(TLogLineKind::StargateJump,
                        JumpTarget(RestAfter(line, "jumping to stargate"_L1)));
        if (Has(lower, "jumping from"_L1)) {
            // "Jumping from XF-TQL to YZS5-4"
            const QString rest = RestAfter(line, "jumping from"_L1);
            const qsizetype to = rest.indexOf(" to "_L1, 0, Qt::CaseInsensitive);
            return Line(TLogLineKind::StargateJump,
                        to < 0 ? QString() : TrimLogText(rest.mid(to + 4)));
        }
    }
    return Line(TLogLineKind::Unrecognised);
}

std::optional<QString> TLogParser::DockedSystem(TLogLineSource& lines) const
{
    // The system is that of the station the character asked to dock at.
    QString text;
    while (lines.Previous(text)) {
        if (!text.contains("dock"_L1, Qt::CaseInsensitive))
            continue; // cheap test first: a long log may be walked to its start
        const TLogLine request = ParseLine(text);
        // The walk consumes the source, so a caller that reads on afterwards continues from before
        // the request, or finds nothing if none was found.
        if (request.Kind == TLogLineKind::DockRequested)
            return request.Target;
    }
    return std::nullopt;
}

TLogParseResult TLogParser::Scan(TLogLineSource& lines) const
{
    TLogParseResult result;
    QString text;
    bool any = false;
    TLogLine last;
    QString placeLine; // the line the place is taken from
    while (lines.Previous(text)) {
        any = true;
        last = ParseLine(text);
        if (IsMeaningful(last.Kind)) {
            placeLine = text;
            break;
        }
    }
    // A log whose lines are all unmeaningful keeps the kind of its earliest line; only a log with
    // no line at all and no read error counts as empty.
    if (!any && lines.Error().isEmpty()) {
        result.Kind = TLogLineKind::EmptyLog;
        return result;
    }
    if (IsMeaningful(last.Kind) && last.Kind != TLogLineKind::DockAccepted &&
        last.Target.isEmpty()) {
        // A pilot in combat or waiting in space writes lines that name no
        // system; the place is that of the latest line before them that does.
        // The kind stays that of the latest meaningful line.
        while (lines.Previous(text)) {
            if (text.contains("(combat)"_L1, Qt::CaseInsensitive))
                continue; // the bulk of a ratting log: never names a system
            TLogLine earlier = ParseLine(text);
            // The dock request is looked for before this accept line, continuing from the same
            // position; the place line, and so the time, stays that of the accept.
            if (earlier.Kind == TLogLineKind::DockAccepted) {
                last.Target = DockedSystem(lines).value_or(QString());
                placeLine = text;
                break;
            }
            if (IsMeaningful(earlier.Kind) && !earlier.Target.isEmpty()) {
                last.Target = earlier.Target;
                placeLine = text;
                break;
            }
        }
    } else if (last.Kind == TLogLineKind::DockAccepted) {
        const std::optional<QString> docked = DockedSystem(lines);
        // An accept with no request before it names no place, so it is reported as Unrecognised.
        last =
            docked ? Line(TLogLineKind::DockAccepted, *docked) : Line(TLogLineKind::Unrecognised);
    }
    result.Error = lines.Error();
    // On a read error only Error is filled, so nothing taken from a partly read log is reported.
    if (result.Error.isEmpty()) {
        result.Kind = last.Kind;
        result.Target = last.Target;
        if (!last.Target.isEmpty())
            result.Time = LogLineTime(placeLine);
    }
    return result;
}

TLogParseResult TLogParser::ParseText(const QString& text) const
{
    const QStringList lines = SplitLogLines(text);
    TTextLineSource source(lines);
    TLogParseResult result = Scan(source);
    // The listener line is looked for from the first line on, and the first match wins; the parse
    // itself read the lines from the end.
    for (const QString& line : lines)
        if (line.contains(ListenerMarker)) {
            result.Name = ListenerName(line);
            break;
        }
    return result;
}

TLogParseResult TLogParser::ParseFile(const QString& path)
{
    TLogFileReader reader(BlockSize, MaxLineBytes);
    TLogParseResult result;
    if (reader.Open(path)) {
        const QByteArray marker(ListenerMarker.data(), ListenerMarker.size());
        // The header is read before Scan walks the file from its end; HeaderBytes bounds how far
        // the marker is looked for.
        const QString name = ListenerName(reader.HeaderLine(marker, HeaderBytes));
        result = Scan(reader);
        // The name is kept only when the scan had no error.
        if (result.Error.isEmpty())
            result.Name = name;
    }
    // Error comes from the reader even when Open fails and no scan runs.
    result.Error = reader.Error();
    // Bytes read add up over every file this parser reads, which is why ParseFile is not const.
    FBytesRead += reader.BytesRead();
    return result;
}
