/*
 * Builds and updates the objects and camera of the 3D region scene. ShowRegion hides every object,
 * then adds each system of the region through AddSystemToScene. That call makes, on first use, a
 * sphere, a label and one line per pair of jumps. ShowRegion then finds the region's centre and
 * aims the camera. Every edit to an object goes through Change, which marks the object dirty once
 * and queues its id, so TakeChanges gives the window each changed id once. The mouse handlers turn
 * presses, drags and the wheel into target choice, orbiting, panning and zooming about
 * TargetPosition, and each camera move sets CameraChanged. Project and PickAt both use ViewMatrix
 * and ProjectionMatrix.
 */
#include "map/scene3d.h"

#include "library/functions.h"
#include "map/galaxy.h"

#include <QQuaternion>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr float CameraLift = 2000; // the camera stands this much above its target
constexpr float EyeStep = 100;     // eye-space units per pixel of a right-button drag

// Returns the jump leading back from the destination to From, or null when the jump has no
// destination or no jump leads back.
TJump* ReverseJump(const TSystem* From, const TJump* Jump)
{
    return Jump->ToSystem ? Jump->ToSystem->FindJump(From) : nullptr;
}

// Returns Least plus half the gap, rounded by RoundHalfEven; for example 10 and 20 give 10 + 5 =
// 15.
float RoundedHalf(float Least, float Greatest)
{
    return float(Least + RoundHalfEven(std::fabs(Greatest - Least) / 2.0L));
}

} // namespace

float TCamera3D::FieldOfView() const
{
    // At the focal length of 100, atan(50 / 100) is about 26.57 degrees, and doubling it gives the
    // field of view.
    return float(qRadiansToDegrees(2 * std::atan(50.0 / FocalLength)));
}

TRegionScene::TRegionScene(const TGalaxy& Galaxy) : Galaxy(Galaxy)
{}

QVector3D TRegionScene::SystemPosition(const TSystem* System) const
{
    // Each map axis reversed about one constant per axis, the height
    // flattened to a third.
    const int32_t x0 =
        Galaxy.Universe().NormalizeCoordinate(0, Galaxy.Universe().Dims.HalfRangeX());
    const int32_t y0 =
        Galaxy.Universe().NormalizeCoordinate(1, Galaxy.Universe().Dims.HalfRangeZ());
    const int32_t z0 =
        Galaxy.Universe().NormalizeCoordinate(2, Galaxy.Universe().Dims.HalfRangeY());
    return QVector3D(float(x0 - System->MapX), float(y0 - System->MapY),
                     float(RoundHalfEven((z0 - System->MapZ) / 3.0L)));
}

TJumpKind TRegionScene::JumpKind(const TJump* Jump, const TSystem* From)
{
    const TSystem* to = Jump->ToSystem;
    // A jump with no destination counts as a region jump, so the inter-region colour and button
    // apply to it.
    if (!to || to->Region != From->Region)
        return TJumpKind::Region;
    if (to->Constellation != From->Constellation)
        return TJumpKind::Constellation;
    return TJumpKind::System;
}

// --- objects ---

int TRegionScene::NewObject(const TObject3D& Object)
{
    // A new object starts dirty and queued, so the window receives it at the next TakeChanges.
    Items.push_back(Object);
    Dirty.push_back(1);
    Changed.push_back(int(Items.size() - 1));
    return int(Items.size() - 1);
}

TObject3D& TRegionScene::Change(int Id)
{
    // The Dirty flag keeps each id in Changed at most once between two TakeChanges calls.
    if (!Dirty[size_t(Id)]) {
        Dirty[size_t(Id)] = 1;
        Changed.push_back(Id);
    }
    return Items[size_t(Id)];
}

void TRegionScene::SetVisible(int Id, bool Visible)
{
    // A negative id, such as LabelOf for a system that has no label, is ignored; setting the
    // visibility it already has does not mark the object dirty.
    if (Id >= 0 && Items[size_t(Id)].Visible != Visible)
        Change(Id).Visible = Visible;
}

void TRegionScene::SetLineStyle(int Id, TColor Color, float Width, bool Visible)
{
    const TObject3D& o = Items[size_t(Id)];
    if (o.Color == Color && o.Width == Width && o.Visible == Visible)
        return;
    TObject3D& line = Change(Id);
    line.Color = Color;
    line.Width = Width;
    line.Visible = Visible;
}

std::vector<int> TRegionScene::TakeChanges()
{
    std::vector<int> changes;
    // The swap leaves Changed empty; clearing the flags lets the next change queue each id again.
    changes.swap(Changed);
    for (int id : changes)
        Dirty[size_t(id)] = 0;
    return changes;
}

