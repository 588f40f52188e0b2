// Start-up and shutdown of the main window, and the files read and written
// on the way: corvane.cfg, layout.cfg (style), the client folder files.
#include "forms/main/mainform.h"

#include "app/livelocations.h"
#include "forms/region3d/region3dwindow.h"

#include "db/userstore.h"
#include "forms/analysis/regioncentral.h"
#include "forms/common/icons.h"
#include "forms/common/messagedialog.h"
#include "forms/common/splash.h"
#include "forms/inspectors/stationinspector.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/map/mapform.h"
#include "forms/map/regionswindow.h"
#include "forms/online/online.h"
#include "forms/route/routeplanner.h"
#include "forms/route/wormholeshortcuts.h"
#include "forms/search/systemsearch.h"
#include "forms/settings/colorswindow.h"
#include "library/errors.h"
#include "library/functions.h"
#include "library/inifile.h"
#include "library/setaside.h"
#include "map/galaxy.h"
#include "model/colors.h"
#include "model/storenames.h"
#include "tracking/charactertracker.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <unistd.h>
#include <utility>

void TMainForm::StartUpWhenShown()
{
    if (!SplashForm) {
        StartUp();
        return;
    }
    Starting = true;
    auto started = std::make_shared<bool>(false);
    auto startOnce = [this, started] {
        if (!std::exchange(*started, true))
            StartUp();
    };
    connect(SplashForm, &TSplashForm::Painted, this, startOnce, Qt::SingleShotConnection);
    // A display that never shows the splash does not hold the start back.
    QTimer::singleShot(SplashWaitMs, this, startOnce);
    SplashForm->show();
    SplashForm->raise();
}

void TMainForm::StartUp()
{
    Starting = true;
    QElapsedTimer startUp;
    startUp.start();
    if (SplashForm && !SplashForm->isVisible()) {
        SplashForm->show();
        SplashForm->raise();
    }
    CheckFolderWritable();
    PaintSecurityLegend();
    LoadSettings();
    DebugMenu->menuAction()->setVisible(Settings.DebugMenu);
    MapForm->InitSurface();

    Galaxy = &App->CreateGalaxy(MapForm);
    TGalaxy* galaxy = Galaxy;
    ConnectWormholes();
    connect(App.get(), &TCorvaneApp::LoadFailed, this,
            [this](const QString& Error) { ReportError(Error); });
    connect(galaxy, &TGalaxy::ErrorReported, this, &TMainForm::ReportError);
    connect(galaxy, &TGalaxy::LoadStarted, this, [this] { SetStartingCursor(true); });
    connect(galaxy, &TGalaxy::LoadCompleted, this, [this] {
        LoadFinished();
        SetStartingCursor(false);
    });
    connect(galaxy, &TGalaxy::SystemSelected, this, &TMainForm::SelectSystem);
    connect(galaxy, &TGalaxy::SystemSelected, this, [this](TSystem* System) {
        MapSelection = System;
        MapSelectionChanged();
    });
    connect(galaxy, &TGalaxy::LoadStarted, this, [this] {
        MapSelection = nullptr;
        MapSelectionChanged();
    });
    connect(galaxy, &TGalaxy::RegionClicked, this,
            [this](TRegion* Region) { ShowRegion3D(Region, nullptr); });
    connect(galaxy, &TGalaxy::MouseOverSystem, this, &TMainForm::ShowMouseOverSystem);
    connect(galaxy, &TGalaxy::CursorRequested, this, &TMainForm::SetMapCursor);
    connect(galaxy, &TGalaxy::FocusRequested, this, &TMainForm::FocusMap);
    MapForm->SetGalaxy(Galaxy);
    ShowRegionForm->SetGalaxy(Galaxy);
    SystemColorForm->SetGalaxy(Galaxy);
    SystemProps->SetGalaxy(Galaxy);

    // The route planner works on the model and custom.db from the start.
    RouteForm = new TRouteForm(Galaxy, &App->UserStore(), this);
    RouteForm->setWindowIcon(ActionIcon(QStringLiteral("acWindowRoute")));
    SetWindowTag(RouteForm, 1);
    RouteForm->installEventFilter(this);
    Placement().SetToolWindow(TWindowPlacement::TToolWindow::RoutePlanner, RouteForm);
    MapForm->SetRoutePlanner(RouteForm);
    SystemProps->SetRoutePlanner(RouteForm);
    SearchForm->SetRoutePlanner(RouteForm);
    ConnectRegion3D(true);
    ConnectWindows();
    repaint();

    Placement().LoadStyle();
    (Placement().MDIStyle() ? acWindowMDI : acWindowFloat)->setChecked(true);

    const bool loaded = App->Load();
    if (!loaded)
        ReportError(App->Error());

    StartAnalysisTools(); // reads data/regionCentral.xml
    StartJumpTools();     // reads jumpships.cfg
    ShowRegionForm->FillRegionList();
    SearchForm->SetGalaxy(Galaxy);
    SearchForm->SetSystemProps(SystemProps);
    StartStationTools();
    StartGameAccount();
    if (loaded) { // a failed load has been reported once already
        RouteForm->ReloadExclusions();
        // The plan of the last run comes back; its route once the jump
        // graph is built.
        Galaxy->Planner().Restore(PlanFromText(
            TIniFile(ConfigPath)
                .ReadString(QStringLiteral("route"), QStringLiteral("Plan"), QString()),
            Galaxy->Universe()));
    }
    Placement().RestorePlaces();
    SyncWindowActions();

    ApplySettingsToMap();
    MapForm->InitSurface();
    // The map as it was at the last exit; the whole universe otherwise.
    if (loaded && Settings.HasMapView)
        Galaxy->View().SetViewRect(Settings.MapView);
    if (Settings.CheckForUpdateStartup)
        Online->StartUpCheck();

    TCharacterTracker& characters = App->StartTracking(Settings.ScanLimitDays);
    StartIntelTools(characters);
    if (SplashForm)
        SplashForm->close();
    characters.StartMonitors();
    Starting = false;
    // Any command may change a setting, a tool bar or a window's place.
    for (QAction* action : findChildren<QAction*>())
        connect(action, &QAction::triggered, this, &TMainForm::SaveSettingsSoon);
    connect(&Galaxy->Options(), &TMapOptions::Changed, this, &TMainForm::SaveSettingsSoon);
    // The plan is kept with the settings: a crash does not lose the trip.
    connect(&Galaxy->Plan(), &TRoutePlan::Changed, this, &TMainForm::SaveSettingsSoon);
    connect(&Galaxy->Plan(), &TRoutePlan::FixedChanged, this, [this] { SaveSettingsSoon(); });
    Log(QStringLiteral("start-up took %1").arg(FormatDuration(startUp.elapsed())));
    for (const QString& text : std::exchange(StartUpMessages, {}))
        WarningDialog(text);
}

