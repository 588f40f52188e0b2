#pragma once
// The 3D region map as numbers: every object of the scene (a sphere and a
// floating name per system, one line per pair of jumps), its position,
// scale, colour, width and visibility, the camera, and what the mouse does
// to them.  No window and no graphics system: the 3D window mirrors the
// objects that changed (TakeChanges) and the camera after every call.
//
// Objects are made on first use and kept for the life of the scene: a
// region shown again shows its old objects.  Object ids are indexes into
// Objects() and never change.  Main thread only; the scene refers to the
// galaxy's records and must go before the galaxy does.
#include "library/colortypes.h"

#include <QHash>
#include <QMatrix4x4>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QVector3D>

#include <limits>
#include <vector>

class TGalaxy;
class TJump;
class TRegion;
class TSystem;

enum class TObject3DKind : uint8_t { Sphere, Label, Line };

// The kind of a jump, which decides its line's colour and button.
enum class TJumpKind : uint8_t { System, Constellation, Region };

struct TObject3D {
    TObject3DKind Kind = TObject3DKind::Sphere;
    bool Visible = false;
    TColor Color = 0;
    QVector3D Position;        // sphere centre, or where the label's text starts
    QVector3D Scale;           // spheres and labels: the unit sphere of radius 0.5 scaled
    QVector3D From, To;        // lines: the two nodes
    float Width = 1;           // lines, pixels
    TSystem* System = nullptr; // spheres and labels: their system
    TJump* Jump = nullptr;     // lines: the jump the line was made for
};

// A perspective camera aimed at a target point.  Angles in degrees.
struct TCamera3D {
    QVector3D Position{100000, 0, 0};
    QVector3D Up{0, 1, 0};
    float FocalLength = 100;
    // The vertical field of view: the focal length on a frame as high as
    // 100 units, about 53 degrees at the focal length of 100.
    float FieldOfView() const;
};

class TRegionScene {
public:
    // Sphere and label scale (the unit sphere has radius 0.5, so spheres
    // have radius 1000); labels are mirrored in x to read from the camera.
    static constexpr float SphereScale = 2000;
    static constexpr float LabelOffset = 1000;
    static constexpr float RouteWidth = 3;
    static constexpr TColor LabelColor = 0xFFFFFF;
    // Names grow with the region: a name is at least this fraction of the
    // region's width or height, whichever is larger, so that it reads at the
    // same size in the framed view of a small and of a large region.
    static constexpr float LabelsPerSpan = 36;
    // The framed view leaves this much room around the region.
    static constexpr float FrameMargin = 1.1f;

    explicit TRegionScene(const TGalaxy& Galaxy);

    // --- the tool strip's toggles (all down at start) ---
    struct TButtons {
        bool DrawNames = true; // btnDrawNames
        bool IntraCon = true;  // btnIntraCon
        bool InterCon = true;  // btnInterCon
        bool InterReg = true;  // btnInterReg
        bool DrawRoute = true; // btnDrawRoute
    } Buttons;

    // --- state ---
    TRegion* CurrentRegion = nullptr;
    long double ZMin = std::numeric_limits<long double>::max();
    long double ZMax = std::numeric_limits<long double>::lowest();
    // Two invisible markers: the camera aims at one of them.
    QVector3D TargetMarker, RegionCentre;
    // The scale of the names made for the region being shown.
    float LabelScale = SphereScale;
    bool MarkersMade = false;
    enum class TTarget : uint8_t {
        TargetMarker,
        RegionCentre
    } CameraTarget = TTarget::TargetMarker;
    int ClickedObject = -1;  // last object pressed (the context menu acts on it)
    int SelectedObject = -1; // last object selected with the left button
    int HoveredObject = -1;  // object under the mouse
    QPoint LastMouse;
    TCamera3D Camera;

    // --- positions ---
    // Where System's sphere stands (whether or not it has one).
    QVector3D SystemPosition(const TSystem* System) const;
    static TJumpKind JumpKind(const TJump* Jump, const TSystem* From);

