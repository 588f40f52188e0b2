#pragma once
// What the map shows of capital jumps: the jump plan (straight lines between
// its midpoints) and the range of a ship from one system (every system in
// range marked, closed ones as out of bounds).  Windows change them through
// the operations below; Changed follows each change and the map redraws.
// Main thread.
#include "model/jumpplanner.h"

#include <QObject>

#include <memory>

class TCapitalJumps : public QObject {
    Q_OBJECT
public:
    explicit TCapitalJumps(const TUniverse& Universe, QObject* Parent = nullptr);
    ~TCapitalJumps() override;

    // The ship classes and rules: the built-in ones until LoadRules reads
    // Path (see TJumpRules::Load); Message says what was wrong with it.
    // With WriteSample, a missing file is written with the built-in rules.
    void LoadRules(const QString& Path, bool WriteSample);
    const TJumpRules& Rules() const { return FRules; }

    // The planner over the universe as loaded now (made when first asked).
    TJumpPlanner& Planner();

    // Plans Request and shows the plan on the map (an empty one when there
    // is none); the plan is returned.
    const TJumpPlan& ShowPlan(const TJumpRequest& Request);
    void ClearPlan();
    const TJumpPlan& Plan() const { return FPlan; }

    // Marks the systems within Ship's range of Centre; null Centre clears.
    void ShowRange(const TSystem* Centre, const TJumpShipClass* Ship, const TJumpSkills& Skills);
    const TSystem* RangeCentre() const { return FCentre; }
    double RangeLy() const { return FRangeLy; }
    const std::vector<TJumpReach>& InRange() const { return FInRange; }
    // "6.32 ly from 1DQ1-A" for a system under the mouse while a range is
    // shown (", out of bounds" for a closed one in range); empty otherwise.
    QString HotText(const TSystem* System) const;

    // The universe's records are going: drop every pointer to them.
    void Forget();

Q_SIGNALS:
    void Changed();

private:
    const TUniverse& Universe;
    TJumpRules FRules;
    std::unique_ptr<TJumpPlanner> FPlanner;
    TJumpPlan FPlan;
    const TSystem* FCentre = nullptr;
    double FRangeLy = 0;
    std::vector<TJumpReach> FInRange;
};
