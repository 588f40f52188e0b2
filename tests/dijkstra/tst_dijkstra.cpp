/*
 * Checks a shortest-path engine in which the cost of an edge is the cost of entering its target
 * vertex, read from that vertex's TNode through NodeCost. TGraph owns the nodes and hands each new
 * vertex to the engine, adds directed edges, runs searches from a node address and reads back
 * distances and predecessor indices in vertex order. Expected results come from small fixed
 * graphs, from ReferenceDistances (plain integer selection) and from PlainSearch, which repeats
 * the search on a general THeap so that the chosen predecessors must match too. Further checks
 * cover error paths, growth of vertex and neighbour storage, and the index-based Search,
 * SearchUntil and result accessors.
 */
#include <QtTest>

#include <deque>
#include <limits>
#include <random>

#include "dijkstra/dijkstra.h"
#include "testseed.h"

namespace {

// Distance expected on every vertex a search does not reach, including all vertices left by a
// failed search.
constexpr float Inf = std::numeric_limits<float>::infinity();

// What a vertex stands for: the cost of entering it.
struct TNode {
    // Defaults to 1, so a graph whose costs are not set measures hop counts; the ring in
    // vertexGrowth relies on this.
    int32_t Cost = 1;
};

// Ignores its first argument and returns the Cost of the TNode in data; every expected figure in
// this file treats data as the node of the vertex being entered.
int32_t NodeCost(void*, void* data)
{
    return static_cast<TNode*>(data)->Cost;
}

// Counts TCountedVertex destructions; vertexGrowth resets it and expects it to equal the number of
// vertices once the graph and its engine go out of scope.
int DestroyedVertices = 0;

class TCountedVertex : public TWeightedVertex {
public:
    ~TCountedVertex() override { ++DestroyedVertices; }
};

// A graph of n vertices; vertex i carries Nodes[i].
struct TGraph {
    // Nodes is a std::deque, so emplace_back in changesBetweenSearches leaves the TNode addresses
    // already stored in vertex Data valid. Vertex i is the i-th one added, which is why V(i) and
    // Nodes[i] refer to the same vertex.
    explicit TGraph(int n) : Nodes(size_t(n))
    {
        Engine.OnEdgeCost = {NodeCost, nullptr};
        for (TNode& node : Nodes) {
            auto* vertex = new TCountedVertex;
            vertex->Data = &node;
            Engine.AddVertex(vertex);
        }
    }
    // Returns null past the last vertex; vertexGrowth relies on V(count) being null.
    TCustomVertex* V(int i) const { return Engine.GetVertex(uint32_t(i)); }
    void Edge(int from, int to) { V(from)->AddNeighbour(V(to)); }
    // The source is named by its TNode address, not by index, so the engine has to find the vertex
    // carrying it; unknownSource passes an address that no vertex carries.
    void Run(int source) { Engine.Execute(&Nodes[size_t(source)]); }
    QList<float> Distances() const
    {
        QList<float> result;
        for (uint32_t i = 0; i < Engine.VertexCount; ++i)
            result << Engine.GetVertex(i)->Distance;
        return result;
    }
    // -1 stands both for the source and for every vertex that was not reached.
    QList<int> Previous() const
    {
        QList<int> result;
        for (uint32_t i = 0; i < Engine.VertexCount; ++i) {
            const TCustomVertex* p = Engine.GetVertex(i)->Previous;
            result << (p ? p->Index : -1);
        }
        return result;
    }

