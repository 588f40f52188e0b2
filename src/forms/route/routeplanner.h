#pragma once
// The "Route" window: the plan of start, waypoints and finish on the
// "planner" page, the route computed through it, and the systems excluded
// from routes on the "exclude" page; saved routes through the "Load route"
// dialog and the waypoint order optimiser.
//
// The plan is the model's (TGalaxy::Plan), and so is its controller
// (TRoutePlanner), which computes the route and has the maps follow it: the
// window lists the plan's lines and the route's rows, and sends commands.
// Main thread only.
#include "forms/map/mapform.h"
#include "model/route.h"
#include "model/routeplan.h"
#include "model/routeplanner.h"

#include <QListWidget>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TUserStore;
class TExcludeForm;
class TGalaxy;
class TLoadRouteForm;
class TRegion;
class TSystem;

// The plan's check list.  Lines are moved by dragging them onto another
// line; the window does the move (Dropped with the target line), the list
// itself never removes or inserts lines on a drop.
class TPlanList : public QListWidget {
    Q_OBJECT
public:
    explicit TPlanList(QWidget* Parent = nullptr);

Q_SIGNALS:
    void DragStarted();
    void Dropped(int Row); // Row: the line under the pointer
    void DeleteReleased(); // the Delete key, on release

protected:
    void startDrag(Qt::DropActions Actions) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;

private:
    bool OwnDrag(const QDropEvent* Event) const;
};

// The controls of TRouteForm, for the window itself, its tests and the
// main window's key map; read through TRouteForm::Controls().
struct TRouteFormControls {
    QLabel* header;
    QTabWidget* pages;
    TPlanList* planList;
    QTreeWidget* routelist;
    QTreeWidget* excludeList;
    QToolButton *btnClearWaypoints, *btnSaveRoute, *btnLoadRoute, *btnOptimize;
    QToolButton *btnZoomToRoute, *btnCalculate, *btnClearPlanner;
    QMenu* planMenu;
    QAction *acPlanDelete, *acPlanSelectOnMap, *acPlanExclude;
    QLabel* planHeader;  // over the plan: what the check marks mean
    QLineEdit* edSystem; // a system typed by name, with completion
    QToolButton *btnTypedStart, *btnTypedWaypoint, *btnTypedFinish;
    QLabel* routeSummary; // the security classes the route enters
    QLabel* routeSafer;   // a link to a route that stays in high security
    QMenu* routeMenu;
    QAction *acRouteSelectOnMap, *acRouteExclude, *acRouteCopy, *acRouteCopyLinks;
    QAction* acRouteCopyLegs; // the legs the game's autopilot follows (Ctrl+Shift+L)
    TLoadRouteForm* LoadRouteForm;
};

class TRouteForm : public QWidget, public TRoutePlannerPort, private TRouteFormControls {
    Q_OBJECT
public:
    const TRouteFormControls& Controls() const { return *this; }
    // Galaxy and Store (custom.db) are not owned and outlive the window.
    TRouteForm(TGalaxy* Galaxy, TUserStore* Store, QWidget* Parent = nullptr);
    ~TRouteForm() override;

    // --- modal questions; tests replace them ---
    // Runs the exclusion dialog; true on OK.
    std::function<bool(TExcludeForm&)> RunExcludeDialog;
    // Runs the load dialog (already filled); true on OK.
    std::function<bool(TLoadRouteForm&)> RunLoadDialog;
    // Asks for a saved route's description; false when cancelled.
    std::function<bool(QString& Description)> AskDescription;

    // --- TRoutePlannerPort: changes of the plan, queued while the
    // optimiser runs (see TRoutePlan) ---
    void SetStart(TSystem* System) override;
    void SetFinish(TSystem* System) override;
    void AddWaypoint(TSystem* System) override;
    void ExcludeSystem(TSystem* System) override;
    void RemoveExclusion(TSystem* System) override;
    // The whole region, shown as one line of the exclude list.
    void ExcludeRegion(TRegion* Region) override;
    void RemoveRegionExclusion(TRegion* Region);
    bool StoreRegionExclusion(TRegion* Region, int32_t Threshold, const QString& Reason);
    // The region of an exclude list line that stands for a whole region.
    TRegion* RowRegion(const QTreeWidgetItem* Item) const;

    // Has the router read the thresholds from custom.db; the exclude list
    // follows.  The main window calls it once at start-up, after the
    // universe is loaded.  A file that cannot be read is reported and
    // changes nothing.
    void ReloadExclusions();
    // Has the planner recompute the route; Zoom lets the map zoom to the
    // route when "Zoom to Route" is on.  A plan of fewer than two lines has
    // no route: what was shown goes.
    void Recalculate(bool Zoom);

