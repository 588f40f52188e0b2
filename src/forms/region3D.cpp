/*
 * Shows a galaxy region as a 3D map in a Qt 3D window, with a strip of toggle buttons, a
 * right-click menu and a label for displays without OpenGL. A TRegionScene, made by SetGalaxy,
 * holds the scene objects, the button switches and the camera. The form sends mouse and wheel
 * input from the view window to the scene, then SyncView copies the object ids the scene reports
 * as changed, and the camera when flagged, into TView's entities. The view is made only on the
 * first show, after an OpenGL probe passes. Until then, and for good if the probe fails, the scene
 * still runs but nothing is drawn.
 */
#include "forms/region3D.h"

#include "forms/icons.h"
#include "forms/map.h"
#include "forms/uPositioner.h"
#include "map/scene3d.h"
#include "map/uGalaxy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <Qt3DCore/QAttribute>
#include <Qt3DCore/QBuffer>
#include <Qt3DCore/QEntity>
#include <Qt3DCore/QGeometry>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QExtrudedTextMesh>
#include <Qt3DExtras/QForwardRenderer>
#include <Qt3DExtras/QPhongMaterial>
#include <Qt3DExtras/QSphereMesh>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QEffect>
#include <Qt3DRender/QFilterKey>
#include <Qt3DRender/QGeometryRenderer>
#include <Qt3DRender/QGraphicsApiFilter>
#include <Qt3DRender/QLineWidth>
#include <Qt3DRender/QMaterial>
#include <Qt3DRender/QParameter>
#include <Qt3DRender/QPointLight>
#include <Qt3DRender/QRenderPass>
#include <Qt3DRender/QShaderProgram>
#include <Qt3DRender/QTechnique>

#include <cstring>