// --- line looks ---

bool TRegionScene::KindShown(TJumpKind Kind) const
{
    switch (Kind) {
    case TJumpKind::Region: return Buttons.InterReg;
    case TJumpKind::Constellation: return Buttons.InterCon;
    // System jumps fall through to the IntraCon button.
    case TJumpKind::System: break;
    }
    return Buttons.IntraCon;
}

TColor TRegionScene::KindColor(TJumpKind Kind) const
{
    switch (Kind) {
    case TJumpKind::Region: return Galaxy.Universe().Palette().MapColors().RegionJump;
    case TJumpKind::Constellation: return Galaxy.Universe().Palette().MapColors().ConstJump;
    case TJumpKind::System: break;
    }
    return Galaxy.Universe().Palette().MapColors().SysJump;
}

bool TRegionScene::OnShownRoute(const TSystem* From, const TJump* Jump) const
{
    // One line serves both jumps of a pair, so it counts as on the route when either direction is
    // flagged.
    if (!Buttons.DrawRoute)
        return false;
    if (Jump->OnRoute)
        return true;
    const TJump* reverse = ReverseJump(From, Jump);
    return reverse && reverse->OnRoute;
}

void TRegionScene::StyleLine(TSystem* From, TJump* Jump, bool Force)
{
    const int id = LineOf(Jump);
    // Jumps whose systems have not been added yet have no line.
    if (id < 0)
        return;
    if (OnShownRoute(From, Jump)) {
        SetLineStyle(id, Galaxy.Universe().Palette().MapColors().Route, RouteWidth, true);
        return;
    }
    const TJumpKind kind = JumpKind(Jump, From);
    // A line off the route gets its kind's colour and width 1, and is shown when its button is
    // down or Force is set.
    SetLineStyle(id, KindColor(kind), 1, Force || KindShown(kind));
}

// --- building ---

void TRegionScene::MakeMarkers()
{
    MarkersMade = true;
}

bool TRegionScene::ShowRegion(TRegion* Region, TSystem* System)
{
    if (!Region || Region == CurrentRegion)
        return false;
    // AddSystemToScene rebuilds ZMin and ZMax from the region's spheres; Aim and FramingDistance
    // depend on them.
    ZMin = std::numeric_limits<long double>::max();
    ZMax = std::numeric_limits<long double>::lowest();
    CurrentRegion = Region;

    // Hides the objects of every region shown before; AddSystemToScene shows this region's objects
    // again.
    for (size_t id = 0; id < Items.size(); ++id)
        SetVisible(int(id), false);

    QVector3D least(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max());
    QVector3D greatest(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                       std::numeric_limits<float>::lowest());
    for (const TSystem* s : std::as_const(Region->Systems)) {
        const QVector3D p = SystemPosition(s);
        for (int axis = 0; axis < 3; ++axis) {
            least[axis] = std::min(least[axis], p[axis]);
            greatest[axis] = std::max(greatest[axis], p[axis]);
        }
    }
    // The span is the larger of the x and y extents. A span of 180000 gives names of scale 5000,
    // while 36000 gives 1000, which is raised to SphereScale. Only labels made in this call take
    // the new scale.
    const float span = Region->Systems.isEmpty()
                           ? 0
                           : std::max(greatest.x() - least.x(), greatest.y() - least.y());
    LabelScale = std::max(SphereScale, span / LabelsPerSpan);
    for (TSystem* s : std::as_const(Region->Systems))
        AddSystemToScene(s);
    MakeMarkers();
    // An empty region keeps the previous RegionCentre.
    if (!Region->Systems.isEmpty()) {
        RegionCentre =
            QVector3D(RoundedHalf(least.x(), greatest.x()), RoundedHalf(least.y(), greatest.y()),
                      RoundedHalf(least.z(), greatest.z()));
    }

    // FramingDistance reads ZMin, so aiming must follow the adding of the systems. A system
    // without a sphere falls back to the region centre.
    if (System && SphereOf(System) >= 0) {
        const QVector3D target = Object(SphereOf(System)).Position;
        Aim(target, TTarget::TargetMarker, FramingDistance(target));
    } else {
        Aim(RegionCentre, TTarget::RegionCentre, FramingDistance(RegionCentre));
    }
    return true;
}

void TRegionScene::ColourSphere(int Sphere, const TSystem* System)
{
    // The region's colour as it is now: the user may have changed it.
    const TColor color = System->Region ? System->Region->Color & 0xFFFFFF : 0;
    if (Items[size_t(Sphere)].Color != color)
        Change(Sphere).Color = color;
}

