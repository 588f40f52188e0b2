#pragma once
// The main window: menu, tool bar with the security legend, status bar, the
// map and route actions, the windows it owns, start-up and shutdown.  It owns
// the application object (databases, user store, universe model, tracker) and
// the application log, and is the model's host (status text, log); it shows
// what the model's signals report (load progress, errors, the system under
// the mouse, cursors).
#include "app/corvaneapp.h"
#include "forms/main/windowplacement.h"
#include "forms/map/mapactions.h"
#include "forms/settings/settings.h"
#include "library/applog.h"
#include "map/mapview.h"
#include "model/galaxyhost.h"

#include <QMainWindow>
#include <QMargins>
#include <QRect>

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class TCharacterTracker;
class TDbConnection;
class TGalaxy;
class TGameAccount;
class TGameAccountForm;
class TLiveLocations;
struct TAutopilotSend;
struct TEsiCharacter;
class TTokenStore;
class TMapForm;
class TMapViewActions;
class TRouteForm;
class TSearchForm;
class TSearchAgentForm;
class TmanageGroupsForm;
class TStationSearchForm;
class TAgentPropsForm;
class TStationPropsForm;
class TSystemProps;
class TShowRegionForm;
class TSplashForm;
class TSystemColorForm;
class TBridgesForm;
class TWormholeShortcuts;
class TRegion3dForm;
class TUserStore;
class TOnlineServices;
class TimplantUpdateForm;
class TreportImplantForm;
class TCIRSform;
class TRegionCentralForm;
class TRCProcessor;
class TJumpPlannerForm;
class TIniFile;
class TIntelForm;
class TIntelAlerter;
class TCharacterTracker;

// The windows, controls and actions of the main window: its own, and read
// through TMainForm::Controls() by its tests.
struct TMainFormControls {
    // --- windows (owned through Qt parents) ---
    TSplashForm* SplashForm = nullptr;
    TMapForm* MapForm = nullptr;
    TShowRegionForm* ShowRegionForm = nullptr;
    TSystemColorForm* SystemColorForm = nullptr;
    TSystemProps* SystemProps = nullptr;
    TSearchForm* SearchForm = nullptr;
    TRouteForm* RouteForm = nullptr; // made with the universe model
    TRegion3dForm* Region3dForm = nullptr;
    TOnlineServices* Online = nullptr; // update check and web pages
    TimplantUpdateForm* implantUpdateForm = nullptr;
    TreportImplantForm* reportImplantForm = nullptr;
    QMdiArea* MdiArea = nullptr;

    // --- controls ---
    QToolBar* ToolBar = nullptr;
    QWidget* SecLegend = nullptr;
    QWidget* SecBox = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
    QMenu* DebugMenu = nullptr;

    // The map options' actions (acDrawJumps, acPreferHigh, ...), bound to
    // the galaxy's options once it exists.
    TMapOptionActions* OptionActions = nullptr;
    // "Reset Map", "Zoom In", "Zoom Out", bound to the galaxy's view.
    TMapViewActions* ViewActions = nullptr;

    // --- actions ---
    QAction *acZoom100 = nullptr, *acZoomOUT = nullptr, *acZoomIN = nullptr;
    QAction *acUseBridges = nullptr, *acJumpBridges = nullptr;
    // "Use Wormhole Shortcuts" and the "Wormhole Shortcuts" menu's actions.
    TWormholeShortcuts* WormholeShortcuts = nullptr;
    QAction *acShowRegions = nullptr, *acSystemColors = nullptr;
    QAction *acSearchSystem = nullptr, *acEVEpath = nullptr, *acWindowSystem = nullptr,
            *acWindowRoute = nullptr;
    QAction *acWindowMap2D = nullptr, *acWindowDefaultLayout = nullptr, *acWindowFloat = nullptr,
            *acWindowMDI = nullptr;
    QAction *acSupportUs = nullptr, *acCheckUpdate = nullptr, *acImplantManage = nullptr;
    QAction* acExit = nullptr;
    QAction* acAbout = nullptr;
    QAction* acGalaxySize = nullptr;
    QAction* acRegion3D = nullptr;
    // "Settings > Theme": one of three, checked as Settings.Theme.
    QAction *acThemeSystem = nullptr, *acThemeLight = nullptr, *acThemeDark = nullptr;

