// The main window's jump bridges: the window that keeps them, and putting
// them into the routes while "Use Jump Bridges" is on.
#include "forms/main/mainform.h"

#include "db/userstore.h"
#include "forms/route/bridges.h"
#include "forms/route/routeplanner.h"
#include "forms/route/wormholes.h"
#include "forms/route/wormholeshortcuts.h"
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
    const std::vector<TWormholeLink> wormholes = WormholeShortcuts->Usable();
    // Without bridges or wormholes now or before, the graph of the jumps
    // stays as loaded.
    const TRouter& router = Galaxy->Router();
    if (!bridges.empty() || !wormholes.empty() || !router.Bridges.empty() ||
        !router.Wormholes.empty()) {
        Galaxy->UseTravelEdges(bridges, wormholes);
        if (RouteForm)
            RouteForm->Recalculate(false);
    }
}

void TMainForm::ConnectWormholes()
{
    WormholeShortcuts->Universe = &Galaxy->Universe();
    WormholeShortcuts->OnError = [this](const QString& Text) { ReportError(Text); };
    WormholeShortcuts->OnEditConnections = [this] { ShowWormholeConnections(); };
    WormholeShortcuts->OnLog = [this](const QString& Text) { Log(Text); };
    // Once per start-up: the main window is made once.
    connect(WormholeShortcuts, &TWormholeShortcuts::Changed, this, &TMainForm::ApplyBridges);
    connect(WormholeShortcuts, &TWormholeShortcuts::Status, this, [this](const QString& Text) {
        SetStatusText(1, Text, false);
        Log(Text);
    });
    connect(WormholeShortcuts, &TWormholeShortcuts::SettingsChanged, this,
            &TMainForm::SaveSettingsSoon);
}

void TMainForm::ShowWormholeConnections()
{
    if (!Galaxy)
        return;
    TWormholesForm form(Galaxy->Universe(), App->UserStore(), this);
    connect(&form, &TWormholesForm::Edited, WormholeShortcuts, &TWormholeShortcuts::NoteEdited);
    form.Refresh();
    form.exec();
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
