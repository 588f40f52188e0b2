/*
 * Holds the capital jump state the map draws: the rules, a planner made lazily over them, the last
 * plan and a range shown around one system. LoadRules replaces the rules and drops the planner, so
 * the next Planner call builds one over the new rules. ShowPlan and ShowRange go through that
 * planner and emit Changed. Forget must run before the universe frees its systems, since the
 * planner, plan, centre and range list point into them.
 */
#include "model/capitaljumps.h"

#include "library/textlines.h"
#include "model/universe.h"

#include <QFileInfo>

TCapitalJumps::TCapitalJumps(const TUniverse& UniverseModel, QObject* Parent)
    : QObject(Parent), Universe(UniverseModel)
{}

TCapitalJumps::~TCapitalJumps() = default;

void TCapitalJumps::LoadRules(const QString& Path, bool WriteSample)
{
    // Starts again from the built-in rules, not from those of any file loaded before, and only
    // then reads Path.
    FRules = TJumpRules();
    if (WriteSample && !QFileInfo::exists(Path)) {
        try {
            ReplaceFileContent(Path, TJumpRules::DefaultText().toUtf8());
        } catch (const std::exception&) {
            // The built-in rules serve; a read-only folder is reported elsewhere.
        }
    }
    FRules.Load(Path);
    // The old planner was made with the rules as they were.
    FPlanner.reset();
}

TJumpPlanner& TCapitalJumps::Planner()
{
    if (!FPlanner)
        FPlanner = std::make_unique<TJumpPlanner>(Universe, FRules);
    return *FPlanner;
}

const TJumpPlan& TCapitalJumps::ShowPlan(const TJumpRequest& Request)
{
    FPlan = Planner().Plan(Request);
    Q_EMIT Changed();
    return FPlan;
}

void TCapitalJumps::ClearPlan()
{
    // A plan that is already empty emits nothing.
    if (FPlan.Legs.empty() && FPlan.Error.isEmpty() && !FPlan.Found)
        return;
    FPlan = TJumpPlan();
    Q_EMIT Changed();
}

void TCapitalJumps::ShowRange(const TSystem* Centre, const TJumpShipClass* Ship,
                              const TJumpSkills& Skills)
{
    // Without a ship the centre is dropped too, so a null Ship clears the range just as a null
    // Centre does.
    FCentre = Ship ? Centre : nullptr;
    FRangeLy = FCentre ? Ship->Range(Skills) : 0;
    FInRange = FCentre ? Planner().InRange(FCentre, FRangeLy) : std::vector<TJumpReach>();
    Q_EMIT Changed();
}

QString TCapitalJumps::HotText(const TSystem* System) const
{
    if (!FCentre || !System || System == FCentre)
        return {};
    const double ly = LightYears(FCentre, System);
    QString text = QStringLiteral("%1 ly from %2").arg(QString::number(ly, 'f', 2), FCentre->Name);
    if (ly > FRangeLy)
        text += QStringLiteral(", out of range");
    else if (FPlanner && !FPlanner->Allowed(System))
        text += QStringLiteral(", out of bounds: %1").arg(FPlanner->ClosedReason(System));
    return text;
}

void TCapitalJumps::Forget()
{
    FPlanner.reset();
    FPlan = TJumpPlan();
    FCentre = nullptr;
    FInRange.clear();
}
