// Start-up and shutdown of the main window, and the files read and written
// on the way: corvane.cfg, layout.cfg (style), the client folder files.
#include "forms/main.h"
#include "forms/region3D.h"

#include "forms/SysProps.h"
#include "forms/characters.h"
#include "forms/icons.h"
#include "forms/map.h"
#include "forms/routePlanner.h"
#include "forms/search.h"
#include "forms/showRegions.h"
#include "forms/splash.h"
#include "forms/systemColors.h"
#include "forms/uPositioner.h"
#include "library/errors.h"
#include "library/functions.h"
#include "library/inifile.h"
#include "map/uGalaxy.h"
#include "model/colors.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>

void TMainForm::StartUp()
{
    Starting = true;
    if (SplashForm) {
        SplashForm->show();
        SplashForm->raise();
        QApplication::processEvents();
    }
    PaintSecurityLegend();
    LoadSettings();
    DebugMenu->menuAction()->setVisible(Settings.DebugMenu);
    MapForm->InitSurface();

    Galaxy =
        std::make_unique<TGalaxy>(this, MapForm, ProgramFilePath(QStringLiteral("colors.cfg")));
    Galaxy->MapConnection = map.get();
    Galaxy->CustomConnection = custom.get();
    Galaxy->OnOptimizeProgress = [this](int32_t Best) { ShowOptimizeProgress(Best); };
    Galaxy->ProcessMessages = [] { QApplication::processEvents(); };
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
    RouteForm = new TRouteForm(
        Galaxy.get(), custom.get(), [this](const QString& Text) { SetStatusText(1, Text, true); },
        this);
    RouteForm->setWindowIcon(ActionIcon(QStringLiteral("acWindowRoute")));
    SetWindowTag(RouteForm, 1);
    RouteForm->installEventFilter(this);
    RouteForm->OnShowSystem = [this](TSystem* System) { SelectSystem(System); };
    MakeChild(RouteForm);
    Positioner.AddWindow(RouteForm);
    MapForm->SetRoutePlanner(RouteForm);
    SystemProps->SetRoutePlanner(RouteForm);
    SearchForm->SetRoutePlanner(RouteForm);
    ConnectRegion3D(true);
    repaint();

    const bool haveLayout = QFileInfo::exists(LayoutPath);
    if (!haveLayout) {
        // Filling the work area first also covers desktops without a
        // window manager, where maximising does nothing.
        if (QScreen* screen = this->screen())
            setGeometry(screen->availableGeometry());
        showMaximized();
    }
    LoadWindowStyle();
    (MDIStyle ? acWindowMDI : acWindowFloat)->setChecked(true);

    try {
        Galaxy->Reload();
        Galaxy->LoadThresholds();
    } catch (const std::exception& e) {
        ReportError(
            QStringLiteral("loading the universe failed: %1").arg(QString::fromUtf8(e.what())));
    }

    ShowRegionForm->FillRegionList();
    SearchForm->SetGalaxy(Galaxy.get());
    SearchForm->SetSystemProps(SystemProps);
    RouteForm->ReloadExclusions();
    ApplyWindowStyle();
    if (haveLayout) {
        Positioner.LoadLayout(LayoutPath);
        for (const QString& note : std::as_const(Positioner.Notes))
            Log(note);
    } else {
        ApplyDefaultLayout();
    }
    SyncWindowActions();

    ApplySettingsToMap();
    connect(&Galaxy->Options(), &TMapOptions::Changed, this, &TMainForm::MapOptionChanged);
    MapForm->InitSurface();
    Galaxy->Redraw();

    Characters = std::make_unique<TCharacterTracker>(Galaxy.get(),
                                                     [this](const QString& Line) { Log(Line); });
    Characters->ScanLimitDays = Settings.ScanLimitDays;
    Characters->LoadFiles(ProgramFolder());
    if (SplashForm)
        SplashForm->close();
    Characters->StartMonitors();
    Starting = false;
}

void TMainForm::FormClose()
{
    if (ShutDown || !Galaxy)
        return;
    ShutDown = true;
    // The inspector saves the note and groups of the system it shows.
    if (SystemProps)
        SystemProps->ShutDown();
    Galaxy->Closing = true;
    Closing = true;
    // Each file on its own: one that cannot be written does not keep the
    // others from being saved.
    auto save = [this](const QString& What, const std::function<void()>& Work) {
        try {
            Work();
        } catch (const std::exception& e) {
            Log(QStringLiteral("%1 not saved: %2").arg(What, QString::fromUtf8(e.what())));
        }
    };
    if (Characters) {
        save(QStringLiteral("client folders"), [this] { Characters->SaveFiles(ProgramFolder()); });
        Characters.reset(); // the monitors end before the model goes
    }
    save(QStringLiteral("layout.cfg"), [this] {
        SaveWindowStyle();
        Positioner.SaveLayout(LayoutPath);
    });
    save(QStringLiteral("corvane.cfg"), [this] { SaveSettings(); });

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

void TMainForm::LoadSettings()
{
    const QStringList notes = ::LoadSettings(
        ConfigPath, [this](const QString& Name) { return OptionActions->Action(Name); }, Settings);
    if (Region3dForm)
        Region3dForm->SetAntiAliasing(AntiAliasingText(Settings.AntiAliasing));
    for (const QString& note : notes)
        Log(note);
}

void TMainForm::SaveSettings()
{
    if (Characters)
        Settings.ScanLimitDays = Characters->ScanLimitDays;
    if (Region3dForm)
        Settings.AntiAliasing = ParseAntiAliasing(Region3dForm->GetAntiAliasing());
    ::SaveSettings(
        ConfigPath, [this](const QString& Name) { return OptionActions->Action(Name); }, Settings);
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
