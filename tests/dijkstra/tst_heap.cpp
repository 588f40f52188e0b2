/*
 * Checks THeap, a binary heap of untyped pointers ordered by a Compare callback, with Ascending
 * choosing least-first or greatest-first. TIntHeap pushes the addresses of ints it keeps, so each
 * popped pointer can be read back or compared with At(i). The cases check pop order, storage
 * growth (the root lives in slot 1), flipping the direction of a filled heap, how equal items are
 * ordered, that sift-up keeps comparing towards the root, and the errors raised when Compare is
 * missing.
 */
#include <QtTest>

#include "dijkstra/heap.h"

namespace {

int32_t CompareInts(const void* a, const void* b)
{
    const int x = *static_cast<const int*>(a);
    const int y = *static_cast<const int*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Items live in a stable array so that the heap can hold their addresses.
struct TIntHeap {
    // Iterating Values by non-const reference detaches it from the caller's list before any
    // address is taken. Values is never resized afterwards, so the pushed addresses stay valid.
    explicit TIntHeap(const QList<int>& values, bool ascending = false) : Values(values)
    {
        Heap.Compare = CompareInts;
        Heap.SetAscending(ascending);
        for (int& value : Values)
            Heap.Push(&value);
    }
    // Pop returns null once the heap is empty, so null can never be stored as an item.
    QList<int> PopAll()
    {
        QList<int> result;
        while (void* item = Heap.Pop())
            result << *static_cast<int*>(item);
        return result;
    }
    int* At(int i) { return &Values[i]; }

    QList<int> Values;
    THeap Heap;
};

} // namespace

class TestHeap : public QObject {
    Q_OBJECT
private slots:
    void popOrder_data();
    void popOrder();
    void growth_data();
    void growth();
    void setAscending_data();
    void setAscending();
    void setAscendingOnNewHeap();
    void equalItems();
    void siftUpWalksToRoot_data();
    void siftUpWalksToRoot();
    void pushWithoutCompare();
};

void TestHeap::popOrder_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QList<int>>("pops");
    QTest::newRow("ascending") << true << QList<int>{5, 3, 9, 3} << QList<int>{3, 3, 5, 9};
    QTest::newRow("descending") << false << QList<int>{5, 3, 9, 3} << QList<int>{9, 5, 3, 3};
    QTest::newRow("empty") << true << QList<int>{} << QList<int>{};
    QTest::newRow("one") << false << QList<int>{7} << QList<int>{7};
    const QList<int> many{12, -4, 7, 7, 0, 33, 18, -4, 2, 9, 41, 5, 5, 5, 27, 1, 16, 3, 8, -10};
    QList<int> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    QTest::newRow("many ascending") << true << many << sorted;
    std::reverse(sorted.begin(), sorted.end());
    QTest::newRow("many descending") << false << many << sorted;
}

void TestHeap::popOrder()
{
    QFETCH(bool, ascending);
    QFETCH(QList<int>, items);
    QFETCH(QList<int>, pops);
    TIntHeap h(items, ascending);
    QCOMPARE(h.PopAll(), pops);
    QVERIFY(h.Heap.IsEmpty());
    // Popping an empty heap returns null and leaves it empty.
    QCOMPARE(h.Heap.Pop(), nullptr);
    QVERIFY(h.Heap.IsEmpty());
}

void TestHeap::growth_data()
{
    QTest::addColumn<int>("pushes");
    QTest::addColumn<uint>("capacity");
    QTest::newRow("none") << 0 << 0u;
    // Nothing is allocated until the first push, which takes 4 slots. Slot 0 stays unused, so 4
    // slots hold 3 items, and the 4th push doubles the storage.
    QTest::newRow("first push allocates 4") << 1 << 4u;
    QTest::newRow("3 fit in 4") << 3 << 4u;
    QTest::newRow("4th grows to 8") << 4 << 8u;
    QTest::newRow("7 fit in 8") << 7 << 8u;
    QTest::newRow("8th grows to 16") << 8 << 16u;
}

void TestHeap::growth()
{
    QFETCH(int, pushes);
    QFETCH(uint, capacity);
    TIntHeap h(QList<int>(pushes, 1));
    QCOMPARE(h.Heap.Capacity, capacity);
    QCOMPARE(uint(h.Heap.Items.size()), capacity);
    QCOMPARE(h.Heap.Count(), uint(pushes));
    // Popping everything keeps the storage: a reused heap does not allocate again.
    h.PopAll();
    QCOMPARE(h.Heap.Capacity, capacity);
}

void TestHeap::setAscending_data()
{
    QTest::addColumn<bool>("from");
    QTest::addColumn<QList<int>>("pops");
    QTest::newRow("greatest-first to least-first") << false << QList<int>{3, 5, 9};
    QTest::newRow("least-first to greatest-first") << true << QList<int>{9, 5, 3};
}

