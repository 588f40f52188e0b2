// How the windows talk to each other: every request a window sends (show a
// system, a station or an agent, open a web page, plan a route, ...) is
// connected here to the window that answers it, and nowhere else.
#include "forms/main/mainform.h"

#include "forms/analysis/closestsystems.h"
#include "forms/analysis/regioncentral.h"
#include "forms/inspectors/stationinspector.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/jumps/jumpplanner.h"
#include "forms/map/mapform.h"
#include "forms/map/mapviewactions.h"
#include "forms/map/regionswindow.h"
#include "forms/online/online.h"
#include "forms/region3d/region3dwindow.h"
#include "forms/route/bridges.h"
#include "forms/route/routeplanner.h"
#include "forms/search/agentsearch.h"
#include "forms/search/stationsearch.h"
#include "map/galaxy.h"

#include <QAction>
#include <QCheckBox>

// Disconnects first, so repeated calls never double a connection. Every connection is kept in
// WindowLinks so that DisconnectWindows can remove them all. Galaxy must be set here, because its
// router is dereferenced. The helper lambdas are copied into the connections that use them.
void TMainForm::ConnectWindows()
{
    DisconnectWindows();
    // Every connection made in this method goes through link; one made without it would survive
    // DisconnectWindows.
    auto link = [this](QMetaObject::Connection Connection) { WindowLinks << Connection; };
    // Checks SystemProps at call time. The agent and station helpers below do not check their
    // inspectors.
    auto showSystem = [this](TSystem* System) {
        if (SystemProps)
            SystemProps->ShowSystem(System);
    };
    // The two Keep flags are passed straight through. Each caller chooses them: the station
    // inspector keeps both, the system inspector keeps only the system, and the agent search keeps
    // neither.
    auto showAgent = [this](TAgent* Agent, bool KeepSystem, bool KeepStation) {
        ShowInspector(AgentPropsForm);
        AgentPropsForm->ShowAgent(Agent, KeepSystem, KeepStation);
    };
    auto showStation = [this](TStation* Station, bool KeepSystem) {
        ShowInspector(StationPropsForm);
        StationPropsForm->ShowStation(Station, KeepSystem);
    };
    auto corporationPage = [this](TCorporation* Corporation) {
        Online->OpenCorporationPage(Corporation);
    };
    auto factionPage = [this](TFaction* Faction) { Online->OpenFactionPage(Faction); };

    // The 2D map and the region window.
    link(connect(MapForm, &TMapForm::ResetMapRequested, ViewActions, &TMapViewActions::ResetView));
    // RouteForm is checked when the signal arrives, not when the connection is made.
    link(connect(ShowRegionForm, &TShowRegionForm::ExcludeRegionRequested, this,
                 [this](TRegion* Region) {
                     if (RouteForm)
                         RouteForm->ExcludeRegion(Region);
                 }));

    // The route planner.
    link(connect(RouteForm, &TRouteForm::ShowSystemRequested, this, &TMainForm::SelectSystem));
    // The map follows the router's exclusions itself; the inspector shows them.
    link(connect(&Galaxy->Router(), &TRouter::ExclusionsChanged, SystemProps,
                 &TSystemProps::RefreshProperties));
    // Route messages go to status panel 1 with the flag set to true.
    link(connect(RouteForm, &TRouteForm::StatusMessage, this,
                 [this](const QString& Text) { SetStatusText(1, Text, true); }));
    link(connect(RouteForm, &TRouteForm::SendToAutopilotRequested, this,
                 &TMainForm::SendRouteToAutopilot));

    // The system inspector.
    link(connect(SystemProps, &TSystemProps::ShowStationRequested, this,
                 [showStation](TStation* Station) { showStation(Station, true); }));
    link(connect(SystemProps, &TSystemProps::ShowAgentRequested, this,
                 [showAgent](TAgent* Agent) { showAgent(Agent, true, false); }));
    link(connect(SystemProps, &TSystemProps::CorporationPageRequested, this, corporationPage));
    link(connect(SystemProps, &TSystemProps::FactionPageRequested, this, factionPage));
    // Every system the inspector shows goes through MapSelectionChanged, which updates the search
    // and planner windows.
    link(connect(SystemProps, &TSystemProps::SystemShown, this, &TMainForm::MapSelectionChanged));

    // The 3D map.
    if (Region3dForm)
        link(connect(Region3dForm, &TRegion3dForm::ShowSystemRequested, this, showSystem));

    // The analysis tools.
    link(connect(CIRSform, &TCIRSform::ShowStationRequested, this,
                 [showStation](TStation* Station) { showStation(Station, false); }));
    // The plan replaces the current route, and the route window is shown. SyncWindowActions runs
    // so the Window menu's check marks match the windows shown.
    link(connect(CIRSform, &TCIRSform::PlanRoundRequested, this, [this](const TRoute& Plan) {
        if (!RouteForm)
            return;
        RouteForm->SetPlan(Plan);
        Placement().ShowToolWindow(RouteForm, true);
        SyncWindowActions();
    }));
    link(connect(RegionCentralForm, &TRegionCentralForm::ShowSystemRequested, this,
                 &TMainForm::SelectSystem));
    link(connect(RegionCentralForm, &TRegionCentralForm::ZoomToSystemRequested, this,
                 [this](TSystem* System) {
                     // Ignored while no galaxy is loaded.
                     if (Galaxy)
                         Galaxy->View().ZoomToSystem(System);
                 }));
    link(connect(RegionCentralForm, &TRegionCentralForm::AddWaypointRequested, this,
                 [this](TSystem* System) {
                     if (RouteForm)
                         RouteForm->AddWaypoint(System);
                 }));
    // Connected straight to the CIRS form's slot, so no main-window code runs in between.
    link(connect(RegionCentralForm, &TRegionCentralForm::AnalyzeInCIRSRequested, CIRSform,
                 &TCIRSform::AnalyzeSystem));
    // The notes are logged before the outcome. Only an empty Error makes the success message get
    // logged.
    link(connect(RegionCentralForm, &TRegionCentralForm::DataReloaded, this,
                 [this](const QString& Error, const QStringList& Notes) {
                     for (const QString& note : Notes)
                         Log(note);
                     if (!Error.isEmpty())
                         ReportError(Error);
                     else
                         Log(QStringLiteral("region central data: new figures in use"));
                 }));

    // Agents and stations.
    link(connect(SearchAgentForm, &TSearchAgentForm::ShowAgentRequested, this,
                 [showAgent](TAgent* Agent) { showAgent(Agent, false, false); }));
    link(connect(SearchAgentForm, &TSearchAgentForm::CorporationPageRequested, this,
                 corporationPage));
    link(connect(SearchAgentForm, &TSearchAgentForm::FactionPageRequested, this, factionPage));
    link(connect(SearchAgentForm, &TSearchAgentForm::ImplantInfoRequested, this,
                 &TMainForm::acImplantManageExecute));
    link(connect(SearchAgentForm, &TSearchAgentForm::AddMyAgentRequested, AgentPropsForm,
                 &TAgentPropsForm::AddToMyAgents));
    // A station's groups stored in the inspector: the map follows the model
    // (TGalaxy::StationEdited); the lists of stations with groups refill.
    link(connect(StationPropsForm, &TStationPropsForm::GroupsChanged, StationSearchForm,
                 &TStationSearchForm::StationsEdited));
    link(connect(StationSearchForm, &TStationSearchForm::ShowStationRequested, this,
                 [showStation](TStation* Station) { showStation(Station, false); }));
    link(connect(StationPropsForm, &TStationPropsForm::ShowSystemRequested, this, showSystem));
    link(connect(StationPropsForm, &TStationPropsForm::ShowAgentRequested, this,
                 [showAgent](TAgent* Agent) { showAgent(Agent, true, true); }));
    link(connect(AgentPropsForm, &TAgentPropsForm::ShowSystemRequested, this, showSystem));
    link(connect(AgentPropsForm, &TAgentPropsForm::ShowStationRequested, this,
                 [showStation](TStation* Station) { showStation(Station, true); }));
    link(
        connect(AgentPropsForm, &TAgentPropsForm::CorporationPageRequested, this, corporationPage));
    link(connect(AgentPropsForm, &TAgentPropsForm::FactionPageRequested, this, factionPage));
    // The list is refilled only while the agent search window is visible.
    link(connect(AgentPropsForm, &TAgentPropsForm::MyAgentsChanged, this, [this] {
        if (SearchAgentForm->isVisible())
            SearchAgentForm->FillMyAgents();
    }));
}

