// Agents and stations in the main window: the two search windows, the
// station and agent inspectors, their actions and menu entries, and how they
// and the system inspector show each other's records.
#include "forms/main/mainform.h"

#include "forms/common/icons.h"
#include "forms/inspectors/stationinspector.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/online/online.h"
#include "forms/route/routeplanner.h"
#include "forms/search/agentsearch.h"
#include "forms/search/stationsearch.h"
#include "forms/search/systemsearch.h"
#include "forms/settings/groups.h"
#include "map/galaxy.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>

// Builds and wires the main window's agent and station tools: two stay-on-top search windows, the
// agent and station inspectors as tool windows, their search and window actions with menu entries,
// and the group manager. StartStationTools gives each form the galaxy. It uses the forms without
// null checks, so CreateStationTools must have run first. EnableStationTools turns the search
// actions on. StopStationTools clears the galaxy from every form, and ShutDownStationTools closes
// down both inspectors. After a group edit, the stored groups are reloaded and every view that
// lists them is refreshed, the system inspector by showing its system again.
void TMainForm::CreateStationTools()
{
    SearchAgentForm = new TSearchAgentForm(this);
    SearchAgentForm->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    SetWindowTag(SearchAgentForm, -1);
    // Registers the window so layout.cfg keeps its place; the placement keeps registrations in the
    // order of these calls.
    Placement().AddWindow(SearchAgentForm);
    StationSearchForm = new TStationSearchForm(this);
    StationSearchForm->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    SetWindowTag(StationSearchForm, -1);
    Placement().AddWindow(StationSearchForm);
    for (QWidget* window :
         {static_cast<QWidget*>(SearchAgentForm), static_cast<QWidget*>(StationSearchForm)})
        CloseOnEscape(window);

    AgentPropsForm = new TAgentPropsForm(this);
    AgentPropsForm->setWindowIcon(ActionIcon(QStringLiteral("acWindowSystem")));
    AgentPropsForm->installEventFilter(this);
    SetWindowTag(AgentPropsForm, 1);
    // Becomes an MDI child here, whose frame the placement may show at once when the program is no
    // longer starting.
    Placement().SetToolWindow(TWindowPlacement::TToolWindow::AgentInspector, AgentPropsForm);
    StationPropsForm = new TStationPropsForm(this);
    StationPropsForm->setWindowIcon(ActionIcon(QStringLiteral("acWindowSystem")));
    StationPropsForm->installEventFilter(this);
    SetWindowTag(StationPropsForm, 1);
    Placement().SetToolWindow(TWindowPlacement::TToolWindow::StationInspector, StationPropsForm);
    // The inspectors start hidden: they appear only through their window actions, which place them
    // in their default row the first time.
    for (QWidget* window :
         {static_cast<QWidget*>(AgentPropsForm), static_cast<QWidget*>(StationPropsForm)})
        TPositioner::FrameOf(window)->hide();

    const QString search = QStringLiteral("search");
    acSearchAgent = NewAction("acSearchAgent", QStringLiteral("Agent"), search, QString(),
                              &TMainForm::acSearchAgentExecute);
    acSearchAgent->setShortcut(Qt::Key_F2);
    acSearchStation = NewAction("acSearchStation", QStringLiteral("Station"), search, QString(),
                                &TMainForm::acSearchStationExecute);
    acSearchStation->setShortcut(Qt::Key_F3);
    // Enabled once the background loading has finished.
    acSearchAgent->setEnabled(false);
    acSearchStation->setEnabled(false);
    // Added to the main window as well, so F2 and F3 can reach them even where no Search menu is
    // found.
    addAction(acSearchAgent);
    addAction(acSearchStation);
    if (QMenu* menu = MenuByCaption(QStringLiteral("Search")))
        menu->addActions({acSearchAgent, acSearchStation});

    const QString window = QStringLiteral("window");
    // The trailing true goes with the handlers reading isChecked: the checked state chooses
    // between showing and hiding the inspector.
    acWindowAgent = NewAction("acWindowAgent", QStringLiteral("Agent Inspector"), window,
                              QStringLiteral("show/hide the agent inspector"),
                              &TMainForm::acWindowAgentExecute, true);
    acWindowStation = NewAction("acWindowStation", QStringLiteral("Station Inspector"), window,
                                QStringLiteral("show/hide the station inspector"),
                                &TMainForm::acWindowStationExecute, true);
    if (QMenu* menu = MenuByCaption(QStringLiteral("Window"))) {
        QAction* before = nullptr;
        const QList<QAction*> items = menu->actions();
        // Takes the entry right after the route action. With Map, Route, System the inspectors go
        // before System. When the route action is last or absent, before stays null and
        // insertActions appends them at the end.
        for (int i = 0; i + 1 < items.size(); ++i)
            if (items[i] == acWindowRoute)
                before = items[i + 1];
        menu->insertActions(before, {acWindowAgent, acWindowStation});
    }

    manageGroupsForm = new TmanageGroupsForm(this);
    const QString settings = QStringLiteral("settings");
    acGroupsSystem = NewAction("acGroupsSystem", QStringLiteral("Manage System Groups"), settings,
                               QString(), &TMainForm::acGroupsSystemExecute);
    acGroupsOffice = NewAction("acGroupsOffice", QStringLiteral("Manage Station Groups"), settings,
                               QString(), &TMainForm::acGroupsOfficeExecute);
    if (QMenu* menu = MenuByCaption(QStringLiteral("Settings"))) {
        // After the client folders, between separators.
        const QList<QAction*> items = menu->actions();
        // With entries A, B, C the menu becomes A, separator, system groups, station groups, B, C;
        // with fewer than two entries all three are appended.
        QAction* before = items.size() > 1 ? items[1] : nullptr;
        menu->insertSeparator(before);
        menu->insertActions(before, {acGroupsSystem, acGroupsOffice});
    }
}