namespace {

// Lines and names are drawn in their own colour, unlit.
const char* const FlatVertexShader =
    "#version 150 core\n"
    "in vec3 vertexPosition;\n"
    "uniform mat4 modelViewProjection;\n"
    "void main() {\n"
    "    gl_Position = modelViewProjection * vec4(vertexPosition, 1.0);\n"
    "}\n";
// Every fragment takes the flatColor parameter set on its material, so lines and names ignore the
// scene's light.
const char* const FlatFragmentShader = "#version 150 core\n"
                                       "uniform vec4 flatColor;\n"
                                       "out vec4 fragColor;\n"
                                       "void main() { fragColor = flatColor; }\n";

// Lines wider than a pixel become screen-aligned quads of that many pixels:
// a core OpenGL context need not draw wide lines (Mesa draws every line one
// pixel wide in a forward-compatible one).  The part of a line behind the
// near plane is cut off first, so that its end never swings round.
const char* const WideLineGeometryShader =
    "#version 150 core\n"
    "layout(lines) in;\n"
    "layout(triangle_strip, max_vertices = 4) out;\n"
    "uniform mat4 viewportMatrix;\n"
    "uniform float lineWidth;\n"
    "void main() {\n"
    "    vec4 a = gl_in[0].gl_Position;\n"
    "    vec4 b = gl_in[1].gl_Position;\n"
    "    float da = a.z + a.w;\n"
    "    float db = b.z + b.w;\n"
    "    if (da < 0.0 && db < 0.0) return;\n"
    "    if (da < 0.0) a = mix(a, b, da / (da - db));\n"
    "    else if (db < 0.0) b = mix(b, a, db / (db - da));\n"
    "    vec2 pixels = vec2(viewportMatrix[0][0], viewportMatrix[1][1]);\n"
    "    vec2 d = (b.xy / b.w - a.xy / a.w) * pixels;\n"
    "    if (dot(d, d) < 1e-6) d = vec2(1.0, 0.0);\n"
    "    vec2 side = normalize(vec2(-d.y, d.x)) * (0.5 * lineWidth) / pixels;\n"
    "    gl_Position = vec4(a.xy + side * a.w, a.zw); EmitVertex();\n"
    "    gl_Position = vec4(a.xy - side * a.w, a.zw); EmitVertex();\n"
    "    gl_Position = vec4(b.xy + side * b.w, b.zw); EmitVertex();\n"
    "    gl_Position = vec4(b.xy - side * b.w, b.zw); EmitVertex();\n"
    "    EndPrimitive();\n"
    "}\n";

// Builds an unlit material for one colour and width. Widths above 1 use the geometry shader, which
// widens each segment to a quad that many pixels wide. Widths of 1 or less use the fixed
// line-width state, the only case where Smooth has any effect.
Qt3DRender::QMaterial* NewFlatMaterial(TColor Color, float Width, bool Smooth,
                                       Qt3DCore::QNode* Parent)
{
    using namespace Qt3DRender;
    auto* material = new QMaterial(Parent);
    auto* effect = new QEffect(material);
    auto* technique = new QTechnique(effect);
    // The technique asks for OpenGL 3.2 core, the same version and profile that ViewFormat
    // requests for the window.
    technique->graphicsApiFilter()->setApi(QGraphicsApiFilter::OpenGL);
    technique->graphicsApiFilter()->setProfile(QGraphicsApiFilter::CoreProfile);
    technique->graphicsApiFilter()->setMajorVersion(3);
    technique->graphicsApiFilter()->setMinorVersion(2);
    // The default forward renderer's frame graph picks techniques by renderingStyle=forward;
    // without this key the pass would not be drawn by it.
    auto* key = new QFilterKey(technique);
    key->setName(QStringLiteral("renderingStyle"));
    key->setValue(QStringLiteral("forward"));
    technique->addFilterKey(key);
    auto* pass = new QRenderPass(technique);
    auto* program = new QShaderProgram(pass);
    program->setVertexShaderCode(FlatVertexShader);
    program->setFragmentShaderCode(FlatFragmentShader);
    pass->setShaderProgram(program);
    if (Width > 1) {
        program->setGeometryShaderCode(WideLineGeometryShader);
        material->addParameter(new QParameter(QStringLiteral("lineWidth"), Width, material));
    } else {
        auto* width = new QLineWidth(pass);
        width->setValue(Width);
        width->setSmooth(Smooth);
        pass->addRenderState(width);
    }
    technique->addRenderPass(pass);
    effect->addTechnique(technique);
    material->setEffect(effect);
    // The colour every fragment takes, read as flatColor by the fragment shader.
    material->addParameter(new QParameter(QStringLiteral("flatColor"), ToQColor(Color), material));
    return material;
}

// Maps an anti-aliasing mode to a sample count for the surface format. The HQ modes share their
// plain mode's count and differ only by smooth lines, chosen in MakeView.
int Samples(TAntiAliasing Mode)
{
    switch (Mode) {
    case TAntiAliasing::None: return 0;
    case TAntiAliasing::Samples2:
    case TAntiAliasing::Samples2HQ: return 2;
    case TAntiAliasing::Samples4:
    case TAntiAliasing::Samples4HQ: return 4;
    case TAntiAliasing::Default: break;
    }
    return -1; // whatever the graphics system does by default
}

} // namespace

// The Qt 3D side: one entity per scene object, made when the object first
// reaches the view, shared meshes and one material per colour and width.
struct TRegion3dForm::TView {
    Qt3DExtras::Qt3DWindow* Window = nullptr;
    QWidget* Container = nullptr;
    Qt3DCore::QEntity* Root = nullptr;
    Qt3DCore::QEntity* Objects = nullptr; // parent of the scene's objects
    Qt3DExtras::QSphereMesh* SphereMesh = nullptr;
    // Materials are parented to Root, so Clear never frees them and later entities reuse them.
    QHash<TColor, Qt3DExtras::QPhongMaterial*> SphereMaterials;
    QHash<quint64, Qt3DRender::QMaterial*> FlatMaterials;
    // Entities and Materials are both indexed by scene object id. A null entity means not made
    // yet, and Materials[i] is the material currently attached to Entities[i].
    std::vector<Qt3DCore::QEntity*> Entities;
    std::vector<Qt3DCore::QComponent*> Materials;
    bool SmoothLines = false;

