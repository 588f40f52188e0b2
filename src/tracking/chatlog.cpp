/*
 * Parses the game client's chat logs and tells from them where characters are. LocalSystemOf
 * combines IsSystemSender and PlainChatText to read a system name from a Local system message.
 * LocalPlaceOf applies it to one file, read backwards. LocateCharacters sorts the given folders
 * into chat and game log folders, collects a place per file and keeps the newest per character
 * through Offer. Game logs go through TLogParser, and the caller supplies the system name lookup
 * throughout.
 */
#include "tracking/chatlog.h"

#include "tracking/charactertracker.h"
#include "tracking/logfolders.h"
#include "tracking/logparser.h"
#include "tracking/logreader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The header lies within the first few hundred bytes; a bound keeps a file
// that is no chat log cheap.
constexpr qint64 HeaderBytes = 8 * 1024;
constexpr qint64 BlockSize = 64 * 1024;
constexpr qint64 MaxLineBytes = 256 * 1024;

// fromString reads the fields as local time; setting the spec afterwards keeps the same fields and
// reinterprets them as UTC. A text that cannot be parsed stays invalid.
QDateTime UtcTime(const QString& Text, const QString& Format)
{
    QDateTime time = QDateTime::fromString(Text, Format);
    if (time.isValid())
        time.setTimeSpec(Qt::UTC);
    return time;
}

// The value after "Label:" on a header line, or a null string.
QString HeaderValue(const QString& Line, QLatin1StringView Label)
{
    // The label is matched ignoring letter case on the trimmed line, and the rest after the label
    // is trimmed again.
    const QString trimmed = TrimLogText(Line);
    if (!trimmed.startsWith(Label, Qt::CaseInsensitive))
        return {};
    return TrimLogText(trimmed.mid(Label.size()));
}

} // namespace

