// The "Window" actions; the window placement does what they ask.
#include "forms/main/mainform.h"

#include "forms/inspectors/stationinspector.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/main/windowplacement.h"
#include "forms/map/mapform.h"
#include "forms/map/regionswindow.h"
#include "forms/region3d/region3dwindow.h"
#include "forms/route/routeplanner.h"

#include <QAction>

// Sets each Window action's check mark from whether its window is actually shown, so a window
// closed some other way is not left checked. Each pair is tested because the forms and actions do
// not always exist, for example RouteForm before start-up has created it. The 3D map and the
// regions window are checked with isVisible, not asked of the placement as tool windows.
void TMainForm::SyncWindowActions()
{
    if (MapForm && acWindowMap2D)
        acWindowMap2D->setChecked(Placement().ToolWindowShown(MapForm));
    if (SystemProps && acWindowSystem)
        acWindowSystem->setChecked(Placement().ToolWindowShown(SystemProps));
    if (RouteForm && acWindowRoute)
        acWindowRoute->setChecked(Placement().ToolWindowShown(RouteForm));
    if (Region3dForm && acRegion3D)
        acRegion3D->setChecked(Region3dForm->isVisible());
    if (AgentPropsForm && acWindowAgent)
        acWindowAgent->setChecked(Placement().ToolWindowShown(AgentPropsForm));
    if (StationPropsForm && acWindowStation)
        acWindowStation->setChecked(Placement().ToolWindowShown(StationPropsForm));
    if (ShowRegionForm && acShowRegions)
        acShowRegions->setChecked(ShowRegionForm->isVisible());
}

void TMainForm::acWindowMap2DExecute()
{
    // The action is checkable, so its state after the click is the requested one: checked shows
    // the map, unchecked hides it.
    Placement().ShowToolWindow(MapForm, acWindowMap2D->isChecked());
}

void TMainForm::acWindowSystemExecute()
{
    Placement().ShowToolWindow(SystemProps, acWindowSystem->isChecked());
}

void TMainForm::acWindowRouteExecute()
{
    // RouteForm is null until start-up creates it and again after shutdown deletes it.
    if (RouteForm)
        Placement().ShowToolWindow(RouteForm, acWindowRoute->isChecked());
}

void TMainForm::acWindowDefaultLayoutExecute()
{
    Placement().ApplyDefaultLayout();
}

void TMainForm::acWindowFloatExecute()
{
    // false selects floating windows, the reverse of the MDI case; start-up checks acWindowFloat
    // when MDIStyle() is false.
    Placement().SetStyle(false);
}

void TMainForm::acWindowMDIExecute()
{
    Placement().SetStyle(true);
}
