/*
 * Implements the system inspector: one system's properties, notes, jumps, groups, stations and
 * agents, with context menus that forward to the map, the route planner and the other inspectors.
 * ShowSystem saves the system being left, Clear empties every list and Fill rebuilds them. Filling
 * and Updating mark the window's own changes, so the list and notes signals they raise are not
 * taken as user input. Note and group edits reach the model at once and are flagged per system in
 * Unsaved for SaveReporting; a failed save holds the old system on screen once. Rows carry their
 * record through SetRowObject, and the selection and menu handlers read it back.
 */
#include "forms/inspectors/systeminspector.h"

#include "forms/common/clipboard.h"
#include "forms/common/notesbox.h"
#include "forms/map/mapform.h"
#include "map/galaxy.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

const QString JumpsCaption = QStringLiteral("Jumps");
const QString GroupsCaption = QStringLiteral("Groups");
const QString StationsCaption = QStringLiteral("Stations");
const QString AgentsCaption = QStringLiteral("Agents");

// Builds a read-only report list: whole-row single selection, no view sorting, and a header that
// cannot be clicked. StationList and AgentList turn clicking back on for their own sort.
QTreeWidget* ReportList(QWidget* Parent, const char* Name, const QStringList& Columns,
                        const QList<int>& Widths)
{
    auto* list = new QTreeWidget(Parent);
    list->setObjectName(QLatin1String(Name));
    list->setProperty("tag", 1); // column widths kept in layout.cfg
    list->setHeaderLabels(Columns);
    // Widths beyond the number of columns are applied as given; missing ones leave Qt's default
    // width.
    for (int i = 0; i < Widths.size(); ++i)
        list->setColumnWidth(i, Widths[i]);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(false);
    return list;
}

QWidget* Page(QWidget* Content, const char* Name)
{
    // No parent is set here; the page gets one when addTab puts it into the tab widget.
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(Name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Content);
    return page;
}

QTreeWidgetItem* SelectedRow(const QTreeWidget* List)
{
    const QList<QTreeWidgetItem*> rows = List->selectedItems();
    // The first selected row, or null; single selection makes it the only one.
    return rows.isEmpty() ? nullptr : rows.first();
}

} // namespace

void SetRowObject(QTreeWidgetItem* Row, void* Object)
{
    // The record pointer is kept in column 0 under Qt::UserRole.
    Row->setData(0, Qt::UserRole, QVariant::fromValue(Object));
}

void* RowObject(const QTreeWidgetItem* Row)
{
    // Null for a null row; a row never given a record yields the null pointer of an empty
    // QVariant.
    return Row ? Row->data(0, Qt::UserRole).value<void*>() : nullptr;
}

TSystemProps::TSystemProps(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("SystemProps"));
    setProperty("tag", 1);
    setWindowTitle(QStringLiteral("System Inspector"));
    resize(520, 560);
    CreateControls();
    CreateMenus();
    // Clear runs once at start, so the notes box is read-only and the tab captions carry no counts
    // until a system is shown.
    Clear();
}