    std::deque<TNode> Nodes;
    TDijkstra Engine;
};

// A, B, C, D with edges A->B, B->D, A->C, C->D.
enum { A, B, C, D };
// Costs are given in the order A, B, C, D. A->B is added before A->C, which is the order the tie
// case depends on.
void Diamond(TGraph& g, const QList<int>& costs)
{
    for (int i = 0; i < 4; ++i)
        g.Nodes[size_t(i)].Cost = costs[i];
    g.Edge(A, B);
    g.Edge(B, D);
    g.Edge(A, C);
    g.Edge(C, D);
}

// The least entering costs by plain O(n^2) selection; -1 for unreachable.
QList<qint64> ReferenceDistances(const TGraph& g, int source)
{
    // Distances are kept as qint64, so costs are added without float rounding; -1 means not yet
    // reached.
    const int n = int(g.Engine.VertexCount);
    QList<qint64> dist(n, -1);
    QList<bool> done(n, false);
    dist[source] = 0;
    for (;;) {
        int u = -1;
        // Picks the unfinished reached vertex with the least distance; the strict comparison lets
        // the lowest index win a tie. When no such vertex is left, every reachable distance is
        // final.
        for (int i = 0; i < n; ++i)
            if (!done[i] && dist[i] >= 0 && (u < 0 || dist[i] < dist[u]))
                u = i;
        if (u < 0)
            return dist;
        done[u] = true;
        const TCustomVertex* vu = g.V(u);
        for (uint32_t e = 0; e < vu->NeighbourCount; ++e) {
            const TCustomVertex* v = vu->NeighbourAt(e);
            const qint64 candidate = dist[u] + static_cast<const TNode*>(v->Data)->Cost;
            // Only the vertex being entered has to be enabled, so a disabled source still gets 0
            // and passes distances on to its neighbours.
            if (v->Enabled && (dist[v->Index] < 0 || candidate < dist[v->Index]))
                dist[v->Index] = candidate;
        }
    }
}

// Three-way comparison on Distance, which is what THeap expects of Compare.
int32_t CompareDistances(const void* a, const void* b)
{
    const float x = static_cast<const TCustomVertex*>(a)->Distance;
    const float y = static_cast<const TCustomVertex*>(b)->Distance;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The search written plainly: a fresh general heap per run with a comparison
// function. The engine's reused, inlined heap must choose the same predecessors.
void PlainSearch(TGraph& g, int source)
{
    // No decrease-key: an improved vertex is simply pushed again. Its earlier entries point to the
    // same vertex, so they compare by its new, lower distance.
    THeap heap;
    heap.SetAscending(true);
    heap.Compare = CompareDistances;
    // Clears the previous run's results before the source is set to 0.
    for (uint32_t i = 0; i < g.Engine.VertexCount; ++i)
        g.Engine.GetVertex(i)->Reset();
    g.V(source)->Distance = 0;
    heap.Push(g.V(source));
    // The loop ends when Pop returns null on an empty heap.
    while (auto* u = static_cast<TCustomVertex*>(heap.Pop()))
        for (uint32_t e = 0; e < u->NeighbourCount; ++e) {
            TCustomVertex* v = u->NeighbourAt(e);
            // The sum is formed in long double and compared before rounding to float. Beyond 2^24,
            // a candidate that would round to the stored distance still compares as greater and
            // does not replace it.
            const long double candidate =
                static_cast<TNode*>(v->Data)->Cost + static_cast<long double>(u->Distance);
            // Strict less-than: an equal cost found later keeps the first predecessor, the rule
            // the engine's results are compared against.
            if (v->Enabled && candidate < v->Distance) {
                v->Distance = float(candidate);
                v->Previous = u;
                heap.Push(v);
            }
        }
}

} // namespace

class TestDijkstra : public QObject {
    Q_OBJECT
private slots:
    void diamond_data();
    void diamond();
    void unknownSource();
    void busyKeepsResults();
    void missingEdgeCost();
    void changesBetweenSearches_data();
    void changesBetweenSearches();
    void preparedSearch();
    void edgeOutsideTheGraph();
    void vertexGrowth_data();
    void vertexGrowth();
    void neighbourGrowth_data();
    void neighbourGrowth();
    void unassignedVertex();
    void vertexSlots();
    void randomGraphs();
    void negativeCostsOnAcyclicGraphs();
    void searchUntil_data();
    void searchUntil();
};

void TestDijkstra::diamond_data()
{
    // costs holds the entering costs of A to D, and disabled is the index of a vertex turned off
    // before both runs, or -1 for none.
    QTest::addColumn<QList<int>>("costs");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("disabled");
    QTest::addColumn<QList<float>>("distances");
    QTest::addColumn<QList<int>>("previous");
    // Costs {1,1,5,1} from A give B = 1 and C = 5. D is reached as min(1+1, 5+1) = 2 through B.
    QTest::newRow("cheaper through B") << QList<int>{1, 1, 5, 1} << int(A) << -1
                                       << QList<float>{0, 1, 5, 2} << QList<int>{-1, A, A, B};
    QTest::newRow("cheaper through C") << QList<int>{1, 5, 1, 1} << int(A) << -1
                                       << QList<float>{0, 5, 1, 2} << QList<int>{-1, A, A, C};
    // Both ways cost 2: B is found first and a later equal cost does not replace it.
    QTest::newRow("tie keeps first") << QList<int>{1, 1, 1, 1} << int(A) << -1
                                     << QList<float>{0, 1, 1, 2} << QList<int>{-1, A, A, B};
    // With B off, D can only be entered through C: 5 + 1 = 6. B stays at Inf with no predecessor.
    QTest::newRow("B disabled") << QList<int>{1, 1, 5, 1} << int(A) << int(B)
                                << QList<float>{0, Inf, 5, 6} << QList<int>{-1, -1, A, C};
    // Disabling only stops a vertex from being entered, so disabling the source changes nothing.
    QTest::newRow("disabled source still searched")
        << QList<int>{1, 1, 5, 1} << int(A) << int(A) << QList<float>{0, 1, 5, 2}
        << QList<int>{-1, A, A, B};
    // D has no outgoing edges, so only D itself is reached.
    QTest::newRow("isolated source")
        << QList<int>{1, 1, 1, 1} << int(D) << -1 << QList<float>{Inf, Inf, Inf, 0}
        << QList<int>{-1, -1, -1, -1};
}

void TestDijkstra::diamond()
{
    QFETCH(QList<int>, costs);
    QFETCH(int, source);
    QFETCH(int, disabled);
    QFETCH(QList<float>, distances);
    QFETCH(QList<int>, previous);
    TGraph g(4);
    Diamond(g, costs);
    if (disabled >= 0)
        g.V(disabled)->Enabled = false;
    // A first search from elsewhere must leave no trace in the second.
    g.Run(source == A ? D : A);
    g.Run(source);
    QCOMPARE(g.Distances(), distances);
    QCOMPARE(g.Previous(), previous);
}

void TestDijkstra::unknownSource()
{
    TGraph g(4);
    Diamond(g, {1, 1, 1, 1});
    g.Run(A);
    TNode stranger;
    try {
        g.Engine.Execute(&stranger);
        QFAIL("a source carried by no vertex must fail");
    } catch (const EAssertionFailed& e) {
        // A failed source lookup throws EAssertionFailed carrying a fixed unit name and message.
        QCOMPARE(QString::fromStdString(e.Unit), QString("dijkstra\\uDijkstra"));
        QCOMPARE(QString(e.what()), QString("Assertion failure"));
    }
    // The failed call has already cleared the results of the earlier Run(A) to Inf and -1.
    QCOMPARE(g.Distances(), (QList<float>{Inf, Inf, Inf, Inf}));
    QCOMPARE(g.Previous(), (QList<int>{-1, -1, -1, -1}));
    // The engine is usable afterwards.
    g.Run(A);
    QCOMPARE(g.Distances(), (QList<float>{0, 1, 1, 2}));
}

void TestDijkstra::busyKeepsResults()
{
    TGraph g(4);
    Diamond(g, {1, 1, 5, 1});
    g.Run(A);
    const QList<float> distances = g.Distances();
    const QList<int> previous = g.Previous();
    // With Busy set, Execute returns without searching and without throwing, even for an unknown
    // source, so the results of the first run stay in place.
    g.Engine.Busy = true;
    g.Run(B);
    TNode stranger;
    g.Engine.Execute(&stranger); // no error while busy either
    QCOMPARE(g.Distances(), distances);
    QCOMPARE(g.Previous(), previous);
}

void TestDijkstra::missingEdgeCost()
{
    TGraph g(4);
    Diamond(g, {1, 1, 1, 1});
    // With no edge-cost callback installed, Execute throws ECorvaneError.
    g.Engine.OnEdgeCost = {};
    QVERIFY_THROWS_EXCEPTION(ECorvaneError, g.Run(A));
}

// What changes between two searches is seen by the second: the engine keeps
// its own copy of the edges and of the costs between searches.
enum TChange { AddEdge, AddVertex, ChangeCost, Disable };

void TestDijkstra::changesBetweenSearches_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QList<float>>("distances");
    QTest::addColumn<QList<int>>("previous");
    // A->D lets D be entered at cost 1 straight from A.
    QTest::newRow("edge A->D added")
        << int(AddEdge) << QList<float>{0, 1, 5, 1} << QList<int>{-1, A, A, A};
    // The new vertex 4 has cost 1 and hangs off D, so 2 + 1 = 3.
    QTest::newRow("vertex after D added")
        << int(AddVertex) << QList<float>{0, 1, 5, 2, 3} << QList<int>{-1, A, A, B, D};
    // With B at 9, D costs min(9+1, 5+1) = 6 through C, while B itself is still 9 through A.
    QTest::newRow("cost of B raised")
        << int(ChangeCost) << QList<float>{0, 9, 5, 6} << QList<int>{-1, A, A, C};
    QTest::newRow("B disabled") << int(Disable) << QList<float>{0, Inf, 5, 6}
                                << QList<int>{-1, -1, A, C};
}