std::optional<TChatFileName> ParseChatFileName(const QString& FileName)
{
    // The lazy channel group stops at the first underscore followed by eight and six digits, so a
    // channel name may hold underscores. The id group is optional, and the match runs on the file
    // name alone. Example: 'Local_<8 digits>_<6 digits>_123.txt' gives channel 'Local' and id
    // '123'.
    static const QRegularExpression name(
        QStringLiteral(R"(^(.+?)_(\d{8})_(\d{6})(?:_(\d+))?\.txt$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = name.match(QFileInfo(FileName).fileName());
    if (!m.hasMatch())
        return std::nullopt;
    // Both digit groups are joined for a single parse; digits that form no valid time leave
    // Started invalid while the name still counts. An absent id group gives a null string.
    return TChatFileName{m.captured(1), UtcTime(m.captured(2) + m.captured(3), "yyyyMMddHHmmss"_L1),
                         m.captured(4)};
}

bool TChatHeader::Take(const QString& Line)
{
    struct TField {
        QLatin1StringView Label;
        QString TChatHeader::*Field;
    };
    // Each label maps to the member it fills through a pointer to member; the first label found
    // wins, and its value has markup stripped.
    static const TField fields[] = {{"Channel ID:"_L1, &TChatHeader::ChannelId},
                                    {"Channel Name:"_L1, &TChatHeader::ChannelName},
                                    {"Listener:"_L1, &TChatHeader::Listener}};
    for (const TField& field : fields) {
        const QString value = HeaderValue(Line, field.Label);
        if (!value.isNull()) {
            this->*field.Field = StripLogMarkup(value);
            return true;
        }
    }
    // Session started is handled apart because it becomes a time; an unparsable time leaves
    // Started invalid, but the line still counts as taken.
    const QString started = HeaderValue(Line, "Session started:"_L1);
    if (started.isNull())
        return false;
    Started = UtcTime(started, "yyyy.MM.dd HH:mm:ss"_L1);
    return true;
}

std::optional<TChatMessage> ParseChatMessage(const QString& Line)
{
    // "[ 2026.12.17 11:02:03 ] Sender > text"; the byte order mark or spaces
    // may come first.
    qsizetype at = 0;
    while (at < Line.size() && (Line[at] == QChar(0xFEFF) || Line[at].isSpace()))
        ++at;
    if (at >= Line.size() || Line[at] != u'[')
        return std::nullopt;
    const qsizetype close = Line.indexOf(u']', at);
    // A closing bracket more than 40 characters after the opening one means the line is no
    // timestamped message.
    if (close < 0 || close - at > 40)
        return std::nullopt;
    const QDateTime time = LogLineTime(Line.mid(at, close - at + 1));
    if (!time.isValid())
        return std::nullopt;
    // The first ' > ' after the bracket separates sender and text; the sender is trimmed, and the
    // text is kept as written.
    const qsizetype arrow = Line.indexOf(" > "_L1, close);
    if (arrow < 0)
        return std::nullopt;
    return TChatMessage{time, TrimLogText(Line.mid(close + 1, arrow - close - 1)),
                        Line.mid(arrow + 3)};
}

QString PlainChatText(const QString& Text)
{
    QString plain = StripLogMarkup(Text);
    // &amp; is decoded last so an escaped entity stays literal: '&amp;lt;' becomes '&lt;', not
    // '<'. Text without '&' skips the four passes.
    if (plain.contains(u'&')) {
        plain.replace("&lt;"_L1, "<"_L1);
        plain.replace("&gt;"_L1, ">"_L1);
        plain.replace("&quot;"_L1, "\""_L1);
        plain.replace("&amp;"_L1, "&"_L1);
    }
    return plain;
}

bool IsSystemSender(const QString& Sender)
{
    // A player's name holds "EVE" only by chance, and then not as a word of
    // its own next to a space, dash or a script other than Latin.
    static const QRegularExpression word(QStringLiteral(R"((^|[\s\-])EVE($|[\s\-]|[^\x00-\x7F]))"));
    // Catches 'EVE' at the very end right after a non-ASCII character, where the first pattern
    // needs a space or dash.
    static const QRegularExpression before(QStringLiteral(R"([^\x00-\x7F]EVE$)"));
    return word.match(Sender).hasMatch() || before.match(Sender).hasMatch();
}

QString LocalSystemOf(const TChatMessage& Message,
                      const std::function<QString(const QString&)>& SystemNamed)
{
    if (!IsSystemSender(Message.Sender))
        return {};
    // Markup goes first, since a showinfo link holds a colon of its own that would otherwise be
    // the last.
    const QString text = PlainChatText(Message.Text);
    // The last colon, ASCII or full-width; the name follows it.
    qsizetype colon = text.size();
    // Walks back to the last ASCII or full-width colon; colon ends at -1 when there is none.
    while (--colon >= 0 && text[colon] != u':' && text[colon] != QChar(0xFF1A)) {}
    if (colon < 0)
        return {};
    QString name = TrimLogText(text.mid(colon + 1));
    // 'Local : Jita*' gives 'Jita', and SystemNamed returns the exact name or empty, so other
    // colon-ended system messages yield nothing.
    while (name.endsWith(u'*'))
        name.chop(1);
    return SystemNamed(TrimLogText(name));
}

std::optional<TCharacterPlace>
LocalPlaceOf(const QString& Path, const std::function<QString(const QString&)>& SystemNamed)
{
    TLogFileReader reader(BlockSize, MaxLineBytes);
    if (!reader.Open(Path))
        return std::nullopt;
    TChatHeader header;
    header.Take(reader.HeaderLine("Channel ID:", HeaderBytes));
    header.Take(reader.HeaderLine("Listener:", HeaderBytes));
    // A log without a listener cannot tell whose place it is.
    if (!header.IsLocal() || header.Listener.isEmpty())
        return std::nullopt;
    QString line;
    // Lines come from the end backwards, so the first system message found is the latest and ends
    // the search.
    while (reader.Previous(line)) {
        const std::optional<TChatMessage> message = ParseChatMessage(line);
        if (!message)
            continue;
        const QString system = LocalSystemOf(*message, SystemNamed);
        if (system.isEmpty())
            continue;
        // The character id stays empty when the file name does not match.
        const std::optional<TChatFileName> name = ParseChatFileName(Path);
        return TCharacterPlace{header.Listener,
                               name ? name->CharacterId : QString(),
                               system,
                               message->Time,
                               QStringLiteral("chat"),
                               Path};
    }
    return std::nullopt;
}

namespace {

// Keeps the newest place per character; the chat log's when both are as new.
void Offer(QHash<QString, TCharacterPlace>& Places, TCharacterPlace Place)
{
    // Keys fold letter case, so 'Name' and 'name' share one entry.
    const QString key = Place.Character.toCaseFolded();
    auto it = Places.find(key);
    if (it == Places.end()) {
        Places.insert(key, std::move(Place));
        return;
    }
    // A missing id is filled from the other place whichever wins, so an id known from either log
    // survives.
    if (it->CharacterId.isEmpty())
        it->CharacterId = Place.CharacterId;
    // Ties go to the chat log: an equal-time chat place replaces a game place, but a game place
    // never replaces a chat place of the same time.
    const bool newer =
        Place.Time > it->Time || (Place.Time == it->Time && Place.Source == QLatin1String("chat"));
    if (newer) {
        if (Place.CharacterId.isEmpty())
            Place.CharacterId = it->CharacterId;
        *it = std::move(Place);
    }
}

QStringList LogFiles(const QString& Folder)
{
    QStringList files;
    const QDir dir(Folder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files))
        files << info.filePath();
    return files;
}

} // namespace

QList<TCharacterPlace> LocateCharacters(const QStringList& Folders,
                                        const std::function<QString(const QString&)>& SystemNamed)
{
    QStringList chatFolders;
    QStringList gameFolders;
    for (const QString& folder : Folders) {
        // The chat folder defaults to what ChatlogsBeside gives; if that is empty, the first
        // existing of Chatlogs and logs/Chatlogs below the folder is used.
        QString gamelogs = TCharacterTracker::GamelogsFolder(folder);
        QString chatlogs = ChatlogsBeside(gamelogs);
        const QDir dir(folder);
        for (const QString& below : {QStringLiteral("Chatlogs"), QStringLiteral("logs/Chatlogs")})
            if (chatlogs.isEmpty() && QFileInfo(dir.filePath(below)).isDir())
                chatlogs = dir.filePath(below);
        // A Gamelogs subfolder, when present, replaces the game folder.
        if (QFileInfo(dir.filePath(QStringLiteral("Gamelogs"))).isDir())
            gamelogs = dir.filePath(QStringLiteral("Gamelogs"));
        // A folder of chat logs itself: the game log rule took it as one of game logs.
        if (chatlogs.isEmpty() && !gamelogs.isEmpty() &&
            QDir(gamelogs).entryList({QStringLiteral("Local_*.txt")}, QDir::Files).size() > 0) {
            chatlogs = gamelogs;
            gamelogs.clear();
        }
        if (!chatlogs.isEmpty())
            chatFolders << chatlogs;
        if (!gamelogs.isEmpty())
            gameFolders << gamelogs;
    }
    // Chat logs are offered first, but the order does not settle ties; Offer does.
    QHash<QString, TCharacterPlace> places;
    for (const QString& folder : chatFolders)
        for (const QString& path : LogFiles(folder))
            if (const auto place = LocalPlaceOf(path, SystemNamed))
                Offer(places, *place);
    TLogParser parser;
    // A name counts as a system only when the lookup returns it unchanged, letter case included.
    parser.IsSystemName = [&](const QString& Name) { return SystemNamed(Name) == Name; };
    static const QRegularExpression gameName(QStringLiteral(R"(^\d{8}_\d{6}_(\d+)\.txt$)"));
    for (const QString& folder : gameFolders)
        for (const QString& path : LogFiles(folder)) {
            const TLogParseResult result = parser.ParseFile(path);
            const QString system = SystemNamed(result.Target);
            if (result.Name.isEmpty() || system.isEmpty() || !result.Time.isValid())
                continue;
            // The id comes from names of the form '<8 digits>_<6 digits>_<id>.txt'; other names
            // give an empty id.
            Offer(places, {result.Name, gameName.match(QFileInfo(path).fileName()).captured(1),
                           system, result.Time, QStringLiteral("game"), path});
        }
    QList<TCharacterPlace> sorted = places.values();
    // QHash order is arbitrary, so the result is sorted by name ignoring letter case.
    std::sort(sorted.begin(), sorted.end(), [](const TCharacterPlace& a, const TCharacterPlace& b) {
        return a.Character.compare(b.Character, Qt::CaseInsensitive) < 0;
    });
    return sorted;
}
