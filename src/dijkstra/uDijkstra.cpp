#include "dijkstra/uDijkstra.h"

#include <limits>

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();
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
{
    Heap.SetAscending(true);
}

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
    Vertices[VertexCount] = vertex;
    return static_cast<int32_t>(VertexCount++);
}

int32_t TDijkstra::IndexOfData(const void* data) const
{
    for (uint32_t i = 0; i < VertexCount; ++i)
        if (Vertices[i]->Data == data)
            return static_cast<int32_t>(i);
    return -1;
}

void TDijkstra::ResetVertices()
{
    for (uint32_t i = 0; i < VertexCount; ++i)
        Vertices[i]->Reset();
}

// The candidate is formed in extended precision and compared unrounded; only
// the stored Distance is rounded to 32 bits. Previous changes only on a strict
// improvement, so among equally cheap paths the first one found stays.
inline void TDijkstra::Relax(TCustomVertex* u, TCustomVertex* v)
{
    const int32_t cost = OnEdgeCost(v->Data);
    const long double candidate =
        static_cast<long double>(cost) + static_cast<long double>(u->Distance);
    if (candidate < static_cast<long double>(v->Distance)) {
        v->Distance = static_cast<float>(candidate);
        v->Previous = u;
        Heap.Push(v);
    }
}

void TDijkstra::Execute(const void* source)
{
    if (Busy)
        return;
    Heap.Clear(); // an earlier search that ended in an error may have left entries behind
    ResetVertices();
    const int32_t sourceIndex = IndexOfData(source);
    if (sourceIndex < 0)
        throw EAssertionFailed("dijkstra\\uDijkstra");
    if (!OnEdgeCost)
        throw ECorvaneError("Edge cost function required for this operation");

    TCustomVertex* start = Vertices[static_cast<uint32_t>(sourceIndex)];
    start->Distance = 0.0f;
    Heap.Push(start);
    // No vertex is ever settled: a vertex is pushed again whenever its Distance
    // improves, and a stale entry just expands it once more without effect.
    while (!Heap.IsEmpty()) {
        TCustomVertex* u = Heap.Pop();
        for (uint32_t i = 0; i < u->NeighbourCount; ++i) {
            TCustomVertex* v = u->Neighbours[i];
            if (v->Enabled)
                Relax(u, v);
        }
    }
}
