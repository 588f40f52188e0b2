// Jump bridges and the text forms they are shared in.
#include "model/bridges.h"

#include "db/userstore.h"
#include "dijkstra/dijkstra.h"
#include "library/functions.h"
#include "model/router.h"
#include "model/universe.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <utility>

bool SameBridge(const TJumpBridge& A, const TJumpBridge& B)
{
    if (A.TwoWay != B.TwoWay)
        return false;
    if (A.From == B.From && A.To == B.To)
        return true;
    return A.TwoWay && A.From == B.To && A.To == B.From;
}

bool CoversBridge(const TJumpBridge& A, const TJumpBridge& B)
{
    if (SameBridge(A, B))
        return true;
    return A.TwoWay && ((A.From == B.From && A.To == B.To) || (A.From == B.To && A.To == B.From));
}

namespace {

struct TBridgeLine {
    QString From, To, Name;
    bool TwoWay = false;
};

// Splits one line; false when it is in none of the forms.
bool SplitLine(const QString& Line, TBridgeLine& Out)
{
    struct TForm {
        QString Arrow;
        bool TwoWay;
    };
    static const TForm forms[] = {{QStringLiteral("<->"), true},
                                  {QStringLiteral("-->"), false},
                                  {QStringLiteral("\u00BB"), false}};
    for (const TForm& form : forms) {
        const qsizetype at = Line.indexOf(form.Arrow);
        if (at < 0)
            continue;
        Out.From = Line.left(at).trimmed();
        QString rest = Line.mid(at + form.Arrow.size()).trimmed();
        // System names never hold " - ": what follows it names the structure.
        const qsizetype dash = rest.indexOf(QStringLiteral(" - "));
        if (dash >= 0) {
            Out.Name = rest.mid(dash + 3).trimmed();
            rest = rest.left(dash).trimmed();
        }
        Out.To = rest;
        Out.TwoWay = form.TwoWay;
        // Two names and one arrow between them.
        return !Out.From.isEmpty() && !Out.To.isEmpty() && !Out.To.contains(form.Arrow);
    }
    return false;
}

} // namespace

TBridgeText ParseBridgeText(const QString& Text,
                            const std::function<TSystem*(const QString&)>& Lookup,
                            const std::vector<TJumpBridge>& Known)
{
    TBridgeText result;
    // UTF-8 takes at least one byte a character and at most three for one
    // UTF-16 unit: the exact count is needed only near the limit.
    if (Text.size() > MaxBridgeTextBytes ||
        (Text.size() * 3 > MaxBridgeTextBytes && Text.toUtf8().size() > MaxBridgeTextBytes)) {
        result.Refused = QStringLiteral("the text is larger than %1 MB, the most that is read")
                             .arg(MaxBridgeTextBytes >> 20);
        return result;
    }
    QSet<QString> unknown;
    auto find = [&](const QString& name) {
        TSystem* s = Lookup(name);
        if (!s && !unknown.contains(name.toLower())) {
            unknown.insert(name.toLower());
            result.UnknownNames << name;
        }
        return s;
    };
    // The bridges as they stand after the lines read so far: Known with
    // its updates, then the new ones.
    std::vector<TJumpBridge> known = Known;
    std::vector<bool> changed(Known.size(), false);
    std::vector<bool> dropped(Known.size(), false);
    // Only bridges between the same two systems, in either order, can cover
    // each other: they are found by their ends, so a long list is not read
    // once for every line.
    auto ends = [](const TJumpBridge& b) {
        auto from = quint64(quint32(b.From->SystemID));
        auto to = quint64(quint32(b.To->SystemID));
        if (to < from)
            std::swap(from, to);
        return from << 32 | to;
    };
    QHash<quint64, std::vector<size_t>> byEnds;
    for (size_t i = 0; i < known.size(); ++i)
        byEnds[ends(known[i])].push_back(i);
    auto take = [&](const TJumpBridge& b) {
        std::vector<size_t>& candidates = byEnds[ends(b)];
        for (const size_t i : candidates) {
            TJumpBridge& k = known[i];
            const bool covered = CoversBridge(k, b);
            if (!covered && !CoversBridge(b, k))
                continue;
            // Either covers the other: one bridge, never a second row or arc.
            // It keeps its ends; the name of the line wins unless the line
            // is only one way of a bridge that has a name.
            TJumpBridge merged = k;
            merged.TwoWay = k.TwoWay || b.TwoWay;
            if (!b.Name.isEmpty() && (SameBridge(k, b) || !covered || k.Name.isEmpty()))
                merged.Name = b.Name;
            if (covered)
                ++result.Duplicates;
            if (merged.TwoWay == k.TwoWay && merged.Name == k.Name)
                return;
            k = merged;
            if (i < changed.size())
                changed[i] = true;
            // Made both ways, it may now cover a new bridge between the same
            // two systems (the way back, read earlier): that one goes, so no
            // pair is listed twice.  Known bridges stay as they are stored.
            std::erase_if(candidates, [&](size_t j) {
                if (j == i || j < Known.size() || !CoversBridge(k, known[j]))
                    return false;
                if (k.Name.isEmpty())
                    k.Name = known[j].Name;
                dropped[j] = true;
                ++result.Duplicates;
                return true;
            });
            return;
        }
        candidates.push_back(known.size());
        known.push_back(b);
        dropped.push_back(false);
    };
    const QString quoted = QStringLiteral("%1... (%2 characters)");
    const QStringView text(Text);
    for (qsizetype start = 0; start < text.size();) {
        // Lines end in LF, CR LF or CR; the empty line between CR and LF is skipped.
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = text.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.size() > MaxBridgeLineLength) {
            result.BadLines << quoted.arg(line.left(100)).arg(line.size());
            continue;
        }
        TBridgeLine parts;
        if (!SplitLine(line.toString(), parts)) {
            result.BadLines << line.toString();
            continue;
        }
        TSystem* from = find(parts.From);
        TSystem* to = find(parts.To);
        if (!from || !to)
            continue;
        if (from == to) {
            result.BadLines << line.toString(); // a bridge to where it starts leads nowhere
            continue;
        }
        take(TJumpBridge{from, to, parts.TwoWay, parts.Name});
    }
    for (size_t i = 0; i < Known.size(); ++i)
        if (changed[i])
            result.Updated.emplace_back(Known[i], known[i]);
    for (size_t i = Known.size(); i < known.size(); ++i)
        if (!dropped[i])
            result.Bridges.push_back(known[i]);
    return result;
}

