// The synchronous load of the universe and the reloads of the user's data.
#include "model/universe.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "dijkstra/dijkstra.h"
#include "library/errors.h"
#include "library/functions.h"
#include "model/loaders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <cmath>

namespace {

const char* const GalaxyUnit = "model\\uGalaxy";

// factionID columns may be empty; empty or not a number reads as -1.
int32_t FactionIdFromText(const QVariant& value)
{
    bool ok = false;
    const int32_t id = value.toString().trimmed().toInt(&ok);
    return ok ? id : -1;
}

// A column that holds a number to compute with: neither text nor empty, and
// finite (SQLite keeps an overflowing literal such as 1e999 as infinity).
bool FiniteNumber(const QVariant& Value, double& Number)
{
    switch (Value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        Number = Value.toDouble();
        return !Value.isNull() && std::isfinite(Number);
    default: return false;
    }
}

// The rows of solarSystems the load can use, for the extents of the map and
// of the id table (the load itself checks each row again, and counts).
const char* const SoundSystemRows =
    " where solarSystemID between 30000001 and 32999999"
    " and typeof(X) in ('integer', 'real') and abs(X) <= 1.0e308"
    " and typeof(Y) in ('integer', 'real') and abs(Y) <= 1.0e308"
    " and typeof(Z) in ('integer', 'real') and abs(Z) <= 1.0e308"
    " and typeof(security) in ('integer', 'real') and abs(security) <= 1.0e308"
    " and typeof(luminosity) in ('integer', 'real') and abs(luminosity) <= 1.0e308";

// "1 solar system" / "3 solar systems".
QString Counted(qint64 Count, const QString& One, const QString& Many)
{
    return QStringLiteral("%1 %2").arg(Count).arg(Count == 1 ? One : Many);
}

QString Nnsszzz(const QElapsedTimer& timer)
{
    return FormatDuration(timer.elapsed());
}

} // namespace

void TUniverse::Reload()
{
    // Loaders of an earlier load still read the records about to be freed:
    // they are stopped, and their hand-overs dropped, first.
    WaitForLoaders();
    LoadComplete = false;
    Q_EMIT LoadStarted();
    Clear();
    LoadUniverse();
}

void TUniverse::TimedStep(const QString& Status, const QString& LogFormat,
                          void (TUniverse::*Step)())
{
    if (HostWindow)
        HostWindow->SetStatusText(Status, true);
    QElapsedTimer timer;
    timer.start();
    (this->*Step)();
    if (HostWindow)
        HostWindow->Log(LogFormat.arg(Nnsszzz(timer)));
}

void TUniverse::LoadUniverse()
{
    TimedStep(QStringLiteral("loading groups.."), QStringLiteral("load groups took %1"),
              &TUniverse::LoadGroups);
    LoadOfficeGroups();
    TimedStep(QStringLiteral("loading factions.."), QStringLiteral("load factions took %1"),
              &TUniverse::LoadFactions);
    TimedStep(QStringLiteral("loading corporations.."), QStringLiteral("load corporations took %1"),
              &TUniverse::LoadCorporations);
    TimedStep(QStringLiteral("loading divisions.."), QStringLiteral("load divisions took %1"),
              &TUniverse::LoadDivisions);
    TimedStep(QStringLiteral("loading facilities.."), QStringLiteral("load facilities took %1"),
              &TUniverse::LoadFacilities);
    TimedStep(QStringLiteral("loading operations.."), QStringLiteral("load operations took %1"),
              &TUniverse::LoadOperations);
    TimedStep(QStringLiteral("loading implants.."), QStringLiteral("load implants took %1"),
              &TUniverse::LoadImplants);
    TimedStep(QStringLiteral("loading regions.."), QStringLiteral("load regions took %1"),
              &TUniverse::LoadRegions);
    TimedStep(QStringLiteral("loading constellations.."),
              QStringLiteral("load constellations took %1"), &TUniverse::LoadConstellations);
    TimedStep(QStringLiteral("loading systems.."), QStringLiteral("load systems took %1"),
              &TUniverse::LoadSystems);
    if (HostWindow)
        HostWindow->SetStatusText(QStringLiteral("working.."), false);
    StartStationLoader();
    StartJumpLoader();
}