    // The Qt 3D window sits in a widget container so the layout can hold it; strong focus lets the
    // view take keyboard focus.
    TView(QWidget* Parent, const QSurfaceFormat& Format, bool Smooth) : SmoothLines(Smooth)
    {
        Window = new Qt3DExtras::Qt3DWindow();
        Window->setFormat(Format);
        Window->defaultFrameGraph()->setClearColor(Qt::black);
        Container = QWidget::createWindowContainer(Window, Parent);
        Container->setObjectName(QStringLiteral("sceneviewer"));
        Container->setFocusPolicy(Qt::StrongFocus);
        Container->setMinimumSize(64, 64);

        Root = new Qt3DCore::QEntity();
        // The light stands beside the camera's parent at the origin.
        auto* lightEntity = new Qt3DCore::QEntity(Root);
        auto* light = new Qt3DRender::QPointLight(lightEntity);
        // With constant attenuation 1 and the others 0, the light is equally bright at any
        // distance, whatever the scene's scale.
        light->setConstantAttenuation(1);
        light->setLinearAttenuation(0);
        light->setQuadraticAttenuation(0);
        auto* lightAt = new Qt3DCore::QTransform(lightEntity);
        lightAt->setTranslation(QVector3D(0, 10000, 10000));
        lightEntity->addComponent(light);
        lightEntity->addComponent(lightAt);

        Objects = new Qt3DCore::QEntity(Root);
        // One sphere mesh of diameter 1 serves every sphere entity; each object's size comes from
        // its transform's scale.
        SphereMesh = new Qt3DExtras::QSphereMesh(Root);
        SphereMesh->setRadius(0.5f);
        SphereMesh->setRings(8);
        SphereMesh->setSlices(8);
        Window->setRootEntity(Root);
    }

    // Deleting an entity also frees its own geometry, transform and text mesh. The shared sphere
    // mesh and the materials belong to Root and stay.
    void Clear()
    {
        for (Qt3DCore::QEntity* e : Entities)
            delete e;
        Entities.clear();
        Materials.clear();
    }

    Qt3DCore::QComponent* SphereMaterial(TColor Color)
    {
        // Looking up a missing colour inserts a null slot through the reference, which the branch
        // fills, so each colour gets one material.
        Qt3DExtras::QPhongMaterial*& m = SphereMaterials[Color];
        if (!m) {
            m = new Qt3DExtras::QPhongMaterial(Root);
            const QColor c = ToQColor(Color);
            m->setDiffuse(c);
            // Ambient is 30% of the diffuse colour with integer division, e.g. (200, 100, 50)
            // gives (60, 30, 15).
            m->setAmbient(QColor(c.red() * 3 / 10, c.green() * 3 / 10, c.blue() * 3 / 10));
            m->setSpecular(QColor(60, 60, 60));
            m->setShininess(20);
        }
        return m;
    }

    Qt3DCore::QComponent* FlatMaterial(TColor Color, float Width)
    {
        // The key is the colour ORed with the width in sixteenths shifted up 32 bits. Width 1.5
        // gives 24, and widths that round to the same sixteenth share one material.
        const quint64 key = quint64(Color) | quint64(qRound(Width * 16)) << 32;
        Qt3DRender::QMaterial*& m = FlatMaterials[key];
        if (!m)
            m = NewFlatMaterial(Color, Width, SmoothLines, Root);
        return m;
    }

    // Builds an entity without a material; Apply attaches one. Lines have no transform, so From
    // and To are used as scene coordinates directly.
    Qt3DCore::QEntity* Make(const TObject3D& o)
    {
        auto* entity = new Qt3DCore::QEntity(Objects);
        if (o.Kind == TObject3DKind::Line) {
            auto* geometry = new Qt3DCore::QGeometry(entity);
            // 24 bytes: From's x, y, z, then To's.
            QByteArray data(int(6 * sizeof(float)), Qt::Uninitialized);
            const float nodes[6] = {o.From.x(), o.From.y(), o.From.z(),
                                    o.To.x(),   o.To.y(),   o.To.z()};
            std::memcpy(data.data(), nodes, sizeof nodes);
            auto* buffer = new Qt3DCore::QBuffer(geometry);
            buffer->setData(data);
            // Positions are 3 floats per vertex, 2 vertices, offset 0, stride 12 bytes.
            geometry->addAttribute(new Qt3DCore::QAttribute(
                buffer, Qt3DCore::QAttribute::defaultPositionAttributeName(),
                Qt3DCore::QAttribute::Float, 3, 2, 0, 3 * sizeof(float), geometry));
            auto* renderer = new Qt3DRender::QGeometryRenderer(entity);
            renderer->setGeometry(geometry);
            renderer->setPrimitiveType(Qt3DRender::QGeometryRenderer::Lines);
            entity->addComponent(renderer);
            return entity;
        }
        auto* at = new Qt3DCore::QTransform(entity);
        at->setTranslation(o.Position);
        at->setScale3D(o.Scale);
        entity->addComponent(at);
        if (o.Kind == TObject3DKind::Sphere) {
            entity->addComponent(SphereMesh);
        } else {
            auto* text = new Qt3DExtras::QExtrudedTextMesh(entity);
            // With no system the text mesh gets an empty string.
            text->setText(o.System ? o.System->Name : QString());
            text->setDepth(0.01f);
            entity->addComponent(text);
        }
        return entity;
    }

