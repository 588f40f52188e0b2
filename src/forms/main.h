#pragma once
// The main window: menu, tool bar with the security legend, status bar, the
// map and route actions, the windows it owns, start-up and shutdown.  It owns
// both database connections, the universe model and the application log, and
// is the model's host (status texts, log, cursors, redraws, errors).
#include "forms/settings.h"
#include "forms/uPositioner.h"
#include "library/applog.h"
#include "model/galaxyhost.h"

#include <QMainWindow>
#include <QRect>

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class TCharacterTracker;
class TDbConnection;
class TGalaxy;
class TMapForm;
class TRouteForm;
class TSearchForm;
class TSystemProps;
class TShowRegionForm;
class TSplashForm;
class TSystemColorForm;
class TRegion3dForm;
class TCIRSform;
class TRegionCentralForm;
class TRCProcessor;

// Where ApplyDefaultLayout puts the tool windows, in the coordinates of the
// area they live in (the MDI area, or the desktop for floating windows).
struct TDefaultLayout {
    QRect Map, SystemInspector, RoutePlanner, AgentInspector, StationInspector;
};
// Left, Top and Width of the area; RouteHeight is the route planner's height
// (what is left below the map).
TDefaultLayout ComputeDefaultLayout(int Left, int Top, int Width, int RouteHeight);

class TMainForm : public QMainWindow, public TGalaxyHost {
    Q_OBJECT
public:
    // Runs FormCreate: opens map.db and custom.db in ProgramFolder().  When
    // one cannot be opened, the fatal message is shown (through the message
    // dialog, see SetDialogRunner), nothing is written, and DatabasesOpen()
    // is false: the caller ends the program.  Otherwise the other windows
    // are created.
    explicit TMainForm(QWidget* Parent = nullptr);
    ~TMainForm() override;

    bool DatabasesOpen() const { return map && custom; }

    // The start-up sequence; call once after show().
    void StartUp();
    // The orderly shutdown; runs once (closing the window runs it).
    void FormClose();

    // --- TGalaxyHost ---
    void SetStatusText(int Panel, const QString& Text, bool RepaintNow) override;
    void Log(const QString& Text) override;
    void SetStartingCursor(bool On) override;
    void LoadFinished() override;
    void RedrawRequested() override;
    void ReportError(const QString& Text) override;
    void SelectSystem(TSystem* System) override;
    void SetMapToolTip(const QString& Text, bool Enabled) override;
    void SetMapCursor(TMapCursor Cursor) override;
    void FocusMap() override;
    void ShowRegion3D(TRegion* Region, TSystem* System) override;

    void ShowOptimizeProgress(int Best);
    void ApplySettingsToMap();
    void LoadSettings();
    void SaveSettings();
    void LoadWindowStyle();
    void SaveWindowStyle();
    void ApplyDefaultLayout();
    // Puts the tool windows into the MDI area (MDIStyle) or makes them
    // floating stay-on-top windows under a tool bar strip.
    void ApplyWindowStyle();
    // The height of the main window as a strip in floating style.
    int StripHeight() const;
    QString StatusText(int Panel) const;

    // --- state ---
    std::unique_ptr<TDbConnection> map;
    std::unique_ptr<TDbConnection> custom;
    std::unique_ptr<TGalaxy> Galaxy;
    TAppLog AppLog;
    TSettings Settings;
    TPositioner Positioner;
    std::unique_ptr<TCharacterTracker> Characters;
    QString ConfigPath;
    QString LayoutPath;
    bool MDIStyle = true;
    bool Starting = false;
    bool Closing = false;
    bool LoadDone = false;

    // --- windows (owned through Qt parents) ---
    TSplashForm* SplashForm = nullptr;
    TMapForm* MapForm = nullptr;
    TShowRegionForm* ShowRegionForm = nullptr;
    TSystemColorForm* SystemColorForm = nullptr;
    TSystemProps* SystemProps = nullptr;
    TSearchForm* SearchForm = nullptr;
    TRouteForm* RouteForm = nullptr; // made with the universe model
    TRegion3dForm* Region3dForm = nullptr;
    QMdiArea* MdiArea = nullptr;

    // --- controls ---
    QToolBar* ToolBar = nullptr;
    QWidget* SecLegend = nullptr;
    QWidget* SecBox = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
    QMenu* DebugMenu = nullptr;

