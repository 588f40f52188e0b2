#pragma once
// The "System Search" window: lists the systems of the universe model that
// match the criteria of the chosen tab (names, group membership, notes).
// The search runs in memory and again on every change of a criterion.
// Rows hand their system to the system inspector, the route planner and the
// map.  Main thread only.
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TGalaxy;
class TRoutePlannerPort;
class TSystem;
class TSystemProps;
class Tgroup;

// What one search asks: the tab chosen and what its controls hold.
struct TSystemCriteria {
    enum class TPage { System, Group, Notes, None };
    TPage Page = TPage::None;
    // "System" tab: name fragments of the system, constellation, region.
    QString SystemText, ConstText, RegionText;
    // "Group" tab: "any group", or membership of the checked groups, all
    // of them ("AND") or at least one ("OR").
    bool AnyGroup = true;
    QList<const Tgroup*> CheckedGroups;
    bool AllGroups = false;
    // "Notes" tab: "all notes", or notes containing NoteText.
    bool AllNotes = true;
    QString NoteText;
};

// True when System belongs in the result of Criteria.  Names and notes are
// compared ignoring letter case; an empty fragment matches nothing.
bool SystemMatches(const TSystem& System, const TSystemCriteria& Criteria);

// The controls of TSearchForm, for the window itself, its tests and the
// main window's key map; read through TSearchForm::Controls().
struct TSearchFormControls {
    QTabWidget* PageControl;
    QWidget* tabSystem;
    QWidget* tabGroup;
    QWidget* tabNotes;
    QLineEdit* edSystem;
    QLineEdit* edConst;
    QLineEdit* edRegion;
    QRadioButton* rbAnyGroup;
    QRadioButton* rbGroupMember;
    QListWidget* cbGroups;
    QComboBox* cbAndOr;
    QRadioButton* rbAllNotes;
    QRadioButton* rbNoteText;
    QLineEdit* edNote;
    QTreeWidget* SystemList;
    QLabel* searchStatus;
    QMenu* PopupMenu1;
    QAction* SetAsStart;
    QAction* SetAsFinish;
    QAction* AddAsWaypoint;
    QAction* SelectOnMap;
};

class TSearchForm : public QWidget, private TSearchFormControls {
    Q_OBJECT
public:
    const TSearchFormControls& Controls() const { return *this; }
    explicit TSearchForm(QWidget* Parent = nullptr);

    // The model searched (not owned).  Fills the group list.
    void SetGalaxy(TGalaxy* Galaxy);
    // The inspector that shows the selected row (not owned; may be null).
    void SetSystemProps(TSystemProps* Props) { SystemProps = Props; }
    // The planner behind the route items; null hides them.
    void SetRoutePlanner(TRoutePlannerPort* Planner) { RoutePlanner = Planner; }
    // Rebuilds cbGroups from the model's groups, in their order, keeping
    // the checks of groups still present.  Call again after the model's
    // groups were reloaded: the list holds the group records.
    void FillGroups();

    // The criteria the controls hold now.
    TSystemCriteria Criteria() const;
    bool SystemMatches(const TSystem* System) const;
    // Empties the result list and fills it from the active tab's criteria.
    void RunSearch();
    // The system of a result row, and of the selected row (null for none).
    static TSystem* RowSystem(const QTreeWidgetItem* Row);
    TSystem* SelectedRowSystem() const;

    void edSystemChange();
    void edConstChange();
    void edRegionChange();
    void PageControlChange();
    void rbGroupClick();
    void cbGroupsClickCheck();
    void cbAndOrChange();
    void edNoteChange();
    void rbNoteClick();
    void SystemListSelectItem();
    void SystemListDblClick();
    // Makes the selected row's system the model's SelectedSystem and sets
    // the items' visibility and captions.
    void PopupMenu1Popup();
    void SetAsStartClick();
    void SetAsFinishClick();
    void AddAsWaypointClick();
    void SelectOnMapClick();
    // F1: the system page, the cursor in its name box.
    void FocusSearchBox();
    // Enter in a search box: search, then "Select on map" for the first row.
    void SearchBoxEnter();

protected:
    // Enter in the result list: "Select on map" for the selected row.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Empties the two other name boxes without their handlers searching.
    void NameBoxChanged(QLineEdit* Keep);
    void ToPlanner(void (TRoutePlannerPort::*Call)(TSystem*));

    // Empties the result list and the group list while the universe loads
    // again (their rows point at records about to be freed).
    void DropRecords();
    QSet<int32_t> CheckedGroupIDs() const;
    // The note of System's row as the model holds it now.
    void ShowNote(TSystem* System);

    TGalaxy* Galaxy = nullptr;
    QSet<int32_t> KeptGroupChecks; // ticked groups while the list is empty
    TSystemProps* SystemProps = nullptr;
    TRoutePlannerPort* RoutePlanner = nullptr;
    bool ClearingNames = false; // the name boxes are emptying each other
    bool FillingGroups = false;
    int SortColumn = -1; // none: load order
    Qt::SortOrder SortOrder = Qt::AscendingOrder;
};
