#include "dijkstra/dijkstra.h"

#include <algorithm>
#include <limits>

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();
// Integers up to this magnitude are exact in single precision.
constexpr double FloatExactLimit = 16777216.0;
constexpr uint32_t InitialNeighbourSlots = 8;
constexpr uint32_t InitialVertexSlots = 256;
const char* const UnassignedVertex = "Vertex Can Not be Added to Graph, it is Unassigned.";

} // namespace

TCustomVertex::TCustomVertex() : Distance(Infinity), Neighbours(InitialNeighbourSlots, nullptr)
{}

void TCustomVertex::Grow()
{
    Neighbours.resize(2 * (Neighbours.size() - 1), nullptr);
}

void TCustomVertex::Reset()
{
    Previous = nullptr;
    Distance = Infinity;
}

float TCustomVertex::GetWeight(int32_t)
{
    return 0.0f;
}
void TCustomVertex::SetValue(float)
{}
float TCustomVertex::GetValue()
{
    return 0.0f;
}
float TCustomVertex::GetCost(int32_t)
{
    return Infinity;
}

int32_t TCustomVertex::AddNeighbour(TCustomVertex* vertex)
{
    if (!vertex)
        throw ECorvaneError(UnassignedVertex);
    if (NeighbourCount + 1 >= Neighbours.size())
        Grow();
    Neighbours[NeighbourCount] = vertex;
    if (Owner)
        Owner->GraphChanged();
    return static_cast<int32_t>(NeighbourCount++);
}

int32_t TCustomVertex::AddWeightedNeighbour(TCustomVertex* vertex, float)
{
    return AddNeighbour(vertex);
}

TWeightedVertex::TWeightedVertex() : Weights(Neighbours.size(), 0.0f)
{}

void TWeightedVertex::Grow()
{
    TCustomVertex::Grow();
    Weights.resize(Neighbours.size(), 0.0f);
}

float TWeightedVertex::GetWeight(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= Weights.size())
        throw ECorvaneError("Weight index out of range");
    return Weights[static_cast<size_t>(index)];
}

float TWeightedVertex::GetCost(int32_t index)
{
    if (!OnCost)
        throw ECorvaneError("");
    return OnCost(this, index);
}

int32_t TWeightedVertex::AddWeightedNeighbour(TCustomVertex* vertex, float weight)
{
    const int32_t index = AddNeighbour(vertex);
    Weights[static_cast<size_t>(index)] = weight;
    return index;
}

TDijkstra::TDijkstra() : Vertices(InitialVertexSlots, nullptr)
{}

TDijkstra::~TDijkstra()
{
    for (uint32_t i = 0; i < VertexCount; ++i)
        delete Vertices[i];
}

int32_t TDijkstra::AddVertex(TCustomVertex* vertex)
{
    if (!vertex)
        throw ECorvaneError(UnassignedVertex);
    if (VertexCount == Vertices.size()) {
        try {
            Vertices.resize(2 * (Vertices.size() - 1), nullptr);
        } catch (...) {
            delete vertex; // ownership was handed over; nothing may leak
            throw;
        }
    }
    vertex->Index = static_cast<int32_t>(VertexCount);
    vertex->Owner = this;
    Vertices[VertexCount] = vertex;
    GraphChanged();
    return static_cast<int32_t>(VertexCount++);
}

int32_t TDijkstra::IndexOfData(const void* data) const
{
    for (uint32_t i = 0; i < VertexCount; ++i)
        if (Vertices[i]->Data == data)
            return static_cast<int32_t>(i);
    return -1;
}

void TDijkstra::MakeFlatGraph()
{
    const uint32_t n = VertexCount;
    uint32_t edges = 0;
    for (uint32_t i = 0; i < n; ++i)
        edges += Vertices[i]->NeighbourCount;
    RowStart.resize(size_t(n) + 1);
    Targets.resize(edges);
    uint32_t e = 0;
    for (uint32_t i = 0; i < n; ++i) {
        RowStart[i] = e;
        const TCustomVertex* u = Vertices[i];
        for (uint32_t k = 0; k < u->NeighbourCount; ++k) {
            const TCustomVertex* v = u->Neighbours[k];
            if (v->Owner != this)
                throw ECorvaneError("An edge leads to a vertex outside the graph.");
            Targets[e++] = static_cast<uint32_t>(v->Index);
        }
    }
    RowStart[n] = e;
    EntryCosts.resize(n);
    ShortCosts.resize(n);
    Distance.assign(n, Infinity);
    Previous.assign(n, -1);
    FlatGraphValid = true;
}

