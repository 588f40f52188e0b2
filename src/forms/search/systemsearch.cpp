/*
 * A tool window that finds solar systems by name fragments, by group membership or by notes, one
 * tab per kind, and lists them with security, constellation, region and note. Nearly every edit on
 * a tab reruns RunSearch at once; it reads Criteria from the current tab and tests each system of
 * the universe against it. The row the user picks goes to the system inspector, the map and the
 * route planner. Group checks survive universe reloads by ID through KeptGroupChecks, while
 * FillingGroups and ClearingNames mute the signals the form's own changes would set off. Sorting
 * is manual, driven by header clicks kept in SortColumn and SortOrder and applied again after each
 * search.
 */
#include "forms/search/systemsearch.h"

#include "forms/inspectors/systeminspector.h"
#include "forms/map/mapform.h"
#include "forms/search/searchcommon.h"
#include "map/galaxy.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The wait cursor for as long as a search runs, also when it throws.
class TWaitCursor {
public:
    // Qt keeps override cursors on a stack, so the destructor's restore undoes exactly this one
    // push.
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// A note shown on one line of the list.
QString NoteOnOneLine(QString Text)
{
    // "\r\n" is replaced first, so a two-character line break becomes one space: "a\r\nb" gives "a
    // b" rather than "a  b".
    Text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    Text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return Text;
}

QLineEdit* NameBox(QWidget* Parent, const char* Name, const QString& Hint)
{
    auto* box = new QLineEdit(Parent);
    box->setObjectName(QLatin1String(Name));
    box->setPlaceholderText(Hint);
    box->setClearButtonEnabled(true);
    return box;
}

// A result row, sorted by security as a number and by the other columns as
// text without regard to letter case (empty cells last).
class TSearchRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Qt calls this for both sort directions, reversing the result itself for descending order.
    bool operator<(const QTreeWidgetItem& Other) const override
    {
        // A row not yet in a tree compares by column 0.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const auto* a = RowRecord<TSystem>(this);
        const auto* b = RowRecord<TSystem>(&Other);
        // Security is compared as a number only in column 1, and only when both rows carry systems
        // with different values. That puts -0.5 before -0.2, which an order of the formatted text
        // need not do.
        if (column == 1 && a && b && a->Security != b->Security)
            return a->Security < b->Security;
        const int c = CompareListTexts(text(column), Other.text(column));
        // Equal cells fall back to the system name in column 0, so rows tied on the sorted column
        // still come out in a fixed order.
        return c != 0 ? c < 0 : CompareListTexts(text(0), Other.text(0)) < 0;
    }
};

} // namespace