void TSystemProps::CreateControls()
{
    Title = new QLabel(QStringLiteral("System"), this);
    Title->setObjectName(QStringLiteral("Title"));
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);
    Title->setMargin(2);

    props = ReportList(this, "props", {QStringLiteral("property"), QStringLiteral("value")},
                       {100, 150});
    props->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* notesPanel = new QWidget(this);
    auto* notesLabel = new QLabel(QStringLiteral("notes"), notesPanel);
    notes = new QPlainTextEdit(notesPanel);
    notes->setObjectName(QStringLiteral("notes"));
    MakeNotesBox(notes);
    notes->setPlaceholderText(QStringLiteral("notes for this system"));
    notes->setToolTip(QStringLiteral("notes for this system"));
    auto* notesLayout = new QVBoxLayout(notesPanel);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    notesLayout->setSpacing(2);
    notesLayout->addWidget(notesLabel);
    notesLayout->addWidget(notes);

    auto* top = new QSplitter(Qt::Horizontal);
    top->setObjectName(QStringLiteral("TopSplitter"));
    top->addWidget(props);
    top->addWidget(notesPanel);
    top->setStretchFactor(0, 1);
    top->setStretchFactor(1, 1);

    JTlist = ReportList(this, "JTlist",
                        {QStringLiteral("system"), QStringLiteral("sec."), QStringLiteral("region"),
                         QStringLiteral("faction")},
                        {100, 40, 120, 120});
    JTlist->setContextMenuPolicy(Qt::CustomContextMenu);
    cbGroups = new QListWidget(this);
    cbGroups->setObjectName(QStringLiteral("cbGroups"));
    StationList = ReportList(
        this, "StationList",
        {QStringLiteral("Name"), QStringLiteral("Corporation"), QStringLiteral("Groups")},
        {220, 150, 100});
    // Clicks go to StationListColumnClick, which sorts the list itself; the header's own sort
    // arrow stays hidden.
    StationList->header()->setSectionsClickable(true);
    StationList->header()->setSortIndicatorShown(false);
    AgentList = ReportList(this, "AgentList",
                           {QStringLiteral("Name"), QStringLiteral("Lvl"), QStringLiteral("Q."),
                            QStringLiteral("Corporation"), QStringLiteral("Division"),
                            QStringLiteral("Station"), QStringLiteral("Faction")},
                           {120, 30, 30, 120, 90, 180, 100});
    AgentList->header()->setSectionsClickable(true);
    AgentList->header()->setSortIndicatorShown(false);
    AgentList->setContextMenuPolicy(Qt::CustomContextMenu);

    PageControl = new QTabWidget;
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setProperty("tag", 1); // the page in front is kept in layout.cfg
    tabJumps = Page(JTlist, "tabJumps");
    tabGroups = Page(cbGroups, "tabGroups");
    tabStations = Page(StationList, "tabStations");
    tabAgents = Page(AgentList, "tabAgents");
    PageControl->addTab(tabJumps, JumpsCaption);
    PageControl->addTab(tabGroups, GroupsCaption);
    PageControl->addTab(tabStations, StationsCaption);
    PageControl->addTab(tabAgents, AgentsCaption);
    // The Agents page is in front when the window opens.
    PageControl->setCurrentWidget(tabAgents);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("MainSplitter"));
    split->addWidget(top);
    split->addWidget(PageControl);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(Title);
    layout->addWidget(split, 1);

    connect(notes, &QPlainTextEdit::textChanged, this, &TSystemProps::notesChange);
    connect(cbGroups, &QListWidget::itemChanged, this, [this] {
        if (!Filling)
            cbGroupsClickCheck();
    });
    connect(AgentList->header(), &QHeaderView::sectionClicked, this,
            &TSystemProps::AgentListColumnClick);
    connect(StationList->header(), &QHeaderView::sectionClicked, this,
            &TSystemProps::StationListColumnClick);
    connect(AgentList, &QTreeWidget::itemSelectionChanged, this,
            &TSystemProps::AgentListSelectItem);
    connect(StationList, &QTreeWidget::itemSelectionChanged, this,
            &TSystemProps::StationListSelectItem);
    // Showing the jump's system replaces the row that was clicked: not
    // while the list is still handling the click.
    connect(JTlist, &QTreeWidget::itemDoubleClicked, this,
            [this] { QTimer::singleShot(0, this, &TSystemProps::JTlistDblClick); });
}

