#pragma once
// The universe: every record of the universe and of the user's groupings,
// their lists and lookups.  Its parts do the rest: the loader fills the
// records from map.db and custom.db, the character locations point into them,
// and the palette colours them.
//
// TUniverse lives on the main thread.  Two background loaders (loaders.h) add
// stations, agents and jumps after the synchronous load; whatever they link
// into shared lists is linked by code that runs on the main thread, so the
// main thread may read every list at any time without a lock.
#include "library/colortypes.h"
#include "model/characterlocations.h"
#include "model/galaxyhost.h"
#include "model/palette.h"
#include "model/stringlist.h"
#include "model/universeloader.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TDbConnection;
class TUniverse;
class TUserStore;

class TRegion;
class TConstellation;
class TStation;
class TAgent;
class TFaction;
class TCorporation;
class TDivision;
class TFacility;
class TOperation;
class TImplantType;
class TImplant;
class TOfficeGroup;
class Tgroup;

inline constexpr int32_t FirstSystemID = 30000001;
// The highest solar system id a map.db may hold (the importer's limit too):
// the id table of the loaded universe never has more slots than this allows.
inline constexpr int32_t LastSystemID = 32999999;
// Wormhole space begins here: its systems have no gates and sit far outside
// the known-space map.
inline constexpr int32_t FirstWormholeSystemID = 31000000;
inline constexpr int32_t BlockedThreshold = 2147483647;
inline constexpr int32_t AvoidedThreshold = 10;

// A rectangle of map or screen coordinates; Right and Bottom are inclusive
// bounds as the map uses them, not Qt's "width - 1" convention.
struct TIntRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    friend bool operator==(const TIntRect&, const TIntRect&) = default;
};

// The extents of the database coordinates, in the program's axis order:
// x = database X, y = database Z, z = database Y.
struct TDims {
    long double MinX = 1.1e4932L, MaxX = 3.4e-4932L;
    long double MinZ = 1.1e4932L, MaxZ = 3.4e-4932L;
    long double MinY = 1.1e4932L, MaxY = 3.4e-4932L;
    long double HalfRangeX() const;
    long double HalfRangeZ() const;
    long double HalfRangeY() const;
};

// One directed stargate jump, owned by its source system.
class TJump {
public:
    explicit TJump(class TSystem* to) : ToSystem(to) {}
    TSystem* ToSystem;
    bool OnRoute = false;
};

class TSystem {
public:
    explicit TSystem(TUniverse* galaxy) : Galaxy(galaxy) {}
    TSystem(const TSystem&) = delete;
    TSystem& operator=(const TSystem&) = delete;

    QString Name;
    int32_t SystemID = 0;
    long double X = 0; // database X
    long double Y = 0; // database Z (the 2D map is the X/Z plane)
    long double Z = 0; // database Y
    int32_t MapX = 0, MapY = 0, MapZ = 0;
    TColor SecurityColorValue = 0;
    std::vector<std::unique_ptr<TJump>> Jumps;
    QList<TStation*> Stations;
    QList<Tgroup*> Groups;
    TRegion* Region = nullptr;
    TConstellation* Constellation = nullptr;
    double Security = 0;
    TUniverse* Galaxy;
    int32_t FactionID = -1;
    double Luminosity = 0;
    int32_t ListIndex = 2147483647;
    int32_t VertexIndex = -1;
    QList<TAgent*> Agents;
    QString Note;
    QObject* Sphere3D = nullptr; // display objects of the 3D map, owned there
    QObject* Label3D = nullptr;
    QVector<int32_t> RegionJumps1, RegionJumps2;
    int32_t CentralJumps = 0;

    // Drawn on the 2D map.  A wormhole system is not part of the map's
    // extent: it is drawn only while a connection places it (MapX, MapY
    // then stand beside the systems it connects to).
    bool OnMap = true;
    bool IsWormholeSpace() const { return SystemID >= FirstWormholeSystemID; }

    // EntryCost as of the last search's costs; read on the search's hot path.
    int32_t CachedEntryCost = 1;

    // Route weight: 1 normal, above 1 avoided, BlockedThreshold blocked.
    // Writing it tells the galaxy that route costs changed.  Read by the
    // jump loader's thread while it builds the graph, hence atomic.
    int32_t Threshold() const { return ThresholdValue.load(std::memory_order_relaxed); }
    void SetThreshold(int32_t Value);

    TJump* AddJump(TSystem* ToSystem);
    TJump* FindJump(const TSystem* ToSystem) const;
    bool IsPassable() const { return Threshold() < BlockedThreshold; }
    bool HasMarket() const;
    bool OfficeGroupColor(TColor& Color) const;

private:
    std::atomic<int32_t> ThresholdValue{1};
};

class TRegion {
public:
    QList<TSystem*> Systems;
    QList<TConstellation*> Constellations;
    QString Name;
    TColor Color = 0;
    int32_t RegionID = 0;
    bool Visible = true;
    bool Highlighted = false;
};