void TUniverse::LoadGroups()
{
    for (const TUserGroup& row : UserStore->Groups()) {
        auto* group = new Tgroup;
        group->ID = row.ID;
        group->Name = row.Name;
        group->Description = row.Description;
        Groups.Add(QString::number(group->ID), group);
    }
}

void TUniverse::LoadOfficeGroups()
{
    for (const TUserOfficeGroup& row : UserStore->OfficeGroups()) {
        auto* group = new TOfficeGroup;
        group->ID = row.ID;
        group->Name = row.Name;
        group->Color = row.Color;
        OfficeGroups.Add(QString::number(group->ID), group);
    }
}

void TUniverse::LoadFactions()
{
    FreeObjects(Factions);
    TQuery q(*MapConnection, QStringLiteral("select factionID, factionName from factions"));
    q.Open();
    while (q.Next()) {
        auto* faction = new TFaction;
        faction->FactionID = q.Int(0);
        faction->Name = q.Text(1);
        Factions.Add(QStringLiteral("%1=%2").arg(faction->FactionID).arg(faction->Name), faction);
    }
}

void TUniverse::LoadCorporations()
{
    FreeObjects(Corporations);
    CorporationIndex.clear();
    TQuery q(*MapConnection,
             QStringLiteral("select corporationID, corporationName from corporations"));
    q.Open();
    while (q.Next()) {
        auto* corp = new TCorporation;
        corp->CorporationID = q.Int(0);
        corp->Name = q.Text(1);
        Corporations.Add(corp->Name, corp);
    }
    Corporations.SortCaseInsensitive();
    auto* unknown = new TCorporation;
    unknown->CorporationID = -1;
    unknown->Name = QStringLiteral("unknown");
    Corporations.Add(QStringLiteral("%1=%2").arg(-1).arg(unknown->Name), unknown);
    CorporationIndex.clear();
    for (const auto& line : Corporations)
        if (!CorporationIndex.contains(line.Object->CorporationID))
            CorporationIndex.insert(line.Object->CorporationID, line.Object);

    // Each corporation's faction is that of its first row (in row order), read
    // in one pass instead of a statement per corporation.
    QHash<int32_t, int32_t> factionOf;
    factionOf.reserve(Corporations.Count());
    TQuery faction(*MapConnection, QStringLiteral("select CorporationID, FactionID from "
                                                  "factionCorporations order by rowid"));
    faction.Open();
    while (faction.Next()) {
        const int32_t corporation = faction.Int(0);
        if (!factionOf.contains(corporation))
            factionOf.insert(corporation, faction.Int(1));
    }
    for (const auto& line : Corporations) {
        const auto found = factionOf.constFind(line.Object->CorporationID);
        line.Object->Faction = found == factionOf.cend() ? nullptr : FactionByID(*found);
    }
}

void TUniverse::LoadDivisions()
{
    FreeObjects(Divisions);
    TQuery q(*MapConnection, QStringLiteral("select DivisionID, DivisionName from divisions"));
    q.Open();
    while (q.Next()) {
        auto* division = new TDivision;
        division->DivisionID = q.Int(0);
        division->Name = q.Text(1);
        Divisions.Add(QStringLiteral("%1=%2").arg(division->DivisionID).arg(division->Name),
                      division);
    }
}

void TUniverse::LoadFacilities()
{
    FreeObjects(Facilities);
    MarketFacility = nullptr;
    TQuery q(*MapConnection, QStringLiteral("select serviceID, serviceName from stationServices"));
    q.Open();
    while (q.Next()) {
        auto* facility = new TFacility;
        facility->ServiceID = q.Int(0);
        facility->Name = q.Text(1);
        Facilities.Add(QStringLiteral("%1=%2").arg(facility->ServiceID).arg(facility->Name),
                       facility);
        if (facility->Name.toLower() == QLatin1String("market"))
            MarketFacility = facility;
    }
}

