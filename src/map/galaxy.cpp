// The owner of the model's parts: builds them, wires their signals together
// and runs the operations that span more than one of them.
#include "map/galaxy.h"

#include "dijkstra/dijkstra.h"

TGalaxy::TGalaxy(TGalaxyHost* Host, TMapSurface* MapSurface, const QString& ColorsPath,
                 QObject* Parent)
    : QObject(Parent), UniverseModel(std::make_unique<TUniverse>(Host, ColorsPath)),
      RouterModel(std::make_unique<TRouter>(*UniverseModel)),
      OptionsModel(std::make_unique<TMapOptions>()),
      ViewModel(std::make_unique<TMapView>(*UniverseModel, MapSurface)),
      InputModel(std::make_unique<TMapInput>(*UniverseModel, *ViewModel, OptionsModel->Values())),
      RendererModel(std::make_unique<TMapRenderer>(*UniverseModel, *RouterModel, *ViewModel,
                                                   *InputModel, OptionsModel->Values())),
      CharacterSinkModel(std::make_unique<TUniverseCharacterSink>(*UniverseModel)),
      PlanModel(std::make_unique<TRoutePlan>()),
      PlannerModel(std::make_unique<TRoutePlanner>(*RouterModel, *PlanModel)),
      JumpsModel(std::make_unique<TCapitalJumps>(*UniverseModel)),
      IntelModel(std::make_unique<TIntelBoard>(*UniverseModel)), HostWindow(Host)
{
    ConnectPictureInvalidation();
    ConnectIntel();
    TUniverse* universe = UniverseModel.get();
    TUniverseLoader* loader = &universe->Loader();
    loader->SetPathGraphBuilder(
        [this](const std::function<bool()>& Stop) { return RouterModel->BuildPathGraph(Stop); });
    connect(loader, &TUniverseLoader::LoadStarted, this, &TGalaxy::LoadStarted);
    connect(universe, &TUniverse::Clearing, this, [this] {
        RouterModel->Reset();
        InputModel->Forget();
        JumpsModel->Forget();
    });
    connect(loader, &TUniverseLoader::LoadCompleted, this, &TGalaxy::FinishLoad);
    connect(loader, &TUniverseLoader::LoadFailed, this, &TGalaxy::LoadFailed);
    TCharacterLocations* characters = &universe->CharacterLocations();
    connect(characters, &TCharacterLocations::Changed, this, &TGalaxy::Refresh);
    connect(characters, &TCharacterLocations::Changed, this, &TGalaxy::CharactersChanged);
    // What the map shows of the records the windows edit.
    connect(this, &TGalaxy::RegionChanged, this, &TGalaxy::Refresh);
    connect(this, &TGalaxy::StationEdited, this, &TGalaxy::Refresh);
    connect(RouterModel.get(), &TRouter::ErrorReported, this, &TGalaxy::ErrorReported);
    connect(RouterModel.get(), &TRouter::RouteShown, this, &TGalaxy::RouteChanged);
    // Avoided and blocked systems are marked on the map.
    connect(RouterModel.get(), &TRouter::ExclusionsChanged, this, &TGalaxy::Redraw);
    connect(PlannerModel.get(), &TRoutePlanner::RouteChanged, this, &TGalaxy::FollowRoute);
    connect(PlannerModel.get(), &TRoutePlanner::ErrorReported, this, &TGalaxy::ErrorReported);
    connect(ViewModel.get(), &TMapView::Changed, this, &TGalaxy::Refresh);
    RendererModel->SetCapitalJumps(JumpsModel.get());
    connect(JumpsModel.get(), &TCapitalJumps::Changed, this, &TGalaxy::Redraw);
    connect(RendererModel.get(), &TMapRenderer::Redrawn, this, &TGalaxy::Redrawn);

    RouterModel->SecurityPreference = Options().Values().SecurityPreference;
    ViewModel->KeepAspect = Options().Values().KeepAspect;
    connect(OptionsModel.get(), &TMapOptions::Changed, this, &TGalaxy::OptionChanged);

    TMapInput* input = InputModel.get();
    connect(input, &TMapInput::OverlayChanged, this, &TGalaxy::Refresh);
    connect(input, &TMapInput::RedrawNeeded, this, &TGalaxy::Redraw);
    connect(input, &TMapInput::SystemSelected, this, &TGalaxy::SystemSelected);
    connect(input, &TMapInput::RegionClicked, this, &TGalaxy::RegionClicked);
    connect(input, &TMapInput::MouseOverSystem, this, &TGalaxy::MouseOverSystem);
    connect(input, &TMapInput::ContextMenuRequested, this, &TGalaxy::ContextMenuRequested);
    connect(input, &TMapInput::CursorRequested, this, &TGalaxy::CursorRequested);
    connect(input, &TMapInput::FocusRequested, this, &TGalaxy::FocusRequested);
}