    // --- actions ---
    QAction *acCursorPan, *acCursorZoom, *acHotTrack, *acRegionHot;
    QAction *acDrawJumps, *acDrawConstBox;
    QAction *acShowNames, *acSmartNames, *acNoNames;
    QAction *acSysClrRegion, *acSysClrSec, *acJmpClrType, *acJmpClrSec;
    QAction *acRouteZoom, *acRouteNames, *acShowCharacters, *acMyStation;
    QAction *acPreferEqual, *acPreferHigh, *acPreferLow;
    QAction *acZoom100, *acZoomOUT, *acZoomIN, *acAspectRatio;
    QAction *acShowRegions, *acSystemColors;
    QAction *acSearchSystem, *acEVEpath, *acWindowSystem, *acWindowRoute;
    QAction *acWindowMap2D, *acWindowDefaultLayout, *acWindowFloat, *acWindowMDI;
    QAction* acExit;
    QAction* acGalaxySize;
    QAction* acRegion3D = nullptr;

    // --- action handlers ---
    void acDrawJumpsExecute();
    void acDrawConstBoxExecute();
    void acShowNamesExecute();
    void acSmartNamesExecute();
    void acNoNamesExecute();
    void acSysClrRegionExecute();
    void acSysClrSecExecute();
    void acJmpClrTypeExecute();
    void acJmpClrSecExecute();
    void acRouteZoomExecute();
    void acRouteNamesExecute();
    void acCursorPanExecute();
    void acCursorZoomExecute();
    void acZoom100Execute();
    void acZoomINExecute();
    void acZoomOUTExecute();
    void acPreferEqualExecute();
    void acPreferHighExecute();
    void acPreferLowExecute();
    void acHotTrackExecute();
    void acRegionHotExecute();
    void acShowCharactersExecute();
    void acMyStationExecute();
    void acAspectRatioExecute();
    void acShowRegionsExecute();
    void acSystemColorsExecute();
    void acWindowMap2DExecute();
    void acWindowSystemExecute();
    void acWindowRouteExecute();
    void acSearchSystemExecute();
    void acEVEpathExecute();
    void acRegion3DExecute();
    // Sets the route preference and recomputes the planner's route.
    void SetSecurityPreference(uint8_t Preference);
    void acWindowDefaultLayoutExecute();
    void acWindowFloatExecute();
    void acWindowMDIExecute();
    void GalaxySizeClick();
    void PaintSecurityLegend();

    // --- analysis tools (main_analysis.cpp) ---
    std::unique_ptr<TRCProcessor> RegionCentralReader;
    TCIRSform* CIRSform = nullptr;
    TRegionCentralForm* RegionCentralForm = nullptr;
    QAction *acCIRS = nullptr, *acRegionCentral = nullptr;
    void acCIRSExecute();
    void acRegionCentralExecute();
    // Reads data/regionCentral.xml into the model (start-up, after the load).
    void ReadRegionCentral();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormCreate();
    void CreateForms();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    // main_region3d.cpp
    void CreateRegion3DAction();
    void CreateRegion3DForm();
    // Hands the model and the planner to the 3D map (false: takes them back).
    void ConnectRegion3D(bool Connect);
    QAction* NewAction(const char* Name, const QString& Caption, const QString& Category,
                       const QString& Hint, void (TMainForm::*Execute)(), bool Checkable = false,
                       bool Checked = false, QActionGroup* Group = nullptr);
    TSettingsActions SettingsActions() const;
    void RedrawMap();
    void ShowToolWindow(QWidget* Window, bool Show);
    bool ToolWindowShown(QWidget* Window) const;
    // The windows that live in the MDI area or float beside the main window.
    QList<QWidget*> ToolWindows() const;
    void MakeChild(QWidget* Window);
    void MakeFloating(QWidget* Window);
    void SyncWindowActions();
    void ZoomAboutCentre(double Factor);
    void CreateAnalysisTools(); // the windows, actions and menu entries
    void StartAnalysisTools();  // hands them the model and reads the data
    void EnableAnalysisTools();
    void StopAnalysisTools();
    // True when closing must wait for a recalculation to stop.
    bool AnalysisDelaysClose();
    bool CloseAfterRecalculation = false;

    bool ShutDown = false;
    bool StartingCursorSet = false;
    bool MapCursorSet = false;
};