void TMainForm::CheckFolderWritable()
{
    // The application object asked the file system; the user is told here.
    FFolderWritable = App->FolderWritable();
    FFolderChecked = true;
    if (FFolderWritable && !FLogFailure.isEmpty())
        ReportLogFailure(FLogFailure);
    // A read-only custom.db warns; a read-only folder only informs: the
    // program goes on either way.
    for (const QString& warning : App->Warnings()) {
        if (FFolderWritable)
            WarningDialog(warning);
        else
            InfoDialog(warning);
    }
}

void TMainForm::FormClose()
{
    if (ShutDown || !Galaxy)
        return;
    ShutDown = true;
    Online->ShutDown(); // a request still waiting for its server is dropped
    if (LiveLocations)
        LiveLocations->SetActive(false);
    // A region-central recalculation stops after its current pair.
    if (RegionCentralForm)
        RegionCentralForm->CancelQuietly();
    // The inspector saves the note and groups of the system it shows.
    if (SystemProps)
        SystemProps->ShutDown();
    ShutDownStationTools();
    Galaxy->Universe().Loader().Closing = true;
    Closing = true;
    if (SettingsSaveTimer)
        SettingsSaveTimer->stop();
    FSaveFailures = SaveSettingsFiles();
    for (const QString& line : std::as_const(FSaveFailures))
        Log(line);
    App->StopTracking(); // the monitors end before the model goes

    // Nothing the user changed is dropped without a word; a read-only
    // folder was reported at start-up already.
    if (!FSaveFailures.isEmpty() && FFolderWritable)
        InfoDialog(
            QStringLiteral("error: not everything could be saved\n\n%1\n\nProgram folder: %2")
                .arg(FSaveFailures.join(QLatin1Char('\n')),
                     QDir::toNativeSeparators(ProgramFolder())));

    DisconnectWindows();
    StopIntelTools();
    StopAnalysisTools();
    StopStationTools();
    StopJumpTools();
    MapForm->SetGalaxy(nullptr);
    ShowRegionForm->SetGalaxy(nullptr);
    SystemColorForm->SetGalaxy(nullptr);
    SearchForm->SetGalaxy(nullptr);
    SystemProps->SetGalaxy(nullptr);
    // The planner refers to the model: it goes first.
    MapForm->SetRoutePlanner(nullptr);
    SystemProps->SetRoutePlanner(nullptr);
    SearchForm->SetRoutePlanner(nullptr);
    ConnectRegion3D(false);
    delete RouteForm;
    RouteForm = nullptr;
    Galaxy = nullptr;
    App->CloseGalaxy(); // waits for the background loaders
}

