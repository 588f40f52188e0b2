// The universe loader: the synchronous load of the universe, the reloads of
// the user's data and the main thread's side of the background loaders.
#include "model/universeloader.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "dijkstra/dijkstra.h"
#include "library/errors.h"
#include "library/functions.h"
#include "model/loaders.h"
#include "model/universe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <cmath>

namespace {

// factionID columns may be empty; empty or not a number reads as -1.
int32_t FactionIdFromText(const TRowReader& Row, int Column)
{
    // Null gives -1; an integer outside int32 gives -1; any other type is read as trimmed text, so
    // " 500001 " gives 500001 and "12x" gives -1.
    switch (Row.Type(Column)) {
    case TDbType::Null: return -1;
    case TDbType::Integer: {
        // As its text would read: beyond int's range it is no number.
        const qint64 id = Row.Int64(Column);
        return id >= INT32_MIN && id <= INT32_MAX ? int32_t(id) : -1;
    }
    default: {
        bool ok = false;
        const int32_t id = Row.Value(Column).toString().trimmed().toInt(&ok);
        return ok ? id : -1;
    }
    }
}

// A column that holds a number to compute with: neither text nor empty, and
// finite (SQLite keeps an overflowing literal such as 1e999 as infinity).
bool FiniteNumber(const TRowReader& Row, int Column, double& Number)
{
    // Only Integer or Float storage counts, so a numeric string is rejected; Number is still
    // written when it is infinite or NaN, but the result is then false.
    const TDbType type = Row.Type(Column);
    if (type != TDbType::Integer && type != TDbType::Float)
        return false;
    Number = Row.Double(Column);
    return std::isfinite(Number);
}

// "1 solar system" / "3 solar systems".
QString Counted(qint64 Count, const QString& One, const QString& Many)
{
    // Count 1 takes One; any other count, 0 included, takes Many: "0 solar systems".
    return QStringLiteral("%1 %2").arg(Count).arg(Count == 1 ? One : Many);
}

// The time since timer started, as FormatDuration writes it; the timer keeps running.
QString Nnsszzz(const QElapsedTimer& timer)
{
    return FormatDuration(timer.elapsed());
}

// Overloads chosen by SyncGroups from the row type; only the fields copied here change on a
// reload.
void FillGroup(Tgroup& Group, const TUserGroup& Row)
{
    Group.ID = Row.ID;
    Group.Name = Row.Name;
    Group.Description = Row.Description;
}

void FillGroup(TOfficeGroup& Group, const TUserOfficeGroup& Row)
{
    Group.ID = Row.ID;
    Group.Name = Row.Name;
    Group.Color = Row.Color;
}

// Brings List to Rows (by ID): a group keeps its record, and the pointers to
// it, when it changes; a new group is added at the end; a group gone from
// Rows is detached from its members (Detach) and freed.
template <class TGroup, class TRow, class TDetach>
void SyncGroups(TRecordList<TGroup>& List, const std::vector<TRow>& Rows, TDetach Detach)
{
    // Each row searches List linearly, so the cost is rows times groups; a duplicate id in Rows
    // refills the same record, the last row winning.
    QSet<int32_t> present;
    for (const TRow& row : Rows) {
        present.insert(row.ID);
        TGroup* group = nullptr;
        for (const auto& line : List)
            if (line.Object->ID == row.ID) {
                group = line.Object;
                break;
            }
        if (!group) {
            auto added = std::make_unique<TGroup>();
            group = added.get();
            List.Add(QString::number(row.ID), std::move(added));
        }
        FillGroup(*group, row);
    }
    // Walking backwards keeps the indexes still to visit valid when Delete removes one. Detach
    // runs before Delete so members stop pointing at the record before the list drops it.
    for (int i = List.Count() - 1; i >= 0; --i) {
        const TGroup* group = List.Objects(i);
        if (present.contains(group->ID))
            continue;
        Detach(group);
        List.Delete(i);
    }
}

} // namespace

