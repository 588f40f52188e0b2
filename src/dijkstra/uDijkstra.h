#pragma once
// A small graph library: vertices with outgoing edges, and TDijkstra, which owns
// the vertices and finds the least-cost paths from one source to every vertex.
//
// The engine knows nothing of what a vertex stands for: each vertex carries an
// opaque Data pointer, and the cost of entering a vertex is asked of the owner
// through OnEdgeCost on that pointer. Path costs are kept as 32-bit floats.
// No locks: build the graph while Busy is set, search from one thread only.
#include <cstdint>
#include <functional>
#include <memory>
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
    QString Label;         // free text; never read by the search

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

private:
    // Lowest Distance on top; same sift rules as THeap with the distance comparison inlined.
    class TVertexHeap : public TBinaryHeap<TVertexHeap, TCustomVertex*> {
    public:
        static bool HasCompare() { return true; }
        static int32_t CompareItems(const TCustomVertex* a, const TCustomVertex* b)
        {
            return a->Distance < b->Distance ? -1 : (a->Distance > b->Distance ? 1 : 0);
        }
    };

    void ResetVertices();
    void Relax(TCustomVertex* u, TCustomVertex* v);

    TVertexHeap Heap; // kept between searches so that a search allocates nothing once warm
};