void TestDijkstra::changesBetweenSearches()
{
    QFETCH(int, change);
    QFETCH(QList<float>, distances);
    QFETCH(QList<int>, previous);
    TGraph g(4);
    Diamond(g, {1, 1, 5, 1});
    g.Run(A);
    // This first run lets the engine build whatever it keeps, so the second run has to notice the
    // change.
    QCOMPARE(g.Distances(), (QList<float>{0, 1, 5, 2}));
    switch (change) {
    case AddEdge: g.Edge(A, D); break;
    case AddVertex: {
        // The new TNode goes at the back of the deque, so the addresses held by vertices 0 to 3
        // stay valid; the new vertex becomes index 4.
        g.Nodes.emplace_back();
        auto* vertex = new TCountedVertex;
        vertex->Data = &g.Nodes.back();
        g.Engine.AddVertex(vertex);
        g.Edge(D, 4);
        break;
    }
    case ChangeCost: g.Nodes[B].Cost = 9; break;
    case Disable: g.V(B)->Enabled = false; break;
    }
    g.Run(A);
    QCOMPARE(g.Distances(), distances);
    QCOMPARE(g.Previous(), previous);
}

// An owner that prepares the costs once searches by index and reads the
// results from the engine; the vertices keep what Execute last wrote.
void TestDijkstra::preparedSearch()
{
    TGraph g(4);
    Diamond(g, {1, 1, 5, 1});
    // Run(D) writes {Inf,Inf,Inf,0} into the vertices. Search does not write into them, which is
    // why the distances compared below stay the same.
    g.Run(D);
    const QList<float> written = g.Distances();
    g.Engine.PrepareCosts();
    QVERIFY(g.Engine.HasPreparedCosts());
    g.Engine.Search(A);
    QCOMPARE(g.Distances(), written);
    // With costs {1,1,5,1}, D is 1 + 1 = 2 through B, read from the engine rather than from the
    // vertex.
    QCOMPARE(g.Engine.DistanceOf(D), 2.0f);
    QCOMPARE(g.Engine.PreviousOf(D), int(B));
    QCOMPARE(g.Engine.PreviousOf(A), -1);
    // A new edge drops the prepared costs; the next search prepares them again.
    g.Edge(A, D);
    QVERIFY(!g.Engine.HasPreparedCosts());
    g.Engine.Search(A);
    QCOMPARE(g.Engine.DistanceOf(D), 1.0f);
    // Once A->D exists, all three other vertices have A as predecessor.
    QCOMPARE(g.Engine.Predecessors(), (std::vector<int32_t>{-1, A, A, A}));
    // Index 4 is past the four vertices and raises EAssertionFailed.
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, g.Engine.Search(4));
}

