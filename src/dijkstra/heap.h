#pragma once
// Binary heap of item references ordered by an owner-supplied comparison.
//
// The sift rules live once, in TBinaryHeap; a derived class only says how two
// items compare. THeap is the general heap with a plain comparison function;
// the path engine derives a vertex heap whose comparison is inlined (same rules,
// same order of items, no indirect call per comparison).
//
// Slot 0 is never used; items occupy slots 1 .. NextSlot - 1. The heap never
// owns or frees its items.
#include <cstdint>
#include <utility>
#include <vector>

#include "library/errors.h"

template <typename TDerived, typename TItem>
class TBinaryHeap {
public:
    using HeapArr = std::vector<TItem>;

    HeapArr Items;          // Capacity slots, slot 0 included
    uint32_t Capacity = 0;  // 0 until the first push
    uint32_t NextSlot = 0;  // slot of the next pushed item; 0 on creation, 1 once storage exists
    bool Ascending = false; // false: highest item on top; true: lowest item on top

    // Throws ECorvaneError when the derived heap has no comparison; nothing changes then.
    void Push(TItem item);
    // Top item, or an empty item (nullptr) when the heap is empty.
    TItem Pop();
    bool IsEmpty() const { return NextSlot < 2; }
    // Changes the orientation and re-inserts the held items in slot order.
    void SetAscending(bool value);
    // Drops every item but keeps the slot array, so a reused heap does not allocate again.
    void Clear();
    uint32_t Count() const { return NextSlot < 2 ? 0 : NextSlot - 1; }

protected:
    void Grow(uint32_t n);
    void SiftUp(uint32_t s);
    void SiftDown();
    void Exchange(uint32_t i, uint32_t j) { std::swap(Items[i], Items[j]); }

private:
    TDerived& Self() { return static_cast<TDerived&>(*this); }
    void RequireCompare()
    {
        if (!Self().HasCompare())
            throw ECorvaneError("Compare function required for this operation");
    }
    // Whether a, compared with b giving r, belongs above b in the current orientation.
    bool Above(int32_t r) const { return Ascending ? r < 0 : r > 0; }
};

// The general heap: untyped items, a plain comparison function without context.
class THeap : public TBinaryHeap<THeap, void*> {
public:
    // Negative when a is lower than b, 0 when equal, positive when a is higher.
    using TCompare = int32_t (*)(const void* a, const void* b);
    TCompare Compare = nullptr;

    bool HasCompare() const { return Compare != nullptr; }
    int32_t CompareItems(const void* a, const void* b) const { return Compare(a, b); }
};

template <typename TDerived, typename TItem>
void TBinaryHeap<TDerived, TItem>::Grow(uint32_t n)
{
    if (n <= Capacity)
        return;
    Items.resize(n, TItem{});
    Capacity = n;
}

template <typename TDerived, typename TItem>
void TBinaryHeap<TDerived, TItem>::Push(TItem item)
{
    RequireCompare();
    if (Capacity == 0) {
        Grow(4);
        NextSlot = 1;
    }
    if (Capacity == NextSlot)
        Grow(2 * Capacity);
    Items[NextSlot] = item;
    SiftUp(NextSlot);
    ++NextSlot;
}

// Walks all the way to the root, exchanging every pair that is out of order;
// only a pair that compares equal ends the walk early.
template <typename TDerived, typename TItem>
void TBinaryHeap<TDerived, TItem>::SiftUp(uint32_t s)
{
    while (s > 1) {
        const uint32_t p = s / 2;
        const int32_t r = Self().CompareItems(Items[s], Items[p]);
        if (Above(r))
            Exchange(s, p);
        else if (r == 0)
            break;
        s = p;
    }
}

template <typename TDerived, typename TItem>
TItem TBinaryHeap<TDerived, TItem>::Pop()
{
    if (NextSlot < 2)
        return TItem{};
    --NextSlot;
    TItem result = Items[1];
    Items[1] = Items[NextSlot];
    Items[NextSlot] = TItem{};
    SiftDown();
    return result;
}

// Of two equal children the right one is taken; a child equal to its parent stops the walk.
template <typename TDerived, typename TItem>
void TBinaryHeap<TDerived, TItem>::SiftDown()
{
    // The sinking item is held aside and stored once at the end; every comparison
    // is the one an exchange at each step would make.
    const TItem item = Items[1];
    uint32_t c = 1;
    for (;;) {
        uint32_t b = 2 * c;
        if (b >= NextSlot)
            break;
        if (b + 1 < NextSlot && !Above(Self().CompareItems(Items[b], Items[b + 1])))
            ++b;
        if (!Above(Self().CompareItems(Items[b], item)))
            break;
        Items[c] = Items[b];
        c = b;
    }
    Items[c] = item;
}

template <typename TDerived, typename TItem>
void TBinaryHeap<TDerived, TItem>::SetAscending(bool value)
{
    if (value == Ascending)
        return;
    // Checked up front so that a failing re-insertion cannot lose the held items.
    if (NextSlot > 1)
        RequireCompare();
    HeapArr kept(Capacity, TItem{});
    Items.swap(kept);
    const uint32_t oldNextSlot = NextSlot;
    NextSlot = 1;
    Ascending = value;
    for (uint32_t i = 1; i < oldNextSlot; ++i)
        Push(kept[i]);
}

template <typename TDerived, typename TItem>
void TBinaryHeap<TDerived, TItem>::Clear()
{
    for (uint32_t i = 1; i < NextSlot; ++i)
        Items[i] = TItem{};
    if (NextSlot > 1)
        NextSlot = 1;
}

extern template class TBinaryHeap<THeap, void*>;
