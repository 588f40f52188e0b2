/*
 * Checks the gamelog parser at three depths: ParseLine sorts one stamped line into a TLogLineKind
 * and a system name, and ParseText reads a whole text for the listener in its header, the kind of
 * the latest meaningful line and the latest place named before it. ParseFile does the same from
 * disk in several encodings, walking back from the end through TLogFileReader. Log, Encode and
 * Write build the inputs: a header and stamped lines, their bytes in one encoding, then a file on
 * disk. Files that outlive one test function sit in FDir, and random inputs are drawn from
 * generators seeded with TestSeed, so each run sees the same bytes.
 */
#include "testseed.h"
#include "tracking/logparser.h"
#include "tracking/logreader.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Registers TLogLineKind so it can serve as a QTest data column type.
Q_DECLARE_METATYPE(TLogLineKind)

namespace {

// The timestamp prefix that Log and the ParseLine rows put before each line, so the parser sees
// lines shaped like those in a gamelog.
const QString Stamp = QStringLiteral("[ 2024.01.02 03:04:05 ] ");
// A gamelog header with CR LF line ends; %1 becomes the listener name that ParseText and ParseFile
// report as Name.
const QString Header =
    QStringLiteral("------------------------------------------------------------\r\n"
                   "  Gamelog\r\n"
                   "  Listener: %1\r\n"
                   "  Session Started: 2024.01.02 03:04:05\r\n"
                   "------------------------------------------------------------\r\n");

// A null name leaves the header out entirely, while an empty but non-null name would still write a
// header with an empty listener; each line gets Stamp in front and CR LF after.
QString Log(const QString& name, const QStringList& lines)
{
    QString text = name.isNull() ? QString() : Header.arg(name);
    for (const QString& line : lines)
        text += Stamp + line + QStringLiteral("\r\n");
    return text;
}

// Latin-1 loses characters outside its range, which is why the latin1 rows use a name without the
// CJK part; utf16le and utf8bom put the byte order mark first, and any other value gives plain
// UTF-8.
QByteArray Encode(const QString& text, const QByteArray& encoding)
{
    if (encoding == "latin1")
        return text.toLatin1();
    if (encoding == "utf16le") {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
    }
    return (encoding == "utf8bom" ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

// Fails when the file cannot be opened or fewer bytes are written than given.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestLogParser : public QObject {
    Q_OBJECT
private slots:
    void ParseLine_data();
    void ParseLine();
    void ResolvedSystemNames_data();
    void ResolvedSystemNames();
    void OverlongLineStaysCheap();
    void ParseText_data();
    void ParseText();
    void ParseFileEncodings_data();
    void ParseFileEncodings();
    void ParseFileBadInput_data();
    void ParseFileBadInput();
    void ParseFileReadsOnlyTheTail();
    void FileLinesMatchTextLines_data();
    void FileLinesMatchTextLines();
    void Fixtures_data();
    void Fixtures();

private:
    // Lives as long as the test object, so files made in a data function still exist when its test
    // function runs each row.
    QTemporaryDir FDir;
};

void TestLogParser::ParseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<TLogLineKind>("kind");
    QTest::addColumn<QString>("target");
    using K = TLogLineKind;
    // Each row is one line and what ParseLine must make of it; an empty target means no system is
    // expected. The rows show a system name cut out of station, planet and moon names, multi-word
    // and dashed names kept whole, markup stripped while a lone less-than sign stays, and the
    // marker and phrase read in capitals.
    const struct {
        const char* Tag;
        const char* Line;
        TLogLineKind Kind;
        const char* Target;
    } rows[] = {
        {"autopilot engaged", "(notify) Autopilot engaged", K::AutopilotEngaged, ""},
        {"autopilot warp to gate", "(notify) Autopilot warping to Perimeter stargate",
         K::AutopilotWarpToStargate, "Perimeter"},
        {"autopilot warp, short rest", "(notify) Autopilot warping to stargate",
         K::AutopilotWarpToStargate, ""},
        {"autopilot approaching", "(notify) Autopilot approaching Perimeter",
         K::AutopilotApproaching, ""},
        {"autopilot jump keeps inner spaces", "(notify) Autopilot jumping to  Beta Gamma ",
         K::AutopilotJump, "Beta Gamma"},
        {"waypoint reached", "(notify) Autopilot: waypoint reached", K::WaypointReached, ""},
        {"other autopilot", "(notify) Autopilot disengaged", K::Unrecognised, ""},
        {"dock accepted", "(notify) Your docking request has been accepted.", K::DockAccepted, ""},
        {"dock requested", "(notify) Requested to dock at Alpha II - Moon 1 - Plant station",
         K::DockRequested, "Alpha"},
        {"dock at dashed system", "(notify) Requested to dock at ZD1-Z2 X - Glacial Court station",
         K::DockRequested, "ZD1-Z2"},
        {"dock at spaced system",
         "(notify) Requested to dock at Old Man Star VIII - Moon 1 - Federal Plant station",
         K::DockRequested, "Old Man Star"},
        {"docking perimeter", "(notify) Setting course to docking perimeter", K::DockingPerimeter,
         ""},
        {"warp to gate", "(notify) Warping to stargate (Delta)", K::WarpToStargate, "Delta"},
        {"warp to gate, no closing", "(notify) Warping to stargate (Delta", K::WarpToStargate, ""},
        {"can't navigate", "(notify) You can't navigate while warping", K::Ignorable, ""},
        {"warp without dash", "(notify) Warping to Epsilon", K::WarpTo, ""},
        {"warp to moon", "(notify) Warping to Jita IV - Moon 4 - Caldari Navy Assembly Plant",
         K::WarpTo, "Jita"},
        {"warp to planet of dashed system", "(notify) Warping to ZD1-Z2 V", K::WarpTo, "ZD1-Z2"},
        {"other notify", "(notify) Something happened", K::Unrecognised, ""},
        {"notify in capitals", "(NOTIFY) YOUR DOCKING REQUEST HAS BEEN ACCEPTED", K::DockAccepted,
         ""},
        {"combat", "(combat) Your 125mm Railgun hits Jita Trader", K::Combat, ""},
        {"undock", "(None) Undocking from Jita IV - Moon 4 - Caldari Navy Assembly Plant",
         K::Undocking, "Jita"},
        {"undock to named system",
         "(None) Undocking from ZD1-Z2 X - Glacial Court to ZD1-Z2 solar system.", K::Undocking,
         "ZD1-Z2"},
        {"undock to spaced system",
         "(None) Undocking from Old Man Star VIII - Moon 1 - Plant to Old Man Star solar system.",
         K::Undocking, "Old Man Star"},
        {"jump to gate", "(None) Jumping to stargate (Perimeter) in Jita solar system.",
         K::StargateJump, "Jita"},
        {"jump to gate, name last", "(None) Jumping to stargate (Perimeter) in Jita",
         K::StargateJump, ""},
        {"jump to gate without in", "(None) Jumping to stargate Perimeter", K::StargateJump, ""},
        {"jump from to", "(None) Jumping from XF-TQL to YZS5-4", K::StargateJump, "YZS5-4"},
        {"jump from to spaced", "(None) Jumping from Jita to Old Man Star", K::StargateJump,
         "Old Man Star"},
        {"other none", "(None) Session changed", K::Unrecognised, ""},
        {"other channel", "(question) Undocking from Jita IV - Moon 4 - Plant", K::Unrecognised,
         ""},
        {"empty", "", K::Unrecognised, ""},
        {"markup colour and bold",
         "(notify) Requested to dock at <color=0x77ffffff><b>Jita IV - Moon 4 - Caldari Navy "
         "Assembly Plant</b></color> station",
         K::DockRequested, "Jita"},
        {"markup links",
         "(None) Jumping from <url=showinfo:5//30000142>Jita</url> to "
         "<url=showinfo:5//30000144>Perimeter</url>",
         K::StargateJump, "Perimeter"},
        {"markup in phrase marker",
         "<b>(notify)</b> Warping to stargate (<color=0xffffffff>Delta</color>)", K::WarpToStargate,
         "Delta"},
        {"less-than sign kept", "(None) Jumping from A to B <3", K::StargateJump, "B <3"},
        {"conduit jump names its destination",
         "(notify) Jumping through the conduit to <url=showinfo:5//30000142>Turnur</url> solar "
         "system.",
         K::StargateJump, "Turnur"},
        {"jump bridge names its destination", "(notify) Jump bridge activated, jumping to YZS5-4.",
         K::StargateJump, "YZS5-4"},
        {"bridge line without a destination", "(notify) Jump bridge is offline", K::Unrecognised,
         ""},
    };
    // The tag names the row, and the stamp is added here so each table line stays short.
    for (const auto& row : rows)
        QTest::newRow(row.Tag) << Stamp + QString::fromUtf8(row.Line) << row.Kind
                               << QString::fromUtf8(row.Target);

    // Each phrase, sent after (notify), must come out Ignorable with no target.
    const char* ignorable[] = {
        "Loading the Missile into launcher",
        "Loading the Torpedo into launcher",
        "You cannot load or unload that",
        "Training of the skill Gunnery has completed",
        "Trade with Ana completed",
        "Please wait while ship is entering hangar",
        "Desired speed altered",
        "Your cargo hold is full",
        "Miner I deactivates as it finds its asteroid depleted",
        "You have initiated aggression against Ana",
    };
    for (const char* phrase : ignorable)
        QTest::addRow("ignorable: %s", phrase)
            << Stamp + "(notify) " + phrase << K::Ignorable << QString();
}

void TestLogParser::ParseLine()
{
    QFETCH(QString, line);
    QFETCH(TLogLineKind, kind);
    QFETCH(QString, target);
    // A default parser with no IsSystemName, so targets come from the text alone.
    const TLogLine parsed = TLogParser().ParseLine(line);
    QCOMPARE(parsed.Kind, kind);
    QCOMPARE(parsed.Target, target);
}

void TestLogParser::ResolvedSystemNames_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("target");
    QTest::newRow("planet system")
        << "(notify) Requested to dock at New Caldari Prime - Moon 1 - Plant station"
        << "New Caldari";
    QTest::newRow("dashed") << "(notify) Requested to dock at ZD1-Z2 X - Glacial Court station"
                            << "ZD1-Z2";
    QTest::newRow("warp to moon") << "(notify) Warping to Old Man Star VIII - Moon 1"
                                  << "Old Man Star";
    QTest::newRow("old jump line") << "(None) Jumping to stargate (Jita) in Old Man Star system"
                                   << "Old Man Star";
    QTest::newRow("undock") << "(None) Undocking from Old Man Star VIII - Moon 1 - Plant"
                            << "Old Man Star";
    QTest::newRow("unknown falls back")
        << "(notify) Requested to dock at Nowhere IV - Moon 1 - Plant station"
        << "Nowhere";
}

