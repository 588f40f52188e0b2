#include "forms/region3d/region3dwindow.h"

#include "forms/common/icons.h"
#include "forms/common/positioner.h"
#include "forms/map/mapform.h"
#include "forms/region3d/glyphatlas.h"
#include "map/galaxy.h"
#include "map/scene3d.h"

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
#include <Qt3DExtras/QForwardRenderer>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QAbstractTextureImage>
#include <Qt3DRender/QBlendEquation>
#include <Qt3DRender/QBlendEquationArguments>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QCullFace>
#include <Qt3DRender/QEffect>
#include <Qt3DRender/QFilterKey>
#include <Qt3DRender/QGeometryRenderer>
#include <Qt3DRender/QGraphicsApiFilter>
#include <Qt3DRender/QLineWidth>
#include <Qt3DRender/QMaterial>
#include <Qt3DRender/QParameter>
#include <Qt3DRender/QRenderPass>
#include <Qt3DRender/QRenderSettings>
#include <Qt3DRender/QShaderProgram>
#include <Qt3DRender/QTechnique>
#include <Qt3DRender/QTexture>
#include <Qt3DRender/QTextureImageData>
#include <Qt3DRender/QTextureImageDataGenerator>

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// Lines and names are drawn in their own colour, unlit.
const char* const FlatVertexShader =
    "#version 150 core\n"
    "in vec3 vertexPosition;\n"
    "uniform mat4 modelViewProjection;\n"
    "void main() {\n"
    "    gl_Position = modelViewProjection * vec4(vertexPosition, 1.0);\n"
    "}\n";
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

// Names are quads that face the camera: each vertex is its name's anchor
// (the system's sphere) and an offset in the camera's plane, so that a name
// always reads left to right beside its sphere, whichever way the camera
// looks.  The offsets are in scene units: a name shrinks with distance as
// the spheres do.  Its glyphs come from the atlas, whose size in pixels
// turns the pixel coordinates of the glyphs into texture coordinates.
const char* const LabelVertexShader = "#version 150 core\n"
                                      "in vec3 vertexPosition;\n"
                                      "in vec2 vertexOffset;\n"
                                      "in vec2 vertexTexCoord;\n"
                                      "uniform mat4 modelView;\n"
                                      "uniform mat4 projectionMatrix;\n"
                                      "uniform vec2 atlasSize;\n"
                                      "out vec2 texCoord;\n"
                                      "void main() {\n"
                                      "    vec4 at = modelView * vec4(vertexPosition, 1.0);\n"
                                      "    at.xy += vertexOffset;\n"
                                      "    texCoord = vertexTexCoord / atlasSize;\n"
                                      "    gl_Position = projectionMatrix * at;\n"
                                      "}\n";
const char* const LabelFragmentShader = "#version 150 core\n"
                                        "uniform sampler2D atlas;\n"
                                        "uniform vec4 flatColor;\n"
                                        "in vec2 texCoord;\n"
                                        "out vec4 fragColor;\n"
                                        "void main() {\n"
                                        "    float ink = texture(atlas, texCoord, -0.5).r;\n"
                                        "    if (ink < 0.05) discard;\n"
                                        "    fragColor = vec4(flatColor.rgb, flatColor.a * ink);\n"
                                        "}\n";

