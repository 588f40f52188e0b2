#pragma once
// A small graph library: vertices with outgoing edges, and TDijkstra, which owns
// the vertices and finds the least-cost paths from one source to every vertex.
//
// The engine knows nothing of what a vertex stands for: each vertex carries an
// opaque Data pointer, and the cost of entering a vertex is asked of the owner
// through OnEdgeCost on that pointer. Path costs are kept as 32-bit floats.
// No locks: build the graph while Busy is set, search from one thread only.
//
// The vertex objects are how the graph is built and how Execute reports. The
// search itself runs on flat arrays made from them: the edges as compressed
// rows (made again after any vertex or edge is added), one entry cost per vertex
// (asked once per search by Execute, or once per change of costs by an owner
// that calls PrepareCosts and Search), and the distances and predecessors.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <QString>

#include "dijkstra/heap.h"

class TCustomVertex;
using TVerticies = std::vector<TCustomVertex*>;
using TWeights = std::vector<float>;

class TCustomVertex {
public:
    TCustomVertex();
    virtual ~TCustomVertex() = default;
    TCustomVertex(const TCustomVertex&) = delete;
    TCustomVertex& operator=(const TCustomVertex&) = delete;

    // The fields the search touches come first so that they share a cache line.
    float Distance;                    // cost from the last search's source; +infinity at creation
    bool Enabled = true;               // the search only enters enabled vertices
    uint32_t NeighbourCount = 0;       // number of outgoing edges
    void* Data = nullptr;              // the owner's object; not owned
    TCustomVertex* Previous = nullptr; // predecessor on the cheapest path of the last search
    TVerticies Neighbours; // edge targets in insertion order; 8 slots at creation; not owned
    int32_t Index = -1;    // position in the owning engine, set by TDijkstra::AddVertex
    class TDijkstra* Owner = nullptr; // the engine holding the vertex; told of every new edge
    QString Label;                    // free text; never read by the search

    // Neighbours grows 8 -> 14 -> 26 -> 50 ...; the last slot is never filled.
    virtual void Grow();
    virtual void Reset();
    virtual float GetWeight(int32_t index);
    virtual void SetValue(float value);
    virtual float GetValue();
    virtual float GetCost(int32_t index);
    // Appends an edge and returns its index; throws ECorvaneError on nullptr.
    virtual int32_t AddNeighbour(TCustomVertex* vertex);
    virtual int32_t AddWeightedNeighbour(TCustomVertex* vertex, float weight);

    void SetLabel(const QString& text) { Label = text; }
    // nullptr when index >= NeighbourCount.
    TCustomVertex* NeighbourAt(uint32_t index) const
    {
        return index < NeighbourCount ? Neighbours[index] : nullptr;
    }
    void SetDistance(float value) { Distance = value; }
    void SetPrevious(TCustomVertex* vertex) { Previous = vertex; }
};

class TWeightedVertex : public TCustomVertex {
public:
    using TCostFunction = std::function<float(TCustomVertex* vertex, int32_t index)>;

    TWeightedVertex();

    TWeights Weights;     // one weight per slot of Neighbours
    float Value = 0.0f;   // a free value
    TCostFunction OnCost; // consulted by GetCost only

    void Grow() override;
    // Throws ECorvaneError when index lies outside Weights.
    float GetWeight(int32_t index) override;
    void SetValue(float value) override { Value = value; }
    float GetValue() override { return Value; }
    // Throws ECorvaneError with an empty message when OnCost is unassigned.
    float GetCost(int32_t index) override;
    int32_t AddWeightedNeighbour(TCustomVertex* vertex, float weight) override;
};

// The cost of entering a vertex, asked with that vertex's Data. A plain function
// with the owner's object beside it, so that a call per edge stays cheap.
struct TEdgeCost {
    using TFunction = int32_t (*)(void* context, void* data);
    TFunction Function = nullptr;
    void* Context = nullptr;

    explicit operator bool() const { return Function != nullptr; }
    int32_t operator()(void* data) const { return Function(Context, data); }
};

class TDijkstra {
public:
    TDijkstra();
    ~TDijkstra();
    TDijkstra(const TDijkstra&) = delete;
    TDijkstra& operator=(const TDijkstra&) = delete;

    uint32_t VertexCount = 0;
    TVerticies Vertices; // owned; 256 slots at creation, growing 256 -> 510 -> 1018 ...
    TEdgeCost OnEdgeCost;
    bool Busy = false; // while set, Execute does nothing