TUniverseLoader::TUniverseLoader(TUniverse& Universe, TGalaxyHost* Host, QObject* Parent)
    : QObject(Parent), Records(Universe), HostWindow(Host)
{}

// Closing is set before waiting so completion handlers that still run afterwards return at once
// instead of touching the records.
TUniverseLoader::~TUniverseLoader()
{
    Closing = true;
    WaitForLoaders();
}

// Null loaders, as before the first load, are skipped; the unique_ptrs are kept, so a stopped
// loader's object lives until the next start replaces it.
void TUniverseLoader::WaitForLoaders()
{
    // A stopped loader gives up the hand-over it waits for, so these waits
    // end without the main thread running its event loop.
    for (TLoaderThread* loader : {static_cast<TLoaderThread*>(StationLoader.get()),
                                  static_cast<TLoaderThread*>(JumpLoader.get())}) {
        if (loader) {
            loader->Stop();
            loader->wait();
        }
    }
}

// LoadStarted goes out before Clear and its Clearing signal; the synchronous steps finish before
// Reload returns, only stations and jumps completing later.
void TUniverseLoader::Reload()
{
    // Loaders of an earlier load still read the records about to be freed:
    // they are stopped, and their hand-overs dropped, first.
    WaitForLoaders();
    LoadComplete = false;
    Q_EMIT LoadStarted();
    Records.Clear();
    LoadUniverse();
}

// Shows Status, runs Step through the member pointer and logs LogFormat with %1 replaced by the
// elapsed time; a Step that throws skips the log line.
void TUniverseLoader::TimedStep(const QString& Status, const QString& LogFormat,
                                void (TUniverseLoader::*Step)())
{
    if (HostWindow)
        HostWindow->SetStatusText(Status, true);
    QElapsedTimer timer;
    timer.start();
    (this->*Step)();
    if (HostWindow)
        HostWindow->Log(LogFormat.arg(Nnsszzz(timer)));
}

// The order carries dependencies: corporations look up factions, implant offers look up
// corporations, constellations look up regions and factions, and systems need regions and
// constellations. The background loaders start only after every system exists.
void TUniverseLoader::LoadUniverse()
{
    TimedStep(QStringLiteral("loading groups.."), QStringLiteral("load groups took %1"),
              &TUniverseLoader::LoadGroups);
    // Office groups load without a status text or timing line.
    LoadOfficeGroups();
    TimedStep(QStringLiteral("loading factions.."), QStringLiteral("load factions took %1"),
              &TUniverseLoader::LoadFactions);
    TimedStep(QStringLiteral("loading corporations.."), QStringLiteral("load corporations took %1"),
              &TUniverseLoader::LoadCorporations);
    TimedStep(QStringLiteral("loading divisions.."), QStringLiteral("load divisions took %1"),
              &TUniverseLoader::LoadDivisions);
    TimedStep(QStringLiteral("loading facilities.."), QStringLiteral("load facilities took %1"),
              &TUniverseLoader::LoadFacilities);
    TimedStep(QStringLiteral("loading operations.."), QStringLiteral("load operations took %1"),
              &TUniverseLoader::LoadOperations);
    TimedStep(QStringLiteral("loading implants.."), QStringLiteral("load implants took %1"),
              &TUniverseLoader::LoadImplants);
    TimedStep(QStringLiteral("loading regions.."), QStringLiteral("load regions took %1"),
              &TUniverseLoader::LoadRegions);
    TimedStep(QStringLiteral("loading constellations.."),
              QStringLiteral("load constellations took %1"), &TUniverseLoader::LoadConstellations);
    TimedStep(QStringLiteral("loading systems.."), QStringLiteral("load systems took %1"),
              &TUniverseLoader::LoadSystems);
    if (HostWindow)
        HostWindow->SetStatusText(QStringLiteral("working.."), false);
    // Stations and jumps load at the same time; whichever finishes second completes the load (see
    // StationsDone and JumpsDone).
    StartStationLoader();
    StartJumpLoader();
}

