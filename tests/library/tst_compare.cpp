// The list comparisons: names without ASCII case, empty names last; numbers.
#include "library/compare.h"

#include <QtTest>

// Each *_data slot fills a table whose rows QtTest feeds one at a time to the slot of the same
// name without the suffix, where QFETCH reads the columns by name.
class TestCompare : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compareNames_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        QTest::newRow("equal") << "Jita"
                               << "Jita" << 0;
        QTest::newRow("ASCII case ignored") << "jita"
                                            << "JITA" << 0;
        QTest::newRow("greater") << "Perimeter"
                                 << "Jita" << 1;
        // A name that is a prefix of the other sorts first: "Amarr" against "amarr prime" gives -1
        // once case is ignored.
        QTest::newRow("smaller") << "Amarr"
                                 << "amarr prime" << -1;
        // Empty names sort after any text, so "" against "Jita" gives 1, the reverse of plain code
        // order.
        QTest::newRow("empty after text") << ""
                                          << "Jita" << 1;
        QTest::newRow("text before empty") << "Jita"
                                           << "" << -1;
        QTest::newRow("both empty") << ""
                                    << "" << 0;
        // Folding happens before comparing: "_" (95) lies between "Z" and "a".
        QTest::newRow("underscore after folded letters") << "_x"
                                                         << "Zed" << -1;
        QTest::newRow("digits before letters") << "0-A"
                                               << "a-0" << -1;
        // U+00C9 and U+00E9 differ only in case but lie outside ASCII, so they are compared by
        // code, 0xC9 before 0xE9.
        QTest::newRow("non-ASCII by code, not folded") << "\u00c9"
                                                       << "\u00e9" << -1;
    }
    void compareNames()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        QCOMPARE(CompareNames(a, b), result);
        // Every row is checked in both orders, so each comparison must be antisymmetric; equal
        // rows need 0 both ways.
        QCOMPARE(CompareNames(b, a), -result);
    }

    void compareNumbers_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("result");
        QTest::newRow("greater") << 2.0 << 1.0 << 1;
        QTest::newRow("smaller") << -1.0 << 0.0 << -1;
        QTest::newRow("equal") << 0.5 << 0.5 << 0;
        // NaN against 1.0 must give 0, neither greater nor smaller.
        QTest::newRow("not a number") << std::nan("") << 1.0 << 0;
    }
    void compareNumbers()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, result);
        QCOMPARE(CompareNumbers(x, y), result);
    }
};

QTEST_GUILESS_MAIN(TestCompare)
#include "tst_compare.moc"