    // --- analysis tools (main_analysis.cpp) ---
    TCIRSform* CIRSform = nullptr;
    TRegionCentralForm* RegionCentralForm = nullptr;
    QAction *acCIRS = nullptr, *acRegionCentral = nullptr;

    // --- agents and stations (main_stations.cpp) ---
    TSearchAgentForm* SearchAgentForm = nullptr;
    TStationSearchForm* StationSearchForm = nullptr;
    TAgentPropsForm* AgentPropsForm = nullptr;
    TStationPropsForm* StationPropsForm = nullptr;
    QAction *acSearchAgent = nullptr, *acSearchStation = nullptr;
    QAction *acWindowAgent = nullptr, *acWindowStation = nullptr;
    TmanageGroupsForm* manageGroupsForm = nullptr;
    QAction *acGroupsSystem = nullptr, *acGroupsOffice = nullptr;

    // --- capital jumps (main_jumps.cpp) ---
    TJumpPlannerForm* JumpPlannerForm = nullptr;
    QAction *acJumpPlanner = nullptr, *acJumpRange = nullptr;
    // --- intel (mainform_intel.cpp) ---
    TIntelForm* IntelForm = nullptr;
    TIntelAlerter* IntelAlerter = nullptr;
    QAction *acWindowIntel = nullptr, *acIntelSettings = nullptr;
};

class TMainForm : public QMainWindow, public TGalaxyHost, private TMainFormControls {
    Q_OBJECT
public:
    // Runs FormCreate: the application object takes the program folder's
    // lock and opens map.db and custom.db in ProgramFolder().  When another
    // program holds the folder, or a database cannot be opened, its message
    // is shown (through the message dialog, see SetDialogRunner), nothing is
    // written, and DatabasesOpen() is false: the caller ends the program.
    // Otherwise the other windows are created.
    explicit TMainForm(QWidget* Parent = nullptr);
    ~TMainForm() override;
    const TMainFormControls& Controls() const { return *this; }
    bool InMdiStyle() const { return Placement().MDIStyle(); }
    bool IsStarting() const { return Starting; }

    bool DatabasesOpen() const { return App->DatabasesOpen(); }
    // The application object, the model (null before StartUp and after the
    // shutdown) and the application log.
    TCorvaneApp& Application() const { return *App; }
    TGalaxy* Model() const { return Galaxy; }
    const TAppLog& ApplicationLog() const { return AppLog; }
    // What could not be saved at shutdown (empty when everything was): the
    // program then ends with a non-zero exit status.
    const QStringList& SaveFailures() const { return FSaveFailures; }
    // Whether the program folder takes new files; checked at start-up, where
    // a read-only folder is reported once.
    bool FolderWritable() const { return FFolderWritable; }

    // The start-up sequence; call once after show().
    void StartUp();
    // Shows the splash window and runs StartUp once the event loop has
    // painted it (or after SplashWaitMs without a paint); call once after
    // show(), then run the event loop.
    void StartUpWhenShown();
    static constexpr int SplashWaitMs = 1000;
    // The orderly shutdown; runs once (closing the window runs it).
    void FormClose();

    // --- TGalaxyHost: the status panel 1 and the log ---
    void SetStatusText(const QString& Text, bool RepaintNow) override;
    void Log(const QString& Text) override;