TSearchForm::TSearchForm(QWidget* Parent) : QWidget(Parent, Qt::Tool)
{
    setObjectName(QStringLiteral("SearchForm"));
    setWindowTitle(QStringLiteral("System Search"));
    resize(560, 420);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // "System": one name fragment at a time.
    tabSystem = new QWidget;
    tabSystem->setObjectName(QStringLiteral("tabSystem"));
    edSystem = NameBox(tabSystem, "edSystem", QStringLiteral("at least two letters"));
    edConst = NameBox(tabSystem, "edConst", QString());
    edRegion = NameBox(tabSystem, "edRegion", QString());
    auto* names = new QGridLayout(tabSystem);
    names->addWidget(new QLabel(QStringLiteral("system"), tabSystem), 0, 0);
    names->addWidget(edSystem, 0, 1);
    names->addWidget(new QLabel(QStringLiteral("constellation"), tabSystem), 1, 0);
    names->addWidget(edConst, 1, 1);
    names->addWidget(new QLabel(QStringLiteral("region"), tabSystem), 2, 0);
    names->addWidget(edRegion, 2, 1);
    names->setRowStretch(3, 1);
    PageControl->addTab(tabSystem, QStringLiteral("System"));

    // "Group": any group, or the checked groups combined by OR / AND.
    tabGroup = new QWidget;
    tabGroup->setObjectName(QStringLiteral("tabGroup"));
    rbAnyGroup = new QRadioButton(QStringLiteral("any group"), tabGroup);
    rbAnyGroup->setObjectName(QStringLiteral("rbAnyGroup"));
    rbAnyGroup->setChecked(true);
    rbGroupMember = new QRadioButton(QStringLiteral("member of:"), tabGroup);
    rbGroupMember->setObjectName(QStringLiteral("rbGroupMember"));
    cbGroups = new QListWidget(tabGroup);
    cbGroups->setObjectName(QStringLiteral("cbGroups"));
    // The group list is capped in height, so the tab area stays small and the result list gets the
    // room.
    cbGroups->setMaximumHeight(96);
    cbAndOr = new QComboBox(tabGroup);
    cbAndOr->setObjectName(QStringLiteral("cbAndOr"));
    // Criteria picks AND by comparing the current text with "AND", so these captions must stay
    // exactly as they are.
    cbAndOr->addItems({QStringLiteral("OR"), QStringLiteral("AND")});
    cbAndOr->setCurrentIndex(0);
    auto* groups = new QGridLayout(tabGroup);
    groups->addWidget(rbAnyGroup, 0, 0);
    groups->addWidget(rbGroupMember, 1, 0);
    groups->addWidget(cbAndOr, 2, 0, Qt::AlignTop);
    // The group list spans rows 0 to 3 of column 1, next to both radio buttons and the OR/AND box.
    groups->addWidget(cbGroups, 0, 1, 4, 1);
    groups->setRowStretch(3, 1);
    groups->setColumnStretch(1, 1);
    PageControl->addTab(tabGroup, QStringLiteral("Group"));

    // "Notes": every note, or the notes containing a fragment.
    tabNotes = new QWidget;
    tabNotes->setObjectName(QStringLiteral("tabNotes"));
    rbAllNotes = new QRadioButton(QStringLiteral("all notes"), tabNotes);
    rbAllNotes->setObjectName(QStringLiteral("rbAllNotes"));
    rbAllNotes->setChecked(true);
    rbNoteText = new QRadioButton(QStringLiteral("containing"), tabNotes);
    rbNoteText->setObjectName(QStringLiteral("rbNoteText"));
    edNote = NameBox(tabNotes, "edNote", QString());
    auto* notesLayout = new QGridLayout(tabNotes);
    notesLayout->addWidget(rbAllNotes, 0, 0);
    notesLayout->addWidget(rbNoteText, 1, 0);
    notesLayout->addWidget(edNote, 1, 1);
    notesLayout->setRowStretch(2, 1);
    PageControl->addTab(tabNotes, QStringLiteral("Notes"));
    // With a maximum vertical policy, the tabs stay at their preferred height and the stretch goes
    // to the result list.
    PageControl->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    SystemList = new QTreeWidget(this);
    SystemList->setObjectName(QStringLiteral("SystemList"));
    SystemList->setProperty("tag", 1); // column widths kept in layout.cfg
    SystemList->setHeaderLabels({QStringLiteral("system"), QStringLiteral("sec."),
                                 QStringLiteral("constellation"), QStringLiteral("region"),
                                 QStringLiteral("notes")});
    const int widths[] = {100, 32, 100, 100, 200};
    // The five widths match the five header labels in order.
    for (int i = 0; i < 5; ++i)
        SystemList->setColumnWidth(i, widths[i]);
    SystemList->setRootIsDecorated(false);
    SystemList->setUniformRowHeights(true);
    SystemList->setAllColumnsShowFocus(true);
    SystemList->setSelectionMode(QAbstractItemView::SingleSelection);
    SystemList->setSelectionBehavior(QAbstractItemView::SelectRows);
    SystemList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Load order until a column header is clicked; a second click on the
    // same header reverses the order.
    SystemList->setSortingEnabled(false);
    SystemList->header()->setSectionsClickable(true);
    SystemList->header()->setSortIndicatorShown(false);
    // A click on the current ascending column reverses it; any other click sorts ascending.
    // Example: column 2 first gives ascending, a second click on 2 gives descending, a third
    // ascending again, and a click on column 3 after that gives ascending.
    connect(SystemList->header(), &QHeaderView::sectionClicked, this, [this](int Column) {
        SortOrder = Column == SortColumn && SortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                            : Qt::AscendingOrder;
        SortColumn = Column;
        SystemList->header()->setSortIndicatorShown(true);
        SystemList->header()->setSortIndicator(SortColumn, SortOrder);
        // The rows are TSearchRow items, so this sort uses their operator<.
        SystemList->sortItems(SortColumn, SortOrder);
    });
    // The filter lets eventFilter catch Return and Enter on the list before the tree handles them.
    SystemList->installEventFilter(this);
    SystemList->setContextMenuPolicy(Qt::CustomContextMenu);

    searchStatus = new QLabel(QStringLiteral("no results"), this);
    searchStatus->setObjectName(QStringLiteral("searchStatus"));
    searchStatus->setFrameShape(QFrame::StyledPanel);
    searchStatus->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(PageControl);
    layout->addWidget(SystemList, 1);
    layout->addWidget(searchStatus);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu action is named, added to PopupMenu1 and wired to a member slot by this helper.
    auto item = [this](const char* Name, const QString& Caption, void (TSearchForm::*Click)()) {
        QAction* a = PopupMenu1->addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        connect(a, &QAction::triggered, this, Click);
        return a;
    };
    SetAsStart = item("SetAsStart", QStringLiteral("Set as start"), &TSearchForm::SetAsStartClick);
    SetAsFinish =
        item("SetAsFinish", QStringLiteral("Set as finish"), &TSearchForm::SetAsFinishClick);
    AddAsWaypoint =
        item("AddAsWaypoint", QStringLiteral("Add as waypoint"), &TSearchForm::AddAsWaypointClick);
    PopupMenu1->addSeparator();
    SelectOnMap =
        item("SelectOnMap", QStringLiteral("Select on map"), &TSearchForm::SelectOnMapClick);

    connect(edSystem, &QLineEdit::textChanged, this, &TSearchForm::edSystemChange);
    connect(edConst, &QLineEdit::textChanged, this, &TSearchForm::edConstChange);
    connect(edRegion, &QLineEdit::textChanged, this, &TSearchForm::edRegionChange);
    connect(PageControl, &QTabWidget::currentChanged, this, &TSearchForm::PageControlChange);
    connect(rbAnyGroup, &QRadioButton::clicked, this, &TSearchForm::rbGroupClick);
    connect(rbGroupMember, &QRadioButton::clicked, this, &TSearchForm::rbGroupClick);
    // itemChanged also fires while FillGroups builds and checks rows. Without the guard, each of
    // those would switch to "member of:" and run a search.
    connect(cbGroups, &QListWidget::itemChanged, this, [this] {
        if (!FillingGroups)
            cbGroupsClickCheck();
    });
    connect(cbAndOr, &QComboBox::currentIndexChanged, this, &TSearchForm::cbAndOrChange);
    connect(edNote, &QLineEdit::textChanged, this, &TSearchForm::edNoteChange);
    connect(rbAllNotes, &QRadioButton::clicked, this, &TSearchForm::rbNoteClick);
    connect(rbNoteText, &QRadioButton::clicked, this, &TSearchForm::rbNoteClick);
    for (QLineEdit* box : {edSystem, edConst, edRegion, edNote})
        connect(box, &QLineEdit::returnPressed, this, &TSearchForm::SearchBoxEnter);
    connect(SystemList, &QTreeWidget::itemSelectionChanged, this,
            &TSearchForm::SystemListSelectItem);
    connect(SystemList, &QTreeWidget::itemDoubleClicked, this, &TSearchForm::SystemListDblClick);
    connect(SystemList, &QWidget::customContextMenuRequested, this, [this](const QPoint& Pos) {
        // The actions are updated for the selected system before the menu appears.
        PopupMenu1Popup();
        PopupMenu1->popup(SystemList->viewport()->mapToGlobal(Pos));
    });
}