void TUniverse::LoadOperations()
{
    FreeObjects(Operations);
    OperationIndex.clear();
    TQuery q(*MapConnection, QStringLiteral("select operationID, sum(serviceID) from "
                                            "stationOperationServices group by operationID"));
    q.Open();
    while (q.Next()) {
        auto* op = new TOperation;
        op->OperationID = q.Int(0);
        op->Services = q.Int(1);
        Operations.Add(QString::number(op->OperationID), op);
        if (!OperationIndex.contains(op->OperationID))
            OperationIndex.insert(op->OperationID, op);
    }
}

void TUniverse::LoadImplants()
{
    FreeObjects(ImplantTypes);
    TQuery q(*MapConnection,
             QStringLiteral("select implantID, implantName, attribute, bonus from implants"));
    q.Open();
    while (q.Next()) {
        auto* type = new TImplantType;
        type->ImplantID = q.Int(0);
        type->Name = q.Text(1);
        type->Attribute = q.Text(2);
        type->Bonus = q.Int(3);
        ImplantTypes.Add(type->Name, type);
    }
    FreeObjects(Implants);
    q.SetSql(
        QStringLiteral("select corporationID, implantID, agentLevel from corporationimplants"));
    q.Open();
    while (q.Next()) {
        TImplantType* type = ImplantTypeByID(q.Int(1));
        if (!type)
            continue;
        ++type->OfferCount;
        auto* implant = new TImplant;
        implant->ImplantType = type;
        implant->Corporation = CorporationByID(q.Int(0));
        implant->AgentLevel = q.Int(2);
        Implants.Add(QString(), implant);
    }
}

void TUniverse::LoadRegions()
{
    TQuery q(*MapConnection, QStringLiteral("select regionID, regionName, color from regions"));
    q.Open();
    while (q.Next())
        AddRegion(q.Int(0), q.Text(1), q.Int(2));
}

TRegion* TUniverse::AddRegion(int32_t ID, const QString& Name, int32_t Color)
{
    auto* region = new TRegion;
    Regions.Add(Name, region);
    region->RegionID = ID;
    region->Name = Name;
    region->Color = Color > 0 ? TColor(Color) : MapColors.System;
    if (!RegionIndex.contains(ID))
        RegionIndex.insert(ID, region);
    return region;
}

TConstellation* TUniverse::AddConstellation(int32_t ID, const QString& Name)
{
    auto* constellation = new TConstellation(this);
    Constellations.Add(Name, constellation);
    constellation->ConstellationID = ID;
    constellation->Name = Name;
    if (!ConstellationIndex.contains(ID))
        ConstellationIndex.insert(ID, constellation);
    return constellation;
}

void TUniverse::LoadConstellations()
{
    TQuery q(*MapConnection, QStringLiteral("select constellationID, constellationName, X, Y, Z, "
                                            "regionID, factionID from constellations"));
    q.Open();
    while (q.Next()) {
        TConstellation* c = AddConstellation(q.Int(0), q.Text(1));
        c->X = q.Double(2);
        c->Y = q.Double(3);
        c->Z = q.Double(4);
        c->Region = RegionByID(q.Int(5));
        if (c->Region)
            c->Region->Constellations.append(c);
        c->FactionID = FactionIdFromText(q.Value(6));
        if (c->FactionID >= 0)
            c->FactionName = Factions.Values(QString::number(c->FactionID));
    }
}