    // Panel 0 = system under the mouse, 1 = status, 2 = hints.
    void SetStatusText(int Panel, const QString& Text, bool RepaintNow);
    // --- what the model's signals ask of the windows ---
    void SetStartingCursor(bool On);
    void LoadFinished();
    // Logs Text and shows it in a message box.
    void ReportError(const QString& Text);
    void SelectSystem(TSystem* System);
    // The system under the mouse (null: none): status panel 0 and the tool tip.
    void ShowMouseOverSystem(TSystem* System);
    void SetMapCursor(TMapCursor Cursor);
    void FocusMap();
    // Shows Region (and System, may be null) in the 3D map, once loaded.
    void ShowRegion3D(TRegion* Region, TSystem* System);
    // Where the 3D map opens when it shows no region yet: the selected system,
    // the inspector's, a character's, or the one nearest the 2D map's middle.
    TSystem* Region3DStartSystem() const;

    // Hands the option actions' checked states to the galaxy's options.
    void ApplySettingsToMap();
    void LoadSettings();
    void SaveSettings();
    // The window styles, the default layout, where windows open, and
    // layout.cfg; made with the main window's frame.
    TWindowPlacement& Placement() const { return *WindowPlacement; }
    QString StatusText(int Panel) const;

    // --- actions ---
    QAction* OptionAction(const char* Name) const;
    // The actions whose checked states corvane.cfg keeps: the map options'
    // and "Use Jump Bridges".
    QAction* SettingsAction(const QString& Name) const;
    // Applies Theme at once and keeps it in the settings.
    void SetTheme(TTheme Theme);

    // --- action handlers ---
    void acUseBridgesExecute();
    void acJumpBridgesExecute(); // the "Jump Bridges" window
    // Puts the stored jump bridges into the routes while "Use Jump Bridges"
    // is on, and the wormhole connections that fit while "Use Wormhole
    // Shortcuts" is on; takes them out when off; the route and the map follow.
    void ApplyBridges();
    // The wormhole shortcuts' signals and their connections window.
    void ConnectWormholes();
    void ShowWormholeConnections();
    void acShowRegionsExecute();
    void acSystemColorsExecute();
    void acWindowMap2DExecute();
    void acWindowSystemExecute();
    void acWindowRouteExecute();
    void acSearchSystemExecute();
    void acEVEpathExecute();
    void acRegion3DExecute();
    // A map option changed (from any window): the route preference
    // recomputes the planner's route.
    void acWindowDefaultLayoutExecute();
    void acWindowFloatExecute();
    void acWindowMDIExecute();
    void GalaxySizeClick();
    void acAboutExecute();
    // The About box's text: version, universe data, program folder.
    QString AboutText() const;
    // Esc closes Window (a window of its own: search, regions, colours).
    void CloseOnEscape(QWidget* Window);
    void acSupportUsExecute();
    void acCheckUpdateExecute();
    void acImplantManageExecute();
    void PaintSecurityLegend();

    // --- analysis tools (main_analysis.cpp) ---
    void acCIRSExecute();
    void acRegionCentralExecute();
    // Reads data/regionCentral.xml into the model (start-up, after the load).
    void ReadRegionCentral();

    // --- capital jumps (main_jumps.cpp) ---
    void acJumpPlannerExecute();
    // Shows the jump range from the selected system, or takes it away.
    void acJumpRangeExecute();
    // The light years of System from the range's centre, for hot tracking.
    QString JumpHotText(const TSystem* System) const;

    // --- agents and stations (main_stations.cpp) ---
    void acGroupsSystemExecute();
    void acGroupsOfficeExecute();
    void acSearchAgentExecute();
    void acSearchStationExecute();
    void acWindowAgentExecute();
    void acWindowStationExecute();
    void acWindowIntelExecute();
    void acIntelSettingsExecute();
    // Shows an inspector, in its default place the first time.
    void ShowInspector(QWidget* Inspector);
    // Hands the map's selection to the search windows, and to the
    // inter-region window with the system inspector's system in its stead.
    void MapSelectionChanged();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Databases, user store, galaxy and tracker; the folder's lock is held
    // until the window is destroyed.
    std::unique_ptr<TCorvaneApp> App;
    TGalaxy* Galaxy = nullptr; // App's, from StartUp until the shutdown
    TAppLog AppLog;
    TSettings Settings;
    QString ConfigPath;
    TTokenStore* TokenStore = nullptr;
    TGameAccount* GameAccount = nullptr;
    TLiveLocations* LiveLocations = nullptr;
    TGameAccountForm* GameAccountForm = nullptr;
    bool Starting = false;
    // Errors reported while starting, shown once the start-up is done.
    QStringList StartUpMessages;
    bool Closing = false;
    bool LoadDone = false;
    bool Region3DReopened = false; // the 3D map's reopening was decided
    // The system last selected on the map (a click, "select on map"): the
    // "selected system" of the search and analysis windows.  Null after a
    // reload.
    TSystem* MapSelection = nullptr;
    std::unique_ptr<TRCProcessor> RegionCentralReader;