void TSystemProps::CreateMenus()
{
    // Makes a named action in Menu and connects its triggered signal to the member Click.
    auto item = [this](QMenu* Menu, const char* Name, const QString& Caption,
                       void (TSystemProps::*Click)()) {
        QAction* a = Menu->addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        connect(a, &QAction::triggered, this, Click);
        return a;
    };
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = item(PopupMenu1, "MenuItem1", QStringLiteral("Select on map"),
                     &TSystemProps::MenuItem1Click);
    AddtoRoutePlanner1 =
        item(PopupMenu1, "AddtoRoutePlanner1", QStringLiteral("Add to Route Planner"),
             &TSystemProps::AddtoRoutePlanner1Click);
    MenuItem3 = item(PopupMenu1, "MenuItem3", QStringLiteral("Add to Exclude list"),
                     &TSystemProps::MenuItem3Click);
    Copyvaluetoclipboard1 =
        item(PopupMenu1, "Copyvaluetoclipboard1", QStringLiteral("Copy Value to Clipboard"),
             &TSystemProps::Copyvaluetoclipboard1Click);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Selectonmap2 = item(PopupMenu2, "Selectonmap2", QStringLiteral("Select on map"),
                        &TSystemProps::Selectonmap2Click);
    AddtoExcludelist2 = item(PopupMenu2, "AddtoExcludelist2", QStringLiteral("Add to Exclude list"),
                             &TSystemProps::AddtoExcludelist2Click);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    BrowseTo = PopupMenu3->addMenu(QStringLiteral("Browse To"));
    BrowseTo->setObjectName(QStringLiteral("BrowseTo"));
    CorporationInformation1 =
        item(BrowseTo, "CorporationInformation1", QStringLiteral("Corporation Information"),
             &TSystemProps::CorporationInformation1Click);
    FactionInformation1 =
        item(BrowseTo, "FactionInformation1", QStringLiteral("Faction Information"),
             &TSystemProps::FactionInformation1Click);

    // Before each menu appears, its Prepare method adjusts the items, and the menu opens at the
    // clicked point mapped from the list's viewport to the screen.
    const auto popup = [this](QTreeWidget* List, QMenu* Menu, void (TSystemProps::*Prepare)()) {
        connect(List, &QWidget::customContextMenuRequested, this,
                [this, List, Menu, Prepare](const QPoint& Pos) {
                    (this->*Prepare)();
                    Menu->popup(List->viewport()->mapToGlobal(Pos));
                });
    };
    popup(props, PopupMenu1, &TSystemProps::PopupMenu1Popup);
    popup(JTlist, PopupMenu2, &TSystemProps::PopupMenu2Popup);
    popup(AgentList, PopupMenu3, &TSystemProps::PopupMenu3Popup);
}

void TSystemProps::SetGalaxy(TGalaxy* Galaxy)
{
    // Setting the same model again keeps the shown system and its flags.
    if (Galaxy == GalaxyModel)
        return;
    // Records of another model must not be saved through this one.
    if (CurrentSystem) {
        CurrentSystem = nullptr;
        // Listeners learn that no system is shown any more.
        Q_EMIT SystemShown(nullptr);
    }
    HeldSystem = nullptr;
    // Held and unsaved flags of the old model are dropped without saving.
    Unsaved.clear();
    Clear();
    GalaxyModel = Galaxy;
}

// ------------------------------------------------------------------ showing

void TSystemProps::ShowSystem(TSystem* System)
{
    if (CurrentSystem && CurrentSystem != System) {
        // Text that could not be saved stays in the window once, beside the
        // warning, instead of making way for the next system at once: the
        // user sees it was kept (in memory, shown again with its system, and
        // saved again on the next change of system and at exit).
        if (!SaveReporting(CurrentSystem) && System && !Closing && HeldSystem != CurrentSystem) {
            // Example: the note of system A fails to save and the jump to B is asked for. A is
            // held and stays on screen. Asking for B again finds HeldSystem equal to A, so the
            // window moves on, and A's text stays flagged for the next save.
            HeldSystem = CurrentSystem;
            return;
        }
    }
    // Once Closing is set, nothing is cleared or shown again.
    if (Closing)
        return;
    Clear();
    // SystemShown goes out only on a real change; refilling the same system emits nothing.
    const bool changed = CurrentSystem != System;
    CurrentSystem = System;
    if (changed)
        Q_EMIT SystemShown(System);
    if (!System)
        return;
    // The notes box is editable only while a system is shown; Clear makes it read-only again.
    notes->setReadOnly(false);
    try {
        Fill(System);
    } catch (const std::exception&) {
        // A record that cannot be shown ends the filling; what is shown stays.
    }
    // A throw part way through Fill can leave Filling set, so it is reset here.
    Filling = false;
}