// Appends without clearing: Groups is empty here because Reload cleared every record before
// LoadUniverse.
void TUniverseLoader::LoadGroups()
{
    for (const TUserGroup& row : Records.UserStore->Groups()) {
        auto group = std::make_unique<Tgroup>();
        FillGroup(*group, row);
        Records.Groups.Add(QString::number(row.ID), std::move(group));
    }
}

void TUniverseLoader::LoadOfficeGroups()
{
    for (const TUserOfficeGroup& row : Records.UserStore->OfficeGroups()) {
        auto group = std::make_unique<TOfficeGroup>();
        FillGroup(*group, row);
        Records.OfficeGroups.Add(QString::number(row.ID), std::move(group));
    }
}

// Each entry's text is "id=name"; FactionByID scans these records in this order.
void TUniverseLoader::LoadFactions()
{
    Records.Factions.Clear();
    TRowReader q(*Records.MapConnection,
                 QStringLiteral("select factionID, factionName from factions"));
    while (q.Next()) {
        auto faction = std::make_unique<TFaction>();
        faction->FactionID = q.Int(0);
        faction->Name = q.Text(1);
        const QString text = QStringLiteral("%1=%2").arg(faction->FactionID).arg(faction->Name);
        Records.Factions.Add(text, std::move(faction));
    }
}

// Corporations are keyed by name and sorted case-insensitively; the "unknown" record with id -1 is
// added after the sort, so it stays last. The index is rebuilt after sorting and keeps, for a
// duplicate id, the first corporation in sorted order.
void TUniverseLoader::LoadCorporations()
{
    Records.Corporations.Clear();
    Records.CorporationIndex.clear();
    TRowReader q(*Records.MapConnection,
                 QStringLiteral("select corporationID, corporationName from corporations"));
    while (q.Next()) {
        auto corp = std::make_unique<TCorporation>();
        corp->CorporationID = q.Int(0);
        corp->Name = q.Text(1);
        const QString text = corp->Name;
        Records.Corporations.Add(text, std::move(corp));
    }
    Records.Corporations.SortCaseInsensitive();
    auto unknown = std::make_unique<TCorporation>();
    unknown->CorporationID = -1;
    unknown->Name = QStringLiteral("unknown");
    const QString unknownText = QStringLiteral("%1=%2").arg(-1).arg(unknown->Name);
    Records.Corporations.Add(unknownText, std::move(unknown));
    Records.CorporationIndex.clear();
    for (const auto& line : Records.Corporations)
        if (!Records.CorporationIndex.contains(line.Object->CorporationID))
            Records.CorporationIndex.insert(line.Object->CorporationID, line.Object);

    // Each corporation's faction is that of its first row (in row order), read
    // in one pass instead of a statement per corporation.
    QHash<int32_t, int32_t> factionOf;
    factionOf.reserve(Records.Corporations.Count());
    TRowReader faction(*Records.MapConnection,
                       QStringLiteral("select CorporationID, FactionID from "
                                      "factionCorporations order by rowid"));
    while (faction.Next()) {
        const int32_t corporation = faction.Int(0);
        if (!factionOf.contains(corporation))
            factionOf.insert(corporation, faction.Int(1));
    }
    for (const auto& line : Records.Corporations) {
        const auto found = factionOf.constFind(line.Object->CorporationID);
        // A corporation with no row, or whose faction id has no record, gets a null Faction; that
        // includes the unknown record unless a row names -1.
        line.Object->Faction = found == factionOf.cend() ? nullptr : Records.FactionByID(*found);
    }
}