// Systems are spheres drawn as quads that face the camera, shaded as the
// sphere they stand for: a few hundred triangles a frame instead of a
// hundred for each system, which a software renderer pays for even when a
// sphere is a few pixels wide.  Each vertex is its sphere's centre, a
// corner of the quad (-1 or 1 on each axis) and the radius.  The quad is
// drawn on the sphere's front, where the eye's ray through the centre
// meets it, shrunk so that it covers what the sphere covers: a jump line
// that leaves the centre is hidden where the sphere would hide it.  The
// light comes from over the viewer's left shoulder, so that every sphere
// reads the same way round whichever way the camera looks.
const char* const SphereVertexShader =
    "#version 150 core\n"
    "in vec3 vertexPosition;\n"
    "in vec2 vertexCorner;\n"
    "in float vertexRadius;\n"
    "uniform mat4 modelView;\n"
    "uniform mat4 projectionMatrix;\n"
    "out vec2 corner;\n"
    "void main() {\n"
    "    vec4 centre = modelView * vec4(vertexPosition, 1.0);\n"
    "    float depth = max(length(centre.xyz), 1e-6);\n"
    "    float k = (depth - min(vertexRadius, 0.5 * depth)) / depth;\n"
    "    vec4 at = vec4(centre.xyz * k, 1.0);\n"
    "    at.xy += vertexCorner * vertexRadius * k;\n"
    "    corner = vertexCorner;\n"
    "    gl_Position = projectionMatrix * at;\n"
    "}\n";
const char* const SphereFragmentShader =
    "#version 150 core\n"
    "uniform vec4 flatColor;\n"
    "in vec2 corner;\n"
    "out vec4 fragColor;\n"
    "const vec3 light = vec3(-0.32, 0.42, 0.85);\n"
    "void main() {\n"
    "    float rr = dot(corner, corner);\n"
    "    if (rr > 1.0) discard;\n"
    "    vec3 n = vec3(corner, sqrt(1.0 - rr));\n"
    "    float diffuse = max(dot(light, n), 0.0);\n"
    "    float specular = pow(max(reflect(-light, n).z, 0.0), 24.0);\n"
    "    vec3 c = flatColor.rgb;\n"
    "    fragColor = vec4(0.25 * c + 0.75 * diffuse * c + 0.8 * specular, 1.0);\n"
    "}\n";

// A material of one OpenGL 3.2 core technique for the forward renderer,
// with one pass of the given shaders; Pass receives the pass, for its
// render states.  Nothing is culled: wide lines' quads and names wind
// either way.
Qt3DRender::QMaterial* NewShaderMaterial(const char* VertexShader, const char* FragmentShader,
                                         TColor Color, Qt3DCore::QNode* Parent,
                                         Qt3DRender::QRenderPass*& Pass)
{
    using namespace Qt3DRender;
    auto* material = new QMaterial(Parent);
    auto* effect = new QEffect(material);
    auto* technique = new QTechnique(effect);
    technique->graphicsApiFilter()->setApi(QGraphicsApiFilter::OpenGL);
    technique->graphicsApiFilter()->setProfile(QGraphicsApiFilter::CoreProfile);
    technique->graphicsApiFilter()->setMajorVersion(3);
    technique->graphicsApiFilter()->setMinorVersion(2);
    auto* key = new QFilterKey(technique);
    key->setName(QStringLiteral("renderingStyle"));
    key->setValue(QStringLiteral("forward"));
    technique->addFilterKey(key);
    Pass = new QRenderPass(technique);
    auto* program = new QShaderProgram(Pass);
    program->setVertexShaderCode(VertexShader);
    program->setFragmentShaderCode(FragmentShader);
    Pass->setShaderProgram(program);
    auto* culling = new QCullFace(Pass);
    culling->setMode(QCullFace::NoCulling);
    Pass->addRenderState(culling);
    technique->addRenderPass(Pass);
    effect->addTechnique(technique);
    material->setEffect(effect);
    material->addParameter(new QParameter(QStringLiteral("flatColor"), ToQColor(Color), material));
    return material;
}

Qt3DRender::QMaterial* NewFlatMaterial(TColor Color, float Width, bool Smooth,
                                       Qt3DCore::QNode* Parent)
{
    using namespace Qt3DRender;
    QRenderPass* pass = nullptr;
    auto* material = NewShaderMaterial(FlatVertexShader, FlatFragmentShader, Color, Parent, pass);
    if (Width > 1) {
        pass->shaderProgram()->setGeometryShaderCode(WideLineGeometryShader);
        material->addParameter(new QParameter(QStringLiteral("lineWidth"), Width, material));
    } else {
        auto* width = new QLineWidth(pass);
        width->setValue(Width);
        width->setSmooth(Smooth);
        pass->addRenderState(width);
    }
    return material;
}

