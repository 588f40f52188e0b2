// The route window's controls and the commands of its buttons, lists and
// popup menus.
#include "forms/route/routeplanner.h"

#include "forms/common/messagedialog.h"
#include "forms/route/exclusions.h"
#include "forms/route/loadroute.h"
#include "map/galaxy.h"
#include "model/routeinfo.h"
#include "model/wormholes.h"

#include <QClipboard>
#include <QCompleter>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStringListModel>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// --- TPlanList ---

TPlanList::TPlanList(QWidget* Parent) : QListWidget(Parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Rows can be dragged within the list; OwnDrag filters what may drop, and the window reorders
    // the plan.
    setDragDropMode(QAbstractItemView::DragDrop);
    // Move is the default proposed action, but dropEvent switches the final action to copy.
    setDefaultDropAction(Qt::MoveAction);
}

void TPlanList::startDrag(Qt::DropActions Actions)
{
    // Emitted before the base drag runs, so the window records the dragged row before the drag
    // loop starts.
    Q_EMIT DragStarted();
    QListWidget::startDrag(Actions);
}

bool TPlanList::OwnDrag(const QDropEvent* Event) const
{
    // Lines of this list only: not text from other programs, not rows of
    // the program's other lists.
    return (Event->source() == nullptr || Event->source() == this) &&
           Event->mimeData()->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist"));
}

