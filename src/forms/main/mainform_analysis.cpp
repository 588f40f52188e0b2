// The analysis tools in the main window: the closest inter-region systems
// and region central windows, their actions, and the region central data
// read at start-up.
#include "forms/main/mainform.h"

#include "forms/analysis/closestsystems.h"
#include "forms/analysis/regioncentral.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/route/routeplanner.h"
#include "library/functions.h"
#include "map/galaxy.h"
#include "model/regioncentralreader.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace {

// A path relative to the program, resolved through ProgramFilePath.
const QString RegionCentralFile = QStringLiteral("data/regionCentral.xml");

} // namespace

// Must run after CreateMenus to get the Tools menu entries. Without that menu, the two actions are
// still added to the window, so their shortcuts still work. Both tool windows are registered with
// Placement before their actions exist.
void TMainForm::CreateAnalysisTools()
{
    RegionCentralReader = std::make_unique<TRCProcessor>();

    CIRSform = new TCIRSform(this);
    SetWindowTag(CIRSform, 1);
    Placement().AddWindow(CIRSform);
    RegionCentralForm = new TRegionCentralForm(this);
    SetWindowTag(RegionCentralForm, -1);
    Placement().AddWindow(RegionCentralForm);

    const QString tools = QStringLiteral("tools");
    acCIRS = NewAction("acCIRS", QStringLiteral("Closest Inter-Region Systems"), tools,
                       QStringLiteral("find systems closest to character in different regions"),
                       &TMainForm::acCIRSExecute);
    // F5 is the action's own key; the menu entry answers F4 as well.
    acCIRS->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::Key_F4)});
    acRegionCentral = NewAction("acRegionCentral", QStringLiteral("Region Central"), tools,
                                QString(), &TMainForm::acRegionCentralExecute);
    acRegionCentral->setShortcut(Qt::Key_F7);
    // Both need routes: enabled once the background loading has finished.
    acCIRS->setEnabled(false);
    acRegionCentral->setEnabled(false);
    // Adding the actions to the window makes their shortcuts work even when the Tools menu is
    // missing.
    addAction(acCIRS);
    addAction(acRegionCentral);

    if (QMenu* menu = MenuByCaption(QStringLiteral("Tools"))) {
        // On an empty menu, value(0) is null and insertAction appends. Otherwise CIRS goes before
        // the first entry and Region Central goes last.
        menu->insertAction(menu->actions().value(0), acCIRS);
        menu->addAction(acRegionCentral);
    }
}

// Needs a loaded Galaxy: ReadRegionCentral dereferences it with no check.
void TMainForm::StartAnalysisTools()
{
    TGalaxy* g = Galaxy;
    CIRSform->SetGalaxy(g);

    RegionCentralForm->SetGalaxy(g);
    // The form is given two places for the data: the bare file name and the file under data/.
    RegionCentralForm->SetDataFiles(ProgramFilePath(QStringLiteral("regionCentral.xml")),
                                    ProgramFilePath(RegionCentralFile));
    ReadRegionCentral();
}

void TMainForm::ReadRegionCentral()
{
    const QString path = ProgramFilePath(RegionCentralFile);
    // The reader is pointed at the current universe before the existence check, so it is set even
    // when the file is missing.
    RegionCentralReader->Universe = &Galaxy->Universe();
    if (!QFileInfo::exists(path)) {
        ReportError(QStringLiteral("error: regionCentral data not found"));
        return;
    }
    // A false result means reading stopped early. The notes gathered up to that point are still
    // logged, followed by the reader's Error.
    const bool whole = RegionCentralReader->LoadFile(path);
    for (const QString& note : std::as_const(RegionCentralReader->Notes))
        Log(QStringLiteral("regionCentral: %1").arg(note));
    if (!whole)
        Log(QStringLiteral("regionCentral: reading stopped: %1").arg(RegionCentralReader->Error));
    // Logged after a partial read too, so the system count shows how far reading got.
    Log(QStringLiteral("regionCentral: histograms of %1 systems read from %2")
            .arg(RegionCentralReader->SystemsSet)
            .arg(path));
}

void TMainForm::EnableAnalysisTools()
{
    acCIRS->setEnabled(true);
    acRegionCentral->setEnabled(true);
}

// The null checks let this run before CreateAnalysisTools has made the forms.
void TMainForm::StopAnalysisTools()
{
    if (CIRSform)
        CIRSform->SetGalaxy(nullptr);
    if (RegionCentralForm)
        RegionCentralForm->SetGalaxy(nullptr);
}

void TMainForm::acCIRSExecute()
{
    // Always shows and raises the window; unlike Region Central, this action never hides it.
    CIRSform->show();
    CIRSform->raise();
    CIRSform->activateWindow();
}

void TMainForm::acRegionCentralExecute()
{
    // Makes the action a toggle: a second press hides a visible window.
    if (RegionCentralForm->isVisible()) {
        RegionCentralForm->hide();
        return;
    }
    RegionCentralForm->show();
    RegionCentralForm->raise();
    RegionCentralForm->activateWindow();
}
