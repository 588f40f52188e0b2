/*
 * Checks TColorObj's handling of a colors.cfg made of Key=Value lines. init gives each test a
 * fresh folder with no file, WriteColors puts chosen bytes there, and each test loads them, then
 * compares the colors read, the lines reported as ignored and the bytes left on disk. A missing
 * file is written out with all the defaults, while the tests that load an existing file check that
 * loading leaves its bytes as they were; SaveColors writes the changes.
 */
#include "../library/testfiles.h"
#include "library/errors.h"
#include "model/colors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestColors : public QObject {
    Q_OBJECT

private slots:
    void init();
    void missingFileWritesDefaultsInOrder();
    void valuesAndKeys_data();
    void valuesAndKeys();
    void missingKeyTakesDefaultWithoutWriting();
    void setColorReplacesInPlace();
    void resetToDefaults();
    void badValuesFallBackAndAreReported();
    void lfInputAndOtherBytesSurvive();

private:
    QString WriteColors(const QByteArray& content);
    // init replaces this before each test, so every test starts in an empty folder and the
    // previous folder is removed.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FPath;
};

void TestColors::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FPath = FDir->filePath("colors.cfg");
}

QString TestColors::WriteColors(const QByteArray& content)
{
    // A failed write only warns; the test then fails on what it loads or reads back.
    if (!WriteFileBytes(FPath, content))
        qWarning("cannot write %s", qPrintable(FPath));
    return FPath;
}

void TestColors::missingFileWritesDefaultsInOrder()
{
    TColorObj colors;
    colors.LoadColors(FPath);
    QCOMPARE(colors.FileName(), FPath);
    // There are fourteen defaults, written in a fixed order with CRLF endings, some as colour
    // names and some as $ hex.
    const QByteArray expected =
        "Galaxy=$000000\r\nRoute=clYellow\r\nRouteName=clAqua\r\nSystem=$FF8000\r\nRegionJump=$"
        "4080FF\r\n"
        "ConstJump=$C08000\r\nSysJump=$804000\r\nLegend1=clFuchsia\r\nLegend2=$00FF80FF\r\nBlock=$"
        "0000FF\r\n"
        "Avoid=$0080FF\r\nMouseOver=$FFFFFF\r\nCharacter=clYellow\r\nCharacterText=$FFFF80\r\n";
    QCOMPARE(ReadFileBytes(FPath), expected);
    QCOMPARE(colors.ColorNames().size(), 14);
    QCOMPARE(colors.Current(), colors.Defaults());
    QVERIFY(colors.IgnoredLines().isEmpty());
}

void TestColors::valuesAndKeys_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<uint>("color");
    // Keys match regardless of case; clRed reads as 0x0000FF and CLBLUE as 0xFF0000.
    QTest::newRow("lower-case key, name") << QByteArray("route=clRed\r\n") << "Route" << 0x0000FFu;
    QTest::newRow("name in other case") << QByteArray("Route=CLBLUE\r\n") << "route" << 0xFF0000u;
    QTest::newRow("hex") << QByteArray("Galaxy=$00FF80FF\r\n") << "Galaxy" << 0x00FF80FFu;
    QTest::newRow("decimal") << QByteArray("Route=65535\r\n") << "Route" << 0x00FFFFu;
    QTest::newRow("blanks around") << QByteArray(" Route = clMedGray \r\n") << "Route" << 0xA4A0A0u;
    // When a key appears twice, the first line is used and the later one is not reported as
    // ignored.
    QTest::newRow("first of two lines wins")
        << QByteArray("Route=clLime\r\nROUTE=clRed\r\n") << "Route" << 0x00FF00u;
    // A key missing from the file takes its default, and a key with no default takes white.
    QTest::newRow("default by name") << QByteArray("Galaxy=1\r\n") << "Legend1" << 0xFF00FFu;
    QTest::newRow("unknown key is white") << QByteArray("Galaxy=1\r\n") << "Nebula" << 0xFFFFFFu;
    QTest::newRow("unknown key from file")
        << QByteArray("Nebula=$123456\r\n") << "nebula" << 0x123456u;
}

void TestColors::valuesAndKeys()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(uint, color);
    TColorObj colors;
    colors.LoadColors(WriteColors(file));
    QCOMPARE(colors.GetColor(key), TColor(color));
    QVERIFY(colors.IgnoredLines().isEmpty());
}