void TUniverse::LoadSystems()
{
    TQuery extents(*MapConnection,
                   QStringLiteral("select min(X), max(X), min(Y), max(Y), min(Z), max(Z), "
                                  "max(solarSystemId), min(luminosity), max(luminosity), "
                                  "min(solarSystemId) from solarSystems") +
                       QLatin1String(SoundSystemRows));
    extents.Open();
    if (extents.Next()) {
        Dims.MinX = extents.Double(0);
        Dims.MaxX = extents.Double(1);
        Dims.MinZ = extents.Double(4);
        Dims.MaxZ = extents.Double(5);
        Dims.MinY = extents.Double(2);
        Dims.MaxY = extents.Double(3);
        MinLuminosity = extents.Double(7);
        MaxLuminosity = extents.Double(8);
        // An empty table gives no maximum: no slots at all.
        const qint64 slotCount = extents.IsNull(6) ? 0 : extents.Int64(6) - FirstSystemID + 1;
        SystemsByID.assign(size_t(std::max<qint64>(slotCount, 0)), nullptr);
    }

    QElapsedTimer timer;
    timer.start();
    TQuery q(
        *MapConnection,
        QStringLiteral(
            "select SYS.solarSystemID, SYS.constellationID, SYS.X, SYS.y, SYS.Z, REG.color, "
            "SYS.solarSystemName, REG.regionID, REG.regionName, SYS.security, SYS.factionID, "
            "SYS.luminosity from solarsystems SYS, regions REG where SYS.regionID = REG.regionID"));
    q.Open();
    if (HostWindow)
        HostWindow->Log(QStringLiteral(" >system query took %1").arg(Nnsszzz(timer)));

    MapExtent = TIntRect{2147483647, 2147483647, -2147483647, -2147483647};
    timer.start();
    Systems.Reserve(int(SystemsByID.size()));
    // Rows the load cannot use are skipped and counted, by reason, for one
    // line in the log each: what is sound still loads.
    qint64 outside = 0, notNumbers = 0, noConstellation = 0, sameName = 0;
    QHash<QString, int> names;
    QString firstSameName;
    while (q.Next()) {
        bool isInteger = false;
        const qint64 id = q.Value(0).toLongLong(&isInteger);
        if (!isInteger || id < FirstSystemID || id > LastSystemID) {
            ++outside;
            continue;
        }
        double x, y, z, security, luminosity;
        if (!FiniteNumber(q.Value(2), x) || !FiniteNumber(q.Value(3), y) ||
            !FiniteNumber(q.Value(4), z) || !FiniteNumber(q.Value(9), security) ||
            !FiniteNumber(q.Value(11), luminosity) ||
            size_t(id - FirstSystemID) >= SystemsByID.size()) {
            ++notNumbers;
            continue;
        }
        if (!ConstellationByID(q.Int(1))) {
            ++noConstellation;
            continue;
        }
        const QString name = q.Text(6);
        if (names[name]++ > 0 && ++sameName == 1)
            firstSameName = name;
        AddSystem(int32_t(id), name, 1, luminosity, FactionIdFromText(q.Value(10)), security,
                  q.Int(1), q.Int(7), x, z, y);
    }
    if (HostWindow) {
        const QString file = QDir::toNativeSeparators(MapConnection->Path());
        const QString skipped = QStringLiteral("%1: %2 skipped: %3");
        const QString system = QStringLiteral("solar system"),
                      systems = QStringLiteral("solar systems");
        if (outside)
            HostWindow->Log(skipped.arg(
                file, Counted(outside, system, systems),
                QStringLiteral("an id outside %1..%2").arg(FirstSystemID).arg(LastSystemID)));
        if (notNumbers)
            HostWindow->Log(skipped.arg(file, Counted(notNumbers, system, systems),
                                        QStringLiteral("coordinates, security or luminosity "
                                                       "not a finite number")));
        if (noConstellation)
            HostWindow->Log(skipped.arg(file, Counted(noConstellation, system, systems),
                                        QStringLiteral("its constellation is not in the file")));
        if (sameName)
            HostWindow->Log(QStringLiteral("%1: %2 with a name another one has (%3); a search "
                                           "by name finds the first")
                                .arg(file, Counted(sameName, system, systems), firstSameName));
    }

    for (const TUserMember& row : UserStore->SystemGroups()) {
        TSystem* system = FoundSystem(row.ID);
        Tgroup* group = system ? GroupByID(row.GroupID) : nullptr;
        if (group)
            system->Groups.append(group);
    }
    for (const TUserNote& row : UserStore->SystemNotes())
        if (TSystem* system = FoundSystem(row.ID))
            system->Note = row.Text;
    if (HostWindow)
        HostWindow->Log(QStringLiteral(" >system process took %1").arg(Nnsszzz(timer)));
}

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
    system->SecurityColorValue = SecurityColor(Security);
    system->FactionID = FactionID;
    system->Luminosity = Luminosity;
    system->SetThreshold(Threshold);
    system->X = dbX;
    system->Y = dbZ;
    system->Z = dbY;
    system->MapX = NormalizeCoordinate(0, system->X);
    system->MapY = NormalizeCoordinate(1, system->Y);
    system->MapZ = NormalizeCoordinate(2, system->Z);
    MapExtent.Left = std::min(MapExtent.Left, system->MapX);
    MapExtent.Right = std::max(MapExtent.Right, system->MapX);
    MapExtent.Top = std::min(MapExtent.Top, system->MapY);
    MapExtent.Bottom = std::max(MapExtent.Bottom, system->MapY);
    TSystem* result = system.release();
    result->ListIndex = Systems.Add(QString::number(ID), result);
    SystemsByID[size_t(ID - FirstSystemID)] = result;
    ++SystemCount;
    return result;
}