    // Geometry and transform are set only when the entity is first made; later calls change only
    // the material and visibility. Both vectors grow together: Id 5 with size 3 gives size 6, and
    // slots 3 and 4 stay null until those ids are applied.
    void Apply(const TRegionScene& Scene, int Id)
    {
        const TObject3D& o = Scene.Object(Id);
        if (size_t(Id) >= Entities.size()) {
            Entities.resize(size_t(Id) + 1, nullptr);
            Materials.resize(size_t(Id) + 1, nullptr);
        }
        Qt3DCore::QEntity*& entity = Entities[size_t(Id)];
        if (!entity)
            entity = Make(o);
        Qt3DCore::QComponent* material = o.Kind == TObject3DKind::Sphere
                                             ? SphereMaterial(o.Color)
                                             : FlatMaterial(o.Color, o.Width);
        // Swapping only on change keeps one material component on the entity.
        if (Materials[size_t(Id)] != material) {
            if (Materials[size_t(Id)])
                entity->removeComponent(Materials[size_t(Id)]);
            entity->addComponent(material);
            Materials[size_t(Id)] = material;
        }
        entity->setEnabled(o.Visible);
    }

    // The aspect ratio comes from the window's size, e.g. 800×600 gives 1.333. A zero height gives
    // 1.0 instead of a division by zero.
    void ApplyCamera(const TRegionScene& Scene)
    {
        Qt3DRender::QCamera* camera = Window->camera();
        const float aspect =
            Window->height() > 0 ? float(Window->width()) / float(Window->height()) : 1.0f;
        camera->lens()->setPerspectiveProjection(Scene.Camera.FieldOfView(), aspect,
                                                 Scene.NearPlane(), Scene.FarPlane());
        camera->setPosition(Scene.Camera.Position);
        camera->setUpVector(Scene.Camera.Up);
        camera->setViewCenter(Scene.TargetPosition());
    }
};