    // --- operations ---
    // Shows Region, aimed at System when given; nothing when Region is
    // already shown.  False when nothing happened.
    bool ShowRegion(TRegion* Region, TSystem* System);
    void AddSystemToScene(TSystem* System);
    // Re-applies the buttons, the route flags and the region colours to the
    // region's objects.
    void RefreshScene();
    void HighlightFrom(TSystem* System, bool On, int Depth = 0);
    // The mouse is over Object (an id, or -1 over empty space).
    void Hover(int Object);
    // A press at At on Object (-1: nothing there).  Returns the system the
    // inspector should show, or null.
    TSystem* MouseDown(Qt::MouseButtons Buttons, QPoint At, int Object);
    // Moves the camera by the buttons held; true when it moved.
    bool MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers, QPoint At);
    // The wheel by Delta eighths of a degree (120 a notch).
    void Wheel(int Delta);
    void ResetCamera(); // btnReset: the region framed about its centre

    // --- camera ---
    QVector3D TargetPosition() const;
    void AimAt(QVector3D Position); // moves TargetMarker there and aims at it
    // Orbits the target: Pitch about the camera's right axis, Turn about its up.
    void Orbit(float Pitch, float Turn);
    void MoveInEyeSpace(float Forward, float Right, float Up);
    void AdjustDistanceToTarget(float Ratio);
    float DistanceToTarget() const;
    QMatrix4x4 ViewMatrix() const;
    // Near plane a hundredth of the distance to the target (enough for a
    // 16-bit depth buffer), far plane out of reach.
    float NearPlane() const;
    float FarPlane() const;
    QMatrix4x4 ProjectionMatrix(float Aspect) const;
    // The pixel (y down) where Point is seen in a viewer of Size.
    QPointF Project(QVector3D Point, QSize Size) const;
    // The visible sphere under the pixel At of a viewer of Size, the one
    // nearest the camera when several are; -1 for none.  A sphere is hit
    // within its drawn radius, and never less than MinPickRadius pixels
    // from its centre, so that far spheres can still be pointed at.
    int PickAt(QPoint At, QSize Size) const;
    static constexpr double MinPickRadius = 4;

    // --- objects ---
    const std::vector<TObject3D>& Objects() const { return Items; }
    const TObject3D& Object(int Id) const { return Items[size_t(Id)]; }
    int SphereOf(const TSystem* System) const { return SphereIds.value(System, -1); }
    int LabelOf(const TSystem* System) const { return LabelIds.value(System, -1); }
    int LineOf(const TJump* Jump) const { return LineIds.value(Jump, -1); }
    // The ids made or changed since the last call, each once, in order.
    std::vector<int> TakeChanges();
    bool CameraChanged = true; // set by every camera change, cleared by the window

private:
    void ColourSphere(int Sphere, const TSystem* System);
    int NewObject(const TObject3D& Object);
    TObject3D& Change(int Id);
    void SetVisible(int Id, bool Visible);
    void SetLineStyle(int Id, TColor Color, float Width, bool Visible);
    // The line's look by the buttons and the route flags; Force shows it
    // (a highlighted neighbourhood).
    void StyleLine(TSystem* From, TJump* Jump, bool Force);
    bool KindShown(TJumpKind Kind) const;
    TColor KindColor(TJumpKind Kind) const;
    bool OnShownRoute(const TSystem* From, const TJump* Jump) const;
    void MakeMarkers();
    void Aim(QVector3D Target, TTarget Which, float Back);
    // How far in front of the nearest sphere the camera stands so that the
    // region fits the view about Target.
    float FramingDistance(QVector3D Target) const;

    const TGalaxy& Galaxy;
    std::vector<TObject3D> Items;
    std::vector<uint8_t> Dirty;
    std::vector<int> Changed;
    QHash<const TSystem*, int> SphereIds, LabelIds;
    QHash<const TJump*, int> LineIds;
};
