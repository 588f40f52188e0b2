#pragma once
// "3D Region Map": one region in three dimensions, a sphere per system, its
// name beside it facing the camera and a line per pair of jumps, with the
// route highlighted.
// The scene's numbers live in TRegionScene (map/scene3d.h); this window
// shows them through Qt 3D and turns the mouse into scene operations.
//
// The 3D view is made the first time the window is shown.  Where OpenGL is
// not to be had, the window says so and everything else works on; the scene
// still follows ShowRegion and RefreshScene.  Main thread only.
#include "forms/settings/settings.h"

#include <QSurfaceFormat>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
namespace Qt3DCore {
class QComponent;
}
class QLabel;
class QMenu;
class QToolButton;
class TGalaxy;
class TRegion;
class TRegionScene;
class TRoutePlannerPort;
class TSystem;

// The controls of TRegion3dForm, for the window itself, its tests and the
// main window's key map; read through TRegion3dForm::Controls().
struct TRegion3dFormControls {
    QLabel* NoViewLabel = nullptr; // "no OpenGL" text, shown instead of the view
    QToolButton* btnDrawNames;
    QToolButton* btnIntraCon;
    QToolButton* btnInterCon;
    QToolButton* btnInterReg;
    QToolButton* btnDrawRoute;
    QToolButton* btnReset;
    QMenu* PopupMenu1;
    QAction* Selecton2DMap1;
    QAction* AddtoRoutePlanner1;
};

class TRegion3dForm : public QWidget, private TRegion3dFormControls {
    Q_OBJECT
public:
    const TRegion3dFormControls& Controls() const { return *this; }
    explicit TRegion3dForm(QWidget* Parent = nullptr);
    ~TRegion3dForm() override;

    // The universe shown; null drops the scene (before the model goes).
    void SetGalaxy(TGalaxy* Galaxy);
    void SetRoutePlanner(TRoutePlannerPort* Planner) { RoutePlanner = Planner; }

    // Shows Region (aimed at System when given); nothing when it is shown.
    void ShowRegion(TRegion* Region, TSystem* System);
    // Re-applies the buttons and the route to the region shown.
    void RefreshScene();

    // "4xhq", "4x", "2xhq", "2x", "none" (any case), anything else the
    // default; used when the 3D view is made.
    void SetAntiAliasing(const QString& Text);
    // "none", "2x", "2xHQ", "4x", "4xHQ" or "default".
    QString GetAntiAliasing() const;
    TAntiAliasing AntiAliasing() const { return AntiAliasingMode; }

    // Whether OpenGL gives a context of Format; Actual receives what it
    // gave.  Tests replace it to stand for a machine without OpenGL.
    using TOpenGLProbe = std::function<bool(const QSurfaceFormat& Format, QSurfaceFormat& Actual)>;
    void SetOpenGLProbe(TOpenGLProbe Probe) { ProbeOpenGL = std::move(Probe); }
    static bool DefaultOpenGLProbe(const QSurfaceFormat& Format, QSurfaceFormat& Actual);

    TRegionScene* Scene() const { return SceneModel.get(); }
    bool HasView() const { return View != nullptr; }
    // The 3D viewer's widget (null without a view).
    QWidget* Viewer() const;
    // The viewer's window, where the mouse events go (null without a view).
    QWindow* ViewerWindow() const;

    // --- handlers ---
    void sceneviewerMouseDown(Qt::MouseButtons Buttons, QPoint At);
    void sceneviewerMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers, QPoint At);
    void FormMouseWheel(int Delta);
    void btnResetClick();
    void btnDrawNamesClick();
    void btnIntraConClick();
    void btnInterConClick();
    void btnInterRegClick();
    void btnDrawRouteClick();
    void Selecton2DMap1Click();
    void AddtoRoutePlanner1Click();
    // The system of the last sphere pressed, for the menu; null when none.
    TSystem* ClickedSystem() const;

    // Shows the scene's changes and camera in the 3D view.
    void SyncView();
    // Adds a component to the view's root (a frame counter); false without
    // a view.
    bool AddViewComponent(Qt3DCore::QComponent* Component);

Q_SIGNALS:
    // A system picked with the left button, for the system inspector.
    void ShowSystemRequested(TSystem* System);

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    struct TView;
    void MakeView();
    void ButtonsToScene();
    QSurfaceFormat ViewFormat() const;
    QSize ViewerSize() const;

    TGalaxy* Galaxy = nullptr;
    QMetaObject::Connection RouteFollower;  // RefreshScene on each new route
    QMetaObject::Connection RegionFollower; // and on each region's new colour
    TRoutePlannerPort* RoutePlanner = nullptr;
    std::unique_ptr<TRegionScene> SceneModel;
    std::unique_ptr<TView> View;
    bool ViewTried = false;
    TAntiAliasing AntiAliasingMode = TAntiAliasing::Samples2;
    TOpenGLProbe ProbeOpenGL = DefaultOpenGLProbe;
    QPoint PressAt; // where the right button went down, for the menu
};
