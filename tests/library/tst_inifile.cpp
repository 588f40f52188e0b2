/*
 * Tests TIniFile, which loads a settings file when constructed, answers reads from it and writes
 * changes back on UpdateFile. Before each test, init makes a fresh temporary folder and the path
 * corvane.cfg in it, and the Write and Read helpers put and fetch raw bytes there. The rows check
 * that section and key names match without case, that writes touch only their own lines and keep
 * comments, blank lines and unreadable lines, that output ends every line with CR LF, and that
 * names or values that would break the file are refused.
 */
#include "library/errors.h"
#include "library/inifile.h"
#include "testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before every test function; replacing FDir deletes the previous folder and
    // its files.
    void init();
    void writesKeepEveryOtherLine();
    void readValues_data();
    void readValues();
    void missingFileSectionOrKey();
    void lfInputWrittenWithCrLf();
    void garbageIsIgnoredAndKept();
    void sectionsKeysAndErasing();
    void valuesReadBackAsWritten_data();
    void valuesReadBackAsWritten();
    void refusesNamesAndValuesThatBreakTheFile_data();
    void refusesNamesAndValuesThatBreakTheFile();
    void unreadableFileIsNotOverwritten();

private:
    QString Write(const QByteArray& content);
    QByteArray Read() const;
    std::unique_ptr<QTemporaryDir> FDir;
    QString FPath;
};

void TestIniFile::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FPath = FDir->filePath("corvane.cfg");
}

// Returns the path so it can go straight into the TIniFile constructor; a failed write only warns,
// and the test then fails on content.
QString TestIniFile::Write(const QByteArray& content)
{
    if (!WriteFileBytes(FPath, content))
        qWarning("cannot write %s", qPrintable(FPath));
    return FPath;
}

QByteArray TestIniFile::Read() const
{
    return ReadFileBytes(FPath);
}

void TestIniFile::writesKeepEveryOtherLine()
{
    TIniFile ini(Write("; settings\r\n"
                       "[Buttons]\r\n"
                       "drawjumps = 0\r\n"
                       "HotTrack=1 \r\n"
                       "\r\n"
                       "; the debug switch\r\n"
                       "[debug]\r\n"
                       "debug=1\r\n"));
    ini.WriteBool("buttons", "DrawJumps", true);   // in place, file's spelling kept
    ini.WriteBool("BUTTONS", "HotTrack", true);    // unchanged value: line untouched
    ini.WriteBool("buttons", "ShowNames", false);  // new key after the section's last value
    ini.WriteInteger("fileScan", "limitDays", 30); // new section at the end
    ini.UpdateFile();
    // The untouched HotTrack line keeps its trailing blank, the new key goes before the blank line
    // that ends the section, and the new section gets a blank line before it.
    QCOMPARE(Read(), QByteArray("; settings\r\n"
                                "[Buttons]\r\n"
                                "drawjumps=1\r\n"
                                "HotTrack=1 \r\n"
                                "ShowNames=0\r\n"
                                "\r\n"
                                "; the debug switch\r\n"
                                "[debug]\r\n"
                                "debug=1\r\n"
                                "\r\n"
                                "[fileScan]\r\n"
                                "limitDays=30\r\n"));
    const TIniFile reread(FPath);
    QCOMPARE(reread.ReadBool("buttons", "drawJumps", false), true);
    QCOMPARE(reread.ReadInteger("FILESCAN", "LIMITDAYS", 0), 30);
    // Comments and blank lines are not counted as ignored lines.
    QVERIFY(reread.IgnoredLines().isEmpty());
}

void TestIniFile::readValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("integer");  // read with default -99
    QTest::addColumn<bool>("boolean"); // read with default false
    // Integers take an optional sign, $ or 0x hex and surrounding double quotes; trailing text,
    // fractions and values outside int give the default, and ReadBool is true for any nonzero
    // integer.
    QTest::newRow("zero") << "0" << 0 << false;
    QTest::newRow("one") << "1" << 1 << true;
    QTest::newRow("two is true") << "2" << 2 << true;
    QTest::newRow("negative is true") << "-1" << -1 << true;
    QTest::newRow("yes is not an integer") << "yes" << -99 << false;
    QTest::newRow("empty") << "" << -99 << false;
    QTest::newRow("plus sign") << "+7" << 7 << true;
    QTest::newRow("dollar hex") << "$1F" << 31 << true;
    QTest::newRow("0x hex") << "0x10" << 16 << true;
    QTest::newRow("quoted") << "\"5\"" << 5 << true;
    QTest::newRow("trailing text") << "4x" << -99 << false;
    QTest::newRow("fraction") << "1.5" << -99 << false;
    QTest::newRow("largest") << "2147483647" << 2147483647 << true;
    // 2147483648 is not an int literal, so the minimum is written as -2147483647 - 1.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1) << true;
    QTest::newRow("too large") << "2147483648" << -99 << false;
    // Nothing after a semicolon is stripped, so "1 ; on" is not an integer.
    QTest::newRow("inline comment is part of the value") << "1 ; on" << -99 << false;
}

