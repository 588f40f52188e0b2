// The universe: construction, destruction, record operations, lookups and
// colours.  Loading is in universe_load.cpp.
#include "model/universe.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "dijkstra/dijkstra.h"
#include "library/errors.h"
#include "library/functions.h"
#include "model/colors.h"
#include "model/loaders.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStringList>

#include <cmath>

namespace {

template <class T, class Id>
T* ScanById(const TObjectList<T>& list, Id T::*field, int32_t id)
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
    QString text = QString::number(Security, 'f', 1);
    if (text == QLatin1String("-0.0"))
        text = QStringLiteral("0.0");
    return text;
}

long double TDims::HalfRangeX() const
{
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

void TSystem::SetThreshold(int32_t Value)
{
    // Below 1 the route search would never end.
    Value = std::max(Value, 1);
    if (ThresholdValue.exchange(Value, std::memory_order_relaxed) != Value && Galaxy)
        ++Galaxy->CostsVersion;
}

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
    : QObject(Parent), HostWindow(Host)
{
    BuildSecurityScale();
    // Colours come before any region: a region without a colour of its own
    // takes the "System" colour.
    Colors = std::make_unique<TColorObj>();
    Colors->LoadColors(ColorsPath);
    ApplyColors();
}

TUniverse::~TUniverse()
{
    Closing = true;
    WaitForLoaders();
    FreeRecords();
}

void TUniverse::WaitForLoaders()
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

void TUniverse::FreeRecords()
{
    if (Agents) {
        FreeObjects(*Agents);
        Agents.reset();
    }
    if (Stations) {
        FreeObjects(*Stations);
        Stations.reset();
    }
    StationIndex.clear();
    AgentIndex.clear();
    RegionIndex.clear();
    ConstellationIndex.clear();
    CorporationIndex.clear();
    OperationIndex.clear();
    FreeObjects(Systems);
    SystemsByID.clear();
    FreeObjects(Regions);
    FreeObjects(Constellations);
    FreeObjects(Groups);
    FreeObjects(OfficeGroups);
    FreeObjects(Factions);
    FreeObjects(Corporations);
    FreeObjects(Divisions);
    FreeObjects(Facilities);
    MarketFacility = nullptr;
    FreeObjects(Operations);
    FreeObjects(ImplantTypes);
    FreeObjects(Implants);
    FreeObjects(CharacterLocations);
    SystemCount = 0;
}

void TUniverse::Clear()
{
    Q_EMIT Clearing();
    FreeRecords();
    CostsVersion++;
}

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
    if (ID <= FirstSystemID - 1)
        throw ECorvaneError("System ID out of bounds");
    const size_t index = size_t(ID - FirstSystemID);
    return index < SystemsByID.size() ? SystemsByID[index] : nullptr;
}

TSystem* TUniverse::FoundSystem(int32_t ID) const
{
    return ID >= FirstSystemID ? SystemByID(ID) : nullptr;
}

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

bool TUniverse::OperationHasService(int32_t OperationID, int32_t ServiceID) const
{
    const TOperation* op = OperationByID(OperationID);
    return op && (op->Services & ServiceID) == ServiceID;
}

QString TUniverse::OperationServiceNames(const TOperation* Operation) const
{
    QStringList names;
    if (Operation)
        for (const auto& line : Facilities)
            if ((Operation->Services & line.Object->ServiceID) == line.Object->ServiceID)
                names << line.Object->Name;
    return names.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- colours

void TUniverse::ApplyColors()
{
    const TColorObj& c = *Colors;
    MapColors.Galaxy = c.GetColor(QStringLiteral("Galaxy"));
    MapColors.Route = c.GetColor(QStringLiteral("Route"));
    MapColors.RouteName = c.GetColor(QStringLiteral("RouteName"));
    MapColors.System = c.GetColor(QStringLiteral("System"));
    MapColors.RegionJump = c.GetColor(QStringLiteral("RegionJump"));
    MapColors.ConstJump = c.GetColor(QStringLiteral("ConstJump"));
    MapColors.SysJump = c.GetColor(QStringLiteral("SysJump"));
    MapColors.Legend1 = c.GetColor(QStringLiteral("Legend1"));
    MapColors.Legend2 = c.GetColor(QStringLiteral("Legend2"));
    MapColors.Block = c.GetColor(QStringLiteral("Block"));
    MapColors.Avoid = c.GetColor(QStringLiteral("Avoid"));
    MapColors.MouseOver = c.GetColor(QStringLiteral("MouseOver"));
    MapColors.Character = c.GetColor(QStringLiteral("Character"));
    MapColors.CharacterText = c.GetColor(QStringLiteral("CharacterText"));
}

void TUniverse::BuildSecurityScale()
{
    SecurityScale = QImage(100, 10, QImage::Format_RGB32);
    QPainter painter(&SecurityScale);
    QLinearGradient gradient(0, 0, 100, 0);
    gradient.setColorAt(0, QColor(255, 0, 0));
    gradient.setColorAt(1, QColor(0, 255, 0));
    painter.fillRect(SecurityScale.rect(), gradient);
}

TColor TUniverse::SecurityColor(double Security) const
{
    // Negative security (null space) reads the reddest column rather than a
    // pixel left of the scale.
    qint64 column = std::isnan(Security) ? 0 : RoundHalfEven(100.0L * Security);
    column = std::clamp<qint64>(column, 0, 99);
    const QRgb rgb = SecurityScale.pixel(int(column), 0);
    return TColor(qRed(rgb)) | (TColor(qGreen(rgb)) << 8) | (TColor(qBlue(rgb)) << 16);
}
