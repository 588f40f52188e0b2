#pragma once
// The "Jump Planner" window (Route > Jump Planner): a trip by jump drive
// from a start to a destination through waypoints, for a ship class with its
// skills and the fatigue the pilot has now; the legs (from, to, light years,
// fuel, reactivation, fatigue, wait) and their totals.  The fatigue can be
// read from a signed-in character through the game's web API.  It also shows a
// ship's jump range from a system on the map.  What it shows on the map goes
// through the galaxy's capital jumps; the map follows their signal.
// Main thread only.
#include "model/jumpplanner.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TGalaxy;
class TGameAccount;
class TIniFile;
class TSystem;

struct TJumpPlannerControls {
    QLineEdit *edFrom, *edTo, *edVia, *edAvoid;
    QComboBox* cbShip;
    QSpinBox *seJDC, *seJFC, *seJF;
    QDoubleSpinBox* seFatigue;
    QCheckBox *cbStationsOnly, *cbPreferFatigue;
    QPushButton* btnFatigueFrom; // its menu: the signed-in characters
    QLabel* lblFatigueFrom;      // what was read, when, or why nothing was
    QPushButton *btnPlan, *btnRange, *btnClear;
    QTreeWidget* legList;
    QLabel* lblTotals;
};

class TJumpPlannerForm : public QWidget, private TJumpPlannerControls {
    Q_OBJECT
public:
    explicit TJumpPlannerForm(QWidget* Parent = nullptr);
    const TJumpPlannerControls& Controls() const { return *this; }

    // The model (null: none); fills the ship classes and the name completion.
    void SetGalaxy(TGalaxy* Model);
    // The system selected on the map: where "Show Jump Range" measures from
    // (the start typed in the window when none).
    void SetSelectedSystem(TSystem* System);

    // The signed-in characters whose fatigue "From Character" reads (null:
    // none).
    void SetGameAccount(TGameAccount* Account) { FAccount = Account; }
    // Reads the character's fatigue from the game's web API into the
    // fatigue field, saying what was read and when; on failure says why and
    // leaves the field as it was.
    void TakeFatigueFrom(qint64 CharacterId);

    // Plans with the window's inputs; the map shows the plan.
    void Plan();
    // Shows the range from the selected system (On), or takes it away.
    void ShowRange(bool On);
    bool RangeShown() const;
    void Clear();

    // [jumps] of corvane.cfg: the inputs, and whether a plan and a range
    // were shown (they come back once the universe is loaded: Restore).
    void LoadSettings(const TIniFile& Ini);
    void SaveSettings(TIniFile& Ini) const;
    void Restore();

Q_SIGNALS:
    // An input changed: the settings are worth writing.
    void SettingsChanged();
    // The range was shown or taken away.
    void RangeToggled(bool Shown);

private:
    TJumpRequest Request(QString& Error) const;
    TJumpSkills Skills() const;
    const TJumpShipClass* Ship() const;
    void ShowPlan(const TJumpPlan& Plan);
    void FillCharacterMenu();
    TGalaxy* Galaxy = nullptr;
    TSystem* Selected = nullptr;
    TGameAccount* FAccount = nullptr;
    // What LoadSettings found to show again.
    bool RestorePlan = false;
    QString RestoreRange;
};

// Minutes as a timer shows them: "1:05:30", "4:12".
QString JumpMinutesText(double Minutes);
