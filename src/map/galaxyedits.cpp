// The edits of records that the windows make, each followed by its signal.
#include "map/galaxy.h"

#include "db/userstore.h"
#include "library/errors.h"
#include "model/regioncentralreader.h"
#include "model/wormholes.h"

// Redraw, not Refresh: it drops the renderer's kept picture first, so the map is repainted from
// the router's new bridges rather than from the picture kept before them.
void TGalaxy::UseBridges(const std::vector<TJumpBridge>& Bridges)
{
    ApplyBridges(*RouterModel, Bridges);
    Redraw();
}

void TGalaxy::UseTravelEdges(const std::vector<TJumpBridge>& Bridges,
                             const std::vector<TWormholeLink>& Wormholes)
{
    ApplyTravelEdges(*RouterModel, Bridges, Wormholes);
    Redraw();
}

void TGalaxy::ReloadOfficeGroups()
{
    UniverseModel->ReloadOfficeGroups();
    Redraw();
}

void TGalaxy::ApplyColors()
{
    UniverseModel->Palette().ApplyColors();
    // The signal goes out before Refresh so that any handler dropping the kept picture has done so
    // when the map paints; Refresh alone would reuse that picture.
    Q_EMIT ColorsApplied();
    Refresh();
}

bool TGalaxy::SetRegionColor(TRegion* Region, TColor Color, QString* Error)
{
    if (!Region)
        return false;
    // The colour and the cleared outline are set before the save and stay even when it fails, so
    // the map shows the new colour for this run.
    Region->Color = Color;
    Region->Highlighted = false;
    QString error;
    // With no map connection the save is skipped: Error becomes "no map database", RegionChanged
    // still follows and false comes back.
    if (!Universe().MapConnection) {
        error = QStringLiteral("no map database");
    } else {
        try {
            SaveRegionColor(*Universe().MapConnection, Region->RegionID, Color);
        } catch (const ECorvaneError& e) {
            error = QString::fromStdString(e.what());
        }
    }
    Q_EMIT RegionChanged(Region);
    if (Error)
        *Error = error;
    return error.isEmpty();
}

void TGalaxy::SetRegionHighlighted(TRegion* Region, bool Highlighted)
{
    if (!Region || Region->Highlighted == Highlighted)
        return;
    Region->Highlighted = Highlighted;
    Q_EMIT RegionChanged(Region);
}

void TGalaxy::SetSystemNote(TSystem* System, const QString& Note)
{
    if (!System)
        return;
    System->Note = Note;
    Q_EMIT SystemEdited(System);
}

void TGalaxy::SetSystemGroups(TSystem* System, const QList<Tgroup*>& Groups)
{
    if (!System)
        return;
    System->Groups = Groups;
    Q_EMIT SystemEdited(System);
}

void TGalaxy::SetStationNote(TStation* Station, const QString& Note)
{
    if (!Station)
        return;
    // StationEdited is emitted only when SetNote returns; an exception from it passes straight out
    // of this method.
    Station->SetNote(Note);
    Q_EMIT StationEdited(Station);
}

void TGalaxy::SetStationGroups(TStation* Station, const QList<TOfficeGroup*>& Groups)
{
    if (!Station)
        return;
    // The file is written before the station is touched: a missing store, or a save that throws,
    // leaves Station->OfficeGroups as it was and emits nothing.
    if (!Universe().UserStore)
        throw EUserStoreError("no custom database to save to");
    // IDs are passed in Groups' order; an empty Groups passes an empty list.
    QList<int32_t> ids;
    for (const TOfficeGroup* group : Groups)
        ids << group->ID;
    Universe().UserStore->SaveStationOffices(Station->StationID, ids);
    Station->OfficeGroups = Groups;
    Q_EMIT StationEdited(Station);
}

void TGalaxy::SetAgentNote(TAgent* Agent, const QString& Note)
{
    if (!Agent)
        return;
    Agent->Note = Note;
    Q_EMIT AgentEdited(Agent);
}

void TGalaxy::SetAgentMine(TAgent* Agent, bool Mine)
{
    if (!Agent)
        return;
    Agent->MyAgent = Mine;
    Q_EMIT AgentEdited(Agent);
}

void TGalaxy::SetCharacterHidden(TCharacterLocation* Character, bool Hidden)
{
    UniverseModel->CharacterLocations().SetHidden(Character, Hidden);
}

bool TGalaxy::ReloadRegionCentral(const QString& Path, QString* Error, QStringList* Notes)
{
    // Every system's histograms are emptied first so that the file replaces them; after a partial
    // read, systems the file did not reach stay empty.
    for (const auto& line : Universe().Systems) {
        line.Object->RegionJumps1.clear();
        line.Object->RegionJumps2.clear();
    }
    TRCProcessor reader;
    reader.Universe = UniverseModel.get();
    const bool whole = reader.LoadFile(Path);
    if (Error)
        *Error = reader.Error;
    if (Notes)
        *Notes = reader.Notes;
    // Emitted whether or not the read was whole, since the histograms were cleared either way.
    Q_EMIT RegionCentralReloaded();
    return whole;
}
