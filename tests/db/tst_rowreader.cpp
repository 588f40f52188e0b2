// TRowReader against TQuery: every kind of value SQLite can hand back reads
// alike through both (the load reads map.db with the first, everything else
// reads with the second), and a damaged file stops the reading with an error.
#include "db/connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <stdexcept>

namespace {

// Gives the raw bit pattern of a double. QCOMPARE on doubles is fuzzy, while comparing bits
// demands exactly the same value, sign of zero included.
quint64 Bits(double Value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &Value, sizeof bits);
    return bits;
}

} // namespace

// All the tests share one scratch database that is opened once. Each test only reads constant
// expressions or uses files of its own.
class TestRowReader : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;
    std::unique_ptr<TDbConnection> Db;

private Q_SLOTS:
    void initTestCase()
    {
        // TDbKind::Custom opens the scratch file in the test folder, creating it if it is not
        // there. If the open fails, the whole test case stops here.
        Db = TDbConnection::Open(Dir.filePath(QStringLiteral("scratch.db")), TDbKind::Custom);
        QVERIFY(Db);
    }

    // Each row selects a single SQL expression. The rows cover the limits of the integer readers:
    // a value above 32 bits, so Int and Int64 differ, and the smallest 64-bit value. They also
    // cover a real too large for a double, which becomes infinite, and texts made by casting
    // blobs, one not valid UTF-8 and one with a nul inside.
    void SameAsQuery_data()
    {
        QTest::addColumn<QString>("value"); // an SQL expression
        QTest::newRow("integer") << "30000142";
        QTest::newRow("negative integer") << "-7";
        QTest::newRow("integer beyond 32 bits") << "1099511627781";
        QTest::newRow("smallest integer") << "-9223372036854775808";
        QTest::newRow("real") << "2.5";
        QTest::newRow("negative real, half") << "-2.5";
        QTest::newRow("real, whole") << "12.0";
        QTest::newRow("real beyond 32 bits") << "5.0e12";
        QTest::newRow("infinite real") << "1e999";
        QTest::newRow("null") << "null";
        QTest::newRow("text") << "'Jita'";
        QTest::newRow("empty text") << "''";
        QTest::newRow("number as text") << "'12'";
        QTest::newRow("number as text, with spaces") << "' 12 '";
        QTest::newRow("real as text") << "'3.7'";
        QTest::newRow("text beyond ASCII") << "'Ōbe Ⅳ'";
        QTest::newRow("text beyond the basic plane") << "'\U0001F680 Jita'";
        QTest::newRow("text, not UTF-8") << "cast(x'41c08042f888808080e2' as text)";
        QTest::newRow("text with a nul") << "cast(x'610062' as text)";
        QTest::newRow("blob") << "x'00ff10'";
        QTest::newRow("number as blob") << "cast('42' as blob)";
    }

    void SameAsQuery()
    {
        QFETCH(QString, value);
        const QString sql = QStringLiteral("select %1").arg(value);
        TQuery query(*Db, sql);
        query.Open();
        QVERIFY(query.Next());
        // Each accessor on a row of its own: SQLite may convert a value in
        // place when it is read, which would hide a difference from the next.
        const auto first = [&](auto Read) {
            TRowReader reader(*Db, sql);
            // The lambda returns a value, so QVERIFY's bare return cannot be used in it, and it
            // throws instead; the test function then fails.
            if (!reader.Next())
                throw std::runtime_error("no row");
            return Read(reader);
        };
        const QVariant expected = query.Value(0);
        const QVariant read = first([](TRowReader& r) { return r.Value(0); });
        // The types are compared first, because QVariant equality may convert one side and pass
        // values of different types.
        QCOMPARE(read.metaType(), expected.metaType());
        QCOMPARE(read.isNull(), expected.isNull());
        QCOMPARE(read, expected);
        QCOMPARE(first([](TRowReader& r) { return r.IsNull(0); }), query.IsNull(0));
        QCOMPARE(first([](TRowReader& r) { return r.Int(0); }), query.Int(0));
        QCOMPARE(first([](TRowReader& r) { return r.Int64(0); }), query.Int64(0));
        QCOMPARE(first([](TRowReader& r) { return Bits(r.Double(0)); }), Bits(query.Double(0)));
        const QString text = first([](TRowReader& r) { return r.Text(0); });
        QCOMPARE(text, query.Text(0));
        // Null text and empty text compare equal as strings, so this line checks separately that a
        // null value stays null through both readers.
        QCOMPARE(text.isNull(), query.Text(0).isNull());

        // Every accessor on one row, in turn, and one row only.
        TRowReader reader(*Db, sql);
        QVERIFY(reader.Next());
        // The text is read again after the other conversions, to check that reading the same
        // column as a number has not changed its text.
        QCOMPARE(reader.Text(0), query.Text(0));
        QCOMPARE(reader.Int(0), query.Int(0));
        QCOMPARE(Bits(reader.Double(0)), Bits(query.Double(0)));
        QCOMPARE(reader.Value(0), expected);
        QCOMPARE(reader.Text(0), query.Text(0));
        // A select with no FROM gives one row, so a second Next must report the end.
        QVERIFY(!reader.Next());
    }

    // Rows come in the statement's order, every one of them.
    void EveryRow()
    {
        // The recursive query makes 2500 rows with an integer, a text and a real in each. The
        // reader must give the same values as the query row for row, and end on the same row.
        const QString sql = QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2500) "
            "select i, 'name ' || i, i * 0.5 from n");
        TQuery query(*Db, sql);
        query.Open();
        TRowReader reader(*Db, sql);
        int rows = 0;
        while (query.Next()) {
            QVERIFY(reader.Next());
            QCOMPARE(reader.Int(0), query.Int(0));
            QCOMPARE(reader.Text(1), query.Text(1));
            QCOMPARE(reader.Double(2), query.Double(2));
            ++rows;
        }
        QVERIFY(!reader.Next());
        QCOMPARE(rows, 2500);
    }

    void BadStatement()
    {
        try {
            // Preparing a statement on a missing table throws from the constructor. The error must
            // name the table and carry the connection's path.
            TRowReader reader(*Db, QStringLiteral("select x from nowhere"));
            QFAIL("prepared a statement on a table that does not exist");
        } catch (const EDbError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("nowhere")), e.what());
            QCOMPARE(e.File, Db->Path());
        }
    }

    // Pages overwritten halfway through the table: reading stops with an
    // error naming the file, never as a quiet end of the rows.
    void DamagedFile()
    {
        const QString path = Dir.filePath(QStringLiteral("damaged.db"));
        {
            auto db = TDbConnection::Open(path, TDbKind::Custom);
            QVERIFY(db);
            db->ExecScript(QStringLiteral(
                "create table filler (n integer, t text);\n"
                "insert into filler with recursive n(i) as (select 1 union all select i + 1 "
                "from n where i < 4000) select i, printf('%0200d', i) from n;"));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Seeks to the middle of the file, rounded down to a multiple of 4096, and overwrites four
        // 4096-byte blocks. For a file of 1,000,000 bytes, 500000 / 4096 = 122 and 122 * 4096 =
        // 499712. The header at the start is untouched.
        QVERIFY(file.seek(file.size() / 2 / 4096 * 4096));
        QVERIFY(file.write(QByteArray(4 * 4096, 'Z')) == 4 * 4096);
        file.close();
        QString error;
        // The open must still succeed, because the damage is found only when the rows are read.
        auto db = TDbConnection::Open(path, TDbKind::Custom, &error);
        QVERIFY2(db, qPrintable(error));
        try {
            TRowReader reader(*db, QStringLiteral("select n, t from filler"));
            int rows = 0;
            while (reader.Next())
                ++rows;
            // If the rows end without an error, the failure message reports how many were read.
            QFAIL(qPrintable(QStringLiteral("%1 rows read without an error").arg(rows)));
        } catch (const EDbError& e) {
            // The error must name the damaged file in its text and in File, and carry a non-zero
            // code.
            QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
            QCOMPARE(e.File, path);
            QVERIFY(e.Code != 0);
        }
    }
};

// The tests run under a core application with no window system.
QTEST_GUILESS_MAIN(TestRowReader)
#include "tst_rowreader.moc"