void TestLogParser::ResolvedSystemNames()
{
    QFETCH(QString, line);
    QFETCH(QString, target);
    // Old is known too, yet the Old Man Star lines must resolve to the full name, so a shorter
    // known prefix does not win; New Caldari comes out of New Caldari Prime, and with no known
    // name the unresolved Nowhere is kept.
    const QSet<QString> known{"Jita", "ZD1-Z2", "Old Man Star", "New Caldari", "Old"};
    TLogParser parser;
    // The lambda captures known by reference, which outlives the parser in this scope.
    parser.IsSystemName = [&](const QString& name) { return known.contains(name); };
    QCOMPARE(parser.ParseLine(Stamp + line).Target, target);
}

void TestLogParser::OverlongLineStaysCheap()
{
    // A megabyte of words must not make the resolver try every prefix.
    int calls = 0;
    TLogParser parser;
    // The comma expression counts each call and returns false, so nothing resolves and no match
    // cuts the search short.
    parser.IsSystemName = [&](const QString&) { return ++calls, false; };
    // 400000 copies of ab and a space give 1,200,000 characters and 400000 words before station;
    // fewer than 100 calls means the names tried do not grow with the word count.
    const QString words = QString(QStringLiteral("ab ")).repeated(400000);
    const TLogLine line = parser.ParseLine("(notify) Requested to dock at " + words + "station");
    QCOMPARE(line.Kind, TLogLineKind::DockRequested);
    QVERIFY(calls < 100);
}