float TRegionScene::FramingDistance(QVector3D Target) const
{
    // The camera looks along z from in front of the nearest sphere: far
    // enough that every system of the region, as far from the target
    // across the view as the farthest one, is inside the field of view.
    // A system nearer the camera than the target needs more room: it is
    // seen from closer.
    const float halfView = float(std::tan(qDegreesToRadians(Camera.FieldOfView()) / 2));
    float distance = 0; // from the camera to the target, along z
    if (CurrentRegion)
        for (const TSystem* s : std::as_const(CurrentRegion->Systems)) {
            const QVector3D p = SystemPosition(s);
            const float reach =
                std::max(std::abs(p.x() - Target.x()), std::abs(p.y() - Target.y()));
            distance = std::max(distance, reach * FrameMargin / halfView - (p.z() - Target.z()));
        }
    // Aim places the camera relative to ZMin rather than to the target, so the gap between the
    // target and the nearest sphere is subtracted; the result is never below 8000.
    const float nearest = float(Target.z() - ZMin);
    return std::max(distance - nearest, 4 * SphereScale);
}

void TRegionScene::AddSystemToScene(TSystem* System)
{
    MakeMarkers();
    const QVector3D at = SystemPosition(System);
    int sphere = SphereOf(System);
    // The sphere and label are made only the first time; showing the region again reuses them
    // where they stand.
    const bool made = sphere < 0;
    if (made) {
        TObject3D o;
        o.Kind = TObject3DKind::Sphere;
        o.Position = at;
        o.Scale = QVector3D(SphereScale, SphereScale, SphereScale);
        o.System = System;
        sphere = NewObject(o);
        SphereIds.insert(System, sphere);
    }
    ColourSphere(sphere, System);
    SetVisible(sphere, true);
    ZMin = std::min<long double>(ZMin, at.z());
    ZMax = std::max<long double>(ZMax, at.z());

    if (made) {
        TObject3D o;
        o.Kind = TObject3DKind::Label;
        // The offset grows with the label scale: at LabelScale 5000 it is 1000 * 5000 / 2000 =
        // 2500, applied towards -x and +y.
        const float offset = LabelOffset * LabelScale / SphereScale;
        o.Position = QVector3D(at.x() - offset, at.y() + offset, at.z());
        o.Scale = QVector3D(-LabelScale, LabelScale, LabelScale);
        o.Color = LabelColor;
        o.System = System;
        LabelIds.insert(System, NewObject(o));
    }
    SetVisible(LabelOf(System), Buttons.DrawNames);

    for (const auto& jump : System->Jumps) {
        if (LineOf(jump.get()) < 0) {
            const TJump* reverse = ReverseJump(System, jump.get());
            // When the reverse jump already has a line, this jump maps to the same id, which gives
            // one line per pair.
            int line = reverse ? LineOf(reverse) : -1;
            if (line < 0) {
                // To where the destination stands, or would stand: it may
                // lie in another region and have no sphere.
                TObject3D o;
                o.Kind = TObject3DKind::Line;
                o.From = at;
                // A jump with no destination becomes a line of zero length at the system.
                o.To = jump->ToSystem ? SystemPosition(jump->ToSystem) : at;
                o.Color = KindColor(JumpKind(jump.get(), System));
                o.Jump = jump.get();
                line = NewObject(o);
            }
            LineIds.insert(jump.get(), line);
        }
        // The route's look too: a region shown again shows its route.
        StyleLine(System, jump.get(), false);
    }
}

void TRegionScene::RefreshScene()
{
    if (!CurrentRegion)
        return;
    for (TSystem* s : std::as_const(CurrentRegion->Systems)) {
        const int sphere = SphereOf(s);
        if (sphere < 0)
            continue;
        ColourSphere(sphere, s);
        SetVisible(sphere, true);
        for (const auto& jump : s->Jumps)
            StyleLine(s, jump.get(), false);
        SetVisible(LabelOf(s), Buttons.DrawNames);
    }
}

void TRegionScene::HighlightFrom(TSystem* System, bool On, int Depth)
{
    // Only systems of the shown region take part, so the spread stops at region borders.
    if (!System || !CurrentRegion || System->Region != CurrentRegion)
        return;
    SetVisible(LabelOf(System), On || Buttons.DrawNames);
    // Labels change up to depth 3 and lines only from depths 0 to 2, so lines reach three jumps
    // out. Turning the highlight off restores the button settings.
    if (Depth > 2)
        return;
    for (const auto& jump : System->Jumps) {
        if (LineOf(jump.get()) < 0)
            continue;
        StyleLine(System, jump.get(), On);
        HighlightFrom(jump->ToSystem, On, Depth + 1);
    }
}

