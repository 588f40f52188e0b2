/*
 * Checks the library's free functions: repeated text replacement, quote conversion for SQL, dotted
 * version comparison, decimal parsing, plain-text checks, duration formatting, half-even rounding
 * with saturation, web address filtering, machine IDs, file copying, version info, the program
 * folder and setting aside a binary settings file. Most tests are data-driven, a *_data slot
 * giving rows to the slot of the same name. File tests work in a QTemporaryDir, which is removed
 * with its contents when it goes out of scope.
 */
#include "library/errors.h"
#include "library/functions.h"
#include "library/setaside.h"
#include "testfiles.h"
#include "testseed.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

class TestFunctions : public QObject {
    Q_OBJECT

private slots:
    void setAsideBinaryFile_data();
    void setAsideBinaryFile();
    void replaceText_data();
    void replaceText();
    void replaceTextRefusesReplacementContainingFind_data();
    void replaceTextRefusesReplacementContainingFind();
    void quoteForSql_data();
    void quoteForSql();
    void isNewerVersion_data();
    void isNewerVersion();
    void isNewerVersionRejectsBadParts_data();
    void isNewerVersionRejectsBadParts();
    void parseDecimal_data();
    void parseDecimal();
    void isPlainText_data();
    void isPlainText();
    void formatDuration_data();
    void formatDuration();
    void roundHalfEven_data();
    void roundHalfEven();
    void roundHalfEvenRandom();
    void webAddresses_data();
    void webAddresses();
    void machineId();
    void copyFile();
    void copyFileFailureKeepsTarget();
    void versionInfo();
    void programFolder();
};

void TestFunctions::replaceText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    // Matching ignores case, so both "X" and "x" are replaced.
    QTest::newRow("ignores case") << "aXbxc"
                                  << "x"
                                  << "-"
                                  << "a-b-c";
    QTest::newRow("no occurrence") << "abc"
                                   << "z"
                                   << "-"
                                   << "abc";
    QTest::newRow("empty text") << ""
                                << "x"
                                << "-"
                                << "";
    // Replacement repeats until the find text is gone: four backslashes become two and then one,
    // three become two and then one.
    QTest::newRow("backslash runs collapse") << "a\\\\\\\\b\\\\\\c\\d"
                                             << "\\\\"
                                             << "\\"
                                             << "a\\b\\c\\d";
    // Each pass can join a new occurrence: "aaab" becomes "aab", then "ab", then "b".
    QTest::newRow("joined occurrence replaced again") << "aaab"
                                                      << "ab"
                                                      << "b"
                                                      << "b";
    QTest::newRow("longer replacement") << "1x2X3"
                                        << "x"
                                        << "<->"
                                        << "1<->2<->3";
}

void TestFunctions::replaceText()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceText(text, find, replacement), expected);
}

// Because replacing repeats until the find text is gone, a replacement that contains it, case
// ignored as in "xAB" holding "ab", or an empty find could never finish; these rows expect
// EAssertionFailed instead.
void TestFunctions::replaceTextRefusesReplacementContainingFind_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::newRow("same text") << "a"
                               << "a";
    QTest::newRow("other case") << "ab"
                                << "xAB";
    QTest::newRow("empty find") << ""
                                << "x";
}

void TestFunctions::replaceTextRefusesReplacementContainingFind()
{
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, ReplaceText("abc", find, replacement));
}

void TestFunctions::quoteForSql_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Double quotes become single quotes; single quotes already present are left as they are.
    QTest::newRow("two quotes") << "say \"hi\" now"
                                << "say 'hi' now";
    QTest::newRow("no quotes") << "it's plain"
                               << "it's plain";
    QTest::newRow("only quotes") << "\"\"\""
                                 << "'''";
}

void TestFunctions::quoteForSql()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QuoteForSql(text), expected);
}

void TestFunctions::isNewerVersion_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("newer");
    QTest::newRow("later build") << "0.0.7.0"
                                 << "0.0.6.0" << true;
    QTest::newRow("equal") << "0.0.6.0"
                           << "0.0.6.0" << false;
    QTest::newRow("older") << "0.0.6.0"
                           << "0.0.7.0" << false;
    QTest::newRow("short form") << "1.0"
                                << "0.9.9.9" << true;
    QTest::newRow("empty is 0.0.0.0") << ""
                                      << "0.0.0.1" << false;
    QTest::newRow("fields compared in turn") << "0.0.1.0"
                                             << "0.0.0.255" << true;
    QTest::newRow("fields compared in turn, reversed") << "0.0.0.255"
                                                       << "0.0.1.0" << false;
    // A field above 255 does not spill into the one before it: the second fields, 0 and 1, decide
    // before the 300 is looked at.
    QTest::newRow("large later field loses") << "0.0.300"
                                             << "0.1.0" << false;
    QTest::newRow("minor beats a large build") << "0.1.0"
                                               << "0.0.300" << true;
    // An empty last part after a trailing dot is accepted, unlike the empty middle part rejected
    // below; the third fields, 8 and 7, decide.
    QTest::newRow("trailing dot") << "0.0.8."
                                  << "0.0.7.9" << true;
    QTest::newRow("parts after fourth ignored") << "0.0.6.0.9"
                                                << "0.0.6.0" << false;
    QTest::newRow("beyond 32 bits") << "129.0"
                                    << "128.0" << true;
}