void TestColors::missingKeyTakesDefaultWithoutWriting()
{
    const QByteArray file = "Galaxy=$000000\r\nRoute=clYellow\r\n";
    TColorObj colors;
    colors.LoadColors(WriteColors(file));
    // The default for CharacterText is returned, but the file is not rewritten to add it.
    QCOMPARE(colors.GetColor("CharacterText"), TColor(0xFFFF80));
    QCOMPARE(ReadFileBytes(FPath), file);
}

void TestColors::setColorReplacesInPlace()
{
    TColorObj colors;
    colors.LoadColors(WriteColors("Galaxy=$000000\r\nroute=clRed\r\nExtra=clAqua\r\n"));
    // Values set in code are saved as decimal: 0x00FFFF is written as 65535 and 0x123456 as
    // 1193046.
    colors.SetColor("Route", 0x00FFFF);
    colors.SetColor("Avoid", 0x123456);
    colors.SaveColors();
    QCOMPARE(ReadFileBytes(FPath),
             QByteArray("Galaxy=$000000\r\nRoute=65535\r\nExtra=clAqua\r\nAvoid=1193046\r\n"));
    // Keys from the file keep their order and spelling as loaded, Route replacing route in place,
    // and new keys are appended.
    QCOMPARE(colors.ColorNames(), QStringList({"Galaxy", "Route", "Extra", "Avoid"}));
    TColorObj reread;
    reread.LoadColors(FPath);
    QCOMPARE(reread.GetColor("route"), TColor(0x00FFFF));
    QCOMPARE(reread.GetColor("Avoid"), TColor(0x123456));
}

void TestColors::resetToDefaults()
{
    TColorObj colors;
    colors.LoadColors(WriteColors("Route=clRed\r\nExtra=clAqua\r\n"));
    colors.ResetToDefaults();
    QCOMPARE(colors.Current(), colors.Defaults());
    // Route's default, clYellow, reads as 0x00FFFF; Extra has no default, so it becomes white and
    // is dropped from the saved file.
    QCOMPARE(colors.GetColor("Route"), TColor(0x00FFFF));
    QCOMPARE(colors.GetColor("Extra"), TColor(0xFFFFFF));
    colors.SaveColors();
    QVERIFY(!ReadFileBytes(FPath).contains("Extra"));
}

void TestColors::badValuesFallBackAndAreReported()
{
    // An unknown colour name, an empty hex value, a negative number and one too large each fall
    // back to the key's default; a line without an equals sign is ignored.
    const QByteArray file = "Route=clWindow\r\nGalaxy=$\r\nSystem=-5\r\nBlock=99999999999\r\n"
                            "no equals sign\r\n\r\nAvoid=$0080FF\r\n";
    TColorObj colors;
    colors.LoadColors(WriteColors(file));
    QCOMPARE(colors.GetColor("Route"), TColor(0x00FFFF));
    QCOMPARE(colors.GetColor("Galaxy"), TColor(0x000000));
    QCOMPARE(colors.GetColor("System"), TColor(0xFF8000));
    QCOMPARE(colors.GetColor("Block"), TColor(0x0000FF));
    // The blank line is not reported; each ignored line is quoted without its line ending.
    QCOMPARE(colors.IgnoredLines(), QStringList({"Route=clWindow", "Galaxy=$", "System=-5",
                                                 "Block=99999999999", "no equals sign"}));
    QCOMPARE(ReadFileBytes(FPath), file);
}

void TestColors::lfInputAndOtherBytesSurvive()
{
    TColorObj colors;
    // The bytes before Galaxy, LF endings, and a last line with no ending are all read.
    colors.LoadColors(WriteColors("\xEF\xBB\xBFGalaxy=clNavy\n; caf\xE9 \x01\xFF\nRoute=clRed"));
    QCOMPARE(colors.GetColor("Galaxy"), TColor(0x800000));
    QCOMPARE(colors.GetColor("Route"), TColor(0x0000FF));
    colors.SetColor("Route", 255);
    colors.SaveColors();
    // Saving keeps the unreadable comment bytes as they are, writes every line with CRLF, and ends
    // the file with a line break.
    QCOMPARE(ReadFileBytes(FPath),
             QByteArray("\xEF\xBB\xBFGalaxy=clNavy\r\n; caf\xE9 \x01\xFF\r\nRoute=255\r\n"));
}

QTEST_GUILESS_MAIN(TestColors)
#include "tst_colors.moc"