    // main_connections.cpp: what each window asks of the others, connected
    // once the route planner exists; shutdown takes the connections down
    // before the model goes.
    void ConnectWindows();
    void DisconnectWindows();
    void ConnectBridgesForm(TBridgesForm& Form);
    QList<QMetaObject::Connection> WindowLinks;

    void FormCreate();
    void CreateForms();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    // main_region3d.cpp
    void CreateRegion3DAction();
    void CreateRegion3DForm();
    void ReopenRegion3D();
    // Hands the model and the planner to the 3D map (false: takes them back).
    void ConnectRegion3D(bool Connect);
    // Menu mnemonics, application-wide short cuts and the "Help" menu.
    void CreateKeyboard();
    // The menu bar's menu of that caption (mnemonic ignored); "Help" is made
    // when missing, before the hidden "Debug" menu.
    QMenu* MenuByCaption(const QString& Caption);
    // The Help menu, the support button, the implant windows, the web pages.
    void CreateOnlineServices();
    // The game account (sign-in, live locations, the autopilot) and its
    // window; Start follows the characters once the universe is loaded.
    void CreateGameAccount();
    void StartGameAccount();
    void SendRouteToAutopilot();
    void SendToAutopilot(const TEsiCharacter& Character, const TAutopilotSend& Send, bool InLegs);
    QAction* NewAction(const char* Name, const QString& Caption, const QString& Category,
                       const QString& Hint, void (TMainForm::*Execute)(), bool Checkable = false,
                       bool Checked = false, QActionGroup* Group = nullptr);
    void SyncWindowActions();
    void CreateAnalysisTools(); // the windows, actions and menu entries
    void StartAnalysisTools();  // hands them the model and reads the data
    void EnableAnalysisTools();
    void StopAnalysisTools();
    void CreateJumpTools(); // the window, actions and menu entries
    void StartJumpTools();  // reads jumpships.cfg, hands the window the model
    void StopJumpTools();
    void SaveJumpSettings(TIniFile& Ini) const;
    void CreateIntelTools(); // the Intel window, its actions and menu entries
    void StartIntelTools(TCharacterTracker& Tracker); // options, board, alerts
    void StopIntelTools();
    void CreateStationTools(); // the windows, actions and menu entries
    void StartStationTools();  // hands them the model and each other
    void EnableStationTools();
    void ShutDownStationTools(); // the inspectors save what was edited
    void StopStationTools();

    // Tells the user once, at start-up, when the program folder is read-only.
    void CheckFolderWritable();
    // Settings, client folders and the window layout are written shortly
    // after each change (changes in quick succession are written once), so
    // that a crash loses none of them; and at shutdown.
    void SaveSettingsSoon();
    // Writes corvane.cfg, the client folder lists and layout.cfg, each on its
    // own; the failures, one line each.
    QStringList SaveSettingsFiles();
    QTimer* SettingsSaveTimer = nullptr;
    QString LastSettingsFailure; // logged once, not at every save
    // Tells the user, once, that Corvane.log cannot be written.
    void ReportLogFailure(const QString& Error);
    QStringList FSaveFailures;
    bool FFolderWritable = true;
    bool FFolderChecked = false;
    QString FLogFailure; // a log failure from before the folder was checked
    bool ShutDown = false;
    TWindowPlacement* WindowPlacement = nullptr; // a child of the window
    bool StartingCursorSet = false;
    bool MapCursorSet = false;
};
