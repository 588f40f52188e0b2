// Chat logs: the Local channel's system message in the client's languages,
// the forward reader of growing logs, intel reports, and the place the
// newer of the chat and game logs tells.
#include "chatlogs.h"
#include "tracking/chatlog.h"
#include "tracking/chattail.h"
#include "tracking/intel.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Only these four systems count as known in the Local tests; the expected results show that a
// lowercase jita still comes back as Jita and that a name outside the list, such as Atlantis,
// gives no system.
const TSystemNamer Names(QStringList{"Jita", "1DQ1-A", "New Caldari", "Tama"});
// Wraps the namer in a plain function so it can be passed as the lookup argument to LocalSystemOf,
// LocalPlaceOf and LocateCharacters.
QString Named(const QString& Name)
{
    return Names(Name);
}

// Id, name and region for the intel matcher. 1DQ1-A and 1DQ7-X share the part before the dash but
// lie in Delve and Querious, as do 8QT-H4 and 8QT-Z9, which the short-name rows rely on; Amarr is
// the one system in Domain.
const QList<TIntelSystem> IntelSystems = {
    {30004759, "1DQ1-A", "Delve"},      {30004760, "8QT-H4", "Delve"},
    {30004762, "New Caldari", "Delve"}, {30004763, "5BTK-M", "Delve"},
    {30004764, "1DQ7-X", "Querious"},   {30004765, "Amarr", "Domain"},
    {30004766, "8QT-Z9", "Querious"},
};

} // namespace

// QtTest runs each slot; a slot ending in _data fills the rows that the slot of the same name
// reads with QFETCH, once per row.
class TestChatLog : public QObject {
    Q_OBJECT
private slots:
    void localSystemMessage_data();
    void localSystemMessage();
    void fileNames();
    void localPlaceInBothEncodings_data();
    void localPlaceInBothEncodings();
    void tailReadsOnlyWhatWasAdded();
    void tailRereadsReplacedAndCutFiles();
    void tailSkipsWhatIsNoLog();
    void intelReports_data();
    void intelReports();
    void newerLogWins_data();
    void newerLogWins();
};

// Rows give the sender, the message text and the system expected from it, empty where the line
// must name no system. Only the sender tells a system line from a player's: the player row has the
// English wording but an ordinary sender and expects nothing.
void TestChatLog::localSystemMessage_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("system");
    QTest::newRow("English") << "EVE System"
                             << "Channel changed to Local : Jita"
                             << "Jita";
    // The German row has no space before the colon and ends the name with a star, yet Jita is
    // expected.
    QTest::newRow("German") << "EVE-System"
                            << "Chatkanal geändert zu Lokal: Jita*"
                            << "Jita";
    QTest::newRow("Russian") << "Система EVE"
                             << "Канал изменен на Локальный: Jita"
                             << "Jita";
    QTest::newRow("French") << "Système EVE"
                            << "Canal changé en Local : Jita"
                            << "Jita";
    // The full-width colon must split the text as the ASCII one does.
    QTest::newRow("Japanese, full-width colon") << "EVEシステム"
                                                << "チャンネルがローカルに変更されました：1DQ1-A"
                                                << "1DQ1-A";
    // The name sits inside localized markup with a trailing star and a space within it; only the
    // inner name is expected.
    QTest::newRow("localized markup, star, two words")
        << "EVE System"
        << "Channel changed to Local : <localized hint=\"New Caldari\">New Caldari*</localized>"
        << "New Caldari";
    QTest::newRow("letter case of the name") << "EVE System"
                                             << "Channel changed to Local : jita"
                                             << "Jita";
    QTest::newRow("a player writing the same words") << "Steve Jobs"
                                                     << "Channel changed to Local : Jita"
                                                     << "";
    QTest::newRow("no known system") << "EVE System"
                                     << "Channel changed to Local : Atlantis"
                                     << "";
    // A system sender with other text still gives no system.
    QTest::newRow("other system message") << "EVE System"
                                          << "Channel MOTD: welcome"
                                          << "";
}

