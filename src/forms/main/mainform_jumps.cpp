// The main window's capital jump tools: the jump planner window, "Route >
// Jump Planner" and "Route > Show Jump Range", the rules read from
// jumpships.cfg, and the window's settings in corvane.cfg.
#include "forms/main/mainform.h"

#include "forms/common/positioner.h"
#include "forms/jumps/jumpplanner.h"
#include "library/functions.h"
#include "library/inifile.h"
#include "map/galaxy.h"

#include <QAction>
#include <QMenu>

void TMainForm::CreateJumpTools()
{
    JumpPlannerForm = new TJumpPlannerForm(this);
    SetWindowTag(JumpPlannerForm, 1);
    Placement().AddWindow(JumpPlannerForm);
    CloseOnEscape(JumpPlannerForm);
    const QString route = QStringLiteral("route");
    acJumpPlanner = NewAction("acJumpPlanner", QStringLiteral("Jump Planner..."), route,
                              QStringLiteral("plan a trip by jump drive: light years, fuel, "
                                             "fatigue"),
                              &TMainForm::acJumpPlannerExecute);
    acJumpRange = NewAction("acJumpRange", QStringLiteral("Show Jump Range"), route,
                            QStringLiteral("mark the systems a jump drive reaches from the "
                                           "selected system"),
                            &TMainForm::acJumpRangeExecute, true);
    // Both need the universe: enabled once it is loaded.
    acJumpPlanner->setEnabled(false);
    acJumpRange->setEnabled(false);
    if (QMenu* menu = MenuByCaption(QStringLiteral("Route"))) {
        menu->addSeparator();
        menu->addActions({acJumpPlanner, acJumpRange});
    }
    connect(JumpPlannerForm, &TJumpPlannerForm::RangeToggled, acJumpRange, &QAction::setChecked);
    connect(JumpPlannerForm, &TJumpPlannerForm::SettingsChanged, this,
            &TMainForm::SaveSettingsSoon);
}

void TMainForm::StartJumpTools()
{
    Galaxy->Jumps().LoadRules(ProgramFilePath(QStringLiteral("jumpships.cfg")), FolderWritable());
    if (!Galaxy->Jumps().Rules().Message().isEmpty())
        Log(Galaxy->Jumps().Rules().Message());
    JumpPlannerForm->SetGalaxy(Galaxy);
    JumpPlannerForm->LoadSettings(TIniFile(ConfigPath));
    // A plan and a range of the last run come back once stations are known.
    connect(Galaxy, &TGalaxy::LoadCompleted, JumpPlannerForm, [this] {
        acJumpPlanner->setEnabled(true);
        acJumpRange->setEnabled(true);
        JumpPlannerForm->SetGalaxy(Galaxy);
        JumpPlannerForm->Restore();
    });
}

void TMainForm::StopJumpTools()
{
    if (JumpPlannerForm)
        JumpPlannerForm->SetGalaxy(nullptr);
}

void TMainForm::SaveJumpSettings(TIniFile& Ini) const
{
    if (JumpPlannerForm)
        JumpPlannerForm->SaveSettings(Ini);
}

void TMainForm::acJumpPlannerExecute()
{
    // The first time where it covers no other window; always on the screen.
    Placement().ShowOnScreen(JumpPlannerForm);
}

void TMainForm::acJumpRangeExecute()
{
    JumpPlannerForm->SetSelectedSystem(MapSelection);
    JumpPlannerForm->ShowRange(acJumpRange->isChecked());
}

QString TMainForm::JumpHotText(const TSystem* System) const
{
    return Galaxy ? Galaxy->Jumps().HotText(System) : QString();
}
