#pragma once
// TGalaxy: the one model object the windows know.  It owns the parts that
// each do one job: the universe (records and their load), the router, the
// map view (projection and viewport), the map input (the mouse) and the
// renderer.  The parts' members the windows use are reachable from here by
// the same names; the parts' signals are repeated here.
#include "map/mapinput.h"
#include "map/mapoptions.h"
#include "map/maprenderer.h"
#include "map/mapview.h"
#include "model/charactersink.h"
#include "model/galaxyhost.h"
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

private:
    // Declared first: constructed before, and destroyed after, the
    // references below and everything that uses them.
    std::unique_ptr<TUniverse> UniverseModel;
    std::unique_ptr<TRouter> RouterModel;
    std::unique_ptr<TMapOptions> OptionsModel;
    std::unique_ptr<TMapView> ViewModel;
    std::unique_ptr<TMapInput> InputModel;
    std::unique_ptr<TMapRenderer> RendererModel;
    std::unique_ptr<TUniverseCharacterSink> CharacterSinkModel;
    std::unique_ptr<TRoutePlan> PlanModel;
    std::unique_ptr<TRoutePlanner> PlannerModel; // ends an optimiser run before the router goes

public:
    // --- the universe's connections, records and load state ---
    TDbConnection*& MapConnection = UniverseModel->MapConnection;
    TUserStore*& UserStore = UniverseModel->UserStore;
    TDims& Dims = UniverseModel->Dims;
    TIntRect& MapExtent = UniverseModel->MapExtent;
    double& MinLuminosity = UniverseModel->MinLuminosity;
    double& MaxLuminosity = UniverseModel->MaxLuminosity;
    TRecordList<TSystem>& Systems = UniverseModel->Systems;
    std::vector<TSystem*>& SystemsByID = UniverseModel->SystemsByID;
    int32_t& SystemCount = UniverseModel->SystemCount;
    TRecordList<TRegion>& Regions = UniverseModel->Regions;
    TRecordList<TConstellation>& Constellations = UniverseModel->Constellations;
    TRecordList<Tgroup>& Groups = UniverseModel->Groups;
    TRecordList<TOfficeGroup>& OfficeGroups = UniverseModel->OfficeGroups;
    TRecordList<TFaction>& Factions = UniverseModel->Factions;
    TRecordList<TCorporation>& Corporations = UniverseModel->Corporations;
    TRecordList<TDivision>& Divisions = UniverseModel->Divisions;
    TRecordList<TFacility>& Facilities = UniverseModel->Facilities;
    TRecordList<TOperation>& Operations = UniverseModel->Operations;
    TRecordList<TImplantType>& ImplantTypes = UniverseModel->ImplantTypes;
    TRecordList<TImplant>& Implants = UniverseModel->Implants;
    TFacility*& MarketFacility = UniverseModel->MarketFacility;
    std::unique_ptr<TRecordList<TStation>>& Stations = UniverseModel->Stations;
    std::unique_ptr<TRecordList<TAgent>>& Agents = UniverseModel->Agents;
    TCharacterLocations& CharacterLocations = UniverseModel->CharacterLocations();
    uint64_t& CostsVersion = UniverseModel->CostsVersion;
    std::atomic<bool>& Closing = UniverseModel->Loader().Closing;
    std::atomic<int32_t>& JumpCount = UniverseModel->Loader().JumpCount;
    bool& JumpsLoaded = UniverseModel->Loader().JumpsLoaded;
    bool& StationsLoaded = UniverseModel->Loader().StationsLoaded;
    bool& LoadComplete = UniverseModel->Loader().LoadComplete;
    TColorObj* const Colors = &UniverseModel->Palette().Colors();
    const TMapColors& MapColors = UniverseModel->Palette().MapColors();

    // --- the universe's operations ---
    // Frees and loads the universe again, then shows all of it.
    void Reload();
    void Clear();
    void LoadThresholds() { UniverseModel->LoadThresholds(); }
    void ReloadGroups() { UniverseModel->ReloadGroups(); }
    // The station groups as custom.db holds them; the map shows their halos.
    void ReloadOfficeGroups();
    TRegion* AddRegion(int32_t ID, const QString& Name, int32_t Color)
    {
        return UniverseModel->AddRegion(ID, Name, Color);
    }
    TConstellation* AddConstellation(int32_t ID, const QString& Name)
    {
        return UniverseModel->AddConstellation(ID, Name);
    }
    TSystem* AddSystem(int32_t ID, const QString& Name, int32_t Threshold, double Luminosity,
                       int32_t FactionID, double Security, int32_t ConstellationID,
                       int32_t RegionID, long double dbX, long double dbZ, long double dbY)
    {
        return UniverseModel->AddSystem(ID, Name, Threshold, Luminosity, FactionID, Security,
                                        ConstellationID, RegionID, dbX, dbZ, dbY);
    }
    int32_t NormalizeCoordinate(int Axis, long double Value) const
    {
        return UniverseModel->NormalizeCoordinate(Axis, Value);
    }
    TSystem* SystemByID(int32_t ID) const { return UniverseModel->SystemByID(ID); }
    TSystem* FindSystemByName(const QString& Name) const
    {
        return UniverseModel->FindSystemByName(Name);
    }
    TRegion* RegionByID(int32_t ID) const { return UniverseModel->RegionByID(ID); }
    TConstellation* ConstellationByID(int32_t ID) const
    {
        return UniverseModel->ConstellationByID(ID);
    }
    Tgroup* GroupByID(int32_t ID) const { return UniverseModel->GroupByID(ID); }
    TOfficeGroup* OfficeGroupByID(int32_t ID) const { return UniverseModel->OfficeGroupByID(ID); }
    TFaction* FactionByID(int32_t ID) const { return UniverseModel->FactionByID(ID); }
    TCorporation* CorporationByID(int32_t ID) const { return UniverseModel->CorporationByID(ID); }
    TImplantType* ImplantTypeByID(int32_t ID) const { return UniverseModel->ImplantTypeByID(ID); }
    TDivision* DivisionByID(int32_t ID) const { return UniverseModel->DivisionByID(ID); }
    TStation* StationByID(int32_t ID) const { return UniverseModel->StationByID(ID); }
    TAgent* AgentByID(int32_t ID) const { return UniverseModel->AgentByID(ID); }
    TOperation* OperationByID(int32_t ID) const { return UniverseModel->OperationByID(ID); }
    bool OperationHasService(int32_t OperationID, int32_t ServiceID) const
    {
        return UniverseModel->OperationHasService(OperationID, ServiceID);
    }
    QString OperationServiceNames(const TOperation* Operation) const
    {
        return UniverseModel->OperationServiceNames(Operation);
    }
    void SetCharacterLocation(const QString& Name, const QString& Target, bool Hidden)
    {
        UniverseModel->CharacterLocations().Set(Name, Target, Hidden);
    }
    TCharacterLocation* CharacterLocationByName(const QString& Name) const
    {
        return UniverseModel->CharacterLocations().ByName(Name);
    }
    void ClearCharacterLocations() { UniverseModel->CharacterLocations().Clear(); }
    // The colour table's colours into the records; ColorsApplied follows
    // and the map redraws.
    void ApplyColors();
    TColor SecurityColor(double Security) const
    {
        return UniverseModel->Palette().SecurityColor(Security);
    }
    void LoaderFailed(const QString& Loader, const QString& Error)
    {
        UniverseModel->Loader().LoaderFailed(Loader, Error);
    }

    // --- the router's state and operations ---
    std::unique_ptr<TDijkstra>& PathFinder = RouterModel->PathFinder;
    // The router's preference; the map option of the same name sets it.
    TSecurityPreference& SecurityPreference = RouterModel->SecurityPreference;
    TObjectList<TSystem>& RoutePath = RouterModel->RoutePath;
    bool& Unreachable = RouterModel->Unreachable;
    std::function<void(int32_t)>& OnOptimizeProgress = RouterModel->OnOptimizeProgress;
    bool& KeepSearches = RouterModel->KeepSearches;
    int64_t& SearchesRun = RouterModel->SearchesRun;
    int32_t EntryCost(const TSystem* System) const { return RouterModel->EntryCost(System); }
    static int SecurityBand(double Security) { return TRouter::SecurityBand(Security); }
    bool FindRoute(TSystem* From, TSystem* To) { return RouterModel->FindRoute(From, To); }
    int32_t RouteLength(TSystem* From, TSystem* To) { return RouterModel->RouteLength(From, To); }
    bool BuildRoute(const TRoute& Stops, TRoute& Path)
    {
        return RouterModel->BuildRoute(Stops, Path);
    }
    bool OptimiseSegment(TRoute& Segment) { return RouterModel->OptimiseSegment(Segment); }
    TRoute OptimiseStops(const TRoute& Plan) { return RouterModel->OptimiseStops(Plan); }
    bool BuildPathGraph(const std::function<bool()>& Stop)
    {
        return RouterModel->BuildPathGraph(Stop);
    }

    TIntRect RouteRect() const { return RouterModel->RouteRect(); }
    // The route the map and the 3D map show (RoutePath, the jumps' OnRoute
    // marks, Unreachable); RouteChanged follows.  The caller redraws or
    // zooms, as it chooses.
    void ShowRoute(const TRoute& Path, bool NotReachable)
    {
        RouterModel->ShowRoute(Path, NotReachable);
    }
    void ClearRoute() { RouterModel->ClearRoute(); }

    // --- view (map projection) ---
    TMapSurface*& Surface = ViewModel->Surface;
    TIntRect& ViewRect = ViewModel->ViewRect;
    const bool& KeepAspect = ViewModel->KeepAspect;
    int32_t& ZoomPercent = ViewModel->ZoomPercent;
    int32_t& SystemDiameter = ViewModel->SystemDiameter;
    TIntRect& SelectionRect = ViewModel->SelectionRect;
    int32_t ScreenX(int32_t MapX) const { return ViewModel->ScreenX(MapX); }
    int32_t ScreenY(int32_t MapY) const { return ViewModel->ScreenY(MapY); }
    int32_t WorldX(int32_t ScreenX) const { return ViewModel->WorldX(ScreenX); }
    int32_t WorldY(int32_t ScreenY) const { return ViewModel->WorldY(ScreenY); }
    void ZoomToRect(TIntRect Rect, double Margin) { ViewModel->ZoomToRect(Rect, Margin); }
    void Pan(int32_t dx, int32_t dy) { ViewModel->Pan(dx, dy); }
    void ZoomAt(int32_t px, int32_t py, double Factor) { ViewModel->ZoomAt(px, py, Factor); }
    int32_t CentreX() const { return ViewModel->CentreX(); }
    int32_t CentreY() const { return ViewModel->CentreY(); }
    void ZoomAboutCentre(double Factor) { ViewModel->ZoomAboutCentre(Factor); }
    void ZoomToSystem(const TSystem* System) { ViewModel->ZoomToSystem(System); }
    void ZoomToRegion(const TRegion* Region) { ViewModel->ZoomToRegion(Region); }
    void CenterOn(const TSystem* System) { ViewModel->CenterOn(System); }
    void ResetView() { ViewModel->ResetView(); }
    TSystem* SystemAt(int32_t sx, int32_t sy) const { return ViewModel->SystemAt(sx, sy); }
    bool IsSystemVisible(const TSystem* System) const { return ViewModel->IsSystemVisible(System); }
    TIntRect ConstellationRect(const TConstellation* Constellation) const
    {
        return ViewModel->ConstellationRect(Constellation);
    }
    TIntRect RegionRect(const TRegion* Region) const { return ViewModel->RegionRect(Region); }
    TRegion* RegionAt(int X, int Y) const { return ViewModel->RegionAt(X, Y); }
    void UpdateZoomPercent() { ViewModel->UpdateZoomPercent(); }
    void NoteSystemDrawn() { ViewModel->NoteSystemDrawn(); }

    // --- map options (set through Options()) ---
    const TMapOptions::TValues& OptionValues = OptionsModel->Values();
    const bool& ShowJumps = OptionValues.ShowJumps;
    const bool& HotTrackSystems = OptionValues.HotTrackSystems;
    const bool& HotTrackRegions = OptionValues.HotTrackRegions;
    const bool& ShowCharacters = OptionValues.ShowCharacters;
    const bool& ShowConstBoxes = OptionValues.ShowConstBoxes;
    const bool& ShowMyStations = OptionValues.ShowMyStations;
    const bool& ShowRouteNames = OptionValues.ShowRouteNames;
    const bool& ZoomToRoute = OptionValues.ZoomToRoute;
    const bool& SmartNames = OptionValues.SmartNames;
    const bool& AlwaysShowNames = OptionValues.AlwaysShowNames;
    const TSystemColorMode& SystemColorMode = OptionValues.SystemColorMode;
    const TJumpColorMode& JumpColorMode = OptionValues.JumpColorMode;
    const bool& ZoomSelectMode = OptionValues.ZoomSelectMode;
    void SetAlwaysShowNames(bool Value); // always, or smart names; redraws

    // --- view state (follows the mouse) ---
    TSystem*& SelectedSystem = InputModel->SelectedSystem;
    TSystem*& HotSystem = InputModel->HotSystem;
    TRegion*& HotRegion = InputModel->HotRegion;
    QPoint& MouseDownPos = InputModel->MouseDownPos;
    QPoint& LastDragPos = InputModel->LastDragPos;
    QPoint& MousePos = InputModel->MousePos;
    bool& Dragging = InputModel->Dragging;
    // Selects System as a click on the map does (SystemSelected follows).
    void SelectSystem(TSystem* System) { InputModel->SelectSystem(System); }
    // Makes System the one the map's popup commands act on, without
    // selecting it on the map (a search window's popup menu does this).
    void SetSelectedSystem(TSystem* System) { InputModel->SelectedSystem = System; }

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

    // --- drawing ---
    // Repaints the whole map into Surface->Canvas(); Redrawn follows.
    // Without a canvas only the zoom bookkeeping is done.
    void Redraw() { RendererModel->Redraw(); }
    // The surface has a new canvas (its size changed): the map is drawn
    // into it.
    void SurfaceResized() { Redraw(); }

    // --- mouse on the map surface; surface pixels ---
    void MapMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
    {
        InputModel->MapMouseDown(Button, Shift, X, Y);
    }
    void MapMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y)
    {
        InputModel->MapMouseMove(Buttons, Shift, X, Y);
    }
    void MapMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y,
                    Qt::MouseButtons Held = Qt::NoButton)
    {
        InputModel->MapMouseUp(Button, Shift, X, Y, Held);
    }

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
    void FinishLoad();
    void OptionChanged(TMapOption Option);
    // The planner's route is new: frame it (Zoom, with "Zoom to Route" on)
    // or redraw.
    void FollowRoute(bool Zoom);

    TGalaxyHost* HostWindow;
};
