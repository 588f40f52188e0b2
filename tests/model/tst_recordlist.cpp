// The owning record list: a line's object lives exactly as long as its line,
// whatever order the lines were sorted into.
#include "model/stringlist.h"

#include <QtTest>

namespace {

// Notes its name in Freed when it is freed.
struct TRecord {
    TRecord(QString Name, QStringList& Freed) : Name(std::move(Name)), Freed(Freed) {}
    ~TRecord() { Freed << Name; }
    QString Name;
    QStringList& Freed;
};

QStringList Texts(const TRecordList<TRecord>& List)
{
    QStringList texts;
    for (const auto& line : List) {
        texts << line.Text;
        if (line.Object->Name != line.Text) // each line keeps its own object
            texts << QStringLiteral("(%1)").arg(line.Object->Name);
    }
    return texts;
}

} // namespace

class TestRecordList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deleteFreesThatLinesObject_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("left");
        const QStringList names{"delta", "Alpha", "charlie", "bravo"};
        QTest::newRow("first") << names << false << 0 << QStringList{"Alpha", "charlie", "bravo"};
        QTest::newRow("last") << names << false << 3 << QStringList{"delta", "Alpha", "charlie"};
        // Sorted, the lines no longer follow the order the objects came in.
        QTest::newRow("sorted, first")
            << names << true << 0 << QStringList{"bravo", "charlie", "delta"};
        QTest::newRow("sorted, middle")
            << names << true << 2 << QStringList{"Alpha", "bravo", "delta"};
        QTest::newRow("sorted, last")
            << names << true << 3 << QStringList{"Alpha", "bravo", "charlie"};
        // Equal texts: the line deleted is the one whose object goes.
        QTest::newRow("same text")
            << QStringList{"same", "same", "other"} << true << 1 << QStringList{"other", "same"};
    }

    void deleteFreesThatLinesObject()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, sorted);
        QFETCH(int, index);
        QFETCH(QStringList, left);
        QStringList freed;
        {
            TRecordList<TRecord> list;
            for (const QString& name : names)
                list.Add(name, std::make_unique<TRecord>(name, freed));
            if (sorted)
                list.SortCaseInsensitive();
            const TRecord* doomed = list.Objects(index);
            const QString doomedName = doomed->Name;
            list.Delete(index);
            QCOMPARE(freed, QStringList{doomedName});
            QCOMPARE(list.IndexOfObject(doomed), -1);
            QCOMPARE(Texts(list), left); // reads every object left: none was freed
            list.Clear();
            QCOMPARE(freed.size(), names.size());
            QVERIFY(list.IsEmpty());
            list.Add("after", std::make_unique<TRecord>("after", freed));
        }
        QCOMPARE(freed.size(), names.size() + 1); // the list frees what it still holds
        QCOMPARE(freed.last(), QStringLiteral("after"));
    }
};

QTEST_GUILESS_MAIN(TestRecordList)
#include "tst_recordlist.moc"