void TDijkstra::PrepareCosts()
{
    if (!OnEdgeCost)
        throw ECorvaneError("Edge cost function required for this operation");
    if (!FlatGraphValid)
        MakeFlatGraph();
    int64_t lowest = 0, highest = 0;
    for (uint32_t i = 0; i < VertexCount; ++i) {
        TCustomVertex* v = Vertices[i];
        if (!v->Enabled) {
            EntryCosts[i] = double(Infinity);
            ShortCosts[i] = Infinity;
            continue;
        }
        const int32_t cost = OnEdgeCost(v->Data);
        EntryCosts[i] = static_cast<double>(cost);
        ShortCosts[i] = static_cast<float>(cost);
        lowest = std::min<int64_t>(lowest, cost);
        highest = std::max<int64_t>(highest, cost);
    }
    // Negative costs never take the short way (a vertex could then lower its
    // own distance while it is being expanded).
    ShortLimit = lowest < 0 ? -1.0 : FloatExactLimit - double(highest);
    NegativeCosts = lowest < 0;
    CostsPrepared = true;
}

// Same rules as TBinaryHeap::Push and SiftUp with the lowest item on top: the walk
// goes all the way to the root, exchanging every pair out of order, and only a
// pair that compares equal ends it early.
inline void TDijkstra::TIndexHeap::Push(uint32_t item, float key)
{
    if (NextSlot == Items.size())
        Items.resize(2 * Items.size() + 2);
    TEntry* items = Items.data();
    items[NextSlot] = TEntry{OrderedKey(key), item};
    uint32_t s = NextSlot++;
    while (s > 1) {
        const uint32_t p = s / 2;
        const uint32_t a = items[s].Key;
        const uint32_t b = items[p].Key;
        if (a < b)
            std::swap(items[s], items[p]);
        else if (!(a > b))
            break;
        s = p;
    }
}

// Same rules as TBinaryHeap::Pop and SiftDown: of two equal children the right one
// is taken, and a child equal to the sinking item stops the walk.
inline uint32_t TDijkstra::TIndexHeap::Pop()
{
    TEntry* items = Items.data();
    const uint32_t result = items[1].Item;
    const TEntry item = items[--NextSlot];
    const uint32_t last = NextSlot - 1; // the highest slot still in the heap
    uint32_t c = 1;
    // Only the keys are on the way down; the chosen entry is copied beside it.
    // The choice between two children goes by data, not by a branch: it is a coin
    // toss that the processor would guess wrong half the time.
    while (2 * c < last) {
        const uint32_t b = 2 * c;
        const uint32_t leftKey = items[b].Key, rightKey = items[b + 1].Key;
        const bool takeRight = !(leftKey < rightKey);
        const uint32_t childKey = takeRight ? rightKey : leftKey;
        if (!(childKey < item.Key)) {
            items[c] = item;
            return result;
        }
        const uint32_t child = b + uint32_t(takeRight);
        items[c] = items[child];
        c = child;
    }
    if (2 * c == last && items[last].Key < item.Key) { // a single child
        items[c] = items[last];
        c = last;
    }
    items[c] = item;
    return result;
}

// The entries stay where they are: the heap compares by the vertex's current
// distance, and so did the heap that decided the order of equal distances. With
// costs of zero or more a vertex is never lowered once reached (it is entered from
// the first of its neighbours taken off the heap), so this runs only with negative
// costs or distances beyond 2^24.
void TDijkstra::TIndexHeap::Rekey(uint32_t item, float key)
{
    TEntry* items = Items.data();
    const uint32_t ordered = OrderedKey(key);
    for (uint32_t s = 1; s < NextSlot; ++s)
        if (items[s].Item == item)
            items[s].Key = ordered;
}