// Builds the button strip, the no-view label and the menu. The 3D view itself waits for the first
// show (MakeView).
TRegion3dForm::TRegion3dForm(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("Region3dForm"));
    SetWindowTag(this, -1);
    setWindowTitle(QStringLiteral("3D Region Map"));
    resize(640, 560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QHBoxLayout();
    strip->setContentsMargins(2, 2, 2, 2);
    // Every button but Reset is checkable and starts checked, so all five scene switches begin on.
    auto toggle = [&](const char* Name, const QString& Text, const QString& Hint, const char* Icon,
                      void (TRegion3dForm::*Click)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(Name));
        b->setText(Text);
        b->setToolTip(Hint);
        b->setStatusTip(Hint);
        b->setIcon(ActionIcon(QLatin1String(Icon)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setCheckable(Click != &TRegion3dForm::btnResetClick);
        b->setChecked(b->isCheckable());
        connect(b, &QToolButton::clicked, this, Click);
        strip->addWidget(b);
        return b;
    };
    btnDrawNames = toggle("btnDrawNames", QStringLiteral("Names"),
                          QStringLiteral("draw permanent system names"), "acShowNames",
                          &TRegion3dForm::btnDrawNamesClick);
    btnIntraCon = toggle("btnIntraCon", QStringLiteral("Constellation"),
                         QStringLiteral("show intra-constellation jumps"), "acDrawJumps",
                         &TRegion3dForm::btnIntraConClick);
    btnInterCon = toggle("btnInterCon", QStringLiteral("Inter-constellation"),
                         QStringLiteral("show inter-constellation jumps"), "acJmpClrType",
                         &TRegion3dForm::btnInterConClick);
    btnInterReg = toggle("btnInterReg", QStringLiteral("Inter-region"),
                         QStringLiteral("show inter-region jumps"), "acRegionHot",
                         &TRegion3dForm::btnInterRegClick);
    btnDrawRoute = toggle("btnDrawRoute", QStringLiteral("Route"), QStringLiteral("draw route"),
                          "acRouteNames", &TRegion3dForm::btnDrawRouteClick);
    // The stretch pushes Reset to the strip's right end.
    strip->addStretch(1);
    btnReset = toggle("btnReset", QStringLiteral("Reset"),
                      QStringLiteral("reset camera to default position"), "acZoom100",
                      &TRegion3dForm::btnResetClick);
    layout->addLayout(strip);

    // Shown instead of the view when MakeView finds no usable OpenGL. MakeView inserts the view at
    // index 1, between the strip and this label.
    NoViewLabel = new QLabel(this);
    NoViewLabel->setObjectName(QStringLiteral("NoViewLabel"));
    NoViewLabel->setAlignment(Qt::AlignCenter);
    NoViewLabel->setWordWrap(true);
    NoViewLabel->setMargin(24);
    NoViewLabel->setText(
        QStringLiteral("The 3D map needs OpenGL, and this display does not offer it.\n"
                       "Everything else in Corvane works as usual."));
    NoViewLabel->hide();
    layout->addWidget(NoViewLabel, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Selecton2DMap1 = PopupMenu1->addAction(QStringLiteral("Select on 2D Map"), this,
                                           &TRegion3dForm::Selecton2DMap1Click);
    Selecton2DMap1->setObjectName(QStringLiteral("Selecton2DMap1"));
    AddtoRoutePlanner1 = PopupMenu1->addAction(QStringLiteral("Add to Route Planner"), this,
                                               &TRegion3dForm::AddtoRoutePlanner1Click);
    AddtoRoutePlanner1->setObjectName(QStringLiteral("AddtoRoutePlanner1"));
    // The menu's actions are enabled only when the last click hit a system sphere and their target
    // (galaxy or route planner) is set.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        const bool system = ClickedSystem() != nullptr;
        Selecton2DMap1->setEnabled(system && Galaxy);
        AddtoRoutePlanner1->setEnabled(system && RoutePlanner);
    });
}

// The view's window owns the scene's entities and goes with the form.
TRegion3dForm::~TRegion3dForm() = default;

// Clears the old entities and drops the scene first, so the new scene's ids fill empty slots. The
// previous route connection is cut before a new one is made, so route changes refresh only the
// current scene.
void TRegion3dForm::SetGalaxy(TGalaxy* NewGalaxy)
{
    if (View)
        View->Clear();
    SceneModel.reset();
    disconnect(RouteFollower);
    Galaxy = NewGalaxy;
    setWindowTitle(QStringLiteral("3D Region Map"));
    if (!Galaxy)
        return;
    SceneModel = std::make_unique<TRegionScene>(*Galaxy);
    RouteFollower = connect(Galaxy, &TGalaxy::RouteChanged, this, &TRegion3dForm::RefreshScene);
    // The new scene starts with the buttons' current states.
    ButtonsToScene();
}

// Null until MakeView has made the view.
QWidget* TRegion3dForm::Viewer() const
{
    return View ? View->Container : nullptr;
}

QWindow* TRegion3dForm::ViewerWindow() const
{
    return View ? View->Window : nullptr;
}

// --- operations ---

void TRegion3dForm::ShowRegion(TRegion* Region, TSystem* System)
{
    if (!SceneModel || !Region)
        return;
    // The title changes only when the scene reports that it showed the region.
    if (SceneModel->ShowRegion(Region, System))
        setWindowTitle(QStringLiteral("3D Region Map - ") + Region->Name);
    SyncView();
}

void TRegion3dForm::RefreshScene()
{
    if (!SceneModel)
        return;
    SceneModel->RefreshScene();
    SyncView();
}

// Copies the five check states into the scene's switches; without a scene there is nothing to set.
void TRegion3dForm::ButtonsToScene()
{
    if (!SceneModel)
        return;
    TRegionScene::TButtons& b = SceneModel->Buttons;
    b.DrawNames = btnDrawNames->isChecked();
    b.IntraCon = btnIntraCon->isChecked();
    b.InterCon = btnInterCon->isChecked();
    b.InterReg = btnInterReg->isChecked();
    b.DrawRoute = btnDrawRoute->isChecked();
}