void TMainForm::acGroupsSystemExecute()
{
    // Without a galaxy there are no records to reload after an edit.
    if (!Galaxy)
        return;
    manageGroupsForm->SetStore(&App->UserStore());
    manageGroupsForm->LoadSystemGroups();
    manageGroupsForm->exec();
    // A dialog closed without changes leaves every view as it was.
    if (!manageGroupsForm->Changed())
        return;
    // The system records point at the group records: the inspector saves
    // its edits first, and everything that lists groups shows them anew.
    TSystem* shown = SystemProps->ShownSystem();
    SystemProps->ShowSystem(nullptr);
    // A failed reload is reported, not propagated: the lists and the inspector below are still
    // refreshed and the shown system restored.
    try {
        Galaxy->Universe().ReloadGroups();
    } catch (const std::exception& e) {
        ReportError(
            QStringLiteral("unable to read the groups: %1").arg(QString::fromUtf8(e.what())));
    }
    SearchForm->FillGroups();
    // Shows the same system again, now pointing at the reloaded group records; null when none was
    // shown.
    SystemProps->ShowSystem(shown);
}

void TMainForm::acGroupsOfficeExecute()
{
    if (!Galaxy)
        return;
    manageGroupsForm->SetStore(&App->UserStore());
    manageGroupsForm->LoadStationGroups();
    manageGroupsForm->exec();
    if (!manageGroupsForm->Changed())
        return;
    try {
        Galaxy->ReloadOfficeGroups();
    } catch (const std::exception& e) {
        ReportError(QStringLiteral("unable to read the station groups: %1")
                        .arg(QString::fromUtf8(e.what())));
    }
    // The station inspector, the station search and the system inspector's station list all show
    // station groups, so each is refreshed.
    StationPropsForm->Refresh();
    StationSearchForm->StationsEdited();
    if (SystemProps->ShownSystem())
        SystemProps->ShowSystem(SystemProps->ShownSystem());
}

void TMainForm::StartStationTools()
{
    TGalaxy* g = Galaxy;
    SearchAgentForm->SetGalaxy(g);
    SearchAgentForm->SetRoutePlanner(RouteForm);

    StationSearchForm->SetGalaxy(g);

    StationPropsForm->SetGalaxy(g);
    // The system inspector's station list shows the groups (the map redraws
    // the halos itself).
    connect(g, &TGalaxy::StationEdited, this, [this](TStation* Station) {
        // Only an edit to a station of the shown system redraws the inspector. The connection ends
        // when the galaxy or the main window is destroyed.
        if (SystemProps && SystemProps->ShownSystem() && Station &&
            Station->System == SystemProps->ShownSystem())
            SystemProps->ShowSystem(SystemProps->ShownSystem());
    });

    AgentPropsForm->SetGalaxy(g);
}

void TMainForm::ShowInspector(QWidget* Inspector)
{
    // The placement leaves an inspector that is already shown and not minimised where it is.
    Placement().ShowInspector(Inspector);
    SyncWindowActions();
}

void TMainForm::EnableStationTools()
{
    acSearchAgent->setEnabled(true);
    acSearchStation->setEnabled(true);
}

void TMainForm::ShutDownStationTools()
{
    // The null checks let shutdown run even when the forms were never created.
    if (StationPropsForm)
        StationPropsForm->ShutDown();
    if (AgentPropsForm)
        AgentPropsForm->ShutDown();
}

void TMainForm::StopStationTools()
{
    if (SearchAgentForm) {
        // Drops every form's reference to the galaxy and the route planner; StartStationTools sets
        // them again.
        SearchAgentForm->SetGalaxy(nullptr);
        SearchAgentForm->SetRoutePlanner(nullptr);
    }
    if (StationSearchForm)
        StationSearchForm->SetGalaxy(nullptr);
    if (StationPropsForm)
        StationPropsForm->SetGalaxy(nullptr);
    if (AgentPropsForm)
        AgentPropsForm->SetGalaxy(nullptr);
}

void TMainForm::acSearchAgentExecute()
{
    // The first time the window opens over the middle of the main window, and it is kept with its
    // title bar on the screen; focus then goes to the name field.
    Placement().ShowOnScreen(SearchAgentForm);
    SearchAgentForm->Controls().edName->setFocus(Qt::ShortcutFocusReason);
}

void TMainForm::acSearchStationExecute()
{
    Placement().ShowOnScreen(StationSearchForm);
    StationSearchForm->Controls().edName->setFocus(Qt::ShortcutFocusReason);
}

void TMainForm::acWindowAgentExecute()
{
    // Unchecking minimises an MDI frame rather than hiding it; a floating inspector is hidden.
    if (acWindowAgent->isChecked())
        ShowInspector(AgentPropsForm);
    else
        Placement().ShowToolWindow(AgentPropsForm, false);
}

void TMainForm::acWindowStationExecute()
{
    if (acWindowStation->isChecked())
        ShowInspector(StationPropsForm);
    else
        Placement().ShowToolWindow(StationPropsForm, false);
}