void TMainForm::DisconnectWindows()
{
    // Removes every stored connection and then empties the list, so a second call has nothing to
    // undo.
    for (const QMetaObject::Connection& connection : std::as_const(WindowLinks))
        disconnect(connection);
    WindowLinks.clear();
}

void TMainForm::ConnectBridgesForm(TBridgesForm& Form)
{
    // The check box starts out matching the action.
    Form.Controls().cbUseBridges->setChecked(acUseBridges->isChecked());
    // A programmatic setChecked does not emit triggered, so ApplyBridges is called here
    // explicitly. Qt drops these connections when the form is destroyed.
    connect(Form.Controls().cbUseBridges, &QCheckBox::toggled, this, [this](bool Checked) {
        acUseBridges->setChecked(Checked);
        ApplyBridges();
    });
    connect(&Form, &TBridgesForm::BridgesChanged, this, &TMainForm::ApplyBridges);
}

void TMainForm::MapSelectionChanged()
{
    if (SearchAgentForm)
        SearchAgentForm->SetSelectedSystem(MapSelection);
    if (StationSearchForm)
        StationSearchForm->SetSelectedSystem(MapSelection);
    if (JumpPlannerForm)
        JumpPlannerForm->SetSelectedSystem(MapSelection);
    // When the map has no selection, CIRS falls back to the system the inspector is showing, and
    // gets null only when there is neither. Example: MapSelection is null and the inspector shows
    // a system, so CIRS gets that system.
    if (CIRSform)
        CIRSform->SetSelectedSystem(MapSelection  ? MapSelection
                                    : SystemProps ? SystemProps->ShownSystem()
                                                  : nullptr);
}