void TestLogParser::ParseText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<TLogLineKind>("kind");
    QTest::addColumn<QString>("target");
    using K = TLogLineKind;
    const QString request = "(notify) Requested to dock at Alpha II - Moon 1 - Plant station";
    const QString accepted = "(notify) Your docking request has been accepted.";
    const QString jump = "(None) Jumping from Jita to Perimeter";

    // The perimeter line and the unrecognised line between request and acceptance do not break the
    // pair, so the place is Alpha from the request.
    QTest::newRow("accepted after request")
        << Log("Ana", {jump, request, "(notify) Setting course to docking perimeter",
                       "(notify) Something", accepted})
        << "Ana" << K::DockAccepted << "Alpha";
    // An acceptance with no request before it stays Unrecognised even though a jump came earlier.
    QTest::newRow("accepted without request")
        << Log("Ana", {jump, accepted}) << "Ana" << K::Unrecognised << "";
    // Without a header there is no listener, so Name is empty.
    QTest::newRow("accepted as first line") << accepted << "" << K::Unrecognised << "";
    // The kind is that of the latest meaningful line; the place comes from the
    // latest line before it that names a system.
    QTest::newRow("combat keeps the place of the jump before it")
        << Log("Ana", {request, jump, "(combat) You hit something", "(combat) It hits you",
                       "(notify) Your cargo hold is full", "(combat) Bounty paid"})
        << "Ana" << K::Combat << "Perimeter";
    // After docking, the station's system from the request stays the place for later combat.
    QTest::newRow("combat after docking: the station's system")
        << Log("Ana", {jump, request, accepted, "(combat) Something"}) << "Ana" << K::Combat
        << "Alpha";
    // Approaching Perimeter does not move the place; Jita comes from the undock line.
    QTest::newRow("waiting in space after undocking")
        << Log("Ana", {"(None) Undocking from Jita IV - Moon 4 - Plant to Jita solar system.",
                       "(notify) Autopilot engaged", "(notify) Autopilot approaching Perimeter"})
        << "Ana" << K::AutopilotApproaching << "Jita";
    // A conduit jump after a gate jump replaces the place with its destination.
    QTest::newRow("conduit jump after a gate jump")
        << Log("Ana", {jump, "(notify) Jumping through the conduit to Turnur solar system.",
                       "(combat) You hit something"})
        << "Ana" << K::Combat << "Turnur";
    QTest::newRow("combat with no place anywhere")
        << Log("Ana", {"(combat) You hit something"}) << "Ana" << K::Combat << "";
    QTest::newRow("ignorable lines skipped")
        << Log("Ana", {jump, "(notify) Your cargo hold is full",
                       "(notify) Training of the skill X has completed"})
        << "Ana" << K::StargateJump << "Perimeter";
    // With a header and only an ignorable line the kind is Unrecognised, while the next row, with
    // no header, expects Ignorable from its first line.
    QTest::newRow("no meaningful line")
        << Log("Ana", {"(notify) Your cargo hold is full"}) << "Ana" << K::Unrecognised << "";
    QTest::newRow("first line decides when nothing else")
        << "(notify) Your cargo hold is full\n(notify) Hello"
        << "" << K::Ignorable << "";
    QTest::newRow("no listener") << Log(QString(), {jump}) << "" << K::StargateJump << "Perimeter";
    // Only the exact Listener: spelling is read as the header, so a lower-case one leaves Name
    // empty.
    QTest::newRow("listener case matters")
        << "  listener: Ana\n" + Stamp + jump << "" << K::StargateJump << "Perimeter";
    // Markup is stripped from the listener and the trailing space dropped.
    QTest::newRow("listener with markup") << "Listener: <b>Ana Ribeiro</b> \n" + Stamp + jump
                                          << "Ana Ribeiro" << K::StargateJump << "Perimeter";
    // Empty text is EmptyLog, but a lone line break already counts as a line and gives
    // Unrecognised.
    QTest::newRow("empty text") << ""
                                << "" << K::EmptyLog << "";
    QTest::newRow("one line break") << "\r\n"
                                    << "" << K::Unrecognised << "";
    // Lines ended by LF alone, and in the next row by CR alone, split the same way as CR LF.
    QTest::newRow("LF only") << "Listener: Ana\n" + Stamp + request + "\n" + Stamp + accepted + "\n"
                             << "Ana" << K::DockAccepted << "Alpha";
    QTest::newRow("CR only") << "Listener: Ana\r" + Stamp + request + "\r" + Stamp + accepted
                             << "Ana" << K::DockAccepted << "Alpha";
}