// Builds a log line from the row, parses it back and checks the sender first, so a line that fails
// to parse shows up on its own rather than as a wrong system.
void TestChatLog::localSystemMessage()
{
    QFETCH(QString, sender);
    QFETCH(QString, text);
    QFETCH(QString, system);
    const auto message = ParseChatMessage(ChatLine("2026.12.17 10:00:00", sender, text));
    QVERIFY(message);
    QCOMPARE(message->Sender, sender);
    QCOMPARE(LocalSystemOf(*message, Named), system);
}

// File names are the channel, then date and time, then an optional character id; the expected
// Started shows the time in the name is read as UTC. Lines that are not a timestamped message,
// such as a header line or one with an impossible date, parse to nothing.
void TestChatLog::fileNames()
{
    // The directory part is ignored, and a channel name that itself contains an underscore,
    // Delve_Intel, stays whole.
    const auto today = ParseChatFileName("/logs/Chatlogs/Delve_Intel_20261217_093000_90000001.txt");
    QVERIFY(today);
    QCOMPARE(today->Channel, QStringLiteral("Delve_Intel"));
    QCOMPARE(today->CharacterId, QStringLiteral("90000001"));
    QCOMPARE(today->Started, QDateTime(QDate(2026, 12, 17), QTime(9, 30), QTimeZone::utc()));
    // Older names carry no id: the channel is still found and CharacterId is empty.
    const auto old = ParseChatFileName("Local_20170102_030405.txt");
    QVERIFY(old);
    QCOMPARE(old->Channel, QStringLiteral("Local"));
    QVERIFY(old->CharacterId.isEmpty());
    QVERIFY(!ParseChatFileName("notes.txt"));
    QVERIFY(!ParseChatMessage("          Channel ID:      local"));
    QVERIFY(!ParseChatMessage("[ 2026.13.45 10:00:00 ] Bob > hi"));
}

void TestChatLog::localPlaceInBothEncodings_data()
{
    QTest::addColumn<int>("encoding");
    QTest::newRow("UTF-16 LE, CR LF") << int(TChatEncoding::Utf16);
    QTest::newRow("UTF-8") << int(TChatEncoding::Utf8);
}

// Writes a Local log in the row's encoding with two moves, to Tama and then to Jita in Russian
// with a star, followed by 2000 chat lines that mention Tama after a colon. LocalPlaceOf must
// return the later move, Jita at 10:05, with the listener from the header and the id from the file
// name; the chat lines have a player sender and must not count.
void TestChatLog::localPlaceInBothEncodings()
{
    QFETCH(int, encoding);
    const auto enc = TChatEncoding(encoding);
    QTemporaryDir dir;
    const QString path = dir.filePath("Local_20261217_100000_90000007.txt");
    // The listener has non-ASCII letters, so a wrong decoding in either encoding shows up in the
    // Character check.
    QString text = ChatHeader("local", "Local", "Zoë Várkonyi", "2026.12.17 10:00:00");
    text += ChatLine("2026.12.17 10:00:01", "EVE System", "Channel changed to Local : Tama") + "\n";
    text +=
        ChatLine("2026.12.17 10:05:00", "Система EVE", "Канал изменен на Локальный: Jita*") + "\n";
    // A long chat after the move: the place is found walking back.
    for (int i = 0; i < 2000; ++i)
        text += ChatLine("2026.12.17 10:06:00", "Bob", "o7 : Tama") + "\n";
    QVERIFY(WriteChat(path, text, enc));
    const auto place = LocalPlaceOf(path, Named);
    QVERIFY(place);
    QCOMPARE(place->Character, QStringLiteral("Zoë Várkonyi"));
    QCOMPARE(place->CharacterId, QStringLiteral("90000007"));
    QCOMPARE(place->System, QStringLiteral("Jita"));
    // The place carries the time of the message, not the start time in the header or the file
    // name.
    QCOMPARE(place->Time, QDateTime(QDate(2026, 12, 17), QTime(10, 5), QTimeZone::utc()));
    // Another channel's log with the same line tells nothing.
    const QString other = dir.filePath("Corp_20261217_100000_90000007.txt");
    QVERIFY(WriteChat(
        other,
        ChatHeader("-2001", "Corp", "Zoë Várkonyi", "2026.12.17 10:00:00") +
            ChatLine("2026.12.17 10:00:01", "EVE System", "Channel changed to Local : Tama"),
        enc));
    QVERIFY(!LocalPlaceOf(other, Named));
}

