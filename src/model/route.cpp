#include "model/route.h"

#include "model/universe.h"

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
    for (int i = 0; i < Segment.Count(); ++i) {
        const TRouteSystem& stop = Segment.Stop(i);
        // Only the shared anchor is skipped: a stop the user put twice in a
        // row stays twice.
        if (i == 0 && !Result.IsEmpty() && Result.Entries.last().Stop.System == stop.System)
            continue;
        Result.Add(stop.System->Name, stop);
    }
}