void TestDijkstra::edgeOutsideTheGraph()
{
    TGraph g(2);
    TNode node;
    // A vertex on the stack that was never added to the engine, so the engine does not own it.
    TWeightedVertex stranger; // in no engine
    stranger.Data = &node;
    g.V(0)->AddNeighbour(&stranger);
    // Reaching a vertex outside the graph makes Run throw ECorvaneError.
    QVERIFY_THROWS_EXCEPTION(ECorvaneError, g.Run(0));
    // Once the edge leads into the graph the engine searches again.
    g.V(0)->NeighbourCount = 0;
    g.Edge(0, 1);
    g.Run(0);
    QCOMPARE(g.Distances(), (QList<float>{0, 1}));
}

void TestDijkstra::vertexGrowth_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("slotCount");
    // Each growth doubles the array and takes away two: 256 -> 510 -> 1018.
    QTest::newRow("256 fill the first array") << 256 << 256;
    QTest::newRow("257th grows to 510") << 257 << 510;
    QTest::newRow("510 fill the second array") << 510 << 510;
    QTest::newRow("511th grows to 1018") << 511 << 1018;
}

void TestDijkstra::vertexGrowth()
{
    QFETCH(int, count);
    QFETCH(int, slotCount);
    DestroyedVertices = 0;
    {
        // A ring: i -> i+1, last -> first, every entry costing 1.
        TGraph g(count);
        // The slot count is checked rather than VertexCount, to show when the array grows.
        QCOMPARE(int(g.Engine.Vertices.size()), slotCount);
        for (int i = 0; i < count; ++i)
            g.Edge(i, (i + 1) % count);
        QCOMPARE(g.V(count - 1)->Index, count - 1);
        QCOMPARE(g.V(count), nullptr);

        g.Run(count - 1);
        QCOMPARE(g.V(count - 1)->Distance, 0.0f);
        // From count-1 the ring reaches 0 in one step and count-2 in count-1 steps; for 256
        // vertices that is 255.
        QCOMPARE(g.V(count - 2)->Distance, float(count - 1));
        g.V(0)->Enabled = false;
        // With 0 off, count-1 is 1 away from count-2. Vertices 0 and 1 become unreachable, because
        // every path to 1 passes through 0.
        g.Run(count - 2);
        QCOMPARE(g.V(count - 1)->Distance, 1.0f);
        QCOMPARE(g.V(0)->Distance, Inf);
        QCOMPARE(g.V(1)->Distance, Inf);
    }
    // The engine deletes each vertex it was given exactly once when the graph goes out of scope.
    QCOMPARE(DestroyedVertices, count);
}