void TSystemProps::Clear()
{
    // Filling silences the group, station and agent handlers, and Updating silences notesChange,
    // while the lists and the notes are emptied.
    Filling = true;
    Updating = true;
    notes->clear();
    Updating = false;
    notes->setReadOnly(true);
    props->clear();
    JTlist->clear();
    cbGroups->clear();
    StationList->clear();
    AgentList->clear();
    Filling = false;
    // The captions lose their counts, e.g. "Agents (4)" becomes "Agents".
    PageControl->setTabText(PageControl->indexOf(tabJumps), JumpsCaption);
    PageControl->setTabText(PageControl->indexOf(tabGroups), GroupsCaption);
    PageControl->setTabText(PageControl->indexOf(tabStations), StationsCaption);
    PageControl->setTabText(PageControl->indexOf(tabAgents), AgentsCaption);
}

void TSystemProps::Fill(TSystem* System)
{
    FillGroups(System);
    // Updating keeps loading the system's own note from counting as an edit.
    Updating = true;
    notes->setPlainText(System->Note);
    Updating = false;
    FillProperties(System);
    FillJumps(System);
    FillStations(System);
    FillAgents(System);
}

void TSystemProps::FillGroups(TSystem* System)
{
    // Check states come from the system's Groups. Without a model the list stays empty, and the
    // caption still shows the count.
    Filling = true;
    if (GalaxyModel) {
        for (const auto& line : GalaxyModel->Universe().Groups) {
            auto* row = new QListWidgetItem(line.Object->Name, cbGroups);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            row->setCheckState(System->Groups.contains(line.Object) ? Qt::Checked : Qt::Unchecked);
            // The group pointer rides on the item for cbGroupsClickCheck.
            row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(line.Object)));
        }
    }
    Filling = false;
    UpdateGroupsCaption();
}

void TSystemProps::UpdateGroupsCaption()
{
    // Counts the system's stored groups, not the checked items; with no system the caption reads
    // "Groups (0)".
    const int count = CurrentSystem ? int(CurrentSystem->Groups.size()) : 0;
    PageControl->setTabText(PageControl->indexOf(tabGroups),
                            QStringLiteral("Groups (%1)").arg(count));
}

void TSystemProps::RefreshProperties()
{
    // Only the property rows are rebuilt; the other lists and the notes keep their state.
    if (!CurrentSystem || Closing)
        return;
    props->clear();
    FillProperties(CurrentSystem);
}

void TSystemProps::FillProperties(TSystem* System)
{
    const auto row = [this](const QString& Property, const QString& Value) {
        new QTreeWidgetItem(props, QStringList{Property, Value});
    };
    row(QStringLiteral("name"), System->Name);
    row(QStringLiteral("constellation"),
        System->Constellation ? System->Constellation->Name : QString());
    row(QStringLiteral("region"), System->Region ? System->Region->Name : QString());
    row(QStringLiteral("security status"), FormatSecurity(System->Security));
    // The faction row appears only for a FactionID of 0 or more; an ID the model does not know
    // gives an empty value.
    if (System->FactionID >= 0) {
        const TFaction* faction =
            GalaxyModel ? GalaxyModel->Universe().FactionByID(System->FactionID) : nullptr;
        row(QStringLiteral("faction"), faction ? faction->Name : QString());
    }
    // BlockedThreshold gives "system is blocked" and any other threshold above 1 gives "avoid
    // system"; 1 or less adds no exclude row.
    if (System->Threshold() == BlockedThreshold)
        row(QStringLiteral("exclude"), QStringLiteral("system is blocked"));
    else if (System->Threshold() > 1)
        row(QStringLiteral("exclude"), QStringLiteral("avoid system"));
}