// All five toggles share this path: copy the switches, then rebuild and sync.
void TRegion3dForm::btnDrawNamesClick()
{
    ButtonsToScene();
    RefreshScene();
}

void TRegion3dForm::btnIntraConClick()
{
    btnDrawNamesClick();
}

void TRegion3dForm::btnInterConClick()
{
    btnDrawNamesClick();
}

void TRegion3dForm::btnInterRegClick()
{
    btnDrawNamesClick();
}

void TRegion3dForm::btnDrawRouteClick()
{
    btnDrawNamesClick();
}

void TRegion3dForm::btnResetClick()
{
    if (!SceneModel)
        return;
    SceneModel->ResetCamera();
    SyncView();
}

// Only a sphere names a system; a line or name, or a ClickedObject below 0, gives null.
TSystem* TRegion3dForm::ClickedSystem() const
{
    if (!SceneModel || SceneModel->ClickedObject < 0)
        return nullptr;
    const TObject3D& o = SceneModel->Object(SceneModel->ClickedObject);
    return o.Kind == TObject3DKind::Sphere ? o.System : nullptr;
}

void TRegion3dForm::Selecton2DMap1Click()
{
    if (TSystem* system = ClickedSystem(); system && Galaxy)
        Galaxy->ZoomToSystem(system);
}

void TRegion3dForm::AddtoRoutePlanner1Click()
{
    if (TSystem* system = ClickedSystem(); system && RoutePlanner)
        RoutePlanner->AddWaypoint(system);
}

// --- the mouse ---

void TRegion3dForm::sceneviewerMouseDown(Qt::MouseButtons Buttons, QPoint At)
{
    if (!SceneModel)
        return;
    // Focus moves to the viewer on a press so keys reach the view.
    if (QWidget* viewer = Viewer(); viewer && !viewer->hasFocus())
        viewer->setFocus(Qt::MouseFocusReason);
    // The pick is made before MouseDown sees the press. SyncView runs before OnShowSystem so the
    // view is current when the callback acts.
    TSystem* picked = SceneModel->MouseDown(Buttons, At, SceneModel->PickAt(At, ViewerSize()));
    SyncView();
    if (picked && OnShowSystem)
        OnShowSystem(picked);
}

void TRegion3dForm::sceneviewerMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers,
                                         QPoint At)
{
    if (!SceneModel)
        return;
    if (QWidget* viewer = Viewer(); viewer && !viewer->hasFocus())
        viewer->setFocus(Qt::MouseFocusReason);
    // Hover is updated from the pick before the move changes the camera.
    SceneModel->Hover(SceneModel->PickAt(At, ViewerSize()));
    SceneModel->MouseMove(Buttons, Modifiers, At);
    SyncView();
}

QSize TRegion3dForm::ViewerSize() const
{
    // Without a view, the form's own size is used.
    return View ? View->Window->size() : size();
}

void TRegion3dForm::wheelEvent(QWheelEvent* Event)
{
    FormMouseWheel(Event->angleDelta().y());
    Event->accept();
}

void TRegion3dForm::FormMouseWheel(int Delta)
{
    // A zero delta, as from a purely horizontal wheel, changes nothing.
    if (!SceneModel || Delta == 0)
        return;
    SceneModel->Wheel(Delta);
    SyncView();
}

bool TRegion3dForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only events of the view window are handled; MakeView installs this filter on it.
    if (!View || Watched != View->Window)
        return QWidget::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(Event);
        // The press point is kept for the right-click distance test on release.
        PressAt = e->position().toPoint();
        sceneviewerMouseDown(e->buttons(), PressAt);
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(Event);
        sceneviewerMouseMove(e->buttons(), e->modifiers(), e->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease: {
        // A right click, not a right-button drag, opens the menu.
        auto* e = static_cast<QMouseEvent*>(Event);
        const QPoint at = e->position().toPoint();
        // Opens only when the right button was the one released, no button is still held, and the
        // pointer moved under 4 pixels. Press (10,10) and release (12,11) gives 3 and opens;
        // (13,11) gives 4 and does not.
        if (e->button() == Qt::RightButton && e->buttons() == Qt::NoButton &&
            (at - PressAt).manhattanLength() < 4)
            PopupMenu1->popup(View->Window->mapToGlobal(at));
        break;
    }
    case QEvent::Wheel:
        FormMouseWheel(static_cast<QWheelEvent*>(Event)->angleDelta().y());
        Event->accept();
        // Returning true keeps the window from also handling the wheel.
        return true;
    case QEvent::Resize:
        // A resize changes the aspect ratio, so the camera must be reapplied.
        if (SceneModel)
            SceneModel->CameraChanged = true;
        SyncView();
        break;
    default: break;
    }
    return QWidget::eventFilter(Watched, Event);
}