// One TChatTail is reused for every read of the same path, so it keeps its place between reads. A
// file that holds only its header gives no lines but fills Header(), which TChatHeader takes line
// by line.
void TestChatLog::tailReadsOnlyWhatWasAdded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Intel_20261217_100000_1.txt");
    QVERIFY(WriteChat(path, ChatHeader("123", "Intel", "Ana", "2026.12.17 10:00:00"),
                      TChatEncoding::Utf16));
    TChatTail tail;
    QVERIFY(tail.Read(path).isEmpty());
    TChatHeader header;
    for (const QString& line : tail.Header())
        header.Take(line);
    QCOMPARE(header.Listener, QStringLiteral("Ana"));
    QCOMPARE(header.ChannelName, QStringLiteral("Intel"));
    // A line written in two parts comes out once, whole.
    QVERIFY(WriteChat(path, "[ 2026.12.17 10:01:00 ] Bob > 1DQ1-A ne", TChatEncoding::Utf16, true));
    // The unfinished part is held back, so this read gives nothing.
    QVERIFY(tail.Read(path).isEmpty());
    // The rest arrives with its newline and one more full line; both come back, the first joined
    // with the part held before.
    QVERIFY(WriteChat(path, "ut\n[ 2026.12.17 10:01:05 ] Cy > clr\n", TChatEncoding::Utf16, true));
    const QStringList lines = tail.Read(path);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(ParseChatMessage(lines[0])->Text, QStringLiteral("1DQ1-A neut"));
    const qint64 read = tail.BytesRead();
    QVERIFY(tail.Read(path).isEmpty());
    QCOMPARE(tail.BytesRead(), read); // nothing new, nothing read
    // A file already long when first seen: only its end is read.
    const QString big = dir.filePath("Big_20261217_100000_1.txt");
    QString text = ChatHeader("124", "Big", "Ana", "2026.12.17 10:00:00");
    for (int i = 0; i < 20000; ++i)
        text += ChatLine("2026.12.17 10:00:00", "Bob", QString("line %1").arg(i)) + "\n";
    QVERIFY(WriteChat(big, text, TChatEncoding::Utf16));
    TChatTail end;
    // Backlog bounds how far before the end the first read of a long file starts; with 4096 the
    // test expects fewer than 16384 bytes read out of 20000 lines.
    end.Backlog = 4096;
    const QStringList last = end.Read(big);
    QVERIFY(end.BytesRead() < 16384);
    QVERIFY(!last.isEmpty());
    QCOMPARE(ParseChatMessage(last.last())->Text, QStringLiteral("line 19999"));
    QVERIFY(ParseChatMessage(last.first())); // the line cut by the start is dropped
    // The header is still known although reading started near the end.
    QVERIFY(end.Header().join('\n').contains("Listener:        Ana"));
}

// A tail must start over when its file is cut or replaced: the cut file gives only its one new
// line and counts one restart, and the header is not returned as a message.
void TestChatLog::tailRereadsReplacedAndCutFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Intel_20261217_100000_1.txt");
    const QString header = ChatHeader("123", "Intel", "Ana", "2026.12.17 10:00:00");
    QVERIFY(WriteChat(path,
                      header + ChatLine("2026.12.17 10:01:00", "Bob", "one") + "\n" +
                          ChatLine("2026.12.17 10:01:00", "Bob", "two") + "\n",
                      TChatEncoding::Utf8));
    TChatTail tail;
    QCOMPARE(tail.Read(path).size(), 2);
    // Cut shorter: read again from the start.
    QVERIFY(WriteChat(path, header + ChatLine("2026.12.17 10:02:00", "Bob", "new") + "\n",
                      TChatEncoding::Utf8));
    QStringList lines = tail.Read(path);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(ParseChatMessage(lines[0])->Text, QStringLiteral("new"));
    QCOMPARE(tail.Restarts(), 1);
    // Another file renamed into its place, longer than the first: read
    // again too, in its own encoding.
    const QString other = dir.filePath("other.txt");
    // The replacement is longer than what was read before, so shrinking cannot be what tells the
    // tail to start over; it is also UTF-16 where the first was UTF-8.
    QString longer = header;
    for (int i = 0; i < 5; ++i)
        longer += ChatLine("2026.12.17 10:03:00", "Cy", QString("r%1").arg(i)) + "\n";
    QVERIFY(WriteChat(other, longer, TChatEncoding::Utf16));
    // QFile::rename does not overwrite an existing file, so the old one is removed first.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(other, path));
    lines = tail.Read(path);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(ParseChatMessage(lines[4])->Text, QStringLiteral("r4"));
}

