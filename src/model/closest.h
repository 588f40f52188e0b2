#pragma once
// The nearest station system in every other region, as seen from a start
// system: the closest inter-region systems window and corvane-cli closest
// share it.  Main thread only (RouteLength of the model, kept searches).
#include <QList>

#include <cstdint>

class TRouter;
class TUniverse;
class TRegion;
class TStation;
class TSystem;

struct TClosestStation {
    TRegion* Region = nullptr;
    TSystem* System = nullptr;
    TStation* Station = nullptr; // the first station of System
    int32_t Jumps = -1;
};

// One entry per region other than Start's that has a reachable candidate,
// in the order regions are first met in the model's system list.  A
// candidate is a system with a station; only its first station counts, and
// with WithMarket only when that station's operation offers the market.
// The fewest jumps win; ties keep the earlier system.
QList<TClosestStation> FindClosestStations(TRouter& Router, TSystem* Start, bool WithMarket);

// True when Station's operation offers the market service.
bool StationHasMarket(const TUniverse& Universe, const TStation* Station);