void TestDijkstra::neighbourGrowth_data()
{
    QTest::addColumn<bool>("weighted");
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("slotCount");
    for (bool weighted : {false, true}) {
        const char* kind = weighted ? "weighted" : "plain";
        QTest::addRow("%s, 7 fit in 8", kind) << weighted << 7 << 8;
        QTest::addRow("%s, 8th grows to 14", kind) << weighted << 8 << 14;
        QTest::addRow("%s, 13 fit in 14", kind) << weighted << 13 << 14;
        QTest::addRow("%s, 14th grows to 26", kind) << weighted << 14 << 26;
    }
}

void TestDijkstra::neighbourGrowth()
{
    QFETCH(bool, weighted);
    QFETCH(int, edges);
    QFETCH(int, slotCount);
    std::unique_ptr<TCustomVertex> vertex(weighted ? new TWeightedVertex : new TCustomVertex);
    TCustomVertex target;
    for (int i = 0; i < edges; ++i)
        QCOMPARE(vertex->AddWeightedNeighbour(&target, float(i) + 0.5f), i);
    QCOMPARE(int(vertex->Neighbours.size()), slotCount);
    QCOMPARE(vertex->NeighbourCount, uint(edges));
    QCOMPARE(vertex->NeighbourAt(uint(edges - 1)), &target);
    // NeighbourAt returns null at and past NeighbourCount.
    QCOMPARE(vertex->NeighbourAt(uint(edges)), nullptr);
    if (auto* w = dynamic_cast<TWeightedVertex*>(vertex.get())) {
        // Only a weighted vertex keeps weights, in an array that grows along with Neighbours.
        QCOMPARE(int(w->Weights.size()), slotCount);
        for (int i = 0; i < edges; ++i)
            QCOMPARE(w->GetWeight(i), float(i) + 0.5f);
    } else {
        // A plain vertex reports weight 0 for an edge it holds.
        QCOMPARE(vertex->GetWeight(0), 0.0f);
    }
}