class TConstellation {
public:
    explicit TConstellation(TUniverse* galaxy) : Galaxy(galaxy) {}
    long double X = 0, Y = 0, Z = 0; // database order, not swapped
    QList<TSystem*> Systems;
    QString Name;
    int32_t ConstellationID = 0;
    int32_t FactionID = -1;
    QString FactionName;
    TRegion* Region = nullptr;
    TUniverse* Galaxy;
};

class TStation {
public:
    explicit TStation(TUniverse* galaxy) : Galaxy(galaxy) {}
    QString Name;
    int32_t StationID = 0;
    TCorporation* Corporation = nullptr;
    TSystem* System = nullptr;
    TOperation* Operation = nullptr;
    QList<TAgent*> Agents;
    QList<TOfficeGroup*> OfficeGroups;
    TUniverse* Galaxy;

    QString GetCorporationName() const;
    QString GetOfficeGroupNames() const;
    // The user's note, read from and written to custom.db (SetNote throws
    // EUserStoreError when it cannot be stored).
    QString GetNote() const;
    void SetNote(const QString& Text);
};

class TAgent {
public:
    QString Name;
    int32_t AgentID = 0;
    int32_t Level = 0;
    int32_t Quality = 0;
    int32_t CorporationID = 0;
    TCorporation* Corporation = nullptr;
    int32_t DivisionID = 0;
    TDivision* Division = nullptr;
    int32_t StationID = 0;
    int32_t SystemID = 0;
    TStation* Station = nullptr;
    TSystem* System = nullptr;
    bool MyAgent = false;
    QString Note;

    QString GetCorporationName() const;
    QString GetDivisionName() const;
    QString GetStationName() const;
    TFaction* GetFaction() const;
    QString GetFactionName() const;
};

class TFaction {
public:
    int32_t FactionID = 0;
    QString Name;
};

class TCorporation {
public:
    int32_t CorporationID = 0;
    QString Name;
    TFaction* Faction = nullptr;
};

class TDivision {
public:
    int32_t DivisionID = 0;
    QString Name;
};

// One station service; ServiceID is a single bit.
class TFacility {
public:
    int32_t ServiceID = 0;
    QString Name;
};

class TOperation {
public:
    int32_t OperationID = 0;
    int32_t Services = 0; // bit set of service ids
};

class TImplantType {
public:
    int32_t ImplantID = 0;
    QString Name;
    QString Attribute;
    int32_t Bonus = 0;
    int32_t OfferCount = 0;
};

class TImplant {
public:
    TImplantType* ImplantType = nullptr;
    TCorporation* Corporation = nullptr;
    int32_t AgentLevel = 0;
};

// A user station group ("My Stations").
class TOfficeGroup {
public:
    int32_t ID = 0;
    QString Name;
    TColor Color = 0;
};

// A user system group.
class Tgroup {
public:
    int32_t ID = 0;
    QString Name;
    QString Description;
};

// The systems by id (SystemID - FirstSystemID), null where there is none.
// The table spans the ids up to the highest, and wormhole space lies a
// million ids above known space: the slots are kept in pages made when a
// system is first set in them, so that the ids between cost nothing.
class TSystemTable {
public:
    // Count slots, every one null.
    void assign(size_t Count, std::nullptr_t)
    {
        Pages.clear();
        Pages.resize((Count + PageSize - 1) / PageSize);
        SlotCount = Count;
    }
    void clear() { assign(0, nullptr); }
    size_t size() const { return SlotCount; }
    TSystem* operator[](size_t Index) const
    {
        const std::unique_ptr<TSystem*[]>& page = Pages[Index / PageSize];
        return page ? page[Index % PageSize] : nullptr;
    }
    void Set(size_t Index, TSystem* System)
    {
        std::unique_ptr<TSystem*[]>& page = Pages[Index / PageSize];
        if (!page)
            page = std::make_unique<TSystem*[]>(PageSize);
        page[Index % PageSize] = System;
    }

private:
    static constexpr size_t PageSize = 4096;
    std::vector<std::unique_ptr<TSystem*[]>> Pages;
    size_t SlotCount = 0;
};

// A security status as the program shows it: one decimal ("0.5", "-0.3"),
// never "-0.0".
QString FormatSecurity(double Security);

class TUniverse : public QObject {
    Q_OBJECT
public:
    // Host receives status texts and log lines (may be null).  ColorsPath is
    // the colour table file ("colors.cfg" in the program folder); it is
    // created with the defaults when missing.
    TUniverse(TGalaxyHost* Host, const QString& ColorsPath, QObject* Parent = nullptr);
    ~TUniverse() override; // stops the loaders and waits for them first

    // --- the parts ---
    // Loads the records from the databases (synchronous steps, then two
    // background loaders).
    TUniverseLoader& Loader() const { return *LoaderPart; }
    // Where the player's characters are; cleared with the records.
    TCharacterLocations& CharacterLocations() const { return *CharacterPart; }
    // The colour table, the map's drawing colours and the security colours.
    TMapPalette& Palette() const { return *PalettePart; }