void TSystemProps::FillJumps(TSystem* System)
{
    PageControl->setTabText(PageControl->indexOf(tabJumps),
                            QStringLiteral("Jumps (%1)").arg(qsizetype(System->Jumps.size())));
    // The rows are collected first and added in one call.
    QList<QTreeWidgetItem*> rows;
    for (const auto& jump : System->Jumps) {
        TSystem* to = jump->ToSystem;
        auto* row = new QTreeWidgetItem(QStringList{
            to->Name, FormatSecurity(to->Security), to->Region ? to->Region->Name : QString(),
            to->Constellation ? to->Constellation->FactionName : QString()});
        // Each row carries its target system for JTlistDblClick and for the jump list's menu.
        SetRowObject(row, to);
        rows << row;
    }
    JTlist->addTopLevelItems(rows);
}

void TSystemProps::FillStations(TSystem* System)
{
    // Filling keeps adding rows from reaching StationListSelectItem.
    Filling = true;
    QList<QTreeWidgetItem*> rows;
    for (TStation* station : System->Stations) {
        auto* row = new QTreeWidgetItem(QStringList{station->Name, station->GetCorporationName(),
                                                    station->GetOfficeGroupNames()});
        SetRowObject(row, station);
        rows << row;
    }
    StationList->addTopLevelItems(rows);
    Filling = false;
    PageControl->setTabText(PageControl->indexOf(tabStations),
                            QStringLiteral("Stations (%1)").arg(rows.size()));
    // The list is sorted again by the last chosen column, if any, so a refill keeps the user's
    // order.
    if (!StationSorter.SortColumn.isEmpty())
        SortList(StationList, StationSorter, &TSystemProps::StationListCompare);
}

void TSystemProps::FillAgents(TSystem* System)
{
    // Filling keeps adding rows from reaching AgentListSelectItem.
    Filling = true;
    QList<QTreeWidgetItem*> rows;
    for (TAgent* agent : System->Agents) {
        auto* row = new QTreeWidgetItem(
            QStringList{agent->Name, QString::number(agent->Level), QString::number(agent->Quality),
                        agent->GetCorporationName(), agent->GetDivisionName(),
                        agent->GetStationName(), agent->GetFactionName()});
        SetRowObject(row, agent);
        rows << row;
    }
    AgentList->addTopLevelItems(rows);
    Filling = false;
    PageControl->setTabText(PageControl->indexOf(tabAgents),
                            QStringLiteral("Agents (%1)").arg(rows.size()));
    // The list is sorted again by the last chosen column, if any.
    if (!AgentSorter.SortColumn.isEmpty())
        SortList(AgentList, AgentSorter, &TSystemProps::AgentListCompare);
}

// ------------------------------------------------------------------ editing

void TSystemProps::notesChange()
{
    // Programmatic loads and a window with no system are ignored.
    if (Updating || !CurrentSystem)
        return;
    // The text goes into the model on every keystroke; the flag tells SaveReporting and hideEvent
    // that the system needs storing.
    Unsaved[CurrentSystem].Note = true;
    GalaxyModel->SetSystemNote(CurrentSystem, notes->toPlainText());
}

void TSystemProps::cbGroupsClickCheck()
{
    if (!CurrentSystem || !GalaxyModel)
        return;
    // Collects the pointers of the checked items, in list order, as the system's new group set.
    QList<Tgroup*> groups;
    for (int i = 0; i < cbGroups->count(); ++i)
        if (cbGroups->item(i)->checkState() == Qt::Checked)
            groups << static_cast<Tgroup*>(cbGroups->item(i)->data(Qt::UserRole).value<void*>());
    Unsaved[CurrentSystem].Groups = true;
    GalaxyModel->SetSystemGroups(CurrentSystem, groups);
    // The caption reads the count back from the system after the model has been set.
    UpdateGroupsCaption();
}

void TSystemProps::FormClose()
{
    // ShowSystem(nullptr) saves the current system. A failed save cannot hold it here, since
    // holding needs a next system, so the window is cleared anyway.
    ShowSystem(nullptr);
}