void TestDijkstra::unassignedVertex()
{
    const QString message = "Vertex Can Not be Added to Graph, it is Unassigned.";
    TDijkstra engine;
    try {
        // A null vertex is refused with ECorvaneError, and the vertex count stays 0.
        engine.AddVertex(nullptr);
        QFAIL("adding nothing must fail");
    } catch (const ECorvaneError& e) {
        QCOMPARE(QString(e.what()), message);
    }
    QCOMPARE(engine.VertexCount, 0u);
    TWeightedVertex vertex;
    try {
        // A null neighbour is refused with the same message, and no edge is counted.
        vertex.AddWeightedNeighbour(nullptr, 1.0f);
        QFAIL("adding nothing must fail");
    } catch (const ECorvaneError& e) {
        QCOMPARE(QString(e.what()), message);
    }
    QCOMPARE(vertex.NeighbourCount, 0u);
}

void TestDijkstra::vertexSlots()
{
    TCustomVertex plain;
    // A plain vertex drops the value and reports cost Inf.
    plain.SetValue(3.0f);
    QCOMPARE(plain.GetValue(), 0.0f);
    QCOMPARE(plain.GetCost(0), Inf);

    TWeightedVertex weighted;
    weighted.SetValue(3.0f);
    QCOMPARE(weighted.GetValue(), 3.0f);
    try {
        weighted.GetCost(0);
        QFAIL("a cost without OnCost must fail");
    } catch (const ECorvaneError& e) {
        // The error raised for a missing OnCost has an empty message.
        QCOMPARE(QString(e.what()), QString());
    }
    weighted.OnCost = [](TCustomVertex*, int32_t index) { return float(index) * 2.0f; };
    // The cost is whatever OnCost returns: 3 * 2 = 6.
    QCOMPARE(weighted.GetCost(3), 6.0f);
    // Index 8 is past the edges of a vertex that has none, and throws ECorvaneError.
    QVERIFY_THROWS_EXCEPTION(ECorvaneError, weighted.GetWeight(8));
}

