#pragma once
// Routes as ordered lists of stops: the planner's plan, the optimiser's
// candidates, a built path and saved routes.
#include <QList>
#include <QString>

#include <cstdint>

class TSystem;

enum TRouteKind : uint8_t { rkStart = 0, rkFinish = 1, rkWaypoint = 2 };

// One stop: a system with its role; Fixed stops keep their place when the
// waypoint order is optimised.
struct TRouteSystem {
    TSystem* System = nullptr;
    uint8_t Kind = rkWaypoint;
    bool Fixed = false;
};

class TRoute {
public:
    struct TEntry {
        QString Label; // normally the system's name; never used to find a stop
        TRouteSystem Stop;
    };

    QList<TEntry> Entries;
    QString Description;
    int32_t ID = -1; // saved route id, -1 when not saved
    int32_t EntityID = 0;

    int Count() const { return int(Entries.size()); }
    bool IsEmpty() const { return Entries.isEmpty(); }
    const TRouteSystem& Stop(int i) const { return Entries[i].Stop; }
    TRouteSystem& Stop(int i) { return Entries[i].Stop; }
    void Add(const QString& Label, const TRouteSystem& Stop) { Entries.append({Label, Stop}); }
    void Add(const TRouteSystem& Stop);
    void Insert(int Index, const QString& Label, const TRouteSystem& Stop)
    {
        Entries.insert(Index, {Label, Stop});
    }
    void Delete(int Index) { Entries.removeAt(Index); }
    void Clear() { Entries.clear(); }
    // Copies the stops, ID and Description; EntityID stays.
    void Assign(const TRoute& Other);
};

// Appends the stops of Segment to Result, skipping Segment's first stop when
// its system is the system of Result's last stop (the anchor two segments
// share).
void AppendStops(TRoute& Result, const TRoute& Segment);