void TestLogParser::ParseText()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(TLogLineKind, kind);
    QFETCH(QString, target);
    const TLogParseResult result = TLogParser().ParseText(text);
    QCOMPARE(result.Name, name);
    QCOMPARE(result.Kind, kind);
    QCOMPARE(result.Target, target);
    // No text row is treated as an error; errors are for files that cannot be read.
    QVERIFY(result.Error.isEmpty());
}

void TestLogParser::ParseFileEncodings_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("padding"); // bytes of other lines before the header
    // Padding 5000 gives 5000 / 34 = 147 copies of a 34-character line, 4998 characters ahead of
    // the header, or 9996 bytes in UTF-16, so the header does not open the file.
    for (int padding : {0, 5000}) {
        for (const char* encoding : {"utf8", "utf8bom", "utf16le"})
            QTest::addRow("%s, header at %d", encoding, padding)
                << QByteArray(encoding) << QStringLiteral("Zoë Várkonyi 奈々") << padding;
        // The latin1 name drops the CJK characters, which Latin-1 cannot encode.
        QTest::addRow("latin1, header at %d", padding)
            << QByteArray("latin1") << QStringLiteral("Zoë Várkonyi") << padding;
    }
}

void TestLogParser::ParseFileEncodings()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QString, name);
    QFETCH(int, padding);
    // One file per encoding and padding, so rows never rewrite each other's file.
    const QString path = FDir.filePath(QStringLiteral("enc_%1_%2.txt").arg(encoding).arg(padding));
    const QString lead =
        QString(QStringLiteral("(notify) Your cargo hold is full\r\n")).repeated(padding / 34);
    const QString text = lead + Log(name, {"(None) Jumping from XF-TQL to YZS5-4",
                                           "(notify) Your cargo hold is full"});
    QVERIFY(Write(path, Encode(text, encoding)));
    const TLogParseResult result = TLogParser().ParseFile(path);
    QVERIFY2(result.Error.isEmpty(), qPrintable(result.Error));
    QCOMPARE(result.Name, name);
    QCOMPARE(result.Kind, TLogLineKind::StargateJump);
    QCOMPARE(result.Target, QStringLiteral("YZS5-4"));
}

