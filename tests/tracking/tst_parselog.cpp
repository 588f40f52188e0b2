/*
 * Checks RunParseLog against fixture game logs, one data row at a time. Each row gives the files
 * passed in, the tab-separated lines expected on standard output, the exit status, and whether the
 * error stream must receive any text. Run captures both streams in strings through QTextStream so
 * it can compare them directly.
 */
#include "commands.h"

#include <QtTest>

class TestParseLog : public QObject {
    Q_OBJECT
private slots:
    void Run_data();
    void Run();
};

void TestParseLog::Run_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("errorText");
    const QString dir = QStringLiteral(CORVANE_FIXTURES "/gamelogs/");
    const QString older = dir + "2007_05_12_10_11_12.txt";
    const QString today = dir + "20240102_030405_90000001.txt";
    const QString missing = dir + "missing.txt";
    // Each expected line is the file path, then tab-separated name, number and place, in the order
    // the files were given.
    QTest::newRow("two logs") << QStringList{older, today}
                              << QStringList{older + "\tAna Ribeiro\t1\tJita",
                                             today + QString::fromUtf8("\tZoë Várkonyi\t6\tYZS5-4")}
                              << 0 << false;
    const QString ratting = dir + "20241201_120000_90000003.txt";
    QTest::newRow("ratting: the place before the combat lines")
        << QStringList{ratting} << QStringList{ratting + "\tMara Kel\t13\tTurnur"} << 0 << false;
    // A file that cannot be read still gets a line, with its path and empty text fields. It sets
    // the status to 1 and writes an error, and the files after it are still listed.
    QTest::newRow("unreadable still listed")
        << QStringList{missing, today}
        << QStringList{missing + "\t\t15\t", today + QString::fromUtf8("\tZoë Várkonyi\t6\tYZS5-4")}
        << 1 << true;
    // With no files at all nothing is printed, the status is 2 and an error is written.
    QTest::newRow("no file") << QStringList{} << QStringList{} << 2 << true;
}

void TestParseLog::Run()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, lines);
    QFETCH(int, status);
    QFETCH(bool, errorText);
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    QCOMPARE(RunParseLog(files, {outStream, errStream}), status);
    // Splitting on newlines and skipping empty parts drops the trailing newline, so each element
    // is exactly one printed line.
    QCOMPARE(out.split(u'\n', Qt::SkipEmptyParts), lines);
    QCOMPARE(!err.isEmpty(), errorText);
}

QTEST_GUILESS_MAIN(TestParseLog)
#include "tst_parselog.moc"
