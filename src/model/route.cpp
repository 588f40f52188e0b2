#include "model/route.h"

#include "map/uGalaxy.h"

void TRoute::Add(const TRouteSystem& Stop)
{
    Add(Stop.System ? Stop.System->Name : QString(), Stop);
}

void TRoute::Assign(const TRoute& Other)
{
    if (&Other == this)
        return;
    Entries = Other.Entries;
    ID = Other.ID;
    Description = Other.Description;
}

void AppendStops(TRoute& Result, const TRoute& Segment)
{
    for (const TRoute::TEntry& e : Segment.Entries) {
        if (!Result.IsEmpty() && Result.Entries.last().Stop.System == e.Stop.System)
            continue;
        Result.Add(e.Stop.System->Name, e.Stop);
    }
}