void TestIniFile::readValues()
{
    QFETCH(QString, value);
    QFETCH(int, integer);
    QFETCH(bool, boolean);
    const TIniFile ini(Write("[buttons]\nDrawJumps=" + value.toUtf8() + "\n"));
    QCOMPARE(ini.ReadInteger("buttons", "DrawJumps", -99), integer);
    QCOMPARE(ini.ReadBool("buttons", "DrawJumps", false), boolean);
    // ReadString returns the text as written except that surrounding double quotes are removed.
    QCOMPARE(ini.ReadString("buttons", "DrawJumps", "none"),
             value == "\"5\"" ? QString("5") : value);
}

void TestIniFile::missingFileSectionOrKey()
{
    {
        TIniFile ini(FPath);
        // With no file every read gives its default and no sections exist.
        QCOMPARE(ini.ReadBool("buttons", "HotTrack", true), true);
        QCOMPARE(ini.ReadString("OpenGL", "AntiAliasing", "2x"), QString("2x"));
        QVERIFY(ini.Sections().isEmpty());
        ini.UpdateFile(); // nothing written, nothing created
        QVERIFY(!QFile::exists(FPath));
        ini.WriteString("OpenGL", "AntiAliasing", "4xHQ");
        ini.UpdateFile();
    }
    // The inner block has destroyed the first object; the file holds only the written value, with
    // CR LF.
    QCOMPARE(Read(), QByteArray("[OpenGL]\r\nAntiAliasing=4xHQ\r\n"));
    const TIniFile ini(FPath);
    QCOMPARE(ini.ReadInteger("OpenGL", "missing", 5), 5);
    QCOMPARE(ini.ReadInteger("missing", "AntiAliasing", 6), 6);
}

void TestIniFile::lfInputWrittenWithCrLf()
{
    // The input mixes LF, CR LF and a last line without a break; the lines are still read, and the
    // whole file is written back with CR LF.
    TIniFile ini(Write("[a]\nx=1\r\ny=2\n\n[b]\nz=3"));
    QCOMPARE(ini.ReadInteger("a", "y", 0), 2);
    QCOMPARE(ini.ReadInteger("b", "z", 0), 3);
    ini.WriteInteger("b", "z", 4);
    ini.UpdateFile();
    QCOMPARE(Read(), QByteArray("[a]\r\nx=1\r\ny=2\r\n\r\n[b]\r\nz=4\r\n"));
}

void TestIniFile::garbageIsIgnoredAndKept()
{
    // Explicit lengths keep the embedded NUL bytes.
    const QByteArray garbage1("\xFF\xFE\x00\x01=\x80", 6);
    const QByteArray garbage2("Draw\x00Jumps=1", 12);
    // The file opens with a UTF-8 byte order mark, which the rewritten file keeps.
    const QByteArray file = "\xEF\xBB\xBF"
                            "stray=1\r\n[buttons]\r\n" +
                            garbage1 + "\r\n" + garbage2 +
                            "\r\nHotTrack=\xC3\r\nbroken line\r\n[unclosed\r\nShowNames=1\r\n";
    TIniFile ini(Write(file));
    QCOMPARE(ini.ReadInteger("buttons", "ShowNames", 0), 1);
    QCOMPARE(ini.ReadBool("buttons", "DrawJumps", false), false);
    QCOMPARE(ini.ReadBool("buttons", "HotTrack", true), true);
    // A key before any section header is not readable, even with an empty section name.
    QCOMPARE(ini.ReadString("", "stray", "none"), QString("none"));
    // The six ignored lines are stray=1, the two garbage lines, HotTrack with its invalid UTF-8
    // byte, broken line and [unclosed; ShowNames after [unclosed still belongs to buttons.
    QCOMPARE(ini.IgnoredLines().size(), 6);
    QVERIFY(ini.IgnoredLines().contains("broken line"));
    QVERIFY(ini.IgnoredLines().contains("stray=1"));

    ini.WriteBool("buttons", "HotTrack", false);
    ini.UpdateFile();
    // Every original byte is kept and HotTrack=0 is appended as a new key, since the unreadable
    // HotTrack line did not count as one.
    QCOMPARE(Read(), file.left(file.size() - 2) + "\r\nHotTrack=0\r\n");
}