void TPlanList::dragEnterEvent(QDragEnterEvent* Event)
{
    // A refused drag is ignored, so the cursor shows that no drop is possible here.
    if (OwnDrag(Event))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TPlanList::dragMoveEvent(QDragMoveEvent* Event)
{
    if (!OwnDrag(Event)) {
        Event->ignore();
        return;
    }
    // Hovering makes the row under the pointer current, which marks where the line would land.
    if (QListWidgetItem* item = itemAt(Event->position().toPoint()))
        setCurrentItem(item);
    Event->acceptProposedAction();
}

void TPlanList::dropEvent(QDropEvent* Event)
{
    if (!OwnDrag(Event)) {
        Event->ignore();
        return;
    }
    // The target is the row under the pointer; a drop below the last row gives an invalid index,
    // and nothing is emitted.
    const QModelIndex target = indexAt(Event->position().toPoint());
    // Copy: the view must not remove the dragged line itself; the window
    // has moved it already.
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
    // Dropped carries the target row to the window, which moves the stop in the plan.
    if (target.isValid())
        Q_EMIT Dropped(target.row());
}

void TPlanList::keyReleaseEvent(QKeyEvent* Event)
{
    // Delete is reported on release, and the key is still passed on to the base class.
    if (Event->key() == Qt::Key_Delete)
        Q_EMIT DeleteReleased();
    QListWidget::keyReleaseEvent(Event);
}

// --- TRouteForm: construction ---

namespace {

// Creates a flat tool button with an icon from the parent's style; the hint serves as both tooltip
// and status tip.
QToolButton* NewToolButton(QWidget* Parent, const char* Name, QStyle::StandardPixmap Icon,
                           const QString& Hint)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(QString::fromLatin1(Name));
    button->setAutoRaise(true); // flat
    button->setIcon(Parent->style()->standardIcon(Icon));
    button->setToolTip(Hint);
    button->setStatusTip(Hint);
    return button;
}

// A flat, single-selection report list that selects whole rows and shows the given column headers.
QTreeWidget* NewReportList(QWidget* Parent, const char* Name, const QStringList& Columns)
{
    auto* list = new QTreeWidget(Parent);
    list->setObjectName(QString::fromLatin1(Name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels(Columns);
    return list;
}

// Menu pops up over the row under the mouse, which becomes the current row.
void AttachRowMenu(QAbstractItemView* View, QMenu* Menu)
{
    View->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(View, &QWidget::customContextMenuRequested, Menu,
                     [View, Menu](const QPoint& Pos) {
                         // A right-click outside any row opens no menu.
                         const QModelIndex index = View->indexAt(Pos);
                         if (!index.isValid())
                             return;
                         // The row becomes current before the menu opens, so actions that read the
                         // selection act on that row.
                         View->setCurrentIndex(index);
                         Menu->popup(View->viewport()->mapToGlobal(Pos));
                     });
}

} // namespace

TRouteForm::TRouteForm(TGalaxy* Galaxy, TUserStore* Store, QWidget* Parent)
    : QWidget(Parent), Galaxy(Galaxy), Store(Store)
{
    setObjectName(QStringLiteral("RouteForm"));
    setWindowTitle(QStringLiteral("Route"));
    // The dialog runners and the description prompt are held as replaceable functions; the
    // defaults run each dialog modally and return whether it was accepted.
    RunExcludeDialog = [](TExcludeForm& Form) { return Form.exec() == QDialog::Accepted; };
    RunLoadDialog = [](TLoadRouteForm& Form) { return Form.exec() == QDialog::Accepted; };
    // Returns false when the prompt is cancelled; Description then holds whatever getText
    // returned.
    AskDescription = [this](QString& Description) {
        bool ok = false;
        Description =
            QInputDialog::getText(this, QStringLiteral("save route"), QStringLiteral("description"),
                                  QLineEdit::Normal, QString(), &ok);
        return ok;
    };
    // Plan and Planner are borrowed from Galaxy, not owned.
    Plan = &Galaxy->Plan();
    Planner = &Galaxy->Planner();
    // The controls are built first because the fills below write into them.
    BuildControls();
    ConnectPlan();
    FillPlanList(); // the model's plan may hold stops already
    ShowRouteRows();
    FillSystemNames();
    // The completer's names are rebuilt each time the galaxy reports a finished load.
    connect(Galaxy, &TGalaxy::LoadCompleted, this, &TRouteForm::FillSystemNames);
    // The exclude list shows what the router keeps out of routes.
    connect(&Galaxy->Router(), &TRouter::ExclusionsChanged, this, &TRouteForm::FillExclusionList);
    // The load dialog is created once and reused; btnSaveRouteClick also writes saved routes
    // through it.
    LoadRouteForm = new TLoadRouteForm(Galaxy, Store, this);
}

TRouteForm::~TRouteForm() = default;

void TRouteForm::BuildControls()
{
    header = new QLabel(QStringLiteral("Route planner"), this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setContentsMargins(4, 2, 4, 2);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    pages->addTab(BuildPlannerPage(), QStringLiteral("planner"));
    pages->addTab(BuildExcludePage(), QStringLiteral("exclude"));
    pages->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(header);
    layout->addWidget(pages);
    resize(240, 520);
}

QWidget* TRouteForm::BuildPlannerPage()
{
    auto* page = new QWidget;
    btnClearWaypoints = NewToolButton(page, "btnClearWaypoints", QStyle::SP_DialogResetButton,
                                      QStringLiteral("clear waypoint list"));
    btnSaveRoute = NewToolButton(page, "btnSaveRoute", QStyle::SP_DialogSaveButton,
                                 QStringLiteral("save route"));
    btnLoadRoute = NewToolButton(page, "btnLoadRoute", QStyle::SP_DialogOpenButton,
                                 QStringLiteral("load route"));
    btnOptimize = NewToolButton(page, "btnOptimize", QStyle::SP_BrowserReload,
                                QStringLiteral("optimize route waypoint order"));
    btnZoomToRoute = NewToolButton(page, "btnZoomToRoute", QStyle::SP_FileDialogContentsView,
                                   QStringLiteral("zoom to route boundaries"));
    btnCalculate = NewToolButton(page, "btnCalculate", QStyle::SP_MediaPlay,
                                 QStringLiteral("calculate and display route"));
    btnClearPlanner = NewToolButton(page, "btnClearPlanner", QStyle::SP_DialogDiscardButton,
                                    QStringLiteral("clear planner"));
    connect(btnClearWaypoints, &QToolButton::clicked, this, &TRouteForm::btnClearWaypointsClick);
    connect(btnSaveRoute, &QToolButton::clicked, this, &TRouteForm::btnSaveRouteClick);
    connect(btnLoadRoute, &QToolButton::clicked, this, &TRouteForm::btnLoadRouteClick);
    connect(btnOptimize, &QToolButton::clicked, this, &TRouteForm::btnOptimizeClick);
    connect(btnZoomToRoute, &QToolButton::clicked, this, &TRouteForm::btnZoomToRouteClick);
    connect(btnCalculate, &QToolButton::clicked, this, &TRouteForm::btnCalculateClick);
    connect(btnClearPlanner, &QToolButton::clicked, this, &TRouteForm::btnClearPlannerClick);

    // A system typed by name: Enter makes it the next stop, the buttons put
    // it where they say.
    edSystem = new QLineEdit(page);
    edSystem->setObjectName(QStringLiteral("edSystem"));
    edSystem->setPlaceholderText(QStringLiteral("system name"));
    edSystem->setToolTip(
        QStringLiteral("type a system's name; Enter adds it as the next stop of the plan"));
    edSystem->setClearButtonEnabled(true);
    // The completer's model is a string list parented to edSystem. FillSystemNames casts the
    // completer's model back to QStringListModel, so it must stay that type.
    auto* completer = new QCompleter(new QStringListModel(edSystem), edSystem);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // This sorting hint lets the completer search faster. It holds because FillSystemNames sorts
    // the names case-insensitively before setting them.
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    edSystem->setCompleter(completer);
    // Enter passes no kind, so AddTypedSystem picks one from the plan's size.
    connect(edSystem, &QLineEdit::returnPressed, this, [this] { AddTypedSystem(std::nullopt); });
    // Each entry creates one typed-system button and binds it to AddTypedSystem with a fixed kind.
    const struct {
        QToolButton** Button;
        const char* Name;
        QStyle::StandardPixmap Icon;
        const char* Hint;
        TRouteKind Kind;
    } typedButtons[] = {
        {&btnTypedStart, "btnTypedStart", QStyle::SP_MediaSeekBackward,
         "set the typed system as start", rkStart},
        {&btnTypedWaypoint, "btnTypedWaypoint", QStyle::SP_FileDialogNewFolder,
         "add the typed system as waypoint", rkWaypoint},
        {&btnTypedFinish, "btnTypedFinish", QStyle::SP_MediaSeekForward,
         "set the typed system as finish", rkFinish},
    };
    for (const auto& b : typedButtons) {
        *b.Button = NewToolButton(page, b.Name, b.Icon, QString::fromLatin1(b.Hint));
        // The kind is captured by value, so each button keeps its own kind after the loop ends.
        connect(*b.Button, &QToolButton::clicked, this,
                [this, kind = b.Kind] { AddTypedSystem(kind); });
    }

    planHeader = new QLabel(QStringLiteral("stops (\u2611 keeps its place when optimizing)"), page);
    planHeader->setObjectName(QStringLiteral("planHeader"));
    planHeader->setToolTip(FixedHint);
    planHeader->setWordWrap(true);

    planList = new TPlanList(page);
    planList->setObjectName(QStringLiteral("planList"));
    planList->setToolTip(FixedHint);
    // A drag records its source row through DragStarted, and a drop supplies the target row;
    // planListDragDrop needs both.
    connect(planList, &TPlanList::DragStarted, this, &TRouteForm::planListStartDrag);
    connect(planList, &TPlanList::Dropped, this, &TRouteForm::planListDragDrop);
    connect(planList, &TPlanList::DeleteReleased, this, &TRouteForm::planDeleteClick);
    connect(planList, &QListWidget::itemClicked, this, &TRouteForm::planListClick);
    connect(planList, &QListWidget::itemDoubleClicked, this, &TRouteForm::planListDblClick);

    planMenu = new QMenu(this);
    // The plan menu's actions reuse the list handlers, which read the row that AttachRowMenu made
    // current.
    acPlanDelete =
        planMenu->addAction(QStringLiteral("Delete"), this, &TRouteForm::planDeleteClick);
    acPlanSelectOnMap =
        planMenu->addAction(QStringLiteral("Select on map"), this, &TRouteForm::planListDblClick);
    planMenu->addSeparator();
    acPlanExclude = planMenu->addAction(QStringLiteral("Add to Exclude List"), this,
                                        &TRouteForm::planExcludeClick);
    AttachRowMenu(planList, planMenu);

    routelist =
        NewReportList(page, "routelist", {QStringLiteral("systems"), QStringLiteral("sec.")});
    // 80 for the name, and room for the security swatch before it.
    routelist->setColumnWidth(0, 96);
    routelist->setColumnWidth(1, 32);
    connect(routelist, &QTreeWidget::itemSelectionChanged, this, &TRouteForm::routelistSelect);
    connect(routelist, &QTreeWidget::itemDoubleClicked, this, &TRouteForm::routelistDblClick);

    routeMenu = new QMenu(this);
    acRouteSelectOnMap =
        routeMenu->addAction(QStringLiteral("Select on map"), this, &TRouteForm::routelistDblClick);
    routeMenu->addSeparator();
    acRouteExclude = routeMenu->addAction(QStringLiteral("Add to Exclude list"), this,
                                          &TRouteForm::routeExcludeClick);
    routeMenu->addSeparator();
    acRouteCopy =
        routeMenu->addAction(QStringLiteral("Copy route"), this, &TRouteForm::routeCopyClick);
    // Copy, Ctrl+Shift+C and Ctrl+Shift+L are bound here but become active only through the loop
    // below.
    acRouteCopy->setShortcut(QKeySequence::Copy);
    acRouteCopyLinks = routeMenu->addAction(QStringLiteral("Copy route as chat links"), this,
                                            &TRouteForm::routeCopyLinksClick);
    acRouteCopyLinks->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    acRouteCopyLegs = routeMenu->addAction(QStringLiteral("Copy autopilot legs"), this,
                                           &TRouteForm::routeCopyLegsClick);
    acRouteCopyLegs->setObjectName(QStringLiteral("acRouteCopyLegs"));
    acRouteCopyLegs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    routeMenu->addSeparator();
    // This action only re-emits SendToAutopilotRequested; the window does no further work for it.
    QAction* sendToAutopilot = routeMenu->addAction(QStringLiteral("Send Route to Autopilot"), this,
                                                    &TRouteForm::SendToAutopilotRequested);
    sendToAutopilot->setObjectName(QStringLiteral("acRouteSendAutopilot"));
    // The short cuts work while the route list has the focus.
    for (QAction* a : {acRouteCopy, acRouteCopyLinks, acRouteCopyLegs}) {
        // A WidgetShortcut fires only while a widget the action was added to has focus, hence
        // routelist->addAction; Ctrl+C typed in edSystem stays with the edit.
        a->setShortcutContext(Qt::WidgetShortcut);
        routelist->addAction(a);
    }
    AttachRowMenu(routelist, routeMenu);

    routeSummary = new QLabel(page);
    routeSummary->setObjectName(QStringLiteral("routeSummary"));
    routeSummary->setWordWrap(true);
    routeSummary->setToolTip(
        QStringLiteral("security of the systems the route enters, and the lowest on it"));
    routeSafer = new QLabel(page);
    routeSafer->setObjectName(QStringLiteral("routeSafer"));
    routeSafer->setWordWrap(true);
    routeSafer->setTextFormat(Qt::RichText);
    routeSafer->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    routeSafer->setToolTip(QStringLiteral("switch to the Safest route preference"));
    // Starts hidden; clicking its link calls UseSaferRoute.
    routeSafer->hide();
    connect(routeSafer, &QLabel::linkActivated, this, &TRouteForm::UseSaferRoute);

    auto* planTools = new QHBoxLayout;
    planTools->setSpacing(0);
    for (QToolButton* b : {btnClearWaypoints, btnSaveRoute, btnLoadRoute, btnOptimize})
        planTools->addWidget(b);
    planTools->addStretch();

    auto* routeTools = new QHBoxLayout;
    routeTools->setSpacing(0);
    routeTools->addWidget(new QLabel(QStringLiteral("route"), page));
    routeTools->addStretch();
    for (QToolButton* b : {btnZoomToRoute, btnCalculate, btnClearPlanner})
        routeTools->addWidget(b);

    auto* typed = new QHBoxLayout;
    typed->setSpacing(0);
    typed->addWidget(edSystem, 1);
    for (QToolButton* b : {btnTypedStart, btnTypedWaypoint, btnTypedFinish})
        typed->addWidget(b);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(planTools);
    layout->addLayout(typed);
    layout->addWidget(planHeader);
    // The route list gets most of the height: a 20-jump route fits whole in
    // the default layout from 1280x800 up.
    layout->addWidget(planList, 1);
    layout->addLayout(routeTools);
    // Of the spare height, the plan list takes one fifth and the route list four fifths.
    layout->addWidget(routelist, 4);
    layout->addWidget(routeSummary);
    layout->addWidget(routeSafer);
    return page;
}

QWidget* TRouteForm::BuildExcludePage()
{
    auto* page = new QWidget;
    excludeList =
        NewReportList(page, "excludeList",
                      {QStringLiteral("system"), QStringLiteral("type"), QStringLiteral("reason")});
    excludeList->setColumnWidth(0, 80);
    excludeList->setColumnWidth(1, 50);
    excludeList->setColumnWidth(2, 150);
    // The window filters excludeList's events to catch the Delete key; see eventFilter.
    excludeList->installEventFilter(this);
    connect(excludeList, &QTreeWidget::itemSelectionChanged, this, &TRouteForm::excludeListSelect);
    connect(excludeList, &QTreeWidget::itemDoubleClicked, this, &TRouteForm::excludeListDblClick);

    // Not in the original window, but expected: the two edits on the row.
    auto* menu = new QMenu(this);
    // Both menu actions reuse the double-click and Delete handlers, which act on the row the menu
    // made current.
    menu->addAction(QStringLiteral("Edit exclusion"), this, &TRouteForm::excludeListDblClick);
    menu->addAction(QStringLiteral("Remove from Exclude list"), this,
                    &TRouteForm::excludeListDeleteKey);
    AttachRowMenu(excludeList, menu);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(excludeList);
    return page;
}

bool TRouteForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only a released Delete on excludeList is consumed; every other event goes on to the base
    // filter and then to the list.
    if (Watched == excludeList && Event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
        excludeListDeleteKey();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

// --- helpers ---

TSystem* TRouteForm::PlanSystem(int Row) const
{
    // Out-of-range rows, including -1 when no row is found, give null instead of reaching the
    // plan.
    return Row >= 0 && Row < Plan->Count() ? Plan->System(Row) : nullptr;
}

TSystem* TRouteForm::RowSystem(const QTreeWidgetItem* Item) const
{
    // Rows carry their TSystem as an integer under Qt::UserRole in column 0. A row without one
    // reads as 0 and so as null, which the exclude handlers use to tell region rows from system
    // rows.
    return Item ? reinterpret_cast<TSystem*>(Item->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

int TRouteForm::PlanCount() const
{
    return Plan->Count();
}

TSystem* TRouteForm::SelectedPlanSystem() const
{
    const QList<QListWidgetItem*> selected = planList->selectedItems();
    return selected.isEmpty() ? nullptr : PlanSystem(planList->row(selected.first()));
}

TSystem* TRouteForm::SelectedRowSystem(const QTreeWidget* List) const
{
    const QList<QTreeWidgetItem*> selected = List->selectedItems();
    return selected.isEmpty() ? nullptr : RowSystem(selected.first());
}

void TRouteForm::Status(const QString& Text)
{
    Q_EMIT StatusMessage(Text);
}

void TRouteForm::ReportError(const QString& Text)
{
    // Errors go to the galaxy when it has a host, and to the Qt warning log otherwise.
    if (Galaxy && Galaxy->Host())
        Galaxy->ReportError(Text);
    else
        qWarning("%s", qPrintable(Text));
}

// --- commands ---

bool TRouteForm::AddTypedSystem(std::optional<TRouteKind> Kind)
{
    // Surrounding spaces are trimmed, and an empty entry does nothing.
    const QString name = edSystem->text().trimmed();
    if (name.isEmpty())
        return false;
    // The exact name first, then one that differs only in case.
    TSystem* system = Galaxy->Universe().FindSystemByName(name);
    // The scan runs only when the exact lookup failed. It stops at the first case-insensitive
    // match, so of two names that differ only in case, the one earlier in Systems wins.
    for (const auto& line : Galaxy->Universe().Systems) {
        if (system)
            break;
        if (line.Object->Name.compare(name, Qt::CaseInsensitive) == 0)
            system = line.Object;
    }
    // An unknown name stays selected, so the next keystroke replaces it.
    if (!system) {
        Status(QStringLiteral("no system named %1").arg(name));
        edSystem->selectAll();
        return false;
    }
    // Without a given kind, the first typed system becomes the start, the second the finish, and
    // any later one a waypoint. For example, with two stops planned, Enter adds a waypoint.
    const TRouteKind kind =
        Kind ? *Kind : (PlanCount() == 0 ? rkStart : (PlanCount() == 1 ? rkFinish : rkWaypoint));
    switch (kind) {
    case rkStart: SetStart(system); break;
    case rkFinish: SetFinish(system); break;
    default: AddWaypoint(system); break;
    }
    // The edit is cleared only after a system was added.
    edSystem->clear();
    return true;
}

QStringList TRouteForm::SystemNames() const
{
    QStringList names;
    for (const auto& line : Galaxy->Universe().Systems)
        names << line.Object->Name;
    return names;
}

void TRouteForm::FillSystemNames()
{
    // Relies on the QStringListModel set up in BuildPlannerPage.
    auto* model = static_cast<QStringListModel*>(edSystem->completer()->model());
    QStringList names = SystemNames();
    names.sort(Qt::CaseInsensitive);
    model->setStringList(names);
}

void TRouteForm::btnCalculateClick()
{
    // Fewer than two stops cannot form a route, so an explanation is shown instead.
    if (PlanCount() < 2) {
        InfoDialog(QStringLiteral("please specify at least a start and finish system"));
        return;
    }
    Recalculate(true);
}

void TRouteForm::btnZoomToRouteClick()
{
    Galaxy->View().ZoomToRect(Galaxy->Router().RouteRect(), 0.05);
}

void TRouteForm::btnClearWaypointsClick()
{
    // The route goes with the plan: from the route list, the map and the
    // 3D map.
    Plan->Clear();
}

void TRouteForm::btnClearPlannerClick()
{
    Planner->ClearRoute();
}

void TRouteForm::btnSaveRouteClick()
{
    if (PlanCount() < 2) { // a saved route without a start and a finish could never be used
        InfoDialog(QStringLiteral("please specify at least a start and finish system"));
        return;
    }
    QString description;
    // A missing prompt function or a cancelled prompt stops the save; an empty description is
    // still accepted.
    if (!AskDescription || !AskDescription(description))
        return;
    // route is a local copy, so the ID that SaveRoute writes into it is not kept beyond this call.
    TRoute route = PlanAsRoute();
    route.Description = description;
    try {
        LoadRouteForm->SaveRoute(route);
        Status(QStringLiteral("route saved: %1").arg(description));
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what())); // the plan stays as it is
    }
}

void TRouteForm::btnLoadRouteClick()
{
    try {
        // The list is refilled on every open, so routes saved since the last open appear; a read
        // error stops before the dialog is shown.
        LoadRouteForm->FillRouteList();
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
        return;
    }
    if (!RunLoadDialog || !RunLoadDialog(*LoadRouteForm))
        return;
    if (const TRoute* route = LoadRouteForm->SelectedRoute()) {
        // The route is copied because the dialog owns it, and the pointer stays valid only until
        // the list is filled again.
        const TRoute copy = *route;
        LoadIntoPlanner(copy);
    }
}

void TRouteForm::btnOptimizeClick()
{
    OptimiseWaypoints();
}

void TRouteForm::planListClick()
{
    // A single click only asks to show the system; a double-click centres the map on it.
    if (TSystem* system = SelectedPlanSystem())
        Q_EMIT ShowSystemRequested(system);
}

void TRouteForm::planListDblClick()
{
    if (TSystem* system = SelectedPlanSystem())
        Galaxy->View().CenterOn(system);
}

void TRouteForm::planDeleteClick()
{
    const QList<QListWidgetItem*> selected = planList->selectedItems();
    if (selected.isEmpty())
        return;
    // Removes by the row index, so the list rows must follow the plan's order.
    Plan->Remove(planList->row(selected.first()));
}

void TRouteForm::planExcludeClick()
{
    if (TSystem* system = SelectedPlanSystem())
        ExcludeSystem(system);
}

void TRouteForm::planListStartDrag()
{
    // The dragged row is taken as the list's current row at the moment the drag starts.
    DragIndex = planList->currentRow();
}

void TRouteForm::planListDragDrop(int Row)
{
    // A drop with no recorded drag, or with either row outside the plan, does nothing.
    if (DragIndex < 0 || DragIndex >= PlanCount() || Row < 0 || Row >= PlanCount())
        return;
    // The line keeps its check mark where it lands.
    const int from = std::exchange(DragIndex, -1);
    // DragIndex was reset to -1 above, so another drop without a new drag is refused. For example,
    // dragging row 0 onto row 2 calls Move(0, 2) and selects row 2 only when Move reports success.
    if (Plan->Move(from, Row))
        planList->setCurrentRow(Row);
}

void TRouteForm::routelistSelect()
{
    if (TSystem* system = SelectedRowSystem(routelist))
        Q_EMIT ShowSystemRequested(system);
}

void TRouteForm::routelistDblClick()
{
    if (TSystem* system = SelectedRowSystem(routelist))
        Galaxy->View().CenterOn(system);
}

void TRouteForm::routeExcludeClick()
{
    if (TSystem* system = SelectedRowSystem(routelist))
        ExcludeSystem(system);
}

TRoute TRouteForm::ListedRoute() const
{
    TRoute route;
    // Rebuilds a route from the displayed rows, each as a waypoint, skipping rows that carry no
    // system.
    for (int i = 0; i < routelist->topLevelItemCount(); ++i)
        if (TSystem* s = RowSystem(routelist->topLevelItem(i)))
            route.Add(s->Name, TRouteSystem{s, rkWaypoint, true});
    return route;
}

void TRouteForm::routeCopyClick()
{
    // An empty list leaves the clipboard untouched.
    if (routelist->topLevelItemCount() == 0)
        return;
    const TRoute route = ListedRoute();
    // One timestamp is shared by every line's HowReached call.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QGuiApplication::clipboard()->setText(RouteAsText(
        route, [&](int Index) { return HowReached(Galaxy->Router(), route, Index, now); }));
}

void TRouteForm::routeCopyLinksClick()
{
    if (routelist->topLevelItemCount() > 0)
        QGuiApplication::clipboard()->setText(RouteAsLinks(ListedRoute()));
}

void TRouteForm::routeCopyLegsClick()
{
    // Nothing is copied when the list is empty; otherwise the legs come from the listed rows and
    // the current UTC time.
    if (routelist->topLevelItemCount() > 0)
        QGuiApplication::clipboard()->setText(
            AutopilotLegs(Galaxy->Router(), ListedRoute(), QDateTime::currentDateTimeUtc()));
}

void TRouteForm::excludeListSelect()
{
    if (TSystem* system = SelectedRowSystem(excludeList))
        Q_EMIT ShowSystemRequested(system);
}

void TRouteForm::excludeListDblClick()
{
    // A system row reopens that system's exclusion; a selected row without a system is treated as
    // a region.
    if (TSystem* system = SelectedRowSystem(excludeList))
        ExcludeSystem(system);
    else if (!excludeList->selectedItems().isEmpty())
        ExcludeRegion(RowRegion(excludeList->selectedItems().first()));
}

void TRouteForm::excludeListDeleteKey()
{
    // As with the double-click, a system row removes that system's exclusion, and any other
    // selected row removes its region's exclusion.
    if (TSystem* system = SelectedRowSystem(excludeList))
        RemoveExclusion(system);
    else if (!excludeList->selectedItems().isEmpty())
        RemoveRegionExclusion(RowRegion(excludeList->selectedItems().first()));
}