void TSearchForm::SetGalaxy(TGalaxy* Model)
{
    FollowUniverseLoads(
        this, Galaxy, Model, [this] { DropRecords(); }, [this] { FillGroups(); });
    Galaxy = Model;
    if (Galaxy)
        connect(Galaxy, &TGalaxy::SystemEdited, this, &TSearchForm::ShowNote, Qt::UniqueConnection);
    // Results from the previous model are dropped. FillGroups keeps the checks currently on screen
    // by ID; with no galaxy, the group list is left empty.
    SystemList->clear();
    FillGroups();
}

void TSearchForm::ShowNote(TSystem* System)
{
    constexpr int NoteColumn = 4;
    // Only the first row holding the edited system gets its note column updated; a system not in
    // the list is ignored, and its other columns are not refreshed.
    for (int i = 0; i < SystemList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = SystemList->topLevelItem(i);
        if (RowRecord<TSystem>(row) == System) {
            row->setText(NoteColumn, NoteOnOneLine(System->Note));
            return;
        }
    }
}

void TSearchForm::DropRecords()
{
    // The groups' ticks come back by id once the groups are read again.
    SystemList->clear();
    // The checks are saved before the list is emptied, because afterwards CheckedGroupIDs would
    // find none.
    KeptGroupChecks = CheckedGroupIDs();
    // The flag is set around the clear, as FillGroups does, so changes to the list during it do
    // not start a search.
    FillingGroups = true;
    cbGroups->clear();
    FillingGroups = false;
}