// Names in Color from the atlas texture; the glyphs' soft edges are
// blended over what lies behind them.
Qt3DRender::QMaterial* NewLabelMaterial(TColor Color, Qt3DRender::QAbstractTexture* Atlas,
                                        Qt3DRender::QParameter* AtlasSize, Qt3DCore::QNode* Parent)
{
    using namespace Qt3DRender;
    QRenderPass* pass = nullptr;
    auto* material = NewShaderMaterial(LabelVertexShader, LabelFragmentShader, Color, Parent, pass);
    auto* blending = new QBlendEquationArguments(pass);
    blending->setSourceRgb(QBlendEquationArguments::SourceAlpha);
    blending->setDestinationRgb(QBlendEquationArguments::OneMinusSourceAlpha);
    blending->setSourceAlpha(QBlendEquationArguments::One);
    blending->setDestinationAlpha(QBlendEquationArguments::OneMinusSourceAlpha);
    pass->addRenderState(blending);
    auto* equation = new QBlendEquation(pass);
    equation->setBlendFunction(QBlendEquation::Add);
    pass->addRenderState(equation);
    material->addParameter(new QParameter(QStringLiteral("atlas"), Atlas, material));
    material->addParameter(AtlasSize);
    return material;
}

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

// The shape of one scene object in scene coordinates, made once and kept:
// its vertices (floats, interleaved) and triangles.
struct TShape {
    std::vector<float> Vertices;
    std::vector<quint32> Indices;
};

// A sphere's quad: its corners (-1 or 1 on each axis) and two triangles.
constexpr float SphereCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
constexpr quint32 SphereTriangles[6] = {0, 1, 2, 0, 2, 3};

// A name's em in scene units per unit of its label's scale: the size the
// names were always shown at.
constexpr float NameEm = 1.25f;

// A name as quads from the atlas, 7 floats a vertex: its anchor (the
// system's sphere), its offset in the camera's plane and its pixel in the
// atlas.  The label says where its text starts as seen from the camera's
// first place (looking along z, x mirrored): that offset from the sphere is
// kept in the camera's plane.
TShape LabelShape(const TObject3D& Label, QVector3D Anchor, TGlyphAtlas& Atlas)
{
    TShape shape;
    if (!Label.System)
        return shape;
    const float em = NameEm * std::abs(Label.Scale.y());
    const float right = (Label.Position.x() - Anchor.x()) * (Label.Scale.x() < 0 ? -1.0f : 1.0f);
    const float up = Label.Position.y() - Anchor.y();
    for (const TGlyphAtlas::TQuad& q : Atlas.Layout(Label.System->Name)) {
        const quint32 base = quint32(shape.Vertices.size() / 7);
        const float corners[4][4] = {
            {q.Left, q.Bottom, float(q.Cell.left()), float(q.Cell.top() + q.Cell.height())},
            {q.Right, q.Bottom, float(q.Cell.left() + q.Cell.width()),
             float(q.Cell.top() + q.Cell.height())},
            {q.Right, q.Top, float(q.Cell.left() + q.Cell.width()), float(q.Cell.top())},
            {q.Left, q.Top, float(q.Cell.left()), float(q.Cell.top())}};
        for (const auto& c : corners) {
            const float vertex[7] = {Anchor.x(),     Anchor.y(), Anchor.z(), right + em * c[0],
                                     up + em * c[1], c[2],       c[3]};
            shape.Vertices.insert(shape.Vertices.end(), vertex, vertex + 7);
        }
        for (quint32 i : {0u, 1u, 2u, 0u, 2u, 3u})
            shape.Indices.push_back(base + i);
    }
    return shape;
}

// The atlas's image as the texture's only image, one byte a pixel (its
// ink), made anew when the atlas gained glyphs.
class TAtlasData : public Qt3DRender::QTextureImageDataGenerator {
public:
    TAtlasData(QImage Image, int Generation) : Image(std::move(Image)), Generation(Generation) {}

