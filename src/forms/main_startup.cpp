// Start-up and shutdown of the main window, and the files read and written
// on the way: corvane.cfg, layout.cfg (style), the client folder files.
#include "forms/main.h"
#include "forms/region3D.h"

#include "db/userstore.h"
#include "forms/RCentral.h"
#include "forms/StationProps.h"
#include "forms/SysProps.h"
#include "forms/icons.h"
#include "forms/map.h"
#include "forms/mydialog.h"
#include "forms/online.h"
#include "forms/routePlanner.h"
#include "forms/search.h"
#include "forms/showRegions.h"
#include "forms/splash.h"
#include "forms/systemColors.h"
#include "forms/uPositioner.h"
#include "library/errors.h"
#include "library/functions.h"
#include "library/inifile.h"
#include "library/setaside.h"
#include "map/uGalaxy.h"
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
#include <unistd.h>

void TMainForm::StartUp()
{
    Starting = true;
    QElapsedTimer startUp;
    startUp.start();
    if (SplashForm) {
        SplashForm->show();
        SplashForm->raise();
        QApplication::processEvents();
    }
    CheckFolderWritable();
    PaintSecurityLegend();
    LoadSettings();
    DebugMenu->menuAction()->setVisible(Settings.DebugMenu);
    MapForm->InitSurface();

    Galaxy =
        std::make_unique<TGalaxy>(this, MapForm, ProgramFilePath(QStringLiteral("colors.cfg")));
    Galaxy->MapConnection = map.get();
    UserStore = std::make_unique<TUserStore>(*custom);
    UserStore->SetNamer(UniverseNamer(Galaxy->Universe()));
    Galaxy->UserStore = UserStore.get();
    TGalaxy* galaxy = Galaxy.get();
    connect(galaxy, &TGalaxy::LoadFailed, this,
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
    for (const QString& line : Galaxy->Colors->IgnoredLines())
        Log(QStringLiteral("colors.cfg: line ignored: %1").arg(line));
    MapForm->SetGalaxy(Galaxy.get());
    ShowRegionForm->SetGalaxy(Galaxy.get());
    SystemColorForm->SetGalaxy(Galaxy.get());
    SystemProps->SetGalaxy(Galaxy.get());

    // The route planner works on the model and custom.db from the start.
    RouteForm = new TRouteForm(Galaxy.get(), UserStore.get(), this);
    RouteForm->setWindowIcon(ActionIcon(QStringLiteral("acWindowRoute")));
    SetWindowTag(RouteForm, 1);
    RouteForm->installEventFilter(this);
    MakeChild(RouteForm);
    Positioner.AddWindow(RouteForm);
    MapForm->SetRoutePlanner(RouteForm);
    SystemProps->SetRoutePlanner(RouteForm);
    SearchForm->SetRoutePlanner(RouteForm);
    ConnectRegion3D(true);
    ConnectWindows();
    repaint();

    // A layout.cfg that is not text is set aside: the default layout then
    // replaces it, and its bytes are never written back.
    if (const QString note = SetAsideBinaryFile(LayoutPath); !note.isEmpty())
        Log(note);
    const bool haveLayout = QFileInfo::exists(LayoutPath);
    if (!haveLayout)
        MaximiseNow();
    LoadWindowStyle();
    (MDIStyle ? acWindowMDI : acWindowFloat)->setChecked(true);

    bool loaded = false;
    try {
        Galaxy->Reload();
        Galaxy->LoadThresholds();
        loaded = true;
    } catch (const std::exception& e) {
        ReportError(
            QStringLiteral("loading the universe failed: %1").arg(QString::fromUtf8(e.what())));
    }

    StartAnalysisTools(); // reads data/regionCentral.xml
    ShowRegionForm->FillRegionList();
    SearchForm->SetGalaxy(Galaxy.get());
    SearchForm->SetSystemProps(SystemProps);
    StartStationTools();
    if (loaded) { // a failed load has been reported once already
        RouteForm->ReloadExclusions();
        // The plan of the last run comes back; its route once the jump
        // graph is built.
        Galaxy->Planner().Restore(PlanFromText(
            TIniFile(ConfigPath)
                .ReadString(QStringLiteral("route"), QStringLiteral("Plan"), QString()),
            Galaxy->Universe()));
    }
    ApplyWindowStyle();
    // The main window comes first and takes its final size; the tool windows
    // then get their default places in it, which a stored place replaces
    // unless it is damaged.
    Positioner.WindowRestored = [this](QWidget* Window) {
        if (Window != this)
            return;
        if (MDIStyle && isMaximized())
            MaximiseNow();
        PlaceToolWindows();
    };
    const bool restored = haveLayout && Positioner.LoadLayout(LayoutPath);
    if (restored) // the stored places of the inspectors count, shown or not
        for (QWidget* inspector :
             {static_cast<QWidget*>(AgentPropsForm), static_cast<QWidget*>(StationPropsForm)})
            inspector->setProperty("placed", true);
    Positioner.WindowRestored = nullptr;
    for (const QString& note : std::as_const(Positioner.Notes))
        Log(note);
    if (!restored) {
        if (MDIStyle)
            MaximiseNow();
        ApplyDefaultLayout();
    }
    SyncWindowActions();

    ApplySettingsToMap();
    MapForm->InitSurface();
    // The map as it was at the last exit; the whole universe otherwise.
    if (loaded && Settings.HasMapView)
        Galaxy->View().SetViewRect(Settings.MapView);
    if (Settings.CheckForUpdateStartup)
        Online->StartUpCheck();

    Characters = std::make_unique<TCharacterTracker>(&Galaxy->CharacterSink(),
                                                     [this](const QString& Line) { Log(Line); });
    Characters->ScanLimitDays = Settings.ScanLimitDays;
    Characters->LoadFiles(ProgramFolder());
    if (SplashForm)
        SplashForm->close();
    Characters->StartMonitors();
    Starting = false;
    // Any command may change a setting, a tool bar or a window's place.
    for (QAction* action : findChildren<QAction*>())
        connect(action, &QAction::triggered, this, &TMainForm::SaveSettingsSoon);
    connect(&Galaxy->Options(), &TMapOptions::Changed, this, &TMainForm::SaveSettingsSoon);
    // The plan is kept with the settings: a crash does not lose the trip.
    connect(&Galaxy->Plan(), &TRoutePlan::Changed, this, &TMainForm::SaveSettingsSoon);
    connect(&Galaxy->Plan(), &TRoutePlan::FixedChanged, this, [this] { SaveSettingsSoon(); });
    Log(QStringLiteral("start-up took %1").arg(FormatDuration(startUp.elapsed())));
}

void TMainForm::CheckFolderWritable()
{
    // Asked of the file system rather than of the permission bits: a
    // read-only mount, an ACL or a full disk all count.
    const QString probe = ProgramFilePath(QStringLiteral(".corvane-write-check"));
    QFile file(probe);
    FFolderWritable = file.open(QIODevice::WriteOnly) && file.write("x", 1) == 1;
    file.close();
    QFile::remove(probe);
    FFolderChecked = true;
    if (FFolderWritable) {
        if (!FLogFailure.isEmpty())
            ReportLogFailure(FLogFailure);
        // The folder takes files but custom.db itself refuses writes: told
        // now, not at the first note that fails to be saved.
        const QString customPath = ProgramFilePath(QStringLiteral("custom.db"));
        if (::access(QFile::encodeName(customPath).constData(), W_OK) != 0 && errno != ENOENT) {
            Log(QStringLiteral("%1 is read-only").arg(customPath));
            WarningDialog(QStringLiteral("%1 cannot be written.\n\nNotes, groups, routes and "
                                         "exclusions can be looked at, but changes to them cannot "
                                         "be saved in this session. Make the file writable and "
                                         "start Corvane again.")
                              .arg(QDir::toNativeSeparators(customPath)));
        }
        return;
    }
    const QString folder = QDir::toNativeSeparators(ProgramFolder());
    Log(QStringLiteral("program folder %1 is read-only").arg(folder));
    InfoDialog(QStringLiteral("The program folder %1 cannot be written.\n\n"
                              "Notes, settings and the window layout cannot be saved in this "
                              "session. Make the folder writable, or set CORVANE_HOME to a "
                              "writable folder that holds map.db.")
                   .arg(folder));
}

void TMainForm::FormClose()
{
    if (ShutDown || !Galaxy)
        return;
    ShutDown = true;
    Online->ShutDown(); // a request still waiting for its server is dropped
    // A region-central recalculation stops after its current pair.
    if (RegionCentralForm)
        RegionCentralForm->CancelQuietly();
    // The inspector saves the note and groups of the system it shows.
    if (SystemProps)
        SystemProps->ShutDown();
    ShutDownStationTools();
    Galaxy->Closing = true;
    Closing = true;
    if (SettingsSaveTimer)
        SettingsSaveTimer->stop();
    FSaveFailures = SaveSettingsFiles();
    for (const QString& line : std::as_const(FSaveFailures))
        Log(line);
    Characters.reset(); // the monitors end before the model goes

    // Nothing the user changed is dropped without a word; a read-only
    // folder was reported at start-up already.
    if (!FSaveFailures.isEmpty() && FFolderWritable)
        InfoDialog(
            QStringLiteral("error: not everything could be saved\n\n%1\n\nProgram folder: %2")
                .arg(FSaveFailures.join(QLatin1Char('\n')),
                     QDir::toNativeSeparators(ProgramFolder())));

    DisconnectWindows();
    StopAnalysisTools();
    StopStationTools();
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
    Galaxy.reset(); // waits for the background loaders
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
    if (Characters)
        save(QStringLiteral("client folders"), [this] { Characters->SaveFiles(ProgramFolder()); });
    save(QStringLiteral("layout.cfg"), [this] {
        SaveWindowStyle();
        Positioner.SaveLayout(LayoutPath);
    });
    // The route plan lives in corvane.cfg too: one file, one report.
    save(QStringLiteral("corvane.cfg"), [this] {
        SaveSettings();
        TIniFile ini(ConfigPath);
        ini.WriteString(QStringLiteral("route"), QStringLiteral("Plan"),
                        PlanToText(Galaxy->Plan()));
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
    if (Characters)
        Settings.ScanLimitDays = Characters->ScanLimitDays;
    if (Region3dForm)
        Settings.AntiAliasing = ParseAntiAliasing(Region3dForm->GetAntiAliasing());
    if (Galaxy && Galaxy->LoadComplete && IsUsableMapView(Galaxy->ViewRect)) {
        Settings.MapView = Galaxy->ViewRect;
        Settings.HasMapView = true;
    }
    ::SaveSettings(
        ConfigPath, [this](const QString& Name) { return SettingsAction(Name); }, Settings);
}

void TMainForm::LoadWindowStyle()
{
    const TIniFile ini(LayoutPath);
    MDIStyle = ini.ReadBool(QStringLiteral("application"), QStringLiteral("MDIstyle"), true);
}

void TMainForm::SaveWindowStyle()
{
    TIniFile ini(LayoutPath);
    ini.WriteBool(QStringLiteral("application"), QStringLiteral("MDIstyle"), MDIStyle);
    ini.UpdateFile();
}