void TestHeap::setAscending()
{
    QFETCH(bool, from);
    QFETCH(QList<int>, pops);
    TIntHeap h({5, 3, 9}, from);
    // The existing items are re-ordered in place; the capacity stays at 4.
    h.Heap.SetAscending(!from);
    QCOMPARE(h.Heap.Ascending, !from);
    QCOMPARE(h.Heap.Capacity, 4u);
    QCOMPARE(h.PopAll(), pops);
}

void TestHeap::setAscendingOnNewHeap()
{
    THeap heap;
    // A new heap starts at NextSlot 0, and SetAscending moves it to slot 1, where the root lives.
    QCOMPARE(heap.NextSlot, 0u);
    // SetAscending on an empty heap needs no Compare.
    heap.SetAscending(true); // no items: no comparison needed yet
    QCOMPARE(heap.Capacity, 0u);
    QCOMPARE(heap.NextSlot, 1u);
    QVERIFY(heap.IsEmpty());
    int item = 1;
    heap.Compare = CompareInts;
    heap.Push(&item);
    QCOMPARE(heap.Capacity, 4u);
    QCOMPARE(heap.Items[1], static_cast<void*>(&item));
}

void TestHeap::equalItems()
{
    // An item equal to its parent stays below it; of two equal children the
    // right one is taken, so the later-pushed equal item pops first here.
    TIntHeap h({0, 5, 5, 7}, true);
    // After the pushes, slot 1 holds 0, slots 2 and 3 hold the first and second 5, and slot 4
    // holds 7.
    QCOMPARE(h.Heap.Items[1], static_cast<void*>(h.At(0)));
    QCOMPARE(h.Heap.Items[2], static_cast<void*>(h.At(1)));
    QCOMPARE(h.Heap.Items[3], static_cast<void*>(h.At(2)));
    QCOMPARE(h.Heap.Pop(), static_cast<void*>(h.At(0)));
    // Popping 0 moves 7 up to the root. Its two children tie at 5, and the one in slot 3, pushed
    // second, rises.
    QCOMPARE(h.Heap.Pop(), static_cast<void*>(h.At(2)));
    QCOMPARE(h.Heap.Pop(), static_cast<void*>(h.At(1)));
    QCOMPARE(h.Heap.Pop(), static_cast<void*>(h.At(3)));
}

void TestHeap::siftUpWalksToRoot_data()
{
    QTest::addColumn<int>("pushed");
    QTest::addColumn<int>("root");
    // The root is raised behind the heap's back. A push below slot 2 that needs
    // no exchange still compares further up and repairs the root pair, unless
    // it compares equal to its parent, which ends the walk.
    QTest::newRow("walk continues") << 5 << 2;
    QTest::newRow("equal stops") << 2 << 10;
}

void TestHeap::siftUpWalksToRoot()
{
    QFETCH(int, pushed);
    QFETCH(int, root);
    // Ascending {1,2,3} fills slots 1 to 3. Writing 10 into the root item breaks the order without
    // the heap knowing.
    TIntHeap h({1, 2, 3}, true);
    *h.At(0) = 10;
    int extra = pushed;
    // The pushed item lands in slot 4, whose parent is slot 2 (value 2). With 5 nothing is
    // exchanged, but the walk goes on and swaps 2 above 10. With 2 the item compares equal to its
    // parent and the walk stops, leaving 10 at the root.
    h.Heap.Push(&extra);
    QCOMPARE(*static_cast<int*>(h.Heap.Items[1]), root);
    QCOMPARE(h.Heap.Items[4], static_cast<void*>(&extra));
}

void TestHeap::pushWithoutCompare()
{
    THeap empty;
    int item = 1;
    // Pushing without Compare throws before any storage is allocated.
    QVERIFY_THROWS_EXCEPTION(ECorvaneError, empty.Push(&item));
    QVERIFY(empty.IsEmpty());
    QCOMPARE(empty.Capacity, 0u);

    TIntHeap h({4, 8});
    h.Heap.Compare = nullptr;
    try {
        h.Heap.Push(&item);
        QFAIL("push without a comparison function must fail");
    } catch (const ECorvaneError& e) {
        QCOMPARE(QString(e.what()), QString("Compare function required for this operation"));
    }
    // The failed push leaves the two earlier items in place.
    QCOMPARE(h.Heap.Count(), 2u);
    // Re-ordering without a comparison fails before anything is lost.
    QVERIFY_THROWS_EXCEPTION(ECorvaneError, h.Heap.SetAscending(true));
    QCOMPARE(h.Heap.Ascending, false);
    h.Heap.Compare = CompareInts;
    // The heap was built greatest-first, and the failed SetAscending left it so.
    QCOMPARE(h.PopAll(), (QList<int>{8, 4}));
}

QTEST_GUILESS_MAIN(TestHeap)
#include "tst_heap.moc"