    Qt3DRender::QTextureImageDataPtr operator()() override
    {
        auto data = Qt3DRender::QTextureImageDataPtr::create();
        data->setTarget(QOpenGLTexture::Target2D);
        data->setWidth(Image.width());
        data->setHeight(Image.height());
        data->setDepth(1);
        data->setLayers(1);
        data->setFaces(1);
        data->setMipLevels(1);
        data->setFormat(QOpenGLTexture::R8_UNorm);
        data->setPixelFormat(QOpenGLTexture::Red);
        data->setPixelType(QOpenGLTexture::UInt8);
        data->setAlignment(1);
        QByteArray bytes;
        bytes.reserve(qsizetype(Image.width()) * Image.height());
        for (int y = 0; y < Image.height(); ++y)
            bytes.append(reinterpret_cast<const char*>(Image.constScanLine(y)), Image.width());
        data->setData(bytes, 1);
        return data;
    }

    bool operator==(const Qt3DRender::QTextureImageDataGenerator& Other) const override
    {
        const auto* other = Qt3DCore::functor_cast<TAtlasData>(&Other);
        return other && other->Generation == Generation && other->Image.size() == Image.size();
    }

    QT3D_FUNCTOR(TAtlasData)

private:
    QImage Image;
    int Generation;
};

// The texture's image, given the atlas anew after every change.
class TAtlasImage : public Qt3DRender::QAbstractTextureImage {
public:
    using QAbstractTextureImage::QAbstractTextureImage;

    void SetImage(const QImage& Image, int Generation)
    {
        Data = QSharedPointer<TAtlasData>::create(Image, Generation);
        notifyDataGeneratorChanged();
    }

protected:
    Qt3DRender::QTextureImageDataGeneratorPtr dataGenerator() const override { return Data; }

private:
    QSharedPointer<TAtlasData> Data;
};

} // namespace

// The Qt 3D side.  The visible objects are drawn in batches, one per kind,
// colour and width: a batch is one entity whose buffers hold the shapes of
// its objects in scene coordinates, so that a frame costs a few draw calls
// and not one per sphere, name and line (a software renderer pays for every
// call).  A batch is refilled when one of its objects comes, goes or
// changes; the objects' shapes are made once and kept.
struct TRegion3dForm::TView {
    struct TBatch {
        TObject3DKind Kind = TObject3DKind::Sphere;
        Qt3DCore::QEntity* Entity = nullptr;
        Qt3DCore::QBuffer* Vertices = nullptr;
        Qt3DCore::QBuffer* Indices = nullptr;
        std::vector<Qt3DCore::QAttribute*> PerVertex; // the attributes read from Vertices
        Qt3DCore::QAttribute* Index = nullptr;
        Qt3DRender::QGeometryRenderer* Renderer = nullptr;
        std::vector<int> Members; // object ids
        bool Dirty = false;
    };

    Qt3DExtras::Qt3DWindow* Window = nullptr;
    QWidget* Container = nullptr;
    Qt3DCore::QEntity* Root = nullptr;
    Qt3DCore::QEntity* Objects = nullptr; // parent of the batches
    QHash<TColor, Qt3DRender::QMaterial*> SphereMaterials;
    QHash<quint64, Qt3DRender::QMaterial*> FlatMaterials;
    QHash<quint64, TBatch*> Batches;
    std::vector<TBatch*> BatchOf;    // per object: the batch it is drawn in, or null
    std::vector<size_t> MemberAt;    // per object: its place in its batch's Members
    std::vector<TShape> LabelShapes; // per object: a label's shape, once made
    bool SmoothLines = false;
    // The names' glyphs, and the texture made of them (made anew when the
    // atlas has changed since generation AtlasDrawn).
    TGlyphAtlas Atlas;
    Qt3DRender::QTexture2D* AtlasTexture = nullptr;
    TAtlasImage* AtlasImage = nullptr;
    Qt3DRender::QParameter* AtlasSize = nullptr;
    int AtlasDrawn = -1;
    QHash<TColor, Qt3DRender::QMaterial*> LabelMaterials;