QSet<int32_t> TSearchForm::CheckedGroupIDs() const
{
    // Checks are collected by the ID stored at UserRole + 1, not by the record pointer, so they
    // can be matched against the groups of a newly read universe.
    QSet<int32_t> checked;
    for (int i = 0; i < cbGroups->count(); ++i)
        if (cbGroups->item(i)->checkState() == Qt::Checked)
            checked.insert(cbGroups->item(i)->data(Qt::UserRole + 1).toInt());
    return checked;
}

void TSearchForm::FillGroups()
{
    // The checks on screen are merged with those kept by DropRecords, and std::exchange empties
    // KeptGroupChecks so they are applied only once. Example: kept {3, 7} and an empty list give
    // {3, 7}, so groups 3 and 7 come back checked.
    const QSet<int32_t> checked = CheckedGroupIDs() | std::exchange(KeptGroupChecks, {});
    FillingGroups = true;
    cbGroups->clear();
    if (Galaxy) {
        for (const auto& line : Galaxy->Universe().Groups) {
            auto* row = new QListWidgetItem(line.Object->Name, cbGroups);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // A group is checked again only if its ID was checked before the refill.
            row->setCheckState(checked.contains(line.Object->ID) ? Qt::Checked : Qt::Unchecked);
            row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(line.Object)));
            row->setData(Qt::UserRole + 1, line.Object->ID);
        }
    }
    FillingGroups = false;
}