void TSystemProps::closeEvent(QCloseEvent* Event)
{
    FormClose();
    QWidget::closeEvent(Event);
}

void TSystemProps::hideEvent(QHideEvent* Event)
{
    // Hiding stores a flagged system but keeps it shown.
    if (CurrentSystem && Unsaved.contains(CurrentSystem))
        SaveReporting(CurrentSystem);
    QWidget::hideEvent(Event);
}

// ------------------------------------------------------------ rows selected

void TSystemProps::AgentListSelectItem()
{
    // Ignores the selection changes that refilling the list causes.
    if (Filling)
        return;
    if (TAgent* agent = RowRecord<TAgent>(SelectedRow(AgentList)))
        Q_EMIT ShowAgentRequested(agent);
}

void TSystemProps::StationListSelectItem()
{
    // Ignores the selection changes that refilling the list causes.
    if (Filling)
        return;
    if (TStation* station = RowRecord<TStation>(SelectedRow(StationList)))
        Q_EMIT ShowStationRequested(station);
}

void TSystemProps::JTlistDblClick()
{
    // Runs from the queued call set up in CreateControls, after the list has finished handling the
    // double click.
    if (TSystem* to = RowRecord<TSystem>(SelectedRow(JTlist)))
        ShowSystem(to);
}

// -------------------------------------------------------------------- menus

void TSystemProps::PopupMenu1Popup()
{
    // The route planner items are shown only when a route planner is attached.
    AddtoRoutePlanner1->setVisible(RoutePlanner != nullptr);
    MenuItem3->setVisible(RoutePlanner != nullptr);
}

void TSystemProps::PopupMenu2Popup()
{
    // Excluding a jump's system needs a route planner; Select on map stays visible.
    AddtoExcludelist2->setVisible(RoutePlanner != nullptr);
}

void TSystemProps::PopupMenu3Popup()
{
    // Browse To is visible only when a receiver is connected to either page signal.
    BrowseTo->menuAction()->setVisible(
        isSignalConnected(QMetaMethod::fromSignal(&TSystemProps::CorporationPageRequested)) ||
        isSignalConnected(QMetaMethod::fromSignal(&TSystemProps::FactionPageRequested)));
}

void TSystemProps::ZoomTo(TSystem* System)
{
    // A null system or a missing model does nothing.
    if (System && GalaxyModel)
        GalaxyModel->View().ZoomToSystem(System);
}

void TSystemProps::MenuItem1Click()
{
    ZoomTo(CurrentSystem);
}

void TSystemProps::AddtoRoutePlanner1Click()
{
    if (CurrentSystem && RoutePlanner)
        RoutePlanner->AddWaypoint(CurrentSystem);
}

void TSystemProps::MenuItem3Click()
{
    if (CurrentSystem && RoutePlanner)
        RoutePlanner->ExcludeSystem(CurrentSystem);
}

void TSystemProps::Copyvaluetoclipboard1Click()
{
    if (const QTreeWidgetItem* row = SelectedRow(props))
        CopyToClipboard(row->text(1), GalaxyModel);
}

void TSystemProps::Selectonmap2Click()
{
    ZoomTo(RowRecord<TSystem>(SelectedRow(JTlist)));
}

void TSystemProps::AddtoExcludelist2Click()
{
    // Needs both a selected jump row and a route planner.
    if (TSystem* to = RowRecord<TSystem>(SelectedRow(JTlist)); to && RoutePlanner)
        RoutePlanner->ExcludeSystem(to);
}

TAgent* TSystemProps::SelectedAgent() const
{
    // Null when no agent row is selected; both Browse To items then do nothing.
    return RowRecord<TAgent>(SelectedRow(AgentList));
}

void TSystemProps::CorporationInformation1Click()
{
    if (TAgent* agent = SelectedAgent())
        Q_EMIT CorporationPageRequested(agent->Corporation);
}

void TSystemProps::FactionInformation1Click()
{
    if (TAgent* agent = SelectedAgent())
        Q_EMIT FactionPageRequested(agent->GetFaction());
}