    TView(QWidget* Parent, const QSurfaceFormat& Format, bool Smooth) : SmoothLines(Smooth)
    {
        Window = new Qt3DExtras::Qt3DWindow();
        Window->setFormat(Format);
        Window->defaultFrameGraph()->setClearColor(Qt::black);
        // Draw only when the camera or an object changed: a still view costs no CPU.
        Window->renderSettings()->setRenderPolicy(Qt3DRender::QRenderSettings::OnDemand);
        Container = QWidget::createWindowContainer(Window, Parent);
        Container->setObjectName(QStringLiteral("sceneviewer"));
        Container->setFocusPolicy(Qt::StrongFocus);
        Container->setMinimumSize(64, 64);

        Root = new Qt3DCore::QEntity();
        Objects = new Qt3DCore::QEntity(Root);

        AtlasTexture = new Qt3DRender::QTexture2D(Root);
        AtlasTexture->setFormat(Qt3DRender::QAbstractTexture::R8_UNorm);
        AtlasTexture->setGenerateMipMaps(true);
        AtlasTexture->setMinificationFilter(Qt3DRender::QAbstractTexture::LinearMipMapNearest);
        AtlasTexture->setMagnificationFilter(Qt3DRender::QAbstractTexture::Linear);
        AtlasTexture->wrapMode()->setX(Qt3DRender::QTextureWrapMode::ClampToEdge);
        AtlasTexture->wrapMode()->setY(Qt3DRender::QTextureWrapMode::ClampToEdge);
        AtlasImage = new TAtlasImage(AtlasTexture);
        AtlasTexture->addTextureImage(AtlasImage);
        AtlasSize = new Qt3DRender::QParameter(QStringLiteral("atlasSize"), QVector2D(1, 1), Root);
        Window->setRootEntity(Root);
    }

    ~TView() { qDeleteAll(Batches); }

    void Clear()
    {
        for (TBatch* b : std::as_const(Batches)) {
            delete b->Entity;
            delete b;
        }
        Batches.clear();
        BatchOf.clear();
        MemberAt.clear();
        LabelShapes.clear();
    }

    Qt3DCore::QComponent* SphereMaterial(TColor Color)
    {
        Qt3DRender::QMaterial*& m = SphereMaterials[Color];
        if (!m) {
            Qt3DRender::QRenderPass* pass = nullptr;
            m = NewShaderMaterial(SphereVertexShader, SphereFragmentShader, Color, Root, pass);
        }
        return m;
    }

    Qt3DCore::QComponent* LabelMaterial(TColor Color)
    {
        Qt3DRender::QMaterial*& m = LabelMaterials[Color];
        if (!m)
            m = NewLabelMaterial(Color, AtlasTexture, AtlasSize, Root);
        return m;
    }

    // The texture follows the atlas's new glyphs.
    void UploadAtlas()
    {
        if (AtlasDrawn == Atlas.Generation())
            return;
        AtlasDrawn = Atlas.Generation();
        const QSize size = Atlas.Image().size();
        AtlasTexture->setSize(size.width(), size.height());
        AtlasImage->SetImage(Atlas.Image(), AtlasDrawn);
        AtlasSize->setValue(QVector2D(float(size.width()), float(size.height())));
    }

    Qt3DCore::QComponent* FlatMaterial(TColor Color, float Width)
    {
        const quint64 key = quint64(Color) | quint64(qRound(Width * 16)) << 32;
        Qt3DRender::QMaterial*& m = FlatMaterials[key];
        if (!m)
            m = NewFlatMaterial(Color, Width, SmoothLines, Root);
        return m;
    }