void TestFunctions::isNewerVersion()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, newer);
    QCOMPARE(IsNewerVersion(a, b), newer);
}

void TestFunctions::isNewerVersionRejectsBadParts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("message");
    QTest::newRow("letter") << "1.a"
                            << "0.1"
                            << "invalid version format: 1.a";
    QTest::newRow("empty middle part") << "0.1"
                                       << "1..2"
                                       << "invalid version format: 1..2";
    QTest::newRow("negative") << "-1.0"
                              << "0.1"
                              << "invalid version format: -1.0";
    QTest::newRow("blank") << "1. 2"
                           << "0.1"
                           << "invalid version format: 1. 2";
}

// The message names the string that failed to parse, whichever argument it was, as "1..2" given as
// b shows.
void TestFunctions::isNewerVersionRejectsBadParts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, message);
    // QFAIL ends the test if no error is raised; the catch compares the exact message text.
    try {
        IsNewerVersion(a, b);
        QFAIL("no error raised");
    } catch (const ECorvaneError& e) {
        QCOMPARE(QString::fromStdString(e.what()), message);
    }
}

void TestFunctions::parseDecimal_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Comma and point are each taken as the decimal separator in any locale, so "0,5" parses under
    // English and "0.5" under German.
    QTest::newRow("comma typed as decimal") << english << "0,5" << 0.5;
    QTest::newRow("point") << english << "-0.25" << -0.25;
    QTest::newRow("german comma") << german << "1,25" << 1.25;
    QTest::newRow("german point typed as decimal") << german << "0.5" << 0.5;
    QTest::newRow("blanks around") << english << " 0.7 " << 0.7;
    // A second separator is not read as grouping: "1,000,5" fails rather than giving 1000.5.
    QTest::newRow("second separator fails") << english << "1,000,5" << ParseDecimalFailure;
    QTest::newRow("letters") << english << "abc" << ParseDecimalFailure;
    QTest::newRow("empty") << english << "" << ParseDecimalFailure;
    QTest::newRow("nan") << english << "nan" << ParseDecimalFailure;
    QTest::newRow("infinity") << english << "inf" << ParseDecimalFailure;
}

void TestFunctions::parseDecimal()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(ParseDecimal(text, locale), expected);
}

void TestFunctions::isPlainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("ordinary") << "Jita IV - Moon 4\tnote" << true;
    // The rows put the limit between codes 5 and 6: code 6 and the tab in "ordinary" pass, code 5
    // and NUL fail.
    QTest::newRow("code 6 allowed") << QString(QChar(6)) << true;
    QTest::newRow("code 5") << QStringLiteral("ab") + QChar(5) << false;
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
}

void TestFunctions::isPlainText()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    QCOMPARE(IsPlainText(text), plain);
}

void TestFunctions::formatDuration_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("expected");
    // Output is minutes, seconds and milliseconds with at least two minute digits and no hour
    // field; negative durations clamp to zero.
    QTest::newRow("zero") << qint64(0) << "00:00.000";
    QTest::newRow("milliseconds") << qint64(7) << "00:00.007";
    QTest::newRow("minute") << qint64(61234) << "01:01.234";
    QTest::newRow("an hour does not wrap") << qint64(3600000) << "60:00.000";
    // 100 * 60000 + 59999 = 6059999 ms, so the minute field grows to three digits.
    QTest::newRow("three-digit minutes") << qint64(100 * 60000 + 59999) << "100:59.999";
    QTest::newRow("negative") << qint64(-5) << "00:00.000";
}

void TestFunctions::formatDuration()
{
    QFETCH(qint64, ms);
    QFETCH(QString, expected);
    QCOMPARE(FormatDuration(ms), expected);
}

