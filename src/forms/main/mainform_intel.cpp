// Intel in the main window: the Intel window and its action, the intel
// settings, the alerts, and the wiring from the tracker's chat monitors to
// the galaxy's intel board.
#include "forms/intel/intelalerts.h"
#include "forms/intel/intelsettings.h"
#include "forms/intel/intelwindow.h"
#include "forms/main/mainform.h"
#include "map/galaxy.h"
#include "tracking/charactertracker.h"

#include <QAction>
#include <QMenu>

void TMainForm::CreateIntelTools()
{
    // The window and alerter are made here, before any galaxy exists; StartIntelTools later
    // dereferences IntelForm, so this must run first.
    IntelForm = new TIntelForm(this);
    IntelForm->setWindowFlags(Qt::Tool);
    SetWindowTag(IntelForm, 1);
    Placement().AddWindow(IntelForm);
    CloseOnEscape(IntelForm);
    IntelAlerter = new TIntelAlerter(this);

    acWindowIntel = NewAction("acWindowIntel", QStringLiteral("Intel"), QStringLiteral("window"),
                              QStringLiteral("the reports of the intel channels"),
                              &TMainForm::acWindowIntelExecute);
    acWindowIntel->setShortcut(Qt::Key_F8);
    acIntelSettings =
        NewAction("acIntelSettings", QStringLiteral("Intel..."), QStringLiteral("settings"),
                  QStringLiteral("intel channels, regions, rings and alerts"),
                  &TMainForm::acIntelSettingsExecute);
    addAction(acWindowIntel);
    // QList::value returns nullptr when the menu has fewer than five entries, and insertAction
    // with nullptr appends, so on a short menu the Intel action simply goes last.
    if (QMenu* menu = MenuByCaption(QStringLiteral("Window")))
        menu->insertAction(menu->actions().value(4), acWindowIntel);
    if (QMenu* menu = MenuByCaption(QStringLiteral("Settings")))
        menu->insertAction(menu->actions().value(1), acIntelSettings);
}

void TMainForm::StartIntelTools(TCharacterTracker& Tracker)
{
    TIntelBoard& board = Galaxy->Intel();
    board.SetOptions(Settings.Intel);
    board.UniverseLoaded();
    // The tracker's monitors are started after this call, so they read these channels.
    Tracker.IntelChannels = Settings.Intel.Channels;
    IntelForm->SetGalaxy(Galaxy);
    connect(&Tracker, &TCharacterTracker::IntelMessages, &board, &TIntelBoard::AddMessages);
    connect(&Tracker, &TCharacterTracker::GameAlert, &board, &TIntelBoard::AddGameEvent);
    // The options are read again for each alert, so changes saved later from the settings dialog
    // apply to the next alert without reconnecting.
    connect(&board, &TIntelBoard::AlertRaised, this, [this](const TIntelAlert& Alert) {
        IntelAlerter->Raise(Alert, Galaxy->Intel().Options());
        SetStatusText(1, TIntelAlerter::Title(Alert) + QStringLiteral(": ") + Alert.Text, false);
    });
    connect(IntelForm, &TIntelForm::ShowSystemRequested, this, &TMainForm::SelectSystem);
}

void TMainForm::StopIntelTools()
{
    // Guarded so the call does nothing if CreateIntelTools never ran.
    if (IntelForm)
        IntelForm->SetGalaxy(nullptr);
}

void TMainForm::acWindowIntelExecute()
{
    Placement().ShowOnScreen(IntelForm);
    IntelForm->raise();
    IntelForm->activateWindow();
}

void TMainForm::acIntelSettingsExecute()
{
    TIntelSettingsForm form(Galaxy->Intel().Options(), Galaxy->Universe(), this);
    // On Cancel, neither the board nor the saved settings change.
    if (form.exec() != QDialog::Accepted)
        return;
    const TIntelOptions options = form.Options();
    // This has to be compared before SetOptions; afterwards the board already holds the new
    // channels and the test would always be false.
    const bool channelsChanged = options.Channels != Galaxy->Intel().Options().Channels;
    Galaxy->Intel().SetOptions(options);
    Settings.Intel = options;
    // New channels are read by new monitors.
    if (TCharacterTracker* tracker = App->Tracker(); tracker && channelsChanged) {
        tracker->IntelChannels = options.Channels;
        tracker->StartMonitors();
    }
    // The save is only scheduled, so several quick changes lead to one write.
    SaveSettingsSoon();
}