void TestIniFile::sectionsKeysAndErasing()
{
    TIniFile ini(Write("[MapForm]\r\nleft=1\r\ntop=2\r\n; note\r\n[Other]\r\nk=v\r\n"
                       "[mapform]\r\nLEFT=9\r\nwidth=3\r\n"));
    // The two blocks of MapForm merge: the section is listed once in its first spelling, its keys
    // in order without the repeated LEFT.
    QCOMPARE(ini.Sections(), QStringList({"MapForm", "Other"}));
    QCOMPARE(ini.ReadSection("MAPFORM"), QStringList({"left", "top", "width"}));
    QCOMPARE(ini.ReadInteger("MapForm", "left", 0), 1); // the first occurrence wins
    QVERIFY(ini.SectionExists("other") && !ini.SectionExists("none"));
    QVERIFY(ini.ValueExists("mapform", "WIDTH") && !ini.ValueExists("Other", "left"));

    ini.DeleteKey("Other", "k");
    QVERIFY(!ini.ValueExists("Other", "k"));
    // Erasing removes both MapForm blocks, the comment inside the first one included.
    ini.EraseSection("MapForm");
    QCOMPARE(ini.Sections(), QStringList({"Other"}));
    ini.UpdateFile();
    QCOMPARE(Read(), QByteArray("[Other]\r\n"));
}

void TestIniFile::valuesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "k"
                           << "C:\\Games\\EVE";
    // Blanks at the ends, quotes, = and ; and non-ASCII text must all survive a write and a fresh
    // read unchanged.
    QTest::newRow("blanks at both ends") << "k"
                                         << "  padded  ";
    QTest::newRow("quoted text") << "k"
                                 << "\"in quotes\"";
    QTest::newRow("single quotes") << "k"
                                   << "'x'";
    QTest::newRow("equals and semicolon") << "k"
                                          << "a=b ; c";
    QTest::newRow("unicode") << "k" << QString::fromUtf8("Caf\xC3\xA9 \xE2\x86\x92 Jita");
    QTest::newRow("empty") << "k"
                           << "";
    // The key opens its line: the mark is a character of it, not of the file.
    QTest::newRow("key opening with a byte order mark") << QString(QChar(0xFEFF)) + "k"
                                                        << "1";
}

void TestIniFile::valuesReadBackAsWritten()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    {
        TIniFile ini(FPath);
        ini.WriteString("s", key, value);
        ini.UpdateFile();
    }
    const TIniFile reread(FPath);
    QCOMPARE(reread.ReadString("s", key, "default"), value);
    // The section must hold exactly this one key.
    QCOMPARE(reread.ReadSection("s"), QStringList{key});
}

void TestIniFile::refusesNamesAndValuesThatBreakTheFile_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Refused: line breaks or NUL in a value; = in a key, or a key that is empty, opens with ; or
    // opens with a blank; ] or a line break in a section name, or an empty one.
    QTest::newRow("line break in value") << "s"
                                         << "k"
                                         << "1\r\n[evil]\r\nx=1";
    QTest::newRow("nul in value") << "s"
                                  << "k" << QStringLiteral("a") + QChar(0);
    QTest::newRow("equals in key") << "s"
                                   << "a=b"
                                   << "1";
    QTest::newRow("empty key") << "s"
                               << ""
                               << "1";
    QTest::newRow("comment key") << "s"
                                 << ";k"
                                 << "1";
    QTest::newRow("padded key") << "s"
                                << " k"
                                << "1";
    QTest::newRow("bracket in section") << "a]b"
                                        << "k"
                                        << "1";
    QTest::newRow("empty section") << ""
                                   << "k"
                                   << "1";
    QTest::newRow("line break in section") << "a\nb"
                                           << "k"
                                           << "1";
}

void TestIniFile::refusesNamesAndValuesThatBreakTheFile()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TIniFile ini(Write("[s]\r\nk=0\r\n"));
    // After the refused write, UpdateFile must leave the file byte for byte as it was.
    QVERIFY_THROWS_EXCEPTION(ECorvaneError, ini.WriteString(section, key, value));
    ini.UpdateFile();
    QCOMPARE(Read(), QByteArray("[s]\r\nk=0\r\n"));
}

void TestIniFile::unreadableFileIsNotOverwritten()
{
    // A folder where the file should be: it exists but cannot be read.
    QVERIFY(QDir().mkpath(FPath));
    TIniFile ini(FPath);
    // The failed read is reported, and reads still fall back to their defaults.
    QVERIFY(!ini.ReadError().isEmpty());
    QCOMPARE(ini.ReadInteger("fileScan", "limitDays", 30), 30);
    ini.WriteInteger("fileScan", "limitDays", 10);
    // Saving raises rather than replacing the folder, which is still there afterwards.
    QVERIFY_THROWS_EXCEPTION(ECorvaneError, ini.UpdateFile());
    QVERIFY(QFileInfo(FPath).isDir());
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