void TUniverse::LoadStationOffices()
{
    for (const TUserMember& row : UserStore->StationOffices()) {
        TStation* station = StationByID(row.ID);
        TOfficeGroup* group = station ? OfficeGroupByID(row.GroupID) : nullptr;
        if (group)
            station->OfficeGroups.append(group);
    }
}

void TUniverse::LoadThresholds()
{
    // Read first: a file that cannot be read leaves the thresholds as they were.
    const std::vector<TUserExclusion> rows = UserStore->Exclusions();
    const std::vector<TUserRegionExclusion> regionRows = UserStore->RegionExclusions();
    for (const auto& line : Systems)
        line.Object->SetThreshold(1);
    for (const TUserExclusion& row : rows)
        if (TSystem* system = FoundSystem(row.SystemID))
            // A threshold below 1 would make the route search run forever.
            system->SetThreshold(std::max(row.Threshold, 1));
    // An excluded region counts for each of its systems; a system of its
    // own excluded harder keeps its own threshold.
    QHash<int32_t, int32_t> regionThresholds;
    for (const TUserRegionExclusion& row : regionRows)
        regionThresholds.insert(row.RegionID, std::max(row.Threshold, 1));
    if (!regionThresholds.isEmpty())
        for (const auto& line : Systems) {
            TSystem* system = line.Object;
            if (system->Region && regionThresholds.contains(system->Region->RegionID))
                system->SetThreshold(std::max(system->Threshold(),
                                              regionThresholds.value(system->Region->RegionID)));
        }
}

void TUniverse::ReloadGroups()
{
    QSet<int32_t> present;
    for (const TUserGroup& row : UserStore->Groups()) {
        const int32_t id = row.ID;
        present.insert(id);
        Tgroup* group = GroupByID(id);
        if (!group) {
            group = new Tgroup;
            Groups.Add(QString::number(id), group);
        }
        group->ID = id;
        group->Name = row.Name;
        group->Description = row.Description;
    }
    for (int i = Groups.Count() - 1; i >= 0; --i) {
        Tgroup* group = Groups.Objects(i);
        if (present.contains(group->ID))
            continue;
        for (const auto& line : Systems)
            line.Object->Groups.removeAll(group);
        delete group;
        Groups.Delete(i);
    }
}

void TUniverse::ReloadOfficeGroups()
{
    QSet<int32_t> present;
    for (const TUserOfficeGroup& row : UserStore->OfficeGroups()) {
        const int32_t id = row.ID;
        present.insert(id);
        TOfficeGroup* group = OfficeGroupByID(id);
        if (!group) {
            group = new TOfficeGroup;
            OfficeGroups.Add(QString::number(id), group);
        }
        group->ID = id;
        group->Name = row.Name;
        group->Color = row.Color;
    }
    for (int i = OfficeGroups.Count() - 1; i >= 0; --i) {
        TOfficeGroup* group = OfficeGroups.Objects(i);
        if (present.contains(group->ID))
            continue;
        if (Stations)
            for (const auto& line : *Stations)
                line.Object->OfficeGroups.removeAll(group);
        delete group;
        OfficeGroups.Delete(i);
    }
}