void TestFunctions::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    // Exact halves go to the even neighbour: 2.5 down to 2, 3.5 up to 4, and -2.5 to -2.
    QTest::newRow("2.5") << 2.5 << qint64(2);
    QTest::newRow("3.5") << 3.5 << qint64(4);
    QTest::newRow("-2.5") << -2.5 << qint64(-2);
    QTest::newRow("-3.5") << -3.5 << qint64(-4);
    QTest::newRow("0.5") << 0.5 << qint64(0);
    QTest::newRow("below half") << 2.4999 << qint64(2);
    QTest::newRow("above half") << -2.5001 << qint64(-3);
    QTest::newRow("512 from 1280*0.4") << 1280 * 0.4 << qint64(512);
    // Out-of-range values saturate to the qint64 limits, infinity included, and NaN gives 0.
    QTest::newRow("huge") << 1e30 << max;
    QTest::newRow("huge negative") << -1e30 << min;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << max;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    QTest::newRow("-0.5") << -0.5 << qint64(0);
    QTest::newRow("-1.5") << -1.5 << qint64(-2);
    QTest::newRow("-0.25") << -0.25 << qint64(0);
    // 2^49 is 562949953421312, so this is 2^49 + 1.5, still exact in a double whose spacing there
    // is 1/8; the tie goes to the even 562949953421314.
    QTest::newRow("half above 2^49") << 562949953421313.5 << qint64(562949953421314);
    QTest::newRow("4e18") << 4e18 << qint64(4000000000000000000);
    QTest::newRow("-4e18") << -4e18 << qint64(-4000000000000000000);
    // 2^62 and -2^63 are exact in a double and fit qint64, so they convert without saturation;
    // -2^63 is itself the minimum.
    QTest::newRow("2^62") << 4611686018427387904.0 << qint64(4611686018427387904);
    QTest::newRow("-2^63") << -9223372036854775808.0 << min;
}

// Against the processor's own rounding to nearest, ties to even, on values
// of every magnitude in extended precision, many of them halves.
void TestFunctions::roundHalfEvenRandom()
{
    // The seed is reported in every failure message so a failing run can be repeated with it.
    const quint32 seed = TestSeed(20261217);
    std::mt19937_64 random(seed);
    // ldexp(m, e) is m times 2^e; with m in [-1, 1) and e from -4 to 70, magnitudes reach past
    // 2^70, beyond the qint64 range.
    std::uniform_int_distribution<int> exponent(-4, 70);
    std::uniform_real_distribution<long double> mantissa(-1.0L, 1.0L);
    for (int i = 0; i < 200000; ++i) {
        long double value = std::ldexp(mantissa(random), exponent(random));
        // Every third value is made a half, the ties where half-even and half-away-from-zero
        // differ.
        if (i % 3 == 0)
            value = std::floor(value) + 0.5L;
        // The static_cast below needs a result that fits qint64, so larger magnitudes are skipped;
        // saturation is covered by the table rows.
        if (std::fabs(value) >= 9223372036854775807.0L)
            continue;
        // nearbyint rounds in the current floating-point mode, by default to nearest with ties to
        // even, giving the reference result.
        const qint64 expected = static_cast<qint64>(std::nearbyint(value));
        if (RoundHalfEven(value) != expected)
            QFAIL(qPrintable(QStringLiteral("%1 rounds to %2, not %3 (seed %4)")
                                 .arg(double(value), 0, 'g', 21)
                                 .arg(RoundHalfEven(value))
                                 .arg(expected)
                                 .arg(seed)));
    }
}

void TestFunctions::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QCOMPARE(RoundHalfEven(value), expected);
}

void TestFunctions::webAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("web");
    // Only http and https count, in any letter case and with surrounding blanks and line breaks
    // trimmed; a scheme without a host, as in "http:/x", is refused.
    QTest::newRow("http") << "http://example.com/corporations/c_1000.asp" << true;
    QTest::newRow("https upper case") << "HTTPS://Example.com/a?b=c" << true;
    QTest::newRow("padded with line breaks") << " \thttps://example.com/\r\n" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("mailto") << "mailto:a@example.com" << false;
    QTest::newRow("ftp") << "ftp://example.com/x" << false;
    QTest::newRow("local path") << "/usr/bin/xterm" << false;
    QTest::newRow("no host") << "http:/x" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFunctions::webAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, web);
    QCOMPARE(IsWebAddress(address), web);
    if (!web)
        QVERIFY(!OpenURL(address)); // refused before anything is opened
}

void TestFunctions::machineId()
{
    const QRegularExpression shape(QStringLiteral("^[0-9A-F]{8}$"));
    const QString id = MachineID();
    QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
    QCOMPARE(MachineID(), id);
    QCOMPARE(MachineIDFrom(QByteArray()), QStringLiteral("E1E01001"));
    const QByteArray raw("0123abcd0123abcd0123abcd0123abcd");
    const QString hashed = MachineIDFrom(raw);
    QVERIFY(shape.match(hashed).hasMatch());
    QCOMPARE(MachineIDFrom(raw), hashed);
    // One appended byte changes the result, so the whole input feeds it.
    QVERIFY(MachineIDFrom(raw + "x") != hashed);
    // The raw text contains 8-digit hex runs such as "0123abcd", so an ID copied out of the input,
    // in either case, would be caught here.
    QVERIFY(!QString::fromLatin1(raw).contains(hashed, Qt::CaseInsensitive));
}

