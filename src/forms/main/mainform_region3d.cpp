// The 3D region map in the main window: its window and action, and the
// calls that reach it from the 2D map, the route planner and the settings.
#include "forms/common/icons.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/main/mainform.h"
#include "forms/region3d/region3dwindow.h"
#include "forms/route/routeplanner.h"
#include "map/galaxy.h"
#include "map/scene3d.h"

#include <QAction>

void TMainForm::CreateRegion3DAction()
{
    acRegion3D = NewAction("acRegion3D", QStringLiteral("3D Region Map"), QStringLiteral("map"),
                           QStringLiteral("show/hide the 3D region map"),
                           &TMainForm::acRegion3DExecute, true);
    acRegion3D->setShortcut(Qt::Key_F11);
    acRegion3D->setEnabled(false); // until the background loading has finished
}

void TMainForm::CreateRegion3DForm()
{
    // Always a window of its own, kept on top, in either window style.
    Region3dForm = new TRegion3dForm(this);
    Region3dForm->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    Region3dForm->setWindowIcon(ActionIcon(QStringLiteral("acRegion3D")));
    Region3dForm->installEventFilter(this);
    Placement().AddWindow(Region3dForm);
    Placement().KeepShown(Region3dForm);
}

void TMainForm::ReopenRegion3D()
{
    // Once, at the first load: the 3D map comes back when it was open at
    // the last exit, on the region of the system the player looks at.
    if (Region3DReopened || !Region3dForm)
        return;
    Region3DReopened = true;
    if (Region3dForm->isVisible() || !Placement().WasShown(Region3dForm))
        return;
    acRegion3D->setChecked(true);
    acRegion3DExecute();
}

void TMainForm::ConnectRegion3D(bool Connect)
{
    if (!Region3dForm)
        return;
    Region3dForm->SetRoutePlanner(Connect ? RouteForm : nullptr);
    Region3dForm->SetGalaxy(Connect ? Galaxy : nullptr);
}

void TMainForm::ShowRegion3D(TRegion* Region, TSystem* System)
{
    if (LoadDone && Region3dForm)
        Region3dForm->ShowRegion(Region, System);
}

TSystem* TMainForm::Region3DStartSystem() const
{
    if (!Galaxy)
        return nullptr;
    if (Galaxy->Input().SelectedSystem)
        return Galaxy->Input().SelectedSystem;
    if (SystemProps && SystemProps->ShownSystem())
        return SystemProps->ShownSystem();
    for (const auto& line : Galaxy->Universe().CharacterLocations())
        if (!line.Object->Hidden && line.Object->System)
            return line.Object->System;
    const int64_t cx = Galaxy->View().CentreX();
    const int64_t cy = Galaxy->View().CentreY();
    TSystem* nearest = nullptr;
    int64_t best = 0;
    for (const auto& line : Galaxy->Universe().Systems) {
        TSystem* s = line.Object;
        if (!s->Region || !s->Region->Visible)
            continue;
        const int64_t dx = s->MapX - cx, dy = s->MapY - cy;
        const int64_t distance = dx * dx + dy * dy;
        if (!nearest || distance < best) {
            nearest = s;
            best = distance;
        }
    }
    return nearest;
}

void TMainForm::acRegion3DExecute()
{
    if (!acRegion3D->isChecked()) {
        Region3dForm->hide();
        return;
    }
    if (Region3dForm->Scene() && !Region3dForm->Scene()->CurrentRegion)
        if (TSystem* start = Region3DStartSystem())
            ShowRegion3D(start->Region, start);
    // The first time over the middle of the main window unless layout.cfg
    // knows where it was; always with its title bar on the screen.
    Placement().ShowOnScreen(Region3dForm);
}