QStringList TMainForm::SaveSettingsFiles()
{
    // Each file on its own: one that cannot be written does not keep the
    // others from being saved.
    QStringList failures;
    auto save = [&failures](const QString& What, const std::function<void()>& Work) {
        try {
            Work();
        } catch (const std::exception& e) {
            failures << QStringLiteral("%1 not saved: %2").arg(What, QString::fromUtf8(e.what()));
        }
    };
    if (TCharacterTracker* characters = App->Tracker())
        save(QStringLiteral("client folders"),
             [characters] { characters->SaveFiles(ProgramFolder()); });
    save(QStringLiteral("layout.cfg"), [this] { Placement().Save(); });
    // The route plan lives in corvane.cfg too: one file, one report.
    save(QStringLiteral("corvane.cfg"), [this] {
        SaveSettings();
        TIniFile ini(ConfigPath);
        ini.WriteString(QStringLiteral("route"), QStringLiteral("Plan"),
                        PlanToText(Galaxy->Plan()));
        SaveJumpSettings(ini);
        ini.UpdateFile();
    });
    return failures;
}

void TMainForm::SaveSettingsSoon()
{
    if (Starting || ShutDown || !Galaxy)
        return;
    if (!SettingsSaveTimer) {
        SettingsSaveTimer = new QTimer(this);
        SettingsSaveTimer->setSingleShot(true);
        SettingsSaveTimer->setInterval(1500);
        connect(SettingsSaveTimer, &QTimer::timeout, this, [this] {
            if (ShutDown || !FFolderWritable)
                return; // a read-only folder was reported at start-up
            const QString failure = SaveSettingsFiles().join(QLatin1Char('\n'));
            if (failure != LastSettingsFailure && !failure.isEmpty())
                Log(failure);
            LastSettingsFailure = failure;
        });
    }
    SettingsSaveTimer->start();
}

QAction* TMainForm::SettingsAction(const QString& Name) const
{
    return Name == QLatin1String("acUseBridges") ? acUseBridges : OptionActions->Action(Name);
}

void TMainForm::LoadSettings()
{
    if (const QString note = SetAsideBinaryFile(ConfigPath); !note.isEmpty())
        Log(note);
    const QStringList notes = ::LoadSettings(
        ConfigPath, [this](const QString& Name) { return SettingsAction(Name); }, Settings);
    WormholeShortcuts->Load(TIniFile(ConfigPath));
    if (Region3dForm)
        Region3dForm->SetAntiAliasing(AntiAliasingText(Settings.AntiAliasing));
    SetTheme(Settings.Theme);
    for (const QString& note : notes)
        Log(note);
}

void TMainForm::SetTheme(TTheme Theme)
{
    Settings.Theme = Theme;
    ApplyTheme(Theme);
    QAction* chosen = Theme == TTheme::Dark    ? acThemeDark
                      : Theme == TTheme::Light ? acThemeLight
                                               : acThemeSystem;
    chosen->setChecked(true);
}

void TMainForm::SaveSettings()
{
    if (const TCharacterTracker* characters = App->Tracker())
        Settings.ScanLimitDays = characters->ScanLimitDays;
    if (Galaxy)
        Settings.Intel = Galaxy->Intel().Options();
    if (Region3dForm)
        Settings.AntiAliasing = ParseAntiAliasing(Region3dForm->GetAntiAliasing());
    if (Galaxy && Galaxy->Universe().Loader().LoadComplete &&
        IsUsableMapView(Galaxy->View().ViewRect)) {
        Settings.MapView = Galaxy->View().ViewRect;
        Settings.HasMapView = true;
    }
    ::SaveSettings(
        ConfigPath, [this](const QString& Name) { return SettingsAction(Name); }, Settings);
    TIniFile ini(ConfigPath);
    WormholeShortcuts->Save(ini);
    ini.UpdateFile();
}