TSystemCriteria TSearchForm::Criteria() const
{
    // Only the current page's fields are set; the others keep the defaults of TSystemCriteria.
    TSystemCriteria c;
    QWidget* page = PageControl->currentWidget();
    if (page == tabSystem) {
        c.Page = TSystemCriteria::TPage::System;
        c.SystemText = edSystem->text();
        c.ConstText = edConst->text();
        c.RegionText = edRegion->text();
    } else if (page == tabGroup) {
        c.Page = TSystemCriteria::TPage::Group;
        c.AnyGroup = rbAnyGroup->isChecked();
        c.AllGroups = cbAndOr->currentText() == QLatin1String("AND");
        for (int i = 0; i < cbGroups->count(); ++i)
            if (cbGroups->item(i)->checkState() == Qt::Checked)
                c.CheckedGroups << static_cast<const Tgroup*>(
                    cbGroups->item(i)->data(Qt::UserRole).value<void*>());
    } else if (page == tabNotes) {
        c.Page = TSystemCriteria::TPage::Notes;
        c.AllNotes = rbAllNotes->isChecked();
        c.NoteText = edNote->text();
    }
    return c;
}

bool TSearchForm::SystemMatches(const TSystem* System) const
{
    // A null system never matches. The criteria are read from the controls on each call.
    return System && ::SystemMatches(*System, Criteria());
}

void TSearchForm::RunSearch()
{
    TWaitCursor wait;
    SystemList->clear();
    searchStatus->setText(QStringLiteral("searching, please wait.."));
    // repaint() draws the status at once, because the loop below handles no events until it ends.
    searchStatus->repaint();

    QList<QTreeWidgetItem*> rows;
    if (Galaxy) {
        const TSystemCriteria criteria = Criteria();
        for (const auto& line : Galaxy->Universe().Systems) {
            TSystem* s = line.Object;
            // The criteria are read once before the loop, and each system of the universe is
            // tested against them.
            if (!::SystemMatches(*s, criteria))
                continue;
            auto* row = new TSearchRow(
                QStringList{s->Name, FormatSecurity(s->Security),
                            s->Constellation ? s->Constellation->Name : QString(),
                            s->Region ? s->Region->Name : QString(), NoteOnOneLine(s->Note)});
            SetRowObject(row, s);
            rows << row;
        }
    }
    // Updates are paused while rows are added and sorted, so the list repaints once.
    SystemList->setUpdatesEnabled(false);
    SystemList->addTopLevelItems(rows);
    // SortColumn becomes a column index only after a header click; until then, rows stay in
    // universe order.
    if (SortColumn >= 0)
        SystemList->sortItems(SortColumn, SortOrder);
    SystemList->setUpdatesEnabled(true);

    const int count = SystemList->topLevelItemCount();
    searchStatus->setText(
        count == 0 ? QStringLiteral("search returned no results")
                   : SearchReturned(count, QStringLiteral("result"), QStringLiteral("results")));
}

TSystem* TSearchForm::RowSystem(const QTreeWidgetItem* Row)
{
    return RowRecord<TSystem>(Row);
}

TSystem* TSearchForm::SelectedRowSystem() const
{
    const QList<QTreeWidgetItem*> selected = SystemList->selectedItems();
    return selected.isEmpty() ? nullptr : RowSystem(selected.first());
}

void TSearchForm::NameBoxChanged(QLineEdit* Keep)
{
    // Clearing the other boxes below sets off their textChanged, which comes back here; the flag
    // ends that call at once, so each edit runs one search.
    if (ClearingNames)
        return;
    ClearingNames = true;
    // Only one name fragment is searched at a time. Example: typing in the constellation box while
    // the system box holds text empties the system box, then searches by constellation alone.
    for (QLineEdit* box : {edSystem, edConst, edRegion})
        if (box != Keep)
            box->clear();
    ClearingNames = false;
    RunSearch();
}

void TSearchForm::edSystemChange()
{
    NameBoxChanged(edSystem);
}
void TSearchForm::edConstChange()
{
    NameBoxChanged(edConst);
}
void TSearchForm::edRegionChange()
{
    NameBoxChanged(edRegion);
}
void TSearchForm::PageControlChange()
{
    RunSearch();
}
void TSearchForm::rbGroupClick()
{
    RunSearch();
}

void TSearchForm::cbGroupsClickCheck()
{
    // Checking a group switches to "member of:", so the check affects the search at once.
    rbGroupMember->setChecked(true);
    RunSearch();
}