// --- the view ---

void TRegion3dForm::SetAntiAliasing(const QString& Text)
{
    // Takes effect only in MakeView, so a change after the view exists is not used for it.
    AntiAliasingMode = ParseAntiAliasing(Text);
}

QString TRegion3dForm::GetAntiAliasing() const
{
    return AntiAliasingText(AntiAliasingMode);
}

QSurfaceFormat TRegion3dForm::ViewFormat() const
{
    // OpenGL 3.2 core matches the flat materials' technique filter. The 16-bit depth buffer lets
    // nearer spheres hide farther ones.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(16);
    format.setSamples(Samples(AntiAliasingMode));
    return format;
}

// Creates a context with Format, makes it current on an offscreen surface, and reports the format
// actually obtained. Returns false if either step fails.
bool TRegion3dForm::DefaultOpenGLProbe(const QSurfaceFormat& Format, QSurfaceFormat& Actual)
{
    QOpenGLContext context;
    context.setFormat(Format);
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    Actual = context.format();
    context.doneCurrent();
    return true;
}

void TRegion3dForm::MakeView()
{
    // Runs once; after a failed probe the label stays and no view is tried again.
    if (ViewTried)
        return;
    ViewTried = true;
    QSurfaceFormat format = ViewFormat();
    QSurfaceFormat actual;
    // A null ProbeOpenGL counts as failure.
    bool ok = ProbeOpenGL && ProbeOpenGL(format, actual);
    // Asking for samples but getting fewer fails the mode, e.g. asking for 4 and getting 2. A
    // negative actual count is not treated as fewer.
    if (ok && format.samples() > 0 && actual.samples() >= 0 && actual.samples() < format.samples())
        ok = false; // the mode could not be set
    if (!ok && AntiAliasingMode != TAntiAliasing::Default) {
        // A mode that cannot be set falls back to the default one.
        AntiAliasingMode = TAntiAliasing::Default;
        format = ViewFormat();
        ok = ProbeOpenGL && ProbeOpenGL(format, actual);
    }
    // Without a view, View stays null and SyncView does nothing.
    if (!ok) {
        NoViewLabel->show();
        return;
    }
    // The OpenGL renderer draws wide lines; Qt's newer one does not.
    if (qEnvironmentVariableIsEmpty("QT3D_RENDERER"))
        qputenv("QT3D_RENDERER", "opengl");
    const bool smooth = AntiAliasingMode == TAntiAliasing::Samples2HQ ||
                        AntiAliasingMode == TAntiAliasing::Samples4HQ;
    View = std::make_unique<TView>(this, format, smooth);
    // Index 1 places the view between the strip and the label.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, View->Container, 1);
    View->Window->installEventFilter(this);
    // TakeChanges drains the ids just applied so the next SyncView does not apply them again.
    if (SceneModel) {
        // Everything made so far reaches the view at once.
        for (size_t id = 0; id < SceneModel->Objects().size(); ++id)
            View->Apply(*SceneModel, int(id));
        SceneModel->TakeChanges();
        SceneModel->CameraChanged = true;
    }
}

// Called after each scene operation. It applies the ids the scene reports as changed, then the
// camera if flagged. Without a view or a scene it does nothing.
void TRegion3dForm::SyncView()
{
    if (!View || !SceneModel)
        return;
    for (int id : SceneModel->TakeChanges())
        View->Apply(*SceneModel, id);
    if (SceneModel->CameraChanged) {
        View->ApplyCamera(*SceneModel);
        SceneModel->CameraChanged = false;
    }
}

// False when there is no view to add the component to.
bool TRegion3dForm::AddViewComponent(Qt3DCore::QComponent* Component)
{
    if (!View)
        return false;
    View->Root->addComponent(Component);
    return true;
}

void TRegion3dForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // The first show makes the view; every show syncs it.
    MakeView();
    SyncView();
}