std::function<TSystem*(const QString&)> SystemNameLookup(const TUniverse& Universe)
{
    auto byName = std::make_shared<QHash<QString, TSystem*>>();
    for (const auto& line : Universe.Systems)
        byName->insert(line.Object->Name.toLower(), line.Object);
    const TUniverse* universe = &Universe;
    return [byName, universe](const QString& Name) {
        if (TSystem* named = byName->value(Name.toLower(), nullptr))
            return named;
        bool number = false;
        const int32_t id = Name.toInt(&number);
        return number && id >= FirstSystemID && IsDigitText(Name, 10) ? universe->SystemByID(id)
                                                                      : nullptr;
    };
}

QString BridgeLine(const TJumpBridge& Bridge)
{
    QString line =
        QStringLiteral("%1 %2 %3")
            .arg(Bridge.From->Name, Bridge.TwoWay ? QStringLiteral("<->") : QStringLiteral("-->"),
                 Bridge.To->Name);
    if (!Bridge.Name.isEmpty())
        line += QStringLiteral(" - ") + Bridge.Name;
    return line;
}

bool ApplyBridges(TRouter& Router, const std::vector<TJumpBridge>& Bridges)
{
    if (!Router.PathFinder || Router.PathFinder->Busy)
        return false;
    // The engine has no way to take an edge out: a new graph is built the
    // way the jump loader builds it, with the same cost callback, and the
    // bridges follow the jumps, so that without bridges every tie between
    // equal routes falls as before.
    auto graph = std::make_unique<TDijkstra>();
    graph->OnEdgeCost = Router.PathFinder->OnEdgeCost;
    graph->Busy = true;
    Router.PathFinder.swap(graph);
    Router.BuildPathGraph([] { return false; });
    TDijkstra& engine = *Router.PathFinder;
    for (const TJumpBridge& b : Bridges) {
        TCustomVertex* from = engine.GetVertex(uint32_t(b.From->VertexIndex));
        TCustomVertex* to = engine.GetVertex(uint32_t(b.To->VertexIndex));
        if (!from || !to)
            continue;
        from->AddWeightedNeighbour(to, 1.0f);
        if (b.TwoWay)
            to->AddWeightedNeighbour(from, 1.0f);
    }
    engine.Busy = false;
    Router.Bridges = Bridges;
    // What was kept was found on the old graph, and the new vertices have
    // not been told which systems are blocked yet.
    ++Router.Universe().CostsVersion;
    return true;
}

std::vector<TJumpBridge> ResolveBridges(const std::vector<TUserBridge>& Rows,
                                        const TUniverse& Universe)
{
    std::vector<TJumpBridge> bridges;
    for (const TUserBridge& row : Rows) {
        auto find = [&](int32_t ID) {
            return ID >= FirstSystemID ? Universe.SystemByID(ID) : nullptr;
        };
        TSystem* from = find(row.FromID);
        TSystem* to = find(row.ToID);
        if (from && to && from != to)
            bridges.push_back({from, to, row.TwoWay, row.Name});
    }
    return bridges;
}

std::vector<TUserBridge> StoredBridges(const std::vector<TJumpBridge>& Bridges)
{
    std::vector<TUserBridge> rows;
    for (const TJumpBridge& b : Bridges)
        rows.push_back({b.From->SystemID, b.To->SystemID, b.TwoWay, b.Name});
    return rows;
}

std::vector<std::pair<TUserBridge, TUserBridge>> StoredUpdates(const TBridgeText& Parsed)
{
    std::vector<std::pair<TUserBridge, TUserBridge>> rows;
    for (const auto& [was, now] : Parsed.Updated)
        rows.emplace_back(StoredBridges({was}).front(), StoredBridges({now}).front());
    return rows;
}

QString ImportSummary(const TBridgeText& Parsed)
{
    QString text = QStringLiteral("%1 bridges imported, %2 already known")
                       .arg(Parsed.Bridges.size())
                       .arg(Parsed.Duplicates);
    if (!Parsed.Updated.empty())
        text += QStringLiteral(", %1 updated").arg(Parsed.Updated.size());
    return text;
}
