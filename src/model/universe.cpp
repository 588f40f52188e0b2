// The universe: construction, destruction, record operations and lookups.
// Loading is in universe_load.cpp.
#include "model/universe.h"

#include "db/userstore.h"
#include "library/errors.h"
#include "library/functions.h"

#include <QStringList>

#include <cmath>

namespace {

// Message given to EAssertionFailed when AddSystem meets a region or constellation id that has no
// record.
const char* const GalaxyUnit = "model\\uGalaxy";

// Walks List in order and returns the first record whose Field equals id, or null when none does.
// The lists without a hash index (groups, office groups, factions, implant types, divisions) are
// looked up this way, one full pass per miss.
template <class T, class Id>
T* ScanById(const TRecordList<T>& list, Id T::*field, int32_t id)
{
    for (const auto& line : list)
        if (line.Object->*field == id)
            return line.Object;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- records

QString FormatSecurity(double Security)
{
    // One decimal, so a small negative such as -0.04 formats as "-0.0", which the next line turns
    // into "0.0"; -0.06 still gives "-0.1".
    QString text = QString::number(Security, 'f', 1);
    if (text == QLatin1String("-0.0"))
        text = QStringLiteral("0.0");
    return text;
}

long double TDims::HalfRangeX() const
{
    // The absolute value makes the result independent of which bound is larger; e.g. MinX -10 and
    // MaxX 5 give 7.5 before RoundHalfEven.
    return RoundHalfEven(std::fabs(MaxX - MinX) / 2);
}
long double TDims::HalfRangeZ() const
{
    return RoundHalfEven(std::fabs(MaxZ - MinZ) / 2);
}
long double TDims::HalfRangeY() const
{
    return RoundHalfEven(std::fabs(MaxY - MinY) / 2);
}

// The exchange returns the replaced value in the same atomic step, so CostsVersion is bumped only
// on a real change; e.g. setting 0 on a system already at 1 stores 1, finds it equal and leaves
// CostsVersion alone.
void TSystem::SetThreshold(int32_t Value)
{
    // Below 1 the route search would never end.
    Value = std::max(Value, 1);
    if (ThresholdValue.exchange(Value, std::memory_order_relaxed) != Value && Galaxy)
        ++Galaxy->CostsVersion;
}

// Each jump is held by a unique_ptr, so the returned pointer stays valid when the vector grows; no
// existing jump is checked for, so adding the same target twice gives two jumps.
TJump* TSystem::AddJump(TSystem* ToSystem)
{
    Jumps.push_back(std::make_unique<TJump>(ToSystem));
    return Jumps.back().get();
}

TJump* TSystem::FindJump(const TSystem* ToSystem) const
{
    for (const auto& jump : Jumps)
        if (jump->ToSystem == ToSystem)
            return jump.get();
    return nullptr;
}

// Needs Galaxy set and LoadFacilities to have found the market service; until then every system
// reports no market. A station counts when its operation holds the market's service bit.
bool TSystem::HasMarket() const
{
    const TFacility* market = Galaxy->MarketFacility;
    if (!market)
        return false;
    for (const TStation* station : Stations)
        if (station->Operation &&
            Galaxy->OperationHasService(station->Operation->OperationID, market->ServiceID))
            return true;
    return false;
}

// Takes the colour of the first office group of the first station, in Stations order, that has
// any; when none has, returns false and leaves Color unchanged.
bool TSystem::OfficeGroupColor(TColor& Color) const
{
    for (const TStation* station : Stations) {
        if (!station->OfficeGroups.isEmpty()) {
            Color = station->OfficeGroups.first()->Color;
            return true;
        }
    }
    return false;
}

QString TStation::GetCorporationName() const
{
    return Corporation ? Corporation->Name : QStringLiteral("unknown");
}

QString TStation::GetOfficeGroupNames() const
{
    QStringList names;
    for (const TOfficeGroup* group : OfficeGroups)
        names << group->Name;
    return names.join(QStringLiteral(", "));
}

// Reads through the galaxy's UserStore on every call, so UserStore must be set; nothing is cached
// on the station.
QString TStation::GetNote() const
{
    return Galaxy->UserStore->StationNote(StationID);
}

void TStation::SetNote(const QString& Text)
{
    Galaxy->UserStore->SaveStationNote(StationID, Text);
}

QString TAgent::GetCorporationName() const
{
    return Corporation ? Corporation->Name : QStringLiteral("unknown");
}

QString TAgent::GetDivisionName() const
{
    return Division ? Division->Name : QStringLiteral("unknown");
}

QString TAgent::GetStationName() const
{
    return Station ? Station->Name : QStringLiteral("unknown");
}

TFaction* TAgent::GetFaction() const
{
    return Corporation ? Corporation->Faction : nullptr;
}

QString TAgent::GetFactionName() const
{
    const TFaction* faction = GetFaction();
    return faction ? faction->Name : QStringLiteral("unknown");
}

// ---------------------------------------------------------------- universe

TUniverse::TUniverse(TGalaxyHost* Host, const QString& ColorsPath, QObject* Parent)
    : QObject(Parent),
      // The palette comes before any region: a region without a colour of
      // its own takes the "System" colour.
      PalettePart(std::make_unique<TMapPalette>(ColorsPath)),
      CharacterPart(std::make_unique<TCharacterLocations>(*this)),
      LoaderPart(std::make_unique<TUniverseLoader>(*this, Host))
{}

// Resetting in the body runs the loader's destructor, which marks it closing and waits for both
// threads, before any member of this object is destroyed, whatever order they are declared in.
TUniverse::~TUniverse()
{
    // The loaders read the records until they end.
    LoaderPart.reset();
}

void TUniverse::Reload()
{
    LoaderPart->Reload();
}

void TUniverse::LoadThresholds()
{
    LoaderPart->LoadThresholds();
}

void TUniverse::ReloadGroups()
{
    LoaderPart->ReloadGroups();
}

void TUniverse::ReloadOfficeGroups()
{
    LoaderPart->ReloadOfficeGroups();
}

// Character locations go first since they point into the systems; MarketFacility is nulled before
// Facilities is cleared so no pointer to a freed facility remains.
void TUniverse::FreeRecords()
{
    CharacterPart->Forget();
    Agents.reset();
    Stations.reset();
    StationIndex.clear();
    AgentIndex.clear();
    RegionIndex.clear();
    ConstellationIndex.clear();
    CorporationIndex.clear();
    OperationIndex.clear();
    Systems.Clear();
    SystemsByID.clear();
    Regions.Clear();
    Constellations.Clear();
    Groups.Clear();
    OfficeGroups.Clear();
    Factions.Clear();
    Corporations.Clear();
    Divisions.Clear();
    MarketFacility = nullptr;
    Facilities.Clear();
    Operations.Clear();
    ImplantTypes.Clear();
    Implants.Clear();
    SystemCount = 0;
}

void TUniverse::Clear()
{
    // Emitted before anything is freed, so receivers can still read the records while they drop
    // their pointers.
    Q_EMIT Clearing();
    FreeRecords();
    // Bumped after freeing so a search kept from before sees that its costs no longer hold.
    CostsVersion++;
}

// Keyed by name; the index keeps the first region of an id, so a later duplicate is in Regions but
// not reachable through RegionByID. A colour of 0 or less takes the palette's System colour.
TRegion* TUniverse::AddRegion(int32_t ID, const QString& Name, int32_t Color)
{
    auto added = std::make_unique<TRegion>();
    TRegion* region = added.get();
    Regions.Add(Name, std::move(added));
    region->RegionID = ID;
    region->Name = Name;
    region->Color = Color > 0 ? TColor(Color) : PalettePart->MapColors().System;
    if (!RegionIndex.contains(ID))
        RegionIndex.insert(ID, region);
    return region;
}

// Keyed by name like regions; a duplicate id leaves the first constellation in the index.
TConstellation* TUniverse::AddConstellation(int32_t ID, const QString& Name)
{
    auto added = std::make_unique<TConstellation>(this);
    TConstellation* constellation = added.get();
    Constellations.Add(Name, std::move(added));
    constellation->ConstellationID = ID;
    constellation->Name = Name;
    if (!ConstellationIndex.contains(ID))
        ConstellationIndex.insert(ID, constellation);
    return constellation;
}

// Throws EAssertionFailed when RegionID or ConstellationID has no record; the unique_ptr then
// frees the system before it is linked anywhere. ID must lie inside the slots SystemsByID was
// sized for, since Set does no bounds check; LoadSystems checks both before calling.
TSystem* TUniverse::AddSystem(int32_t ID, const QString& Name, int32_t Threshold, double Luminosity,
                              int32_t FactionID, double Security, int32_t ConstellationID,
                              int32_t RegionID, long double dbX, long double dbZ, long double dbY)
{
    auto system = std::make_unique<TSystem>(this);
    system->SystemID = ID;
    system->Name = Name;
    system->Security = Security;
    system->Region = RegionByID(RegionID);
    if (!system->Region)
        throw EAssertionFailed(GalaxyUnit);
    system->Constellation = ConstellationByID(ConstellationID);
    if (!system->Constellation)
        throw EAssertionFailed(GalaxyUnit);
    system->Region->Systems.append(system.get());
    system->Constellation->Systems.append(system.get());
    system->SecurityColorValue = PalettePart->SecurityColor(Security);
    system->FactionID = FactionID;
    system->Luminosity = Luminosity;
    // Galaxy is already this universe, so a Threshold other than the initial 1 bumps CostsVersion
    // here.
    system->SetThreshold(Threshold);
    system->X = dbX;
    // Database Z goes to Y and database Y to Z, matching NormalizeCoordinate, whose axis 1 reads
    // the Z extents.
    system->Y = dbZ;
    system->Z = dbY;
    system->MapX = NormalizeCoordinate(0, system->X);
    system->MapY = NormalizeCoordinate(1, system->Y);
    system->MapZ = NormalizeCoordinate(2, system->Z);
    system->OnMap = !system->IsWormholeSpace();
    // Wormhole space lies far outside the map: until a connection places
    // it, such a system stands in the middle, so that whatever asks for its
    // place (a zoom to it, a box around a route) stays on the map.
    if (!system->OnMap)
        system->MapX = system->MapY = system->MapZ = 500000;
    // Only systems on the map widen MapExtent, so wormhole systems never stretch it.
    if (system->OnMap) {
        MapExtent.Left = std::min(MapExtent.Left, system->MapX);
        MapExtent.Right = std::max(MapExtent.Right, system->MapX);
        MapExtent.Top = std::min(MapExtent.Top, system->MapY);
        MapExtent.Bottom = std::max(MapExtent.Bottom, system->MapY);
    }
    TSystem* result = system.get();
    result->ListIndex = Systems.Add(QString::number(ID), std::move(system));
    // The slot is ID - FirstSystemID: id 30000001 lands in slot 0 of page 0, id 31000000 in slot
    // 999999, which is page 244 offset 575; the page is made on first use.
    SystemsByID.Set(size_t(ID - FirstSystemID), result);
    ++SystemCount;
    return result;
}

// Replaces the Stations list and takes ownership of every loaded record; StationIndex keeps the
// first station of an id and is not cleared here but in FreeRecords.
void TUniverse::PublishStations(std::vector<std::unique_ptr<TStation>> Loaded)
{
    Stations = std::make_unique<TRecordList<TStation>>();
    Stations->Reserve(int(Loaded.size()));
    StationIndex.reserve(qsizetype(Loaded.size()));
    for (std::unique_ptr<TStation>& owned : Loaded) {
        // The raw pointer is taken before the unique_ptr moves into the list, so the index still
        // gets a valid pointer afterwards.
        TStation* station = owned.get();
        if (station->System)
            station->System->Stations.append(station);
        Stations->Add(QString::number(station->StationID), std::move(owned));
        if (!StationIndex.contains(station->StationID))
            StationIndex.insert(station->StationID, station);
    }
}

// Same scheme as PublishStations; an agent with a station is also linked into that station's
// Agents, so it appears in both lists.
void TUniverse::PublishAgents(std::vector<std::unique_ptr<TAgent>> Loaded)
{
    Agents = std::make_unique<TRecordList<TAgent>>();
    Agents->Reserve(int(Loaded.size()));
    AgentIndex.reserve(qsizetype(Loaded.size()));
    for (std::unique_ptr<TAgent>& owned : Loaded) {
        TAgent* agent = owned.get();
        if (agent->System)
            agent->System->Agents.append(agent);
        if (agent->Station)
            agent->Station->Agents.append(agent);
        Agents->Add(QString::number(agent->AgentID), std::move(owned));
        if (!AgentIndex.contains(agent->AgentID))
            AgentIndex.insert(agent->AgentID, agent);
    }
}

// Example: min -100, max 100 and Value 50 give ratio 0.75 and 750000; a value outside the extent
// gives a result outside 0..1,000,000, clamped only to the int32 range.
int32_t TUniverse::NormalizeCoordinate(int Axis, long double Value) const
{
    long double min = Dims.MinX, max = Dims.MaxX;
    if (Axis == 1) {
        min = Dims.MinZ;
        max = Dims.MaxZ;
    } else if (Axis == 2) {
        min = Dims.MinY;
        max = Dims.MaxY;
    }
    // A single system (or a flat axis) has no range: it sits at 0.
    if (!(max > min))
        return 0;
    const double ratio = double((Value - min) / (max - min));
    return int32_t(std::clamp<qint64>(RoundHalfEven(static_cast<long double>(ratio) * 1000000.0L),
                                      INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------- lookups

TSystem* TUniverse::SystemByID(int32_t ID) const
{
    // Any id below FirstSystemID throws, e.g. 30000000; an id past the table or in a slot never
    // set returns null.
    if (ID <= FirstSystemID - 1)
        throw ECorvaneError("System ID out of bounds");
    const size_t index = size_t(ID - FirstSystemID);
    return index < SystemsByID.size() ? SystemsByID[index] : nullptr;
}

TSystem* TUniverse::FoundSystem(int32_t ID) const
{
    return ID >= FirstSystemID ? SystemByID(ID) : nullptr;
}

// Case-sensitive linear scan in load order; with duplicate names, which LoadSystems logs, the
// first loaded system wins.
TSystem* TUniverse::FindSystemByName(const QString& Name) const
{
    for (const auto& line : Systems)
        if (line.Object->Name == Name)
            return line.Object;
    return nullptr;
}

TRegion* TUniverse::RegionByID(int32_t ID) const
{
    return RegionIndex.value(ID, nullptr);
}
TConstellation* TUniverse::ConstellationByID(int32_t ID) const
{
    return ConstellationIndex.value(ID, nullptr);
}
Tgroup* TUniverse::GroupByID(int32_t ID) const
{
    return ScanById(Groups, &Tgroup::ID, ID);
}
TOfficeGroup* TUniverse::OfficeGroupByID(int32_t ID) const
{
    return ScanById(OfficeGroups, &TOfficeGroup::ID, ID);
}
TFaction* TUniverse::FactionByID(int32_t ID) const
{
    return ScanById(Factions, &TFaction::FactionID, ID);
}
TCorporation* TUniverse::CorporationByID(int32_t ID) const
{
    return CorporationIndex.value(ID, nullptr);
}
TImplantType* TUniverse::ImplantTypeByID(int32_t ID) const
{
    return ScanById(ImplantTypes, &TImplantType::ImplantID, ID);
}
TDivision* TUniverse::DivisionByID(int32_t ID) const
{
    return ScanById(Divisions, &TDivision::DivisionID, ID);
}

// Stations and agents are looked up for every agent and note row while
// loading; the index gives the same answer as a scan (first in list order).
TStation* TUniverse::StationByID(int32_t ID) const
{
    return StationIndex.value(ID, nullptr);
}
TAgent* TUniverse::AgentByID(int32_t ID) const
{
    return AgentIndex.value(ID, nullptr);
}

TOperation* TUniverse::OperationByID(int32_t ID) const
{
    return OperationIndex.value(ID, nullptr);
}

// True only when every bit of ServiceID is set: Services 0b1010 with ServiceID 0b0010 gives true,
// with 0b0110 false; an unknown operation gives false, and ServiceID 0 gives true for any known
// operation.
bool TUniverse::OperationHasService(int32_t OperationID, int32_t ServiceID) const
{
    const TOperation* op = OperationByID(OperationID);
    return op && (op->Services & ServiceID) == ServiceID;
}

// One name per line, in Facilities order, for each facility whose service bits all lie in the
// operation's Services; a null Operation gives an empty string.
QString TUniverse::OperationServiceNames(const TOperation* Operation) const
{
    QStringList names;
    if (Operation)
        for (const auto& line : Facilities)
            if ((Operation->Services & line.Object->ServiceID) == line.Object->ServiceID)
                names << line.Object->Name;
    return names.join(QLatin1Char('\n'));
}