// A candidate is the sum of an integer cost and a distance that holds an
// integer, formed exactly and compared unrounded; only the stored distance is
// rounded to 32 bits. While a distance and every cost stay within 2^24 all of
// them are exact in single precision, and the expansion adds in it (the short
// way); beyond that it adds in double precision, exact up to 2^53. The
// predecessor changes only on a strict improvement, so among equally cheap
// paths the first one found stays. No vertex is ever settled: a vertex is
// pushed again whenever its distance improves, and its earlier entries, which
// compare by its current distance, expand it again without effect.
template <bool Until>
void TDijkstra::Run(uint32_t source)
{
    std::fill(Distance.begin(), Distance.end(), Infinity);
    std::fill(Previous.begin(), Previous.end(), -1);
    float* distance = Distance.data();
    int32_t* previous = Previous.data();
    const uint32_t* rowStart = RowStart.data();
    const uint32_t* targets = Targets.data();
    const double* costs = EntryCosts.data();
    const float* shortCosts = ShortCosts.data();
    Heap.Clear();
    distance[source] = 0.0f;
    Heap.Push(source, 0.0f);
    // A vertex reached before may still have entries in the heap.
    const auto lower = [&](uint32_t v, float value, uint32_t from) {
        const bool reached = distance[v] != Infinity;
        distance[v] = value;
        previous[v] = static_cast<int32_t>(from);
        if (reached)
            Heap.Rekey(v, value);
        Heap.Push(v, value);
    };
    while (!Heap.IsEmpty()) {
        const uint32_t u = Heap.Pop();
        if constexpr (Until) {
            // With costs of zero or more nothing lowers a vertex once it has come
            // off the heap (every later one has a distance at least its own).
            if (Wanted[u]) {
                Wanted[u] = 0;
                if (--Remaining == 0)
                    break;
            }
        }
        const uint32_t end = rowStart[u + 1];
        const float du = distance[u];
        if (double(du) <= ShortLimit) {
            for (uint32_t e = rowStart[u]; e < end; ++e) {
                const uint32_t v = targets[e];
                const float candidate = shortCosts[v] + du;
                if (candidate < distance[v])
                    lower(v, candidate, u);
            }
            continue;
        }
        for (uint32_t e = rowStart[u]; e < end; ++e) {
            const uint32_t v = targets[e];
            const double candidate = costs[v] + static_cast<double>(distance[u]);
            if (candidate < static_cast<double>(distance[v]))
                lower(v, static_cast<float>(candidate), u);
        }
    }
}

void TDijkstra::Search(uint32_t source)
{
    SearchUntil(source, {});
}

void TDijkstra::SearchUntil(uint32_t source, std::span<const uint32_t> targets)
{
    if (Busy)
        return;
    if (source >= VertexCount)
        throw EAssertionFailed("dijkstra\\uDijkstra");
    if (!CostsPrepared)
        PrepareCosts();
    Remaining = 0;
    if (!targets.empty() && !NegativeCosts) {
        Wanted.assign(VertexCount, 0);
        for (const uint32_t t : targets)
            if (t < VertexCount && !Wanted[t]) {
                Wanted[t] = 1;
                ++Remaining;
            }
    }
    if (Remaining > 0)
        Run<true>(source);
    else
        Run<false>(source);
}

void TDijkstra::Execute(const void* source)
{
    if (Busy)
        return;
    const int32_t sourceIndex = IndexOfData(source);
    if (sourceIndex < 0 || !OnEdgeCost) {
        for (uint32_t i = 0; i < VertexCount; ++i)
            Vertices[i]->Reset();
        if (sourceIndex < 0)
            throw EAssertionFailed("dijkstra\\uDijkstra");
        throw ECorvaneError("Edge cost function required for this operation");
    }
    PrepareCosts();
    Run<false>(static_cast<uint32_t>(sourceIndex));
    for (uint32_t i = 0; i < VertexCount; ++i) {
        TCustomVertex* v = Vertices[i];
        v->Distance = Distance[i];
        v->Previous = Previous[i] < 0 ? nullptr : Vertices[static_cast<uint32_t>(Previous[i])];
    }
}
