#pragma once
// The "System Inspector": one solar system's properties, the user's note on
// it, its system groups, jumps, stations and agents.  Note and groups are
// edited in memory and written to custom.db when another system is shown,
// when the inspector closes or is hidden, and at shutdown (ShutDown) -- only what the
// user edited: a system merely looked at writes nothing, so a second copy
// of the program on the same folder never overwrites what this one stored.
// Main thread only.
#include "library/compare.h"
#include "model/routeinfo.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TAgent;
class TCorporation;
class TFaction;
class TGalaxy;
class TRoutePlannerPort;
class TStation;
class TSystem;

// A record attached to a list row (column 0), never owned by the row.
void SetRowObject(QTreeWidgetItem* Row, void* Object);
void* RowObject(const QTreeWidgetItem* Row);
template <class T>
T* RowRecord(const QTreeWidgetItem* Row)
{
    return static_cast<T*>(RowObject(Row));
}

// The sort state of a list: the caption of the column sorted by, that of the
// column sorted by before, and the direction.
struct TSorter {
    QString SortColumn;
    QString PrevColumn;
    bool Ascending = true;
    // A click on the header of Column: a new column sorts ascending, the
    // same column again reverses.
    void ColumnClick(const QString& Column);
};

// The controls of TSystemProps, for the window itself, its tests and the
// main window's key map; read through TSystemProps::Controls().
struct TSystemPropsControls {
    QLabel* Title;
    QTreeWidget* props;
    QPlainTextEdit* notes;
    QTabWidget* PageControl;
    QWidget* tabJumps;
    QWidget* tabGroups;
    QWidget* tabStations;
    QWidget* tabAgents;
    QTreeWidget* JTlist;
    QListWidget* cbGroups;
    QTreeWidget* StationList;
    QTreeWidget* AgentList;
    QMenu* PopupMenu1;
    QAction* MenuItem1; // "Select on map"
    QAction* AddtoRoutePlanner1;
    QAction* MenuItem3; // "Add to Exclude list"
    QAction* Copyvaluetoclipboard1;
    QMenu* PopupMenu2;
    QAction* Selectonmap2;
    QAction* AddtoExcludelist2;
    QMenu* PopupMenu3;
    QMenu* BrowseTo;
    QAction* CorporationInformation1;
    QAction* FactionInformation1;
};

class TSystemProps : public QWidget, private TSystemPropsControls {
    Q_OBJECT
public:
    const TSystemPropsControls& Controls() const { return *this; }
    explicit TSystemProps(QWidget* Parent = nullptr);

    // The model shown (not owned); note and groups are saved through its
    // UserStore.
    void SetGalaxy(TGalaxy* Galaxy);
    TGalaxy* Galaxy() const { return GalaxyModel; }
    // The planner behind "Add to Route Planner" and "Add to Exclude list";
    // null hides those items.
    void SetRoutePlanner(TRoutePlannerPort* Planner) { RoutePlanner = Planner; }

    TSystem* ShownSystem() const { return CurrentSystem; }

    // Shows System (null clears the window), saving the system left first.
    // A failed save is reported through the model's host.
    void ShowSystem(TSystem* System);
    // Fills the property list of the system shown again (its exclusion may
    // have changed), leaving the note being edited as it is.
    void RefreshProperties();
    // Stores the note and/or the groups of System that were edited and not
    // yet stored, in one transaction; nothing for null or an unedited
    // system.  Raises EUserStoreError when custom.db refuses; the edits are
    // then kept for the next save.
    void SaveSystem(TSystem* System);
    void SaveNote(TSystem* System, const QString& Text);
    // The system's memberships written anew, in one transaction.
    void SaveGroups(TSystem* System);
    // For the main window's shutdown: saves the system shown and every
    // edit a failed save kept (a failure is reported) and shows nothing more.
    void ShutDown();
    // Systems with edits not stored yet.
    bool HasUnsavedEdits() const { return !Unsaved.isEmpty(); }

    void FormClose();
    void notesChange();
    void cbGroupsClickCheck();
    void AgentListColumnClick(int Column);
    int AgentListCompare(const QTreeWidgetItem* Item1, const QTreeWidgetItem* Item2) const;
    void StationListColumnClick(int Column);
    int StationListCompare(const QTreeWidgetItem* Item1, const QTreeWidgetItem* Item2) const;
    void AgentListSelectItem();
    void StationListSelectItem();
    void JTlistDblClick();
    void PopupMenu1Popup();
    void PopupMenu2Popup();
    void PopupMenu3Popup();
    void MenuItem1Click();
    void AddtoRoutePlanner1Click();
    void MenuItem3Click();
    void Copyvaluetoclipboard1Click();
    void Selectonmap2Click();
    void AddtoExcludelist2Click();
    void CorporationInformation1Click();
    void FactionInformation1Click();

Q_SIGNALS:
    // What the inspector asks of other windows; without a receiver of the
    // page requests "Browse To" is hidden.
    void ShowStationRequested(TStation* Station);             // keeping this system
    void ShowAgentRequested(TAgent* Agent);                   // keeping this system
    void CorporationPageRequested(TCorporation* Corporation); // may be given null
    void FactionPageRequested(TFaction* Faction);             // may be given null
    // The system shown changed (null: none).
    void SystemShown(TSystem* System);

protected:
    void closeEvent(QCloseEvent* Event) override;
    // Hidden (a minimised frame, another window style): edits are saved now,
    // not when the next system is shown.
    void hideEvent(QHideEvent* Event) override;

private:
    TSystem* CurrentSystem = nullptr;
    bool Updating = false; // the window itself writes into notes
    bool Closing = false;  // the main window is closing: nothing is shown any more
    TSorter AgentSorter;
    TSorter StationSorter;
    void CreateControls();
    void CreateMenus();
    void Clear();
    void Fill(TSystem* System);
    void FillGroups(TSystem* System);
    void FillProperties(TSystem* System);
    void FillJumps(TSystem* System);
    void FillStations(TSystem* System);
    void FillAgents(TSystem* System);
    void UpdateGroupsCaption();
    // Sorts List by Sorter with Compare, keeping the selection, without
    // the selection handlers running.
    void SortList(QTreeWidget* List, const TSorter& Sorter,
                  int (TSystemProps::*Compare)(const QTreeWidgetItem*, const QTreeWidgetItem*)
                      const);
    void ZoomTo(TSystem* System);
    TAgent* SelectedAgent() const;

    // Saves System's edits; false, after telling the user, when that failed.
    bool SaveReporting(TSystem* System);

    struct TEdits {
        bool Note = false;
        bool Groups = false;
    };
    QHash<TSystem*, TEdits> Unsaved;
    // The system kept in the window once because its edits could not be
    // saved when another one was asked for.
    TSystem* HeldSystem = nullptr;
    TGalaxy* GalaxyModel = nullptr;
    TRoutePlannerPort* RoutePlanner = nullptr;
    bool Filling = false; // rows are added or reordered by the window
};