void TSearchForm::cbAndOrChange()
{
    // Changing OR/AND also selects "member of:", since the combination applies only to checked
    // groups.
    rbGroupMember->setChecked(true);
    RunSearch();
}

void TSearchForm::edNoteChange()
{
    // Typing a fragment selects "containing", so the text is used right away.
    rbNoteText->setChecked(true);
    RunSearch();
}

void TSearchForm::rbNoteClick()
{
    RunSearch();
}

void TSearchForm::SystemListSelectItem()
{
    TSystem* s = SelectedRowSystem();
    // The inspector is updated only when one is set and a row holds a system.
    if (s && SystemProps)
        SystemProps->ShowSystem(s);
}

void TSearchForm::SystemListDblClick()
{
    SelectOnMapClick();
}

void TSearchForm::PopupMenu1Popup()
{
    TSystem* s = SelectedRowSystem();
    // The map input's selected system is set even when no row is selected, which passes null.
    if (Galaxy)
        Galaxy->Input().SetSelectedSystem(s);
    // The route actions are shown only with a system and a route planner; "Select on map" always
    // stays visible.
    const bool route = s && RoutePlanner;
    SetAsStart->setVisible(route);
    SetAsFinish->setVisible(route);
    AddAsWaypoint->setVisible(route);
    if (route) {
        SetAsStart->setText(QStringLiteral("set %1 as route start").arg(s->Name));
        SetAsFinish->setText(QStringLiteral("set %1 as route finish").arg(s->Name));
        AddAsWaypoint->setText(QStringLiteral("add %1 as route waypoint").arg(s->Name));
    }
}

void TSearchForm::ToPlanner(void (TRoutePlannerPort::*Call)(TSystem*))
{
    // The planner gets the system selected on the map input, the one PopupMenu1Popup set; it does
    // nothing without a planner, a galaxy or a selected system.
    if (RoutePlanner && Galaxy && Galaxy->Input().SelectedSystem)
        (RoutePlanner->*Call)(Galaxy->Input().SelectedSystem);
}

void TSearchForm::SetAsStartClick()
{
    ToPlanner(&TRoutePlannerPort::SetStart);
}
void TSearchForm::SetAsFinishClick()
{
    ToPlanner(&TRoutePlannerPort::SetFinish);
}
void TSearchForm::AddAsWaypointClick()
{
    ToPlanner(&TRoutePlannerPort::AddWaypoint);
}

void TSearchForm::SelectOnMapClick()
{
    // This needs a selected row with a system and a galaxy; otherwise it does nothing.
    TSystem* s = SelectedRowSystem();
    if (!s || !Galaxy)
        return;
    // The map marks the selected system; its own menu then acts on it too.
    Galaxy->Input().SelectSystem(s);
    Galaxy->View().ZoomToSystem(s);
}

void TSearchForm::FocusSearchBox()
{
    // Changing to the System tab fires currentChanged, which reruns the search if another tab was
    // current.
    PageControl->setCurrentWidget(tabSystem);
    edSystem->setFocus(Qt::ShortcutFocusReason);
    // Selecting all lets the next keystrokes replace the old fragment.
    edSystem->selectAll();
}

void TSearchForm::SearchBoxEnter()
{
    // What a double-click on the first row does, without reaching for the
    // mouse.
    RunSearch();
    // topLevelItem(0) is null when the search found nothing, so an empty result neither selects
    // nor zooms.
    if (QTreeWidgetItem* first = SystemList->topLevelItem(0)) {
        // With single selection, this also selects the row, so the inspector shows the system
        // before the map zooms to it.
        SystemList->setCurrentItem(first);
        SelectOnMapClick();
    }
}

bool TSearchForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Return and Enter on the list act like a double-click, and returning true keeps the tree from
    // handling them; every other event goes to the base filter.
    if (Watched == SystemList && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SelectOnMapClick();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
