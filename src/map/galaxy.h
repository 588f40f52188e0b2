#pragma once
// TGalaxy: the one model object the windows know.  It owns the parts that
// each do one job: the universe (records and their load), the router, the
// map view (projection and viewport), the map input (the mouse) and the
// renderer.  It hands out the parts, never their fields; what changes the
// model's state goes through the operations below, each followed by a
// signal.  The parts' signals are repeated here.
#include "map/mapinput.h"
#include "map/mapoptions.h"
#include "map/maprenderer.h"
#include "map/mapview.h"
#include "model/capitaljumps.h"
#include "model/charactersink.h"
#include "model/galaxyhost.h"
#include "model/intelboard.h"
#include "model/routeplan.h"
#include "model/routeplanner.h"
#include "model/router.h"
#include "model/universe.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>

class TGalaxy : public QObject {
    Q_OBJECT
public:
    // Host receives status texts and log lines (may be null); Surface is the
    // 2D map's drawing surface (may be null for headless use).  ColorsPath is the colour table file
    // ("colors.cfg" in the program folder); it is created with the defaults when missing.
    TGalaxy(TGalaxyHost* Host, TMapSurface* Surface, const QString& ColorsPath,
            QObject* Parent = nullptr);
    ~TGalaxy() override; // waits for the loaders to end

    // --- the parts ---
    TUniverse& Universe() const { return *UniverseModel; }
    TRouter& Router() const { return *RouterModel; }
    TMapView& View() const { return *ViewModel; }
    TMapInput& Input() const { return *InputModel; }
    TMapRenderer& Renderer() const { return *RendererModel; }
    TMapOptions& Options() const { return *OptionsModel; }
    // Where the character tracker puts what it finds.
    TCharacterSink& CharacterSink() const { return *CharacterSinkModel; }
    // The route plan and its planner: the windows and the command-line tool
    // plan through them; the maps follow the planner's route.
    TRoutePlan& Plan() const { return *PlanModel; }
    TRoutePlanner& Planner() const { return *PlannerModel; }
    // Capital jumps: the plan and the range the map shows.
    TCapitalJumps& Jumps() const { return *JumpsModel; }
    // The intel channels' reports: the map draws their rings.
    TIntelBoard& Intel() const { return *IntelModel; }

private:
    // In order of need: each part is made after, and destroyed before, the
    // parts it uses.
    std::unique_ptr<TUniverse> UniverseModel;
    std::unique_ptr<TRouter> RouterModel;
    std::unique_ptr<TMapOptions> OptionsModel;
    std::unique_ptr<TMapView> ViewModel;
    std::unique_ptr<TMapInput> InputModel;
    std::unique_ptr<TMapRenderer> RendererModel;
    std::unique_ptr<TUniverseCharacterSink> CharacterSinkModel;
    std::unique_ptr<TRoutePlan> PlanModel;
    std::unique_ptr<TRoutePlanner> PlannerModel; // ends an optimiser run before the router goes
    std::unique_ptr<TCapitalJumps> JumpsModel;
    std::unique_ptr<TIntelBoard> IntelModel;

public:
    // --- the universe's operations ---
    // Frees and loads the universe again, then shows all of it.
    void Reload();
    void Clear();
    // The station groups as custom.db holds them; the map shows their halos.
    void ReloadOfficeGroups();
    // The colour table's colours into the records; ColorsApplied follows
    // and the map redraws.
    void ApplyColors();

    // --- which regions the map shows ---
    // Shows the regions for which Visible answers true and hides the others;
    // the map redraws and RegionsShown follows when anything changed.
    void ShowRegions(const std::function<bool(const TRegion*)>& Visible);
    void SetRegionVisible(TRegion* Region, bool Visible)
    {
        ShowRegions([&](const TRegion* r) { return r == Region ? Visible : r->Visible; });
    }