void TestLogParser::ParseFileBadInput_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<TLogLineKind>("kind");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("target");

    // The files are made once, here in the data function, inside FDir; a pipe is made with mkfifo,
    // which returns 0 on success.
    QVERIFY(FDir.isValid());
    const QString empty = FDir.filePath("empty.txt");
    QVERIFY(Write(empty, {}));
    const QString bomOnly = FDir.filePath("bom.txt");
    QVERIFY(Write(bomOnly, "\xFF\xFE"));
    // 200000 bytes from a generator seeded with TestSeed(7), so the binary row sees the same noise
    // on each run.
    QByteArray noise(200000, '\0');
    QRandomGenerator random(TestSeed(7));
    for (char& byte : noise)
        byte = char(random.bounded(256));
    const QString binary = FDir.filePath("binary.txt");
    QVERIFY(Write(binary, noise));
    // A meaningful line before three megabytes without a line break.
    const QString longLine = FDir.filePath("longline.txt");
    // 3 << 20 is 3,145,728 x bytes with no line break after the last log line; the jump to B
    // before them must still be found.
    QVERIFY(Write(longLine, Encode(Log("Ana", {"(None) Jumping from A to B"}), "utf8") +
                                QByteArray(3 << 20, 'x')));
    const QString fifo = FDir.filePath("fifo.txt");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // A missing file, a folder and a named pipe are unreadable: each gives an error, Unrecognised,
    // an empty target and, checked below, an empty name.
    QTest::newRow("missing") << FDir.filePath("missing.txt") << TLogLineKind::Unrecognised << false
                             << "";
    QTest::newRow("directory") << FDir.path() << TLogLineKind::Unrecognised << false << "";
    QTest::newRow("pipe") << fifo << TLogLineKind::Unrecognised << false << "";
    QTest::newRow("empty file") << empty << TLogLineKind::EmptyLog << true << "";
    // A file holding only a byte order mark counts as empty, like a zero-byte file.
    QTest::newRow("byte order mark only") << bomOnly << TLogLineKind::EmptyLog << true << "";
    // Random bytes read without error but yield no recognised line.
    QTest::newRow("binary") << binary << TLogLineKind::Unrecognised << true << "";
    QTest::newRow("overlong last line") << longLine << TLogLineKind::StargateJump << true << "B";
}