void TestDijkstra::randomGraphs()
{
    std::mt19937 random(TestSeed(20240611));
    auto below = [&random](int n) { return int(random() % uint32_t(n)); };
    for (int round = 0; round < 300; ++round) {
        // Each round builds a graph of 1 to 60 vertices.
        const int n = 1 + below(60);
        TGraph g(n);
        for (TNode& node : g.Nodes)
            node.Cost = below(round % 2 ? 4 : 25); // small costs make many ties
        for (int e = below(4 * n + 1); e > 0; --e)
            g.Edge(below(n), below(n)); // self-loops and duplicates included
        for (int i = 0; i < n; ++i)
            g.V(i)->Enabled = below(8) != 0;

        // Two runs per graph, from 0 and from a random vertex; the second also has to clear
        // whatever the first wrote.
        for (int source : {0, below(n)}) {
            g.Run(source);
            const QList<qint64> expected = ReferenceDistances(g, source);
            for (int t = 0; t < n; ++t) {
                const TCustomVertex* v = g.V(t);
                if (expected[t] < 0) {
                    QCOMPARE(v->Distance, Inf);
                    QCOMPARE(v->Previous, nullptr);
                    continue;
                }
                // The costs are small, so float holds every expected integer exactly.
                QCOMPARE(v->Distance, float(expected[t]));
                // The predecessor chain is a real path of that cost ending at the source.
                qint64 cost = 0;
                int steps = 0;
                // Walks predecessor links back from t. The step count stops the loop if the links
                // form a cycle, which zero costs would otherwise make possible.
                for (; v->Previous; v = v->Previous, ++steps) {
                    QVERIFY2(steps < n, "predecessor links form a cycle");
                    const TCustomVertex* p = v->Previous;
                    bool isEdge = false;
                    for (uint32_t e = 0; e < p->NeighbourCount; ++e)
                        isEdge = isEdge || p->NeighbourAt(e) == v;
                    QVERIFY(isEdge);
                    QVERIFY(v->Enabled);
                    // Adds the entering cost of every vertex after the source, since the loop
                    // stops at the vertex with no predecessor.
                    cost += static_cast<const TNode*>(v->Data)->Cost;
                }
                QCOMPARE(v->Index, source);
                QCOMPARE(cost, expected[t]);
            }
            const QList<int> previous = g.Previous();
            // PlainSearch overwrites the vertices, so the engine's predecessors are saved first.
            PlainSearch(g, source);
            QCOMPARE(g.Previous(), previous);
        }
    }
}

// With negative costs a vertex can get a lower distance while it still waits in
// the heap; its waiting entries then compare by the lower one, as the plain
// search's do. Edges only go from lower to higher indices, so there is no
// negative cycle and the least costs follow in index order.
void TestDijkstra::negativeCostsOnAcyclicGraphs()
{
    std::mt19937 random(TestSeed(20261217));
    auto below = [&random](int n) { return int(random() % uint32_t(n)); };
    for (int round = 0; round < 300; ++round) {
        const int n = 2 + below(40);
        TGraph g(n);
        for (TNode& node : g.Nodes)
            node.Cost = below(12) - 4;
        for (int e = below(4 * n + 1); e > 0; --e) {
            const int a = below(n), b = below(n);
            if (a != b)
                g.Edge(std::min(a, b), std::max(a, b));
        }
        for (int i = 1; i < n; ++i)
            g.V(i)->Enabled = below(8) != 0;

        g.Run(0);
        // The qint64 maximum marks vertices not reached yet.
        QList<qint64> least(n, std::numeric_limits<qint64>::max());
        least[0] = 0;
        for (int u = 0; u < n; ++u) {
            // Unreached vertices are skipped, so nothing is added to the maximum and overflows.
            if (least[u] == std::numeric_limits<qint64>::max())
                continue;
            // Because of index order, least[u] is final when u is processed, and one forward pass
            // gives the least costs.
            for (uint32_t e = 0; e < g.V(u)->NeighbourCount; ++e) {
                const TCustomVertex* v = g.V(u)->NeighbourAt(e);
                if (v->Enabled)
                    least[v->Index] = std::min(least[v->Index],
                                               least[u] + static_cast<const TNode*>(v->Data)->Cost);
            }
        }
        const QList<float> distances = g.Distances();
        for (int t = 0; t < n; ++t)
            QCOMPARE(distances[t],
                     least[t] == std::numeric_limits<qint64>::max() ? Inf : float(least[t]));
        const QList<int> previous = g.Previous();
        // The plain search must agree on distances as well, since with negative costs the order of
        // pops decides which improvements are seen.
        PlainSearch(g, 0);
        QCOMPARE(g.Distances(), distances);
        QCOMPARE(g.Previous(), previous);
    }
}