// ---------------------------------------------------------------- background loading

void TUniverse::StartStationLoader()
{
    if (HostWindow)
        HostWindow->SetStatusText(QStringLiteral("working.."), true);
    StationsLoaded = false;
    StationLoader = std::make_unique<TStationLoader>(this);
    StationLoader->start();
}

void TUniverse::StartJumpLoader()
{
    JumpsLoaded = false;
    JumpLoader = std::make_unique<TJumpLoader>(this);
    JumpLoader->start();
}

bool TUniverse::BuildPathGraph(const std::function<bool()>& Stop)
{
    return PathGraphBuilder ? PathGraphBuilder(Stop) : true;
}

void TUniverse::PublishStations(std::vector<TStation*> Loaded)
{
    Stations = std::make_unique<TObjectList<TStation>>();
    Stations->Reserve(int(Loaded.size()));
    StationIndex.reserve(qsizetype(Loaded.size()));
    for (TStation* station : Loaded) {
        if (station->System)
            station->System->Stations.append(station);
        Stations->Add(QString::number(station->StationID), station);
        if (!StationIndex.contains(station->StationID))
            StationIndex.insert(station->StationID, station);
    }
}

void TUniverse::PublishAgents(std::vector<TAgent*> Loaded)
{
    Agents = std::make_unique<TObjectList<TAgent>>();
    Agents->Reserve(int(Loaded.size()));
    AgentIndex.reserve(qsizetype(Loaded.size()));
    for (TAgent* agent : Loaded) {
        if (agent->System)
            agent->System->Agents.append(agent);
        if (agent->Station)
            agent->Station->Agents.append(agent);
        Agents->Add(QString::number(agent->AgentID), agent);
        if (!AgentIndex.contains(agent->AgentID))
            AgentIndex.insert(agent->AgentID, agent);
    }
}

void TUniverse::ApplyAgentNotes(const std::vector<std::tuple<int32_t, QString, bool>>& Notes)
{
    for (const auto& [id, note, mine] : Notes) {
        if (TAgent* agent = AgentByID(id)) {
            agent->Note = note;
            agent->MyAgent = mine;
        }
    }
}

void TUniverse::AttachJumps(const std::vector<std::pair<TSystem*, TSystem*>>& Jumps)
{
    for (const auto& [from, to] : Jumps)
        from->AddJump(to);
}

void TUniverse::StationsDone()
{
    if (Closing)
        return;
    LoadStationOffices();
    StationsLoaded = true;
    if (JumpsLoaded)
        FinishLoad();
}

void TUniverse::ShowJumpProgress()
{
    if (Closing)
        return;
    if (HostWindow)
        HostWindow->SetStatusText(QStringLiteral("%1 jumps loaded").arg(JumpCount.load()), false);
}

void TUniverse::JumpsDone()
{
    if (Closing)
        return;
    if (HostWindow)
        HostWindow->SetStatusText(QStringLiteral("%1 systems with %2 jumps loaded")
                                      .arg(SystemCount)
                                      .arg(JumpCount.load()),
                                  false);
    JumpsLoaded = true;
    if (StationsLoaded)
        FinishLoad();
}

void TUniverse::FinishLoad()
{
    LoadComplete = true;
    Q_EMIT LoadCompleted();
}

void TUniverse::LoaderFailed(const QString& Loader, const QString& Error)
{
    // The features that wait for the load stay disabled; the log says why.
    if (HostWindow)
        HostWindow->Log(QStringLiteral("%1 failed: %2").arg(Loader, Error));
    Q_EMIT LoadFailed(QStringLiteral("%1 failed: %2").arg(Loader, Error));
}