// --- the mouse ---

void TRegionScene::Hover(int Id)
{
    if (Id < 0 || size_t(Id) >= Items.size())
        return; // over empty space the last highlight stays
    // Only spheres carry a system here; for labels and lines HighlightFrom receives null and does
    // nothing.
    auto systemOf = [this](int Object) {
        const TObject3D& o = Items[size_t(Object)];
        return o.Kind == TObject3DKind::Sphere ? o.System : nullptr;
    };
    // The old highlight is removed before the new one is drawn; hovering the same id again only
    // re-applies the highlight.
    if (HoveredObject >= 0 && HoveredObject != Id)
        HighlightFrom(systemOf(HoveredObject), false);
    HighlightFrom(systemOf(Id), true);
    HoveredObject = Id;
}

TSystem* TRegionScene::MouseDown(Qt::MouseButtons Buttons, QPoint At, int Id)
{
    LastMouse = At;
    // LastMouse is updated even over empty space, so the next drag measures from this press.
    if (Id < 0 || size_t(Id) >= Items.size())
        return nullptr; // the previous ClickedObject stays for the menu
    ClickedObject = Id;
    // The clicked object is recorded for any button, but only a left click on a new object moves
    // the target.
    if (Buttons != Qt::LeftButton || Id == SelectedObject)
        return nullptr;
    const TObject3D& o = Items[size_t(Id)];
    // A line is aimed at through its From end. AimAt leaves the camera where it stands, so only
    // the view direction turns.
    AimAt(o.Kind == TObject3DKind::Line ? o.From : o.Position);
    SelectedObject = Id;
    return o.Kind == TObject3DKind::Sphere ? o.System : nullptr;
}

bool TRegionScene::MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers, QPoint At)
{
    // The deltas are the last position minus the current one, so dragging right gives a negative
    // dx.
    const float dx = float(LastMouse.x() - At.x());
    const float dy = float(LastMouse.y() - At.y());
    LastMouse = At;
    // With any modifier held the camera stays still, though LastMouse has already moved.
    if (Modifiers != Qt::NoModifier)
        return false;
    // A left drag orbits one degree per pixel; a right drag pans 100 units per pixel; both buttons
    // zoom, and dragging down 40 pixels multiplies the distance by 1.1.
    if (Buttons == Qt::LeftButton)
        Orbit(dy, dx);
    else if (Buttons == Qt::RightButton)
        MoveInEyeSpace(0, EyeStep * dx, EyeStep * dy);
    else if (Buttons == (Qt::LeftButton | Qt::RightButton))
        AdjustDistanceToTarget(float(std::pow(1.1, -dy / 40.0)));
    else
        return false;
    return true;
}

void TRegionScene::Wheel(int Delta)
{
    // One notch of +120 multiplies the distance by 1 / 1.1 and brings the camera closer; -120
    // moves it away by 1.1.
    AdjustDistanceToTarget(float(std::pow(1.1, -Delta / 120.0)));
}

void TRegionScene::ResetCamera()
{
    // Aims at the region centre through the target marker, which is moved onto the centre.
    Aim(RegionCentre, TTarget::TargetMarker, FramingDistance(RegionCentre));
}

// --- the camera ---

QVector3D TRegionScene::TargetPosition() const
{
    return CameraTarget == TTarget::RegionCentre ? RegionCentre : TargetMarker;
}

void TRegionScene::Aim(QVector3D Target, TTarget Which, float Back)
{
    TargetMarker = Target;
    CameraTarget = Which;
    const QVector3D aimed = TargetPosition();
    // The camera stands over the target by CameraLift, at Back in front of the nearest sphere
    // along -z; Up is reset to +y.
    Camera.Position = QVector3D(aimed.x(), aimed.y() + CameraLift, float(ZMin - Back));
    Camera.Up = QVector3D(0, 1, 0);
    CameraChanged = true;
}

void TRegionScene::AimAt(QVector3D Position)
{
    TargetMarker = Position;
    CameraTarget = TTarget::TargetMarker;
    CameraChanged = true;
}

void TRegionScene::Orbit(float Pitch, float Turn)
{
    const QVector3D target = TargetPosition();
    const QVector3D dir = (target - Camera.Position).normalized();
    const QVector3D right = QVector3D::crossProduct(dir, Camera.Up).normalized();
    const QVector3D up = QVector3D::crossProduct(right, dir).normalized();
    const QQuaternion turn = QQuaternion::fromAxisAndAngle(up, Turn);
    // The pitch axis is the right axis after the turn, so one quaternion rotates both the offset
    // and the up vector, with angles in degrees.
    const QQuaternion pitch = QQuaternion::fromAxisAndAngle(turn.rotatedVector(right), Pitch);
    const QQuaternion q = pitch * turn;
    Camera.Position = target + q.rotatedVector(Camera.Position - target);
    Camera.Up = q.rotatedVector(up);
    CameraChanged = true;
}

