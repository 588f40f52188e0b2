// The 3D region map in the main window: its window and action, and the
// calls that reach it from the 2D map, the route planner and the settings.
#include "forms/SysProps.h"
#include "forms/icons.h"
#include "forms/main.h"
#include "forms/region3D.h"
#include "forms/routePlanner.h"
#include "library/inifile.h"
#include "map/uGalaxy.h"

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
    Region3dForm->OnShowSystem = [this](TSystem* System) {
        if (SystemProps)
            SystemProps->ShowSystem(System);
    };
    Positioner.AddWindow(Region3dForm);
}

void TMainForm::ConnectRegion3D(bool Connect)
{
    if (!Region3dForm)
        return;
    Region3dForm->SetRoutePlanner(Connect ? RouteForm : nullptr);
    Region3dForm->SetGalaxy(Connect ? Galaxy.get() : nullptr);
}

void TMainForm::ShowRegion3D(TRegion* Region, TSystem* System)
{
    if (LoadDone && Region3dForm)
        Region3dForm->ShowRegion(Region, System);
}

void TMainForm::acRegion3DExecute()
{
    // The first time, over the middle of the main window, unless layout.cfg
    // knows where it was.
    if (!Region3dForm->property("placed").toBool()) {
        Region3dForm->setProperty("placed", true);
        if (!TIniFile(LayoutPath).ValueExists(Region3dForm->objectName(), QStringLiteral("left")))
            Region3dForm->move(geometry().center() - Region3dForm->rect().center());
    }
    Region3dForm->setVisible(acRegion3D->isChecked());
    if (Region3dForm->isVisible())
        Region3dForm->raise();
}