    // --- connections (set by the owner right after construction) ---
    TDbConnection* MapConnection = nullptr;
    TUserStore* UserStore = nullptr; // custom.db: every read and write of the user's data

    // --- loading (done by Loader(); these are its operations callers use) ---
    // Frees every record and loads them again; the loaders then finish in
    // the background (the loader's LoadCompleted or LoadFailed).
    void Reload();
    // The route thresholds, system groups and station groups as custom.db
    // holds them now.
    void LoadThresholds();
    void ReloadGroups();
    void ReloadOfficeGroups();

    // --- records ---
    TRegion* AddRegion(int32_t ID, const QString& Name, int32_t Color);
    TConstellation* AddConstellation(int32_t ID, const QString& Name);
    TSystem* AddSystem(int32_t ID, const QString& Name, int32_t Threshold, double Luminosity,
                       int32_t FactionID, double Security, int32_t ConstellationID,
                       int32_t RegionID, long double dbX, long double dbZ, long double dbY);
    // The station and agent records the station loader read, linked into
    // their systems and stations; main thread only.
    void PublishStations(std::vector<std::unique_ptr<TStation>> Loaded);
    void PublishAgents(std::vector<std::unique_ptr<TAgent>> Loaded);
    // Frees every record (Clearing first: the records' users drop their
    // pointers) and the character locations that point to them.
    void Clear();
    // A system's map coordinate on Axis (0 x, 1 y, 2 z): 0 .. 1,000,000
    // across the universe's extent.
    int32_t NormalizeCoordinate(int Axis, long double Value) const;

    // --- lookups (null when nothing matches) ---
    TSystem* SystemByID(int32_t ID) const; // throws "System ID out of bounds" for ID <= 30000000
    // SystemByID for ids read from files, where anything below the first
    // system id means none.
    TSystem* FoundSystem(int32_t ID) const;
    TSystem* FindSystemByName(const QString& Name) const;
    TRegion* RegionByID(int32_t ID) const;
    TConstellation* ConstellationByID(int32_t ID) const;
    Tgroup* GroupByID(int32_t ID) const;
    TOfficeGroup* OfficeGroupByID(int32_t ID) const;
    TFaction* FactionByID(int32_t ID) const;
    TCorporation* CorporationByID(int32_t ID) const;
    TImplantType* ImplantTypeByID(int32_t ID) const;
    TDivision* DivisionByID(int32_t ID) const;
    TStation* StationByID(int32_t ID) const;
    TAgent* AgentByID(int32_t ID) const;
    TOperation* OperationByID(int32_t ID) const;
    bool OperationHasService(int32_t OperationID, int32_t ServiceID) const;
    QString OperationServiceNames(const TOperation* Operation) const;

    // --- the records, each list owning its records, in load order ---
    TDims Dims;
    TIntRect MapExtent;
    double MinLuminosity = 0, MaxLuminosity = 0;
    TRecordList<TSystem> Systems;
    TSystemTable SystemsByID;
    int32_t SystemCount = 0;
    TRecordList<TRegion> Regions;
    TRecordList<TConstellation> Constellations;
    TRecordList<Tgroup> Groups;
    TRecordList<TOfficeGroup> OfficeGroups;
    TRecordList<TFaction> Factions;
    TRecordList<TCorporation> Corporations;
    TRecordList<TDivision> Divisions;
    TRecordList<TFacility> Facilities;
    TRecordList<TOperation> Operations;
    TRecordList<TImplantType> ImplantTypes;
    TRecordList<TImplant> Implants;
    TFacility* MarketFacility = nullptr;
    // Null until the station loader publishes them.
    std::unique_ptr<TRecordList<TStation>> Stations;
    std::unique_ptr<TRecordList<TAgent>> Agents;

    // Bumped whenever a threshold changes; kept searches compare it.
    uint64_t CostsVersion = 0;

Q_SIGNALS:
    // Every record is about to be freed: drop all pointers to them.
    void Clearing();

private:
    void FreeRecords();

    // Indexes by id, giving what a scan of the list in order would give (the
    // first record of an id).  Every system, station and agent row is linked
    // through them while loading.
    QHash<int32_t, TStation*> StationIndex;
    QHash<int32_t, TAgent*> AgentIndex;
    QHash<int32_t, TRegion*> RegionIndex;
    QHash<int32_t, TConstellation*> ConstellationIndex;
    QHash<int32_t, TCorporation*> CorporationIndex;
    QHash<int32_t, TOperation*> OperationIndex;
    // The loader fills the records and keeps the indexes with them.
    friend class TUniverseLoader;

    // Declared last: destroyed first, the loader stopping its threads
    // before any record goes.
    std::unique_ptr<TMapPalette> PalettePart;
    std::unique_ptr<TCharacterLocations> CharacterPart;
    std::unique_ptr<TUniverseLoader> LoaderPart;
};