void TestLogParser::ParseFileBadInput()
{
    QFETCH(QString, path);
    QFETCH(TLogLineKind, kind);
    QFETCH(bool, readable);
    QFETCH(QString, target);
    const TLogParseResult result = TLogParser().ParseFile(path);
    QCOMPARE(result.Kind, kind);
    // A row is readable exactly when ParseFile reports no error.
    QCOMPARE(result.Error.isEmpty(), readable);
    QCOMPARE(result.Target, target);
    if (!readable)
        QVERIFY(result.Name.isEmpty());
}

void TestLogParser::ParseFileReadsOnlyTheTail()
{
    // Eight megabytes of log; the latest location is a docking whose request
    // lies far back, so the backward walk crosses many blocks.
    QStringList lines{"(notify) Requested to dock at Alpha II - Moon 1 - Plant station",
                      "(notify) Your docking request has been accepted."};
    QString filler;
    // Each filler line is the 24-character stamp plus a 34-character phrase, 58 bytes in UTF-8, so
    // one body is 5,800,000 bytes of ignorable lines.
    for (int i = 0; i < 100000; ++i)
        filler += Stamp + "(notify) Your cargo hold is full\r\n";
    const QString path = FDir.filePath("big.txt");
    const QByteArray head =
        Encode(Log("Ana", {"(None) Jumping from A to Alpha", lines[0]}), "utf8");
    const QByteArray body = filler.toUtf8();
    // From the end, the walk meets one body, then the acceptance, then the other body, then the
    // request in the head, so it must cross both bodies to pair the acceptance with its request
    // and report Alpha.
    QVERIFY(Write(path, head + body + Encode(Stamp + lines[1] + "\r\n", "utf8") + body));

    TLogParser parser;
    TLogParseResult result = parser.ParseFile(path);
    QCOMPARE(result.Name, QStringLiteral("Ana"));
    QCOMPARE(result.Kind, TLogLineKind::DockAccepted);
    QCOMPARE(result.Target, QStringLiteral("Alpha"));

    // A jump at the end: only the header and the last block are read.
    QVERIFY(Write(path, head + body + body +
                            Encode(Stamp + "(None) Jumping from A to Beta\r\n", "utf8")));
    // BytesRead is cumulative, so the difference is what the second ParseFile read; it must stay
    // within the header, one block and 3 bytes, far below the 11,600,000 filler bytes.
    const qint64 before = parser.BytesRead();
    result = parser.ParseFile(path);
    QCOMPARE(result.Target, QStringLiteral("Beta"));
    QVERIFY(parser.BytesRead() - before <= parser.HeaderBytes + parser.BlockSize + 3);
}