void TestFunctions::copyFile()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.bin");
    const QString target = dir.filePath("target.bin");
    // i * 7 truncated to a byte steps through all 256 values, since 7 and 256 share no factor, so
    // the file holds every byte value including NUL.
    QByteArray data(200000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    QVERIFY(WriteFileBytes(source, data));
    CopyFile(source, target);
    QCOMPARE(ReadFileBytes(target), data);
    QVERIFY(WriteFileBytes(source, "short"));
    CopyFile(source, target); // replaces, no tail of the longer old content
    QCOMPARE(ReadFileBytes(target), QByteArray("short"));
}

void TestFunctions::copyFileFailureKeepsTarget()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("target.txt");
    QVERIFY(WriteFileBytes(target, "keep me"));
    // A copy from a missing source raises ECorvaneError and must leave the existing target as it
    // was.
    QVERIFY_THROWS_EXCEPTION(ECorvaneError, CopyFile(dir.filePath("missing.txt"), target));
    QCOMPARE(ReadFileBytes(target), QByteArray("keep me"));
    // A target folder that does not exist is not created; the copy raises instead.
    QVERIFY_THROWS_EXCEPTION(ECorvaneError, CopyFile(target, dir.filePath("no/such/folder/x.txt")));
}

void TestFunctions::versionInfo()
{
    // The FileVersion entry is the CORVANE_VERSION value the build defines; the next check rules
    // out that being empty.
    QCOMPARE(GetVersionInfo("FileVersion"), QStringLiteral(CORVANE_VERSION));
    QVERIFY(!GetVersionInfo("FileVersion").isEmpty());
    QCOMPARE(GetVersionInfo("NoSuchKey"), QString());
}

void TestFunctions::programFolder()
{
    const QByteArray saved = qgetenv("CORVANE_HOME");
    QTemporaryDir dir;
    qputenv("CORVANE_HOME", dir.path().toLocal8Bit());
    // With CORVANE_HOME set, the folder is exactly its value and program paths are joined to it
    // with "/".
    QCOMPARE(ProgramFolder(), dir.path());
    QCOMPARE(ProgramFilePath("data/regionCentral.xml"), dir.path() + "/data/regionCentral.xml");
    qunsetenv("CORVANE_HOME");
    QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath());
    if (!saved.isEmpty())
        qputenv("CORVANE_HOME", saved);
}

void TestFunctions::setAsideBinaryFile_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<bool>("setAside");
    // Missing, empty and ordinary text files are kept, as is text with a single control byte in
    // one line; the rows set aside are the one with a NUL byte and the one made mostly of control
    // bytes.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("settings") << QByteArray("[buttons]\r\nDrawJumps=1\r\n") << false;
    QTest::newRow("text with one damaged line")
        << QByteArray("[buttons]\r\nbroken\x01line\r\nDrawJumps=1\r\nHotTrack=1\r\n") << false;
    // The explicit length 25 keeps the embedded NUL and the CR LF after it, which the literal
    // alone would cut off.
    QTest::newRow("a NUL byte") << QByteArray("[buttons]\r\nDrawJumps=1\0\r\n", 25) << true;
    QTest::newRow("binary") << QByteArray("\x1b\x1c\x1d\x1e\x1f\x10\x11 abc\x12\x13") << true;
}

void TestFunctions::setAsideBinaryFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, setAside);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvane.cfg");
    if (!content.isNull())
        QVERIFY(WriteFileBytes(path, content));
    // A stale .bad file is written first: setting aside must replace it, and keeping the file must
    // leave it untouched.
    QVERIFY(WriteFileBytes(path + ".bad", "an older one"));
    const QString note = SetAsideBinaryFile(path);
    QCOMPARE(!note.isEmpty(), setAside);
    // The original path remains only when a file was written and kept; a set-aside file is gone
    // from it, its bytes now in the .bad copy.
    QCOMPARE(QFile::exists(path), !content.isNull() && !setAside);
    if (setAside) {
        QCOMPARE(ReadFileBytes(path + ".bad"), content);
        QVERIFY(note.contains("corvane.cfg.bad") && !note.contains('\n'));
    } else {
        QCOMPARE(ReadFileBytes(path + ".bad"), QByteArray("an older one"));
    }
}

QTEST_GUILESS_MAIN(TestFunctions)
#include "tst_functions.moc"
