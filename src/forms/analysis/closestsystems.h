#pragma once
// The "Closest Inter-Region Systems" window: from a start system (the
// system inspector's, a followed character's, or one handed over by the
// region central window), the nearest station system in every other region;
// selected rows become a round trip in the route planner.
// Main thread only.
#include "forms/common/reportlist.h"
#include "model/route.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TCharacterLocation;
class TGalaxy;
class TStation;
class TSystem;

// The controls of TCIRSform, for the window itself, its tests and the
// main window's key map; read through TCIRSform::Controls().
struct TCIRSformControls {
    QLabel* lblCharacter;
    QComboBox* cbCharacter;
    QCheckBox* cbMarket;
    QPushButton* btnSearch;
    QPushButton* btnPlanRoute;
    QTreeWidget* stationList;
    QPushButton* btnOK;
};

class TCIRSform : public QWidget, private TCIRSformControls {
    Q_OBJECT
public:
    const TCIRSformControls& Controls() const { return *this; }
    explicit TCIRSform(QWidget* Parent = nullptr);

    void SetGalaxy(TGalaxy* Model)
    {
        Galaxy = Model;
        Selected = nullptr;
    }

    // The "selected system" start entry: the system selected on the map,
    // else the system inspector's; the main window keeps it current.
    void SetSelectedSystem(TSystem* System) { Selected = System; }
    TSystem* SelectedSystem() const { return Selected; }

    // Fills stationList from Start's view; the chosen start stays as it is.
    void SearchFrom(TSystem* Start);
    // Loads the round trip through the selected rows into the planner.
    void PlanRound();
    // Shows the window when hidden, adds a start entry for System, selects
    // it and searches from it (the region central window's hand-over).
    void AnalyzeSystem(TSystem* System);
    // Rebuilds the start list (the window does it whenever it is shown).
    void FillStartList();

    void btnSearchClick();
    void btnPlanRouteClick();
    void stationListSelect();
    void stationListColumnClick(int Column);

Q_SIGNALS:
    void ShowStationRequested(TStation* Station); // a row was chosen
    void PlanRoundRequested(const TRoute& Plan);  // the round trip, for the planner

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TReportSort Sort;
    // A start entry: the selected system, a character (both resolved when
    // used), or a system.
    struct TStartEntry {
        enum TKind { SelectedSystem, Character, System } Kind;
        TSystem* SystemValue = nullptr;
        TCharacterLocation* CharacterValue = nullptr;
    };
    const TStartEntry* SelectedEntry() const;
    TSystem* EntrySystem(const TStartEntry& Entry) const;
    void ApplySort();
    TGalaxy* Galaxy = nullptr;
    TSystem* Selected = nullptr;
    QList<TStartEntry> Entries;
};