void TestDijkstra::searchUntil_data()
{
    QTest::addColumn<int>("lowest");
    // The entering cost is lowest plus 0 to span-1, plus base for about one vertex in four.
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("base");
    QTest::addColumn<bool>("acyclic");
    QTest::newRow("small costs, many ties") << 0 << 4 << 0 << false;
    QTest::newRow("wide costs") << 1 << 25 << 0 << false;
    // Base 2^24 - 2 pushes distances past 2^24, where float cannot hold every integer. The
    // cut-short search must round exactly as the whole one does.
    QTest::newRow("beyond 2^24, rounded") << 0 << 3 << (1 << 24) - 2 << false;
    // Negative costs use upward-only edges so that there is no negative cycle.
    QTest::newRow("negative costs") << -4 << 12 << 0 << true;
}

// A search that stops once its targets are off the heap gives each target
// the distance and the whole path back to the source that a whole search
// gives; it is then the same search cut short, ties falling the same way.
void TestDijkstra::searchUntil()
{
    QFETCH(int, lowest);
    QFETCH(int, span);
    QFETCH(int, base);
    QFETCH(bool, acyclic);
    std::mt19937 random(TestSeed(20261218));
    auto below = [&random](int n) { return int(random() % uint32_t(n)); };
    for (int round = 0; round < 300; ++round) {
        const int n = 2 + below(60);
        TGraph g(n);
        for (TNode& node : g.Nodes)
            node.Cost = lowest + below(span) + (below(4) == 0 ? base : 0);
        for (int e = below(4 * n + 1); e > 0; --e) {
            const int a = below(n), b = below(n);
            if (!acyclic)
                g.Edge(a, b);
            else if (a != b)
                g.Edge(std::min(a, b), std::max(a, b));
        }
        for (int i = 1; i < n; ++i)
            g.V(i)->Enabled = below(8) != 0;
        // In the acyclic case only 0 reaches every index order, so the source is 0.
        const uint32_t source = acyclic ? 0 : uint32_t(below(n));
        std::vector<uint32_t> targets;
        // Draws 1 to 6 targets from [0, n+2), so up to two of them can fall outside the graph.
        for (int k = below(6); k >= 0; --k)
            targets.push_back(uint32_t(below(n + 2))); // repeats and strays included

        g.Engine.Search(source);
        std::vector<float> distance(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            distance[size_t(i)] = g.Engine.DistanceOf(uint32_t(i));
        // Snapshot of the whole search; SearchUntil below must reproduce its figures for the
        // targets.
        const std::vector<int32_t> previous = g.Engine.Predecessors();
        g.Engine.SearchUntil(source, targets);
        for (const uint32_t t : targets) {
            // Strays are handed to SearchUntil but are not checked.
            if (t >= uint32_t(n))
                continue;
            QCOMPARE(g.Engine.DistanceOf(t), distance[t]);
            // Follows the whole search's predecessor chain from t until -1. An unreached target
            // has -1 at once, so only its own entry is compared.
            for (int32_t i = int32_t(t); i >= 0; i = previous[size_t(i)])
                QCOMPARE(g.Engine.PreviousOf(uint32_t(i)), previous[size_t(i)]);
        }
    }
}

QTEST_GUILESS_MAIN(TestDijkstra)
#include "tst_dijkstra.moc"