    // --- edits of records the windows show; each one is signalled, and the
    // map redraws when it shows what changed ---
    // Region's colour on the map, saved in map.db.  RegionChanged follows
    // even when the file does not take it: the colour then lasts for this
    // run, and false comes back with Error (when given) saying why.
    bool SetRegionColor(TRegion* Region, TColor Color, QString* Error = nullptr);
    // Outlines Region on the map or not; RegionChanged when it changed.
    void SetRegionHighlighted(TRegion* Region, bool Highlighted);
    // A system's note and groups in memory; SystemEdited follows.  The
    // system inspector writes them to custom.db when it moves on.
    void SetSystemNote(TSystem* System, const QString& Note);
    void SetSystemGroups(TSystem* System, const QList<Tgroup*>& Groups);
    // A station's note, which lives in custom.db only: written there, then
    // StationEdited.  Throws when the file does not take it.
    void SetStationNote(TStation* Station, const QString& Note);
    // A station's groups, written to custom.db, then StationEdited; when the
    // file does not take them the station keeps its groups and this throws.
    void SetStationGroups(TStation* Station, const QList<TOfficeGroup*>& Groups);
    // An agent's note and "my agent" mark in memory; AgentEdited follows.
    void SetAgentNote(TAgent* Agent, const QString& Note);
    void SetAgentMine(TAgent* Agent, bool Mine);
    // Shows or hides a tracked character on the map; CharactersChanged
    // follows when it changed.
    void SetCharacterHidden(TCharacterLocation* Character, bool Hidden);
    // Reads the region histograms from Path in place of those in memory;
    // false with Error set when the file could not be read whole (what was
    // read stays).  Notes receives the reader's remarks.
    // RegionCentralReloaded follows either way.
    bool ReloadRegionCentral(const QString& Path, QString* Error, QStringList* Notes);

    // Puts Bridges into the router's graph in place of those there (see
    // ApplyBridges); the map draws them.
    void UseBridges(const std::vector<TJumpBridge>& Bridges);
    // Bridges and wormhole connections together (ApplyTravelEdges); the map
    // draws both and places the wormhole systems they reach.
    void UseTravelEdges(const std::vector<TJumpBridge>& Bridges,
                        const std::vector<TWormholeLink>& Wormholes);

    // --- drawing ---
    // Repaints the whole map into Surface->Canvas(), the kept picture of its
    // static layers included; Redrawn follows. For callers that changed the
    // model's fields themselves: the model's own changes are signalled, and
    // the map follows them. Without a canvas only the zoom bookkeeping is done.
    void Redraw()
    {
        RendererModel->Invalidate();
        RendererModel->Redraw();
    }
    // The surface has a new canvas (its size changed): the map is drawn
    // into it.
    void SurfaceResized() { Redraw(); }

    // An error the user should see; ErrorReported carries it to the windows.
    void ReportError(const QString& Text) { Q_EMIT ErrorReported(Text); }
    TGalaxyHost* Host() const { return HostWindow; }

Q_SIGNALS:
    // Reload started: the load runs until LoadCompleted or LoadFailed.
    void LoadStarted();
    // Both loaders have finished: searches, routes and jumps are available.
    void LoadCompleted();
    // A background loader stopped on an error; the load will not complete.
    void LoadFailed(const QString& Error);
    // The map's back buffer holds a new picture.
    void Redrawn();
    void ErrorReported(const QString& Text);
    // Regions were shown or hidden (ShowRegions).
    void RegionsShown();
    // ShowRoute or ClearRoute changed the shown route.
    void RouteChanged();
    // The edits above.
    void RegionChanged(TRegion* Region);
    void SystemEdited(TSystem* System);
    void StationEdited(TStation* Station);
    void AgentEdited(TAgent* Agent);
    // A character's location or visibility changed.
    void CharactersChanged();
    void RegionCentralReloaded();
    void ColorsApplied();
    // The map input's signals (see TMapInput).
    void SystemSelected(TSystem* System);
    void RegionClicked(TRegion* Region);
    void MouseOverSystem(TSystem* System);
    void ContextMenuRequested(QPoint At);
    void CursorRequested(TMapCursor Cursor);
    void FocusRequested();

private:
    // Every model signal that changes what the map's static layers show drops
    // the renderer's kept picture, before any redraw the change brings.
    void ConnectPictureInvalidation();
    // Paints the map, reusing the kept picture unless a change dropped it.
    void Refresh() { RendererModel->Redraw(); }
    void FinishLoad();
    void ConnectIntel();
    // Fresh intel changed: the router avoids it, the plan's route follows.
    void AvoidFreshIntel();
    void OptionChanged(TMapOption Option);
    // The planner's route is new: frame it (Zoom, with "Zoom to Route" on)
    // or redraw.
    void FollowRoute(bool Zoom);

    TGalaxyHost* HostWindow;
};