    // The plan as stops: line 0 start, the last line finish, checked = Fixed.
    TRoute PlanAsRoute() const;
    // Replaces the plan (the route follows, without zooming).
    void SetPlan(const TRoute& Route);
    // Replaces the plan; the map zooms to the route with "Zoom to Route".
    void LoadIntoPlanner(const TRoute& Route);
    // Stores (or updates) System's exclusion; Threshold 10 avoids it,
    // 2147483647 blocks it.  Reloads the exclusions.  False, after telling
    // the user, when custom.db refuses it.
    bool StoreExclusion(TSystem* System, int32_t Threshold, const QString& Reason);
    // Starts reordering the free stops of the plan between its checked
    // ones (a job: the result lands in the plan when it ends); while a run
    // goes on, cancels it.
    void OptimiseWaypoints();
    bool Optimising() const { return Planner->Optimising(); }
    // Switches the security preference to Safest (the summary's offer).
    void UseSaferRoute();
    // The system typed in edSystem becomes the start, a waypoint or the
    // finish; Enter makes it the next stop (start, then finish, then a
    // waypoint before the finish).  False, with a status message, when no
    // system has that name.
    bool AddTypedSystem(std::optional<TRouteKind> Kind);
    // Fills edSystem's completion with the universe's system names; the
    // main window calls it once the universe is loaded.
    void FillSystemNames();

    // The system of a plan line, a route row or an exclude row.
    TSystem* PlanSystem(int Row) const;
    TSystem* RowSystem(const QTreeWidgetItem* Item) const;
    int PlanCount() const;

    // What a check mark on a plan line means: its tool tip and the header.
    static const QString FixedHint;

    // --- commands ---
    void btnCalculateClick();      // "calculate and display route"
    void btnZoomToRouteClick();    // "zoom to route boundaries"
    void btnClearWaypointsClick(); // "clear waypoint list"
    void btnClearPlannerClick();   // "clear planner"
    void btnSaveRouteClick();      // "save route"
    void btnLoadRouteClick();      // "load route"
    void btnOptimizeClick();       // "optimize route waypoint order"
    void planListClick();
    void planListDblClick();
    void planDeleteClick(); // popup "Delete" and the Delete key
    void planExcludeClick();
    void planListStartDrag();
    void planListDragDrop(int Row);
    void routelistSelect();
    void routelistDblClick();
    void routeExcludeClick();
    void routeCopyClick();      // popup "Copy route" and Ctrl+C: one system a line
    void routeCopyLinksClick(); // popup "Copy route as chat links"
    void routeCopyLegsClick();  // popup "Copy autopilot legs"
    // The systems listed in the route list, in order.
    TRoute ListedRoute() const;
    void excludeListSelect();
    void excludeListDblClick();
    void excludeListDeleteKey();

Q_SIGNALS:
    void ShowSystemRequested(TSystem* System); // the system inspector shows it
    // A text for the main window's status panel (the optimiser's progress).
    void StatusMessage(const QString& Text);
    // "Send Route to Autopilot": the planner's route goes to a signed-in
    // character's in-game autopilot.
    void SendToAutopilotRequested();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The model's plan, shown in planList, and its planner.
    TRoutePlan* Plan;
    TRoutePlanner* Planner;
    int DragIndex = -1;
    void BuildControls();
    QWidget* BuildPlannerPage();
    QWidget* BuildExcludePage();
    void InsertPlanLine(int Row, TSystem* System, bool Checked);
    // planList follows the plan.
    void ConnectPlan();
    void FillPlanList();
    void planListItemChanged(QListWidgetItem* Item);
    // The route list's rows and the summary under it, from the planner.
    void ShowRouteRows();
    void OptimiseFinished(bool Taken, qint64 Milliseconds);
    void Status(const QString& Text);
    // A save that custom.db refused, told to the user; the window goes on.
    void ReportError(const QString& Text);
    void SetCommandsEnabled(bool Enabled);
    // The exclude list from custom.db (the router's exclusions changed).
    void FillExclusionList();
    // Runs the exclusion dialog for Name, filled from the exclude list's
    // line that Matches; true on OK, with the answer in Threshold and Reason.
    bool AskExclusion(const QString& Name, const QString& Title,
                      const std::function<bool(const QTreeWidgetItem*)>& Matches,
                      int32_t& Threshold, QString& Reason);
    // Runs Write, a change through the router (a refusal is told to the
    // user and changes nothing), then with Recompute the route.
    bool WriteExclusions(const std::function<void()>& Write, bool Recompute);
    TSystem* SelectedPlanSystem() const;
    QStringList SystemNames() const;
    TSystem* SelectedRowSystem(const QTreeWidget* List) const;

    TGalaxy* Galaxy;
    TUserStore* Store;
    bool FollowingPlan = false; // planList is being changed to follow the plan
};