void TRegionScene::MoveInEyeSpace(float Forward, float Right, float Up)
{
    const QVector3D dir = (TargetPosition() - Camera.Position).normalized();
    const QVector3D right = QVector3D::crossProduct(dir, Camera.Up).normalized();
    const QVector3D up = QVector3D::crossProduct(right, dir).normalized();
    // Only the camera moves while the target stays, so the view direction changes with the move.
    Camera.Position += dir * Forward + right * Right + up * Up;
    Camera.Up = up;
    CameraChanged = true;
}

void TRegionScene::AdjustDistanceToTarget(float Ratio)
{
    const QVector3D target = TargetPosition();
    // The offset from the target is scaled: a Ratio of 0.5 halves the distance along the same
    // line.
    Camera.Position = target + (Camera.Position - target) * Ratio;
    CameraChanged = true;
}

float TRegionScene::DistanceToTarget() const
{
    return (Camera.Position - TargetPosition()).length();
}

QMatrix4x4 TRegionScene::ViewMatrix() const
{
    QMatrix4x4 view;
    view.lookAt(Camera.Position, TargetPosition(), Camera.Up);
    return view;
}

float TRegionScene::NearPlane() const
{
    // The near plane is never below 1 unit: at a distance of 50000 it is 500.
    return std::max(1.0f, DistanceToTarget() / 100);
}

float TRegionScene::FarPlane() const
{
    return 1.0e8f;
}

QMatrix4x4 TRegionScene::ProjectionMatrix(float Aspect) const
{
    QMatrix4x4 projection;
    projection.perspective(Camera.FieldOfView(), Aspect, NearPlane(), FarPlane());
    return projection;
}

QPointF TRegionScene::Project(QVector3D Point, QSize Size) const
{
    // A viewer of zero height is treated as square.
    const float aspect = Size.height() > 0 ? float(Size.width()) / float(Size.height()) : 1;
    const QVector4D clip = ProjectionMatrix(aspect) * ViewMatrix() * QVector4D(Point, 1);
    // A point with w of zero or less is not in front of the eye and is reported at (-1, -1),
    // outside the viewer.
    if (clip.w() <= 0)
        return QPointF(-1, -1); // behind the camera
    const double x = clip.x() / clip.w();
    const double y = clip.y() / clip.w();
    // Normalised coordinates from -1 to 1 become pixels with y flipped: (0, 0) on 800 by 600 gives
    // (400, 300).
    return QPointF((x + 1) / 2 * Size.width(), (1 - y) / 2 * Size.height());
}

int TRegionScene::PickAt(QPoint At, QSize Size) const
{
    // An empty size returns -1 before anything divides by its height.
    if (Size.isEmpty())
        return -1;
    const QMatrix4x4 view = ViewMatrix();
    const QMatrix4x4 projection = ProjectionMatrix(float(Size.width()) / float(Size.height()));
    // Pixels per unit at depth 1.
    const double focal =
        Size.height() / 2.0 / std::tan(qDegreesToRadians(Camera.FieldOfView()) / 2);
    int best = -1;
    double bestDepth = 0;
    for (size_t id = 0; id < Items.size(); ++id) {
        const TObject3D& o = Items[id];
        if (!o.Visible || o.Kind != TObject3DKind::Sphere)
            continue;
        const QVector3D eye = view.map(o.Position);
        // View space looks along -z, so a positive depth is in front of the camera.
        const double depth = -eye.z();
        if (depth < NearPlane())
            continue;
        const QVector3D ndc = projection.map(eye);
        const double px = (ndc.x() + 1) / 2 * Size.width();
        const double py = (1 - ndc.y()) / 2 * Size.height();
        // A scale of 2000 gives a radius of 1000 units, which is 4 pixels at depth 150000 with
        // focal 600; at depth 300000 it would be 2 pixels, raised to the minimum of 4.
        const double radius = std::max(MinPickRadius, o.Scale.x() / 2 * focal / depth);
        const double dx = px - At.x(), dy = py - At.y();
        if (dx * dx + dy * dy > radius * radius)
            continue;
        // The sphere nearest the camera wins; on equal depth the lower id stays.
        if (best < 0 || depth < bestDepth) {
            best = int(id);
            bestDepth = depth;
        }
    }
    return best;
}