void TUniverseLoader::LoadDivisions()
{
    Records.Divisions.Clear();
    TRowReader q(*Records.MapConnection,
                 QStringLiteral("select DivisionID, DivisionName from divisions"));
    while (q.Next()) {
        auto division = std::make_unique<TDivision>();
        division->DivisionID = q.Int(0);
        division->Name = q.Text(1);
        const QString text = QStringLiteral("%1=%2").arg(division->DivisionID).arg(division->Name);
        Records.Divisions.Add(text, std::move(division));
    }
}

// The market service is found by name, case-insensitively ("Market" or "MARKET"); when several
// match, the last one read is kept. HasMarket depends on it.
void TUniverseLoader::LoadFacilities()
{
    Records.Facilities.Clear();
    Records.MarketFacility = nullptr;
    TRowReader q(*Records.MapConnection,
                 QStringLiteral("select serviceID, serviceName from stationServices"));
    while (q.Next()) {
        auto facility = std::make_unique<TFacility>();
        facility->ServiceID = q.Int(0);
        facility->Name = q.Text(1);
        if (facility->Name.toLower() == QLatin1String("market"))
            Records.MarketFacility = facility.get();
        const QString text = QStringLiteral("%1=%2").arg(facility->ServiceID).arg(facility->Name);
        Records.Facilities.Add(text, std::move(facility));
    }
}

// sum(serviceID) forms the bit set: rows 1, 4 and 16 give 21. The sum equals the bitwise OR only
// when an operation's rows hold distinct single-bit ids. The index keeps the first record of an
// id.
void TUniverseLoader::LoadOperations()
{
    Records.Operations.Clear();
    Records.OperationIndex.clear();
    TRowReader q(*Records.MapConnection,
                 QStringLiteral("select operationID, sum(serviceID) from "
                                "stationOperationServices group by operationID"));
    while (q.Next()) {
        auto op = std::make_unique<TOperation>();
        op->OperationID = q.Int(0);
        op->Services = q.Int(1);
        if (!Records.OperationIndex.contains(op->OperationID))
            Records.OperationIndex.insert(op->OperationID, op.get());
        const QString text = QString::number(op->OperationID);
        Records.Operations.Add(text, std::move(op));
    }
}

// Needs corporations loaded first. Offers naming an implant id with no type are skipped; each kept
// offer adds one to its type's OfferCount, and an unknown corporation id leaves Corporation null.
void TUniverseLoader::LoadImplants()
{
    Records.ImplantTypes.Clear();
    TRowReader q(*Records.MapConnection,
                 QStringLiteral("select implantID, implantName, attribute, bonus from implants"));
    while (q.Next()) {
        auto type = std::make_unique<TImplantType>();
        type->ImplantID = q.Int(0);
        type->Name = q.Text(1);
        type->Attribute = q.Text(2);
        type->Bonus = q.Int(3);
        const QString text = type->Name;
        Records.ImplantTypes.Add(text, std::move(type));
    }
    Records.Implants.Clear();
    TRowReader offers(
        *Records.MapConnection,
        QStringLiteral("select corporationID, implantID, agentLevel from corporationimplants"));
    while (offers.Next()) {
        TImplantType* type = Records.ImplantTypeByID(offers.Int(1));
        if (!type)
            continue;
        ++type->OfferCount;
        auto implant = std::make_unique<TImplant>();
        implant->ImplantType = type;
        implant->Corporation = Records.CorporationByID(offers.Int(0));
        implant->AgentLevel = offers.Int(2);
        Records.Implants.Add(QString(), std::move(implant));
    }
}

// AddRegion gives a region with colour 0 or less the palette's System colour; the palette exists
// from construction on.
void TUniverseLoader::LoadRegions()
{
    TRowReader q(*Records.MapConnection,
                 QStringLiteral("select regionID, regionName, color from regions"));
    while (q.Next())
        Records.AddRegion(q.Int(0), q.Text(1), q.Int(2));
}