void TestLogParser::FileLinesMatchTextLines_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<int>("blockSize");
    // Three encodings by four block sizes give 12 rows; é takes two bytes in UTF-8 and CR LF four
    // in UTF-16, so blocks of 4, 6 and 10 bytes split characters and line breaks at their edges.
    for (const char* encoding : {"utf8", "utf8bom", "utf16le"})
        for (int blockSize : {4, 6, 10, 64})
            QTest::addRow("%s, block %d", encoding, blockSize) << QByteArray(encoding) << blockSize;
}

void TestLogParser::FileLinesMatchTextLines()
{
    // Texts full of CR, LF and CR LF at every position relative to the block
    // boundaries, read backwards from the file, give the lines of the text.
    QFETCH(QByteArray, encoding);
    QFETCH(int, blockSize);
    // Half of the eight characters are CR or LF, so the random texts are dense with line breaks in
    // every mix.
    const QString alphabet = QStringLiteral("ab é\r\n\r\n");
    QRandomGenerator random(TestSeed(42));
    // Fixed edge cases first, then 150 random texts of 0 to 39 characters from the seeded
    // generator.
    QStringList texts{"",      "\n",     "\r",   "\r\n",         "a",   "a\n", "a\r\n",
                      "a\n\r", "\r\n\n", "\n\n", "ab\r\ncd\r\n", "x\ry"};
    for (int i = 0; i < 150; ++i) {
        QString text;
        for (int n = random.bounded(40); n > 0; --n)
            text += alphabet[random.bounded(alphabet.size())];
        texts << text;
    }
    QTemporaryDir dir;
    for (const QString& text : texts) {
        // A new file each time: rewriting one file in place makes some file systems flush it.
        const QString path = dir.filePath(QString::number(&text - texts.data()));
        QVERIFY(Write(path, Encode(text, encoding)));
        TLogFileReader reader(blockSize, 1 << 20);
        QVERIFY(reader.Open(path));
        QStringList backwards;
        // Previous hands out lines from last to first until it returns false; prepending puts them
        // back in order for comparison with SplitLogLines of the same text.
        for (QString line; reader.Previous(line);)
            backwards.prepend(line);
        // Reaching the start of the file must end the walk without an error.
        QVERIFY(reader.Error().isEmpty());
        QCOMPARE(backwards, SplitLogLines(text));
    }
}

void TestLogParser::Fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<TLogLineKind>("kind");
    QTest::addColumn<QString>("target");
    QTest::newRow("older client, 8-bit") << "2007_05_12_10_11_12.txt"
                                         << "Ana Ribeiro" << TLogLineKind::DockAccepted << "Jita";
    QTest::newRow("today, UTF-8") << "20240102_030405_90000001.txt"
                                  << "Zoë Várkonyi" << TLogLineKind::StargateJump << "YZS5-4";
    QTest::newRow("today, UTF-16") << "20240102_040000_90000002.txt"
                                   << "Yuki Tanaka" << TLogLineKind::StargateJump << "YZS5-4";
    QTest::newRow("today, ratting after a conduit jump")
        << "20241201_120000_90000003.txt"
        << "Mara Kel" << TLogLineKind::Combat << "Turnur";
}

void TestLogParser::Fixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(TLogLineKind, kind);
    QFETCH(QString, target);
    // CORVANE_FIXTURES is a string literal, joined at compile time with the gamelogs subfolder.
    const TLogParseResult result =
        TLogParser().ParseFile(QStringLiteral(CORVANE_FIXTURES "/gamelogs/") + file);
    QCOMPARE(result.Name, name);
    QCOMPARE(result.Kind, kind);
    QCOMPARE(result.Target, target);
}

QTEST_GUILESS_MAIN(TestLogParser)
#include "tst_logparser.moc"