    TBatch* BatchFor(const TObject3D& o)
    {
        const float width = o.Kind == TObject3DKind::Line ? o.Width : 1;
        const quint64 key =
            quint64(o.Color) | quint64(qRound(width * 16)) << 32 | quint64(o.Kind) << 48;
        TBatch*& b = Batches[key];
        if (b)
            return b;
        b = new TBatch;
        b->Kind = o.Kind;
        b->Entity = new Qt3DCore::QEntity(Objects);
        auto* geometry = new Qt3DCore::QGeometry(b->Entity);
        b->Vertices = new Qt3DCore::QBuffer(geometry);
        const uint floats = o.Kind == TObject3DKind::Sphere  ? 6
                            : o.Kind == TObject3DKind::Label ? 7
                                                             : 3;
        const uint stride = floats * sizeof(float);
        auto attribute = [&](const QString& Name, uint Size, uint Offset) {
            auto* a = new Qt3DCore::QAttribute(b->Vertices, Name, Qt3DCore::QAttribute::Float, Size,
                                               0, Offset * sizeof(float), stride, geometry);
            geometry->addAttribute(a);
            b->PerVertex.push_back(a);
        };
        attribute(Qt3DCore::QAttribute::defaultPositionAttributeName(), 3, 0);
        if (o.Kind == TObject3DKind::Sphere) {
            attribute(QStringLiteral("vertexCorner"), 2, 3);
            attribute(QStringLiteral("vertexRadius"), 1, 5);
        }
        if (o.Kind == TObject3DKind::Label) {
            attribute(QStringLiteral("vertexOffset"), 2, 3);
            attribute(Qt3DCore::QAttribute::defaultTextureCoordinateAttributeName(), 2, 5);
        }
        if (o.Kind != TObject3DKind::Line) {
            b->Indices = new Qt3DCore::QBuffer(geometry);
            b->Index = new Qt3DCore::QAttribute(geometry);
            b->Index->setAttributeType(Qt3DCore::QAttribute::IndexAttribute);
            b->Index->setVertexBaseType(Qt3DCore::QAttribute::UnsignedInt);
            b->Index->setBuffer(b->Indices);
            geometry->addAttribute(b->Index);
        }
        b->Renderer = new Qt3DRender::QGeometryRenderer(b->Entity);
        b->Renderer->setGeometry(geometry);
        b->Renderer->setPrimitiveType(o.Kind == TObject3DKind::Line
                                          ? Qt3DRender::QGeometryRenderer::Lines
                                          : Qt3DRender::QGeometryRenderer::Triangles);
        b->Entity->addComponent(b->Renderer);
        b->Entity->addComponent(o.Kind == TObject3DKind::Sphere  ? SphereMaterial(o.Color)
                                : o.Kind == TObject3DKind::Label ? LabelMaterial(o.Color)
                                                                 : FlatMaterial(o.Color, width));
        b->Entity->setEnabled(false);
        return b;
    }

    // Notes where object Id is to be drawn now; the batches are refilled
    // by Flush.
    void Apply(const TRegionScene& Scene, int Id)
    {
        const TObject3D& o = Scene.Object(Id);
        if (size_t(Id) >= BatchOf.size()) {
            BatchOf.resize(size_t(Id) + 1, nullptr);
            MemberAt.resize(size_t(Id) + 1, 0);
        }
        TBatch* want = o.Visible ? BatchFor(o) : nullptr;
        TBatch*& now = BatchOf[size_t(Id)];
        if (now == want)
            return;
        if (now) {
            // Out of the old batch: the last member takes its place.
            std::vector<int>& m = now->Members;
            const size_t at = MemberAt[size_t(Id)];
            m[at] = m.back();
            MemberAt[size_t(m[at])] = at;
            m.pop_back();
            now->Dirty = true;
        }
        if (want) {
            MemberAt[size_t(Id)] = want->Members.size();
            want->Members.push_back(Id);
            want->Dirty = true;
            if (o.Kind == TObject3DKind::Label) {
                if (size_t(Id) >= LabelShapes.size())
                    LabelShapes.resize(size_t(Id) + 1);
                if (LabelShapes[size_t(Id)].Vertices.empty())
                    LabelShapes[size_t(Id)] = LabelShape(o, Scene.SystemPosition(o.System), Atlas);
            }
        }
        now = want;
    }