// Coordinates stay in database order; a constellation whose region id has no record is kept with a
// null Region. FactionName is taken from Factions.Values with the id as text, and only for ids 0
// or above.
void TUniverseLoader::LoadConstellations()
{
    TRowReader q(*Records.MapConnection,
                 QStringLiteral("select constellationID, constellationName, X, Y, Z, "
                                "regionID, factionID from constellations"));
    while (q.Next()) {
        TConstellation* c = Records.AddConstellation(q.Int(0), q.Text(1));
        c->X = q.Double(2);
        c->Y = q.Double(3);
        c->Z = q.Double(4);
        c->Region = Records.RegionByID(q.Int(5));
        if (c->Region)
            c->Region->Constellations.append(c);
        c->FactionID = FactionIdFromText(q, 6);
        if (c->FactionID >= 0)
            c->FactionName = Records.Factions.Values(QString::number(c->FactionID));
    }
}

// The extents are read first: they size SystemsByID and set the Dims bounds that AddSystem's
// normalisation uses, so they must be in place before any system is added.
void TUniverseLoader::LoadSystems()
{
    qint64 soundRows = 0; // what the lists are reserved for
    TRowReader extents(*Records.MapConnection, QString::fromLatin1(SystemExtentsSql));
    if (extents.Next()) {
        Records.Dims.MinX = extents.Double(0);
        Records.Dims.MaxX = extents.Double(1);
        Records.Dims.MinZ = extents.Double(4);
        Records.Dims.MaxZ = extents.Double(5);
        Records.Dims.MinY = extents.Double(2);
        Records.Dims.MaxY = extents.Double(3);
        Records.MinLuminosity = extents.Double(7);
        Records.MaxLuminosity = extents.Double(8);
        // An empty table gives no maximum: no slots at all.
        const qint64 slotCount = extents.IsNull(6) ? 0 : extents.Int64(6) - FirstSystemID + 1;
        Records.SystemsByID.assign(size_t(std::max<qint64>(slotCount, 0)), nullptr);
        // Used only to reserve the lists, so it is clamped to the slot count and never negative.
        soundRows = std::clamp<qint64>(extents.Int64(10), 0, qint64(Records.SystemsByID.size()));
    }

    QElapsedTimer timer;
    timer.start();
    TRowReader q(
        *Records.MapConnection,
        QStringLiteral(
            "select SYS.solarSystemID, SYS.constellationID, SYS.X, SYS.y, SYS.Z, REG.color, "
            "SYS.solarSystemName, REG.regionID, REG.regionName, SYS.security, SYS.factionID, "
            "SYS.luminosity from solarsystems SYS, regions REG where SYS.regionID = REG.regionID"));
    if (HostWindow)
        HostWindow->Log(QStringLiteral(" >system query took %1").arg(Nnsszzz(timer)));

    // Inverted bounds, so the first on-map system sets all four sides through AddSystem's min and
    // max.
    Records.MapExtent = TIntRect{2147483647, 2147483647, -2147483647, -2147483647};
    timer.start();
    Records.Systems.Reserve(int(soundRows));
    // Rows the load cannot use are skipped and counted, by reason, for one
    // line in the log each: what is sound still loads.
    qint64 outside = 0, notNumbers = 0, noConstellation = 0, sameName = 0;
    QHash<QString, int> names;
    names.reserve(soundRows);
    QString firstSameName;
    // Every check runs before AddSystem so no row can make it throw: the id must be an integer or
    // integer text in range, the numbers finite, the slot inside the table and the constellation
    // known. The region needs no check since the join yields only rows whose region is in the
    // regions table.
    while (q.Next()) {
        bool isInteger = q.Type(0) == TDbType::Integer;
        const qint64 id = isInteger ? q.Int64(0) : q.Value(0).toLongLong(&isInteger);
        if (!isInteger || id < FirstSystemID || id > LastSystemID) {
            ++outside;
            continue;
        }
        double x, y, z, security, luminosity;
        if (!FiniteNumber(q, 2, x) || !FiniteNumber(q, 3, y) || !FiniteNumber(q, 4, z) ||
            !FiniteNumber(q, 9, security) || !FiniteNumber(q, 11, luminosity) ||
            size_t(id - FirstSystemID) >= Records.SystemsByID.size()) {
            ++notNumbers;
            continue;
        }
        if (!Records.ConstellationByID(q.Int(1))) {
            ++noConstellation;
            continue;
        }
        const QString name = q.Text(6);
        // names counts each name; the second and later uses count as same-name, and the first
        // repeated name is kept for the log: "A", "B", "A", "B" give 2 and "A".
        if (names[name]++ > 0 && ++sameName == 1)
            firstSameName = name;
        // Passed as x, z, y to match AddSystem's dbX, dbZ, dbY; every system starts at threshold
        // 1.
        Records.AddSystem(int32_t(id), name, 1, luminosity, FactionIdFromText(q, 10), security,
                          q.Int(1), q.Int(7), x, z, y);
    }
    // One log line per reason, and only when that count is not zero.
    if (HostWindow) {
        const QString file = QDir::toNativeSeparators(Records.MapConnection->Path());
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

    // Unknown systems and groups are skipped; FoundSystem gives null rather than throwing for ids
    // below the first system. Groups must be loaded, which LoadUniverse does first.
    for (const TUserMember& row : Records.UserStore->SystemGroups()) {
        TSystem* system = Records.FoundSystem(row.ID);
        Tgroup* group = system ? Records.GroupByID(row.GroupID) : nullptr;
        if (group)
            system->Groups.append(group);
    }
    for (const TUserNote& row : Records.UserStore->SystemNotes())
        if (TSystem* system = Records.FoundSystem(row.ID))
            system->Note = row.Text;
    if (HostWindow)
        HostWindow->Log(QStringLiteral(" >system process took %1").arg(Nnsszzz(timer)));
}

// Runs from StationsDone, once the stations are published; before that StationByID finds nothing.
void TUniverseLoader::LoadStationOffices()
{
    for (const TUserMember& row : Records.UserStore->StationOffices()) {
        TStation* station = Records.StationByID(row.ID);
        TOfficeGroup* group = station ? Records.OfficeGroupByID(row.GroupID) : nullptr;
        if (group)
            station->OfficeGroups.append(group);
    }
}

// Every system is reset to 1, then system exclusions apply, then each excluded region raises its
// systems to the larger of the two: system 5 with region 10 gives 10, system 50 with region 10
// keeps 50. Each change bumps CostsVersion through SetThreshold.
void TUniverseLoader::LoadThresholds()
{
    // Read first: a file that cannot be read leaves the thresholds as they were.
    const std::vector<TUserExclusion> rows = Records.UserStore->Exclusions();
    const std::vector<TUserRegionExclusion> regionRows = Records.UserStore->RegionExclusions();
    for (const auto& line : Records.Systems)
        line.Object->SetThreshold(1);
    for (const TUserExclusion& row : rows)
        if (TSystem* system = Records.FoundSystem(row.SystemID))
            // A threshold below 1 would make the route search run forever.
            system->SetThreshold(std::max(row.Threshold, 1));
    // An excluded region counts for each of its systems; a system of its
    // own excluded harder keeps its own threshold.
    QHash<int32_t, int32_t> regionThresholds;
    // insert overwrites, so for a region listed twice the last row wins.
    for (const TUserRegionExclusion& row : regionRows)
        regionThresholds.insert(row.RegionID, std::max(row.Threshold, 1));
    if (!regionThresholds.isEmpty())
        for (const auto& line : Records.Systems) {
            TSystem* system = line.Object;
            if (system->Region && regionThresholds.contains(system->Region->RegionID))
                system->SetThreshold(std::max(system->Threshold(),
                                              regionThresholds.value(system->Region->RegionID)));
        }
}

void TUniverseLoader::ReloadGroups()
{
    // Detaching walks every system once per removed group.
    SyncGroups(Records.Groups, Records.UserStore->Groups(), [this](const Tgroup* Gone) {
        for (const auto& line : Records.Systems)
            line.Object->Groups.removeAll(Gone);
    });
}

void TUniverseLoader::ReloadOfficeGroups()
{
    SyncGroups(Records.OfficeGroups, Records.UserStore->OfficeGroups(),
               [this](const TOfficeGroup* Gone) {
                   // Stations is null until the station loader publishes, and then no station can
                   // hold a group to detach.
                   if (Records.Stations)
                       for (const auto& line : *Records.Stations)
                           line.Object->OfficeGroups.removeAll(Gone);
               });
}

// ---------------------------------------------------------------- background loading

void TUniverseLoader::StartStationLoader()
{
    // Reload has already stopped and waited for any previous loader, so replacing the unique_ptr
    // here frees a finished thread object.
    if (HostWindow)
        HostWindow->SetStatusText(QStringLiteral("working.."), true);
    StationsLoaded = false;
    StationLoader = std::make_unique<TStationLoader>(this);
    StationLoader->start();
}

void TUniverseLoader::StartJumpLoader()
{
    JumpsLoaded = false;
    JumpLoader = std::make_unique<TJumpLoader>(this);
    JumpLoader->start();
}

bool TUniverseLoader::BuildPathGraph(const std::function<bool()>& Stop)
{
    // Without a builder set, the graph counts as built; Stop is passed to the builder unchanged.
    return PathGraphBuilder ? PathGraphBuilder(Stop) : true;
}

void TUniverseLoader::ApplyAgentNotes(const std::vector<std::tuple<int32_t, QString, bool>>& Notes)
{
    // Ids with no agent are skipped; a repeated id leaves the last note and flag.
    for (const auto& [id, note, mine] : Notes) {
        if (TAgent* agent = Records.AgentByID(id)) {
            agent->Note = note;
            agent->MyAgent = mine;
        }
    }
}

void TUniverseLoader::AttachJumps(const std::vector<std::pair<TSystem*, TSystem*>>& Jumps)
{
    // Both pointers must name live systems; nothing checks for duplicates, so a pair given twice
    // adds two jumps.
    for (const auto& [from, to] : Jumps)
        from->AddJump(to);
}

void TUniverseLoader::StationsDone()
{
    // Closing is set by the destructor; a late hand-over then does nothing.
    if (Closing)
        return;
    LoadStationOffices();
    StationsLoaded = true;
    // Whichever of StationsDone and JumpsDone runs second sees the other flag set and finishes the
    // load, so LoadCompleted is emitted once per load.
    if (JumpsLoaded)
        FinishLoad();
}

void TUniverseLoader::ShowJumpProgress()
{
    if (Closing)
        return;
    if (HostWindow)
        HostWindow->SetStatusText(QStringLiteral("%1 jumps loaded").arg(JumpCount.load()), false);
}

void TUniverseLoader::JumpsDone()
{
    if (Closing)
        return;
    if (HostWindow)
        HostWindow->SetStatusText(QStringLiteral("%1 systems with %2 jumps loaded")
                                      .arg(Records.SystemCount)
                                      .arg(JumpCount.load()),
                                  false);
    JumpsLoaded = true;
    if (StationsLoaded)
        FinishLoad();
}

void TUniverseLoader::FinishLoad()
{
    LoadComplete = true;
    Q_EMIT LoadCompleted();
}

// LoadComplete stays false, and the same text goes both to the log and to LoadFailed.
void TUniverseLoader::LoaderFailed(const QString& Loader, const QString& Error)
{
    // The features that wait for the load stay disabled; the log says why.
    if (HostWindow)
        HostWindow->Log(QStringLiteral("%1 failed: %2").arg(Loader, Error));
    Q_EMIT LoadFailed(QStringLiteral("%1 failed: %2").arg(Loader, Error));
}