// Three kinds of file that must not stall or break the tail: a named pipe, bytes that are no chat
// text, and a line longer than one read allows.
void TestChatLog::tailSkipsWhatIsNoLog()
{
    QTemporaryDir dir;
    // A named pipe is never waited on.
    const QString fifo = dir.filePath("Pipe_20261217_100000_1.txt");
    // Opening a pipe for reading blocks until a writer appears; the tail is expected to return at
    // once with an error, and LocalPlaceOf also gives nothing.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TChatTail pipe;
    QVERIFY(pipe.Read(fifo).isEmpty());
    QCOMPARE(pipe.Error(), QStringLiteral("not a regular file"));
    QVERIFY(!LocalPlaceOf(fifo, Named));
    // Bytes in no known encoding: read as 8-bit text, no crash, no message.
    const QString junk = dir.filePath("Junk_20261217_100000_1.txt");
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray bytes;
    // 131 shares no factor with 256, so the bytes run through all 256 values in each block of 256:
    // 7, 138, 13 and so on.
    for (int i = 0; i < 3000; ++i)
        bytes += char((i * 131 + 7) % 256);
    file.write(bytes + "\n");
    file.close();
    TChatTail tail;
    const QStringList lines = tail.Read(junk);
    // Only that no line parses as a message is checked; how many lines come back is left open.
    for (const QString& line : lines)
        QVERIFY(!ParseChatMessage(line));
    // An overlong line is dropped, the next one read.
    const QString huge = dir.filePath("Huge_20261217_100000_1.txt");
    QVERIFY(WriteChat(huge,
                      ChatHeader("1", "Huge", "Ana", "2026.12.17 10:00:00") +
                          ChatLine("2026.12.17 10:00:00", "Bob", QString(300000, u'x')) + "\n" +
                          ChatLine("2026.12.17 10:00:01", "Bob", "after") + "\n",
                      TChatEncoding::Utf8));
    TChatTail small;
    // The long line is 300000 bytes in UTF-8, about 4.6 times MaxRead, so it can never fit in one
    // read; ten reads leave room to get past it, and only the line after it may come out, once.
    small.MaxRead = 65536;
    QStringList got;
    for (int i = 0; i < 10; ++i)
        got << small.Read(huge);
    QCOMPARE(got.size(), 1);
    QCOMPARE(ParseChatMessage(got[0])->Text, QStringLiteral("after"));
}

// Columns: the message, the regions the matcher covers (empty meaning every region), the systems
// expected in order, whether the report is a clear one, and the text left once system names and
// markup are removed.
void TestChatLog::intelReports_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("regions");
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("rest");
    const QStringList delve{"Delve"};
    QTest::newRow("full name, letter case")
        << "1dq1-a 2x neut" << delve << QStringList{"1DQ1-A"} << false << "2x neut";
    // With only Delve covered, 1DQ fits 1DQ1-A alone; the double space does not survive into the
    // rest.
    QTest::newRow("part before the dash, unique")
        << "1DQ  red gang" << delve << QStringList{"1DQ1-A"} << false << "red gang";
    // With Querious covered too, 1DQ also fits 1DQ7-X, so no system is taken and the text stays as
    // written.
    QTest::newRow("part before the dash, shared with a covered region")
        << "1DQ red" << QStringList{"Delve", "Querious"} << QStringList{} << false << "1DQ red";
    // 8QT also fits 8QT-Z9, but Querious is not covered, so 8QT-H4 is the only candidate.
    QTest::newRow("shared only with a region not covered")
        << "8qt spike" << delve << QStringList{"8QT-H4"} << false << "spike";
    // The comma and colon after the names are dropped; clr sets the clear flag yet stays in the
    // rest.
    QTest::newRow("two words, punctuation, clear")
        << "New Caldari, 5BTK-M: clr" << delve << QStringList{"New Caldari", "5BTK-M"} << true
        << "clr";
    // The link is reduced to its shown name and matched, the bold tags are removed and the escaped
    // less-than sign is decoded.
    QTest::newRow("chat link stripped")
        << "<url=showinfo:5//30004760>8QT-H4</url> <b>Vexor</b> &lt;3" << delve
        << QStringList{"8QT-H4"} << false << "Vexor <3";
    QTest::newRow("a name outside the covered regions gives nothing")
        << "Amarr hostile" << delve << QStringList{} << false << "Amarr hostile";
    // With no regions Amarr is found, and the expected flag counts status? as a clear word.
    QTest::newRow("no regions: every system")
        << "Amarr status?" << QStringList{} << QStringList{"Amarr"} << true << "status?";
}