    // Refills the batches that changed.
    void Flush(const TRegionScene& Scene)
    {
        for (TBatch* b : std::as_const(Batches)) {
            if (!b->Dirty)
                continue;
            b->Dirty = false;
            Fill(Scene, *b);
        }
        UploadAtlas();
    }

    void Fill(const TRegionScene& Scene, TBatch& B)
    {
        QByteArray vertices, indices;
        quint32 vertexCount = 0, indexCount = 0;
        auto addShape = [&](const std::vector<float>& Floats, std::span<const quint32> Tris,
                            int FloatsPerVertex) {
            const quint32 base = vertexCount;
            vertices.append(reinterpret_cast<const char*>(Floats.data()),
                            qsizetype(Floats.size() * sizeof(float)));
            vertexCount += quint32(Floats.size() / size_t(FloatsPerVertex));
            const qsizetype at = indices.size();
            indices.resize(at + qsizetype(Tris.size() * sizeof(quint32)));
            auto* out = reinterpret_cast<quint32*>(indices.data() + at);
            for (quint32 i : Tris)
                *out++ = base + i;
            indexCount += quint32(Tris.size());
        };
        std::vector<float> floats;
        for (int id : B.Members) {
            const TObject3D& o = Scene.Object(id);
            switch (B.Kind) {
            case TObject3DKind::Line: {
                const float nodes[6] = {o.From.x(), o.From.y(), o.From.z(),
                                        o.To.x(),   o.To.y(),   o.To.z()};
                vertices.append(reinterpret_cast<const char*>(nodes), sizeof nodes);
                vertexCount += 2;
                break;
            }
            case TObject3DKind::Sphere:
                floats.clear();
                for (const auto& c : SphereCorners) {
                    const float vertex[6] = {o.Position.x(), o.Position.y(), o.Position.z(),
                                             c[0],           c[1],           0.5f * o.Scale.x()};
                    floats.insert(floats.end(), vertex, vertex + 6);
                }
                addShape(floats, SphereTriangles, 6);
                break;
            case TObject3DKind::Label: {
                const TShape& shape = LabelShapes[size_t(id)];
                addShape(shape.Vertices, shape.Indices, 7);
                break;
            }
            }
        }
        B.Vertices->setData(vertices);
        for (Qt3DCore::QAttribute* a : B.PerVertex)
            a->setCount(vertexCount);
        if (B.Index) {
            B.Indices->setData(indices);
            B.Index->setCount(indexCount);
        }
        B.Renderer->setVertexCount(int(B.Index ? indexCount : vertexCount));
        B.Entity->setEnabled(!B.Members.empty());
    }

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
    strip->addStretch(1);
    btnReset = toggle("btnReset", QStringLiteral("Reset"),
                      QStringLiteral("reset camera to default position"), "acZoom100",
                      &TRegion3dForm::btnResetClick);
    layout->addLayout(strip);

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
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        const bool system = ClickedSystem() != nullptr;
        Selecton2DMap1->setEnabled(system && Galaxy);
        AddtoRoutePlanner1->setEnabled(system && RoutePlanner);
    });
}

// The view's window owns the scene's entities and goes with the form.
TRegion3dForm::~TRegion3dForm() = default;