    // Takes ownership and returns the 0-based index; throws ECorvaneError on nullptr (nothing
    // added).
    int32_t AddVertex(TCustomVertex* vertex);
    // nullptr when index >= VertexCount.
    TCustomVertex* GetVertex(uint32_t index) const
    {
        return index < VertexCount ? Vertices[index] : nullptr;
    }
    // Searches from the first vertex whose Data is source. Resets every vertex first;
    // throws EAssertionFailed when no vertex carries source, ECorvaneError when
    // OnEdgeCost is unassigned. The search always runs until the heap is empty.
    void Execute(const void* source);
    // Index of the first vertex whose Data is data, -1 when there is none.
    int32_t IndexOfData(const void* data) const;

    // Asks OnEdgeCost once for every enabled vertex and keeps the answers for Search;
    // throws ECorvaneError when OnEdgeCost is unassigned. Valid until a vertex is added
    // or the owner changes a cost or an Enabled flag.
    void PrepareCosts();
    // Whether PrepareCosts ran since the last vertex or edge was added.
    bool HasPreparedCosts() const { return CostsPrepared; }
    // Searches from the vertex at index source with the prepared costs (prepared first
    // when none are); the results are read with DistanceOf and PreviousOf, the vertices'
    // own Distance and Previous are left as they were. Throws EAssertionFailed when source
    // is out of range. Does nothing while Busy.
    void Search(uint32_t source);
    // Searches like Search but stops once every vertex of targets has come off the heap:
    // their distances and paths back to the source are then final, the same as a whole
    // search gives; other vertices' are not. Targets out of range are passed over; with none
    // in range, or a negative cost (no vertex is final before the end), it runs to the end.
    void SearchUntil(uint32_t source, std::span<const uint32_t> targets);
    // Cost of the cheapest path from the last search's source; +infinity when unreached.
    float DistanceOf(uint32_t index) const { return Distance[index]; }
    // Index of the predecessor on that path, -1 for the source and the unreached.
    int32_t PreviousOf(uint32_t index) const { return Previous[index]; }
    // Every vertex's predecessor as PreviousOf gives it.
    const std::vector<int32_t>& Predecessors() const { return Previous; }

    // A vertex or an edge was added: the flat graph is made again before the next search.
    void GraphChanged()
    {
        FlatGraphValid = false;
        CostsPrepared = false;
    }

private:
    // Lowest distance on top. The sift rules are TBinaryHeap's, walked the same way
    // over vertex indices, so that equal distances leave the heap in the same order.
    // Each entry carries its vertex's distance beside the index, so that a level of a
    // sift reads one slot, not the slot and then the distance; Rekey keeps the copies
    // equal to the distances when a vertex that has entries gets a lower one.
    class TIndexHeap {
    public:
        // Key is the distance's bits turned so that unsigned comparison orders them
        // as the distances (OrderedKey): on the way down a level waits for an integer
        // comparison, not a floating-point one.
        struct TEntry {
            uint32_t Key;
            uint32_t Item;
        };
        void Clear() { NextSlot = 1; }
        bool IsEmpty() const { return NextSlot < 2; }
        void Push(uint32_t item, float key);
        uint32_t Pop();
        // Every entry of item takes key, where it stands.
        void Rekey(uint32_t item, float key);
        static uint32_t OrderedKey(float key)
        {
            uint32_t bits;
            std::memcpy(&bits, &key, sizeof bits);
            return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
        }

    private:
        std::vector<TEntry> Items{TEntry{}}; // slot 0 unused
        uint32_t NextSlot = 1;
    };

    void MakeFlatGraph();
    // Until: the search ends when Remaining reaches 0 (each vertex marked in Wanted
    // counts once when it first comes off the heap).
    template <bool Until>
    void Run(uint32_t source);

    // The edges of vertex i are Targets[RowStart[i]] .. Targets[RowStart[i + 1] - 1].
    std::vector<uint32_t> RowStart;
    std::vector<uint32_t> Targets;
    bool FlatGraphValid = false;
    // Entry cost per vertex; +infinity for a disabled vertex, which no candidate beats.
    std::vector<double> EntryCosts;
    std::vector<float> ShortCosts; // the same in single precision
    // A vertex whose distance is at most this expands in single precision: every
    // candidate it forms is exact there. Below 0 when no expansion may.
    double ShortLimit = -1.0;
    bool CostsPrepared = false;
    bool NegativeCosts = false;
    std::vector<uint8_t> Wanted; // SearchUntil's targets still to come off the heap
    uint32_t Remaining = 0;
    std::vector<float> Distance;
    std::vector<int32_t> Previous;
    TIndexHeap Heap; // kept between searches so that a search allocates nothing once warm
};
