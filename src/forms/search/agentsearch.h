#pragma once
// The "Search Agent" window: mission agents found by up to eleven criteria
// combined into one statement on map.db, listed with their jumps from a
// reference system, and the "My Agents" list.  Rows go to the agent
// inspector, the route planner, the map and the corporation and faction
// pages.  Main thread only.
#include "forms/common/reportlist.h"
#include "forms/search/searchcommon.h"
#include "model/recordsearch.h"

#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TAgent;
class TCorporation;
class TFaction;
class TGalaxy;
class TRoutePlannerPort;
class TSystem;

// The controls of TSearchAgentForm, for the window itself, its tests and the
// main window's key map; read through TSearchAgentForm::Controls().
struct TSearchAgentFormControls {
    QLabel* lbCloseTo;
    QLineEdit* edName;
    QComboBox *cbFaction, *cbCorporation, *cbDivision, *cbRegion, *cbConstellation, *cbImplant;
    QComboBox *opLevel, *opSec, *opQuality, *opRS;
    QSpinBox *spinLevel, *spinQuality;
    QComboBox* cbSec;
    QLineEdit* edRS;
    QRadioButton *rbAND, *rbOR;
    QComboBox* cbCloseTo;
    QTabWidget* PageControl;
    QTreeWidget* AgentList;
    QTreeWidget* MyList;
    QLabel* resultPanel;
    QLabel* ImplantLink;
    QMenu *AgentMenu, *MyMenu;
    // Per menu: start, finish, waypoint, select on map, corporation, faction.
    QList<QAction*> AgentItems, MyItems;
};

class TSearchAgentForm : public QWidget, public TReferencePlace, private TSearchAgentFormControls {
    Q_OBJECT
public:
    const TSearchAgentFormControls& Controls() const { return *this; }
    explicit TSearchAgentForm(QWidget* Parent = nullptr);

    // The model searched (not owned; null drops every row).
    void SetGalaxy(TGalaxy* Galaxy);
    void SetRoutePlanner(TRoutePlannerPort* Planner) { RoutePlanner = Planner; }

    // Fills the drop-downs from the model's lists, then Reset.
    void FillAgentCriteria();
    void Reset();
    // The "Search" button; false when nothing was searched (no criterion,
    // an unreadable standing) after telling the user.
    bool SearchAgents();
    void FillMyAgents();
    // The criteria the controls hold; none (after the message) when the
    // required standing is not a number.
    std::optional<TAgentCriteria> Criteria();

    void PaintCriteria();
    void ListColumnClick(QTreeWidget* List, int Column);
    void AgentMenuPopup();

Q_SIGNALS:
    // What the window asks of others.
    void ShowAgentRequested(TAgent* Agent); // the agent inspector
    void CorporationPageRequested(TCorporation* Corporation);
    void FactionPageRequested(TFaction* Faction);
    // Marks and stores the agent; without a receiver the menu item is off.
    void AddMyAgentRequested(TAgent* Agent);
    void ImplantInfoRequested(); // the implant window, modal

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TReportSort AgentSort, MySort;
    void CreateControls();
    QMenu* CreateMenu(QTreeWidget* List, QList<QAction*>& Items);
    QTreeWidgetItem* NewRow(const TAgentRow& Row, const QStringList& Captions);
    TAgent* SelectedAgent(const QTreeWidget* List) const;
    // Empties every list and drop-down that points at universe records.
    void DropRecords();

    TGalaxy* Galaxy = nullptr;
    TRoutePlannerPort* RoutePlanner = nullptr;
};