void TRegion3dForm::SetGalaxy(TGalaxy* NewGalaxy)
{
    if (View)
        View->Clear();
    SceneModel.reset();
    disconnect(RouteFollower);
    disconnect(RegionFollower);
    Galaxy = NewGalaxy;
    setWindowTitle(QStringLiteral("3D Region Map"));
    if (!Galaxy)
        return;
    SceneModel = std::make_unique<TRegionScene>(*Galaxy);
    RouteFollower = connect(Galaxy, &TGalaxy::RouteChanged, this, &TRegion3dForm::RefreshScene);
    RegionFollower = connect(Galaxy, &TGalaxy::RegionChanged, this, &TRegion3dForm::RefreshScene);
    ButtonsToScene();
}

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
        Galaxy->View().ZoomToSystem(system);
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
    if (QWidget* viewer = Viewer(); viewer && !viewer->hasFocus())
        viewer->setFocus(Qt::MouseFocusReason);
    TSystem* picked = SceneModel->MouseDown(Buttons, At, SceneModel->PickAt(At, ViewerSize()));
    SyncView();
    if (picked)
        Q_EMIT ShowSystemRequested(picked);
}

void TRegion3dForm::sceneviewerMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers,
                                         QPoint At)
{
    if (!SceneModel)
        return;
    if (QWidget* viewer = Viewer(); viewer && !viewer->hasFocus())
        viewer->setFocus(Qt::MouseFocusReason);
    SceneModel->Hover(SceneModel->PickAt(At, ViewerSize()));
    SceneModel->MouseMove(Buttons, Modifiers, At);
    SyncView();
}

QSize TRegion3dForm::ViewerSize() const
{
    return View ? View->Window->size() : size();
}

void TRegion3dForm::wheelEvent(QWheelEvent* Event)
{
    FormMouseWheel(Event->angleDelta().y());
    Event->accept();
}

void TRegion3dForm::FormMouseWheel(int Delta)
{
    if (!SceneModel || Delta == 0)
        return;
    SceneModel->Wheel(Delta);
    SyncView();
}

bool TRegion3dForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (!View || Watched != View->Window)
        return QWidget::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(Event);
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
        if (e->button() == Qt::RightButton && e->buttons() == Qt::NoButton &&
            (at - PressAt).manhattanLength() < 4)
            PopupMenu1->popup(View->Window->mapToGlobal(at));
        break;
    }
    case QEvent::Wheel:
        FormMouseWheel(static_cast<QWheelEvent*>(Event)->angleDelta().y());
        Event->accept();
        return true;
    case QEvent::Resize:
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
    AntiAliasingMode = ParseAntiAliasing(Text);
}

QString TRegion3dForm::GetAntiAliasing() const
{
    return AntiAliasingText(AntiAliasingMode);
}

QSurfaceFormat TRegion3dForm::ViewFormat() const
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(16);
    format.setSamples(Samples(AntiAliasingMode));
    return format;
}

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
    if (ViewTried)
        return;
    ViewTried = true;
    QSurfaceFormat format = ViewFormat();
    QSurfaceFormat actual;
    bool ok = ProbeOpenGL && ProbeOpenGL(format, actual);
    if (ok && format.samples() > 0 && actual.samples() >= 0 && actual.samples() < format.samples())
        ok = false; // the mode could not be set
    if (!ok && AntiAliasingMode != TAntiAliasing::Default) {
        // A mode that cannot be set falls back to the default one.
        AntiAliasingMode = TAntiAliasing::Default;
        format = ViewFormat();
        ok = ProbeOpenGL && ProbeOpenGL(format, actual);
    }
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
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, View->Container, 1);
    View->Window->installEventFilter(this);
    if (SceneModel) {
        // Everything made so far reaches the view at once.
        for (size_t id = 0; id < SceneModel->Objects().size(); ++id)
            View->Apply(*SceneModel, int(id));
        View->Flush(*SceneModel);
        SceneModel->TakeChanges();
        SceneModel->CameraChanged = true;
    }
}

void TRegion3dForm::SyncView()
{
    if (!View || !SceneModel)
        return;
    for (int id : SceneModel->TakeChanges())
        View->Apply(*SceneModel, id);
    View->Flush(*SceneModel);
    if (SceneModel->CameraChanged) {
        View->ApplyCamera(*SceneModel);
        SceneModel->CameraChanged = false;
    }
}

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
    MakeView();
    SyncView();
}