void TGalaxy::ConnectPictureInvalidation()
{
    TMapRenderer* renderer = RendererModel.get();
    const auto drop = [renderer] { renderer->Invalidate(); };
    // The view, the options and the colours.
    connect(ViewModel.get(), &TMapView::Changed, renderer, drop);
    connect(OptionsModel.get(), &TMapOptions::Changed, renderer, drop);
    connect(this, &TGalaxy::ColorsApplied, renderer, drop);
    // The route.
    connect(RouterModel.get(), &TRouter::RouteShown, renderer, drop);
    connect(PlannerModel.get(), &TRoutePlanner::RouteChanged, renderer, drop);
    // The data: the universe, its records and the characters.
    connect(UniverseModel.get(), &TUniverse::Clearing, renderer, drop);
    connect(&UniverseModel->Loader(), &TUniverseLoader::LoadCompleted, renderer, drop);
    connect(&UniverseModel->CharacterLocations(), &TCharacterLocations::Changed, renderer, drop);
    connect(this, &TGalaxy::RegionsShown, renderer, drop);
    connect(this, &TGalaxy::RegionChanged, renderer, drop);
    connect(this, &TGalaxy::SystemEdited, renderer, drop);
    connect(this, &TGalaxy::StationEdited, renderer, drop);
}

TGalaxy::~TGalaxy()
{
    // The jump loader may be building the router's graph: it ends first.
    UniverseModel->Loader().Closing = true;
    UniverseModel->Loader().WaitForLoaders();
}

void TGalaxy::ConnectIntel()
{
    TIntelBoard* intel = IntelModel.get();
    RendererModel->SetIntel(intel);
    connect(UniverseModel.get(), &TUniverse::Clearing, intel, &TIntelBoard::Clear);
    connect(&UniverseModel->Loader(), &TUniverseLoader::LoadCompleted, intel,
            &TIntelBoard::UniverseLoaded);
    // The rings fade with time and follow the reports; they are painted
    // over the kept picture, which they leave as it is.
    connect(intel, &TIntelBoard::ReportsChanged, this, &TGalaxy::Refresh);
    connect(intel, &TIntelBoard::OptionsChanged, this, &TGalaxy::Refresh);
    connect(intel, &TIntelBoard::Aged, this, &TGalaxy::Refresh);
    connect(intel, &TIntelBoard::AvoidedChanged, this, &TGalaxy::AvoidFreshIntel);
}

void TGalaxy::AvoidFreshIntel()
{
    const QSet<const TSystem*> before = RouterModel->TemporarilyAvoided();
    const QSet<const TSystem*> now = IntelModel->Avoided();
    RouterModel->SetTemporarilyAvoided(now);
    if (PlanModel->Count() < 2 || !RouterModel->PathFinder)
        return;
    // The route changes when a system on it is newly reported, or when one
    // that was avoided may be taken again.
    QStringList reported;
    for (const auto& line : RouterModel->RoutePath)
        if (now.contains(line.Object) && !before.contains(line.Object))
            reported << line.Object->Name;
    if (reported.isEmpty() && (before - now).isEmpty())
        return;
    PlannerModel->Recalculate();
    if (HostWindow && !reported.isEmpty())
        HostWindow->SetStatusText(QStringLiteral("route recalculated: avoiding %1, reported in the "
                                                 "last %2 minutes")
                                      .arg(reported.join(QStringLiteral(", ")))
                                      .arg(IntelModel->Options().AvoidMinutes),
                                  false);
}

void TGalaxy::FollowRoute(bool Zoom)
{
    if (Zoom && Options().Values().ZoomToRoute) {
        const TIntRect r = Router().RouteRect();
        // A route along one map axis has no area to zoom to: the view stays
        // and the map is only redrawn.
        if (r.Right > r.Left && r.Bottom > r.Top) {
            View().ZoomToRect(r, 0.05);
            return;
        }
    }
    Refresh();
}

void TGalaxy::Clear()
{
    UniverseModel->Clear();
}

void TGalaxy::Reload()
{
    UniverseModel->Reload();
    View().ZoomToRect(Universe().MapExtent, 0.05);
}

void TGalaxy::ShowRegions(const std::function<bool(const TRegion*)>& Visible)
{
    bool changed = false;
    for (const auto& line : Universe().Regions) {
        const bool show = Visible(line.Object);
        changed |= line.Object->Visible != show;
        line.Object->Visible = show;
    }
    if (!changed)
        return;
    Redraw();
    Q_EMIT RegionsShown();
}

void TGalaxy::OptionChanged(TMapOption Option)
{
    // The router and the view keep their own copies: headless users set
    // them directly.
    if (Option == TMapOption::SecurityPreference) {
        RouterModel->SecurityPreference = Options().Values().SecurityPreference;
        if (PlanModel->Count() >= 2)
            PlannerModel->Recalculate(true);
    } else if (Option == TMapOption::KeepAspect)
        ViewModel->KeepAspect = Options().Values().KeepAspect;
    if (MapOptionInfo(Option).Redraws)
        Refresh();
}

void TGalaxy::FinishLoad()
{
    RouterModel->SetReady();
    // A plan set while the graph was being built gets its route now.
    if (PlanModel->Count() >= 2)
        PlannerModel->Recalculate();
    Redraw();
    Q_EMIT LoadCompleted();
}
