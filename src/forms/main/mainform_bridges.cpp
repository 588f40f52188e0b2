// The main window's jump bridges: the window that keeps them, and putting
// them into the routes while "Use Jump Bridges" is on.
#include "forms/main/mainform.h"

#include "db/userstore.h"
#include "forms/route/bridges.h"
#include "forms/route/routeplanner.h"
#include "map/galaxy.h"

#include <QAction>
#include <QCheckBox>

void TMainForm::ApplyBridges()
{
    if (!Galaxy || !Galaxy->Universe().Loader().LoadComplete)
        return; // the graph is still being built; the end of the load applies them
    std::vector<TJumpBridge> bridges;
    if (acUseBridges->isChecked()) {
        try {
            bridges = ResolveBridges(App->UserStore().Bridges(), Galaxy->Universe());
        } catch (const std::exception& e) {
            ReportError(QString::fromUtf8(e.what()));
        }
    }
    // Without bridges now or before, the graph of the jumps stays as loaded.
    if (!bridges.empty() || !Galaxy->Router().Bridges.empty()) {
        Galaxy->UseBridges(bridges);
        if (RouteForm)
            RouteForm->Recalculate(false);
    }
}

void TMainForm::acUseBridgesExecute()
{
    ApplyBridges();
}

void TMainForm::acJumpBridgesExecute()
{
    if (!Galaxy)
        return;
    TBridgesForm form(&Galaxy->Universe(), &App->UserStore(), this);
    ConnectBridgesForm(form);
    form.Refresh();
    form.exec();
}
