/*
 * Finds, for each region other than the start's, the station system reachable in the fewest jumps.
 * It asks the router for each candidate's route length and keeps one table entry per region
 * through a map from region to index.
 */
#include "model/closest.h"

#include "model/router.h"
#include "model/universe.h"

#include <QHash>

bool StationHasMarket(const TUniverse& Universe, const TStation* Station)
{
    return Station->Operation && Universe.MarketFacility &&
           Universe.OperationHasService(Station->Operation->OperationID,
                                        Universe.MarketFacility->ServiceID);
}

QList<TClosestStation> FindClosestStations(TRouter& Router, TSystem* Start, bool WithMarket)
{
    const TUniverse& Universe = Router.Universe();
    QList<TClosestStation> table;
    QHash<const TRegion*, qsizetype> entryOf;
    if (!Start)
        return table;
    for (const auto& line : Universe.Systems) {
        TSystem* q = line.Object;
        if (q->Region == Start->Region || !q->Region || q->Stations.isEmpty())
            continue;
        TStation* s = q->Stations.first();
        if (WithMarket && !StationHasMarket(Universe, s))
            continue;
        const int32_t n = Router.RouteLength(Start, q);
        // A route length below 2 counts as unreachable; otherwise the jumps are one less, so a
        // length of 5 gives 4 jumps.
        const int32_t jumps = n >= 2 ? n - 1 : -1;
        const auto found = entryOf.constFind(q->Region);
        if (found == entryOf.cend()) {
            entryOf.insert(q->Region, table.size());
            table << TClosestStation{q->Region, q, s, jumps};
            continue;
        }
        TClosestStation& entry = table[*found];
        // An unreachable first entry is replaced by any reachable one; a reachable entry is
        // replaced only by strictly fewer jumps.
        if (jumps >= 0 && (entry.Jumps < 0 || jumps < entry.Jumps))
            entry = TClosestStation{q->Region, q, s, jumps};
    }
    // Regions whose every candidate was unreachable are dropped.
    table.removeIf([](const TClosestStation& e) { return e.Jumps < 0; });
    return table;
}