// Builds the matcher from the fixed system table and the row's regions, then reports on a message
// from Bob in a channel named Intel; the reporter is taken from the message sender.
void TestChatLog::intelReports()
{
    QFETCH(QString, text);
    QFETCH(QStringList, regions);
    QFETCH(QStringList, systems);
    QFETCH(bool, clear);
    QFETCH(QString, rest);
    const TIntelMatcher matcher(IntelSystems, regions, DefaultClearWords());
    const auto message = ParseChatMessage(ChatLine("2026.12.17 10:00:00", "Bob", text));
    QVERIFY(message);
    const TIntelReport report = matcher.Report("Intel", *message);
    QCOMPARE(report.Systems, systems);
    QCOMPARE(report.Clear, clear);
    QCOMPARE(report.Text, rest);
    QCOMPARE(report.Reporter, QStringLiteral("Bob"));
}

// The game log records the jump to Tama at 10:00:00, and the chat time falls after, before or on
// it; a tie goes to the chat log.
void TestChatLog::newerLogWins_data()
{
    QTest::addColumn<QString>("chatTime");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("source");
    QTest::newRow("chat newer") << "2026.12.17 10:10:00"
                                << "Jita"
                                << "chat";
    QTest::newRow("game newer") << "2026.12.17 09:50:00"
                                << "Tama"
                                << "game";
    QTest::newRow("as new: chat") << "2026.12.17 10:00:00"
                                  << "Jita"
                                  << "chat";
}

// Builds an EVE/logs tree with a Chatlogs and a Gamelogs file for the same listener and character
// id, and expects LocateCharacters to merge them into one place taken from the newer source.
void TestChatLog::newerLogWins()
{
    QFETCH(QString, chatTime);
    QFETCH(QString, system);
    QFETCH(QString, source);
    QTemporaryDir home;
    // The trailing slash lets the subfolder paths be appended with plus.
    const QString logs = home.filePath("EVE/logs/");
    QVERIFY(WriteChat(logs + "Chatlogs/Local_20261217_090000_90000001.txt",
                      ChatHeader("local", "Local", "Ana", "2026.12.17 09:00:00") +
                          ChatLine(chatTime, "EVE System", "Channel changed to Local : Jita") +
                          "\n",
                      TChatEncoding::Utf16));
    // The combat line is later than the jump but names no system; since the tie row expects chat,
    // its 10:00:30 must not count as the game log's time.
    QVERIFY(WriteChat(logs + "Gamelogs/20261217_090000_90000001.txt",
                      QStringLiteral("------\n  Gamelog\n  Listener: Ana\n  Session Started: "
                                     "2026.12.17 09:00:00\n------\n"
                                     "[ 2026.12.17 10:00:00 ] (None) Jumping from Jita to Tama\n"
                                     "[ 2026.12.17 10:00:30 ] (combat) 10 from Rat\n"),
                      TChatEncoding::Utf8));
    const QList<TCharacterPlace> places = LocateCharacters({home.filePath("EVE")}, Named);
    QCOMPARE(places.size(), 1);
    QCOMPARE(places[0].Character, QStringLiteral("Ana"));
    QCOMPARE(places[0].System, system);
    QCOMPARE(places[0].Source, source);
    QCOMPARE(places[0].CharacterId, QStringLiteral("90000001"));
}

QTEST_GUILESS_MAIN(TestChatLog)
#include "tst_chatlog.moc"
