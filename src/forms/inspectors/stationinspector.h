#pragma once
// The "Station Inspector" and the "Agent Inspector": one station (owner,
// services, agents, the jumps of each tracked character, the user's station
// groups and comment) and one agent (properties, the user's note, the "My
// Agents" mark, the jumps of each tracked character).
//
// Station groups are stored on every check; a comment or an agent's note
// when another record is shown and at shutdown (ShutDown) -- only what the
// user edited.  A save that custom.db refuses is reported, and the edit is
// kept for the next try (at the latest at shutdown).  Main thread only.
#include <QHash>
#include <QWidget>

class QAction;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TAgent;
class TCorporation;
class TFaction;
class TGalaxy;
class TStation;
class TSystem;

// The "Distance" rows of both inspectors for Target: one per tracked
// character, (character, system as recorded, jumps); 0 in Target itself,
// -1 without a route or a known system.
void FillDistanceList(QTreeWidget* List, TGalaxy* Galaxy, TSystem* Target);

// The controls of TStationPropsForm, for the window itself, its tests and the
// main window's key map; read through TStationPropsForm::Controls().
struct TStationPropsFormControls {
    QTreeWidget* props;
    QTabWidget* PageControl;
    QTreeWidget* facs;
    QTreeWidget* agentList;
    QTreeWidget* distList;
    QListWidget* cbOfficeGroup;
    QPlainTextEdit* memoOfficeComment;
    QMenu* PopupMenu1;
    QAction* CopyValuetoClipboard1;
};

class TStationPropsForm : public QWidget, private TStationPropsFormControls {
    Q_OBJECT
public:
    const TStationPropsFormControls& Controls() const { return *this; }
    explicit TStationPropsForm(QWidget* Parent = nullptr);

    void SetGalaxy(TGalaxy* Galaxy);

    TStation* ShownStation() const { return CurrentStation; }

    // Shows Station (null clears the lists, keeping the comment for the
    // next save); the system inspector follows unless KeepSystem.
    void ShowStation(TStation* Station, bool KeepSystem);
    // Stores the comment of the station shown when it was edited; a failure
    // is reported and the comment kept.
    void SaveStation();
    // Stores the station's groups in one transaction (throws EUserStoreError).
    // Shows the current station again (its groups may have been renamed).
    void Refresh();
    // Saves every comment not stored yet (failures reported), then shows
    // nothing more.
    void ShutDown();
    bool HasUnsavedEdits() const { return !Unsaved.isEmpty(); }

    void cbOfficeGroupClickCheck();
    void agentListSelectItem();
    void CopyValuetoClipboard1Click();

Q_SIGNALS:
    void ShowSystemRequested(TSystem* System); // the system inspector, showing System
    void ShowAgentRequested(TAgent* Agent);    // the agent inspector, keeping system and station
    void GroupsChanged();                      // a station's groups were stored

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    TStation* CurrentStation = nullptr;
    bool Closing = false;
    void Report(const QString& What, const std::exception& Error);
    void Fill(TStation* Station, bool ReadComment);
    TGalaxy* Galaxy = nullptr;
    bool Filling = false;
    QHash<TStation*, QString> Unsaved; // comments edited and not stored yet
};

// The controls of TAgentPropsForm, for the window itself, its tests and the
// main window's key map; read through TAgentPropsForm::Controls().
struct TAgentPropsFormControls {
    QTreeWidget* Props;
    QTabWidget* PageControl;
    QPlainTextEdit* notes;
    QTreeWidget* distList;
    QMenu* PopupMenu1;
    QAction* copyvaluetoclipboard1;
    QAction* addMyAgents;
    QAction* CorporationInformation1;
    QAction* FactionInformation1;
    QPushButton* btnMyAgent; // "Add to My Agents" for the agent shown
};

class TAgentPropsForm : public QWidget, private TAgentPropsFormControls {
    Q_OBJECT
public:
    const TAgentPropsFormControls& Controls() const { return *this; }
    explicit TAgentPropsForm(QWidget* Parent = nullptr);

    void SetGalaxy(TGalaxy* Galaxy);

    TAgent* ShownAgent() const { return CurrentAgent; }

    void ShowAgent(TAgent* Agent, bool KeepSystem, bool KeepStation);
    // Stores the note and the mark of Agent when edited (throws EUserStoreError).
    void SaveAgent(TAgent* Agent);
    void ShutDown();
    bool HasUnsavedEdits() const { return !Unsaved.isEmpty(); }

    void notesChange();
    void addMyAgentsClick();
    // Marks Agent as one of "My Agents" and stores it at once, with its note.
    void AddToMyAgents(TAgent* Agent);

Q_SIGNALS:
    void ShowSystemRequested(TSystem* System);
    void ShowStationRequested(TStation* Station); // the station inspector, keeping the system
    void CorporationPageRequested(TCorporation* Corporation);
    void FactionPageRequested(TFaction* Faction);
    void MyAgentsChanged(); // an agent was marked or unmarked and stored

private:
    TAgent* CurrentAgent = nullptr;
    bool Updating = false;
    bool Closing = false;
    void SaveReporting(TAgent* Agent);
    void ShowMark();
    TGalaxy* Galaxy = nullptr;
    QHash<TAgent*, bool> Unsaved;
};
