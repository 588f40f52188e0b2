#pragma once
// The 2D map's renderer: paints the map into the surface's back buffer,
// layer by layer, in a fixed order.
//
// The static layers (everything but what follows the mouse) are painted once
// into a kept picture; each redraw copies the picture into the back buffer and
// paints the overlays over it: the hot system's ring, the hot region's box and
// the zoom selection, which change with every mouse move. The picture is
// painted again only after Invalidate, which every change of what the static
// layers show calls: TGalaxy connects the model's change signals to it (its
// ConnectPictureInvalidation), and TGalaxy::Redraw calls it for callers that
// changed the model's fields themselves.
//
// A new layer that shows model state goes into Layers() and has its change
// signal connected in ConnectPictureInvalidation (or its owner calls
// TGalaxy::Redraw after a change); a layer that follows the mouse or another
// quickly changing state and needs no name placement goes into Overlays(),
// and its owner asks for a redraw without invalidating.
#include "map/mapinput.h"
#include "map/mapoptions.h"
#include "map/mapview.h"
#include "model/router.h"
#include "model/universe.h"

#include <QImage>
#include <QObject>
#include <QPoint>

#include <memory>

class QPainter;

class TMapRenderer : public QObject {
    Q_OBJECT
public:
    // None of the references is owned; all outlive the renderer.
    TMapRenderer(const TUniverse& Universe, const TRouter& Router, TMapView& View,
                 const TMapInput& Input, const TMapOptions::TValues& Options,
                 QObject* Parent = nullptr);
    ~TMapRenderer() override;

    // One thing drawn.  Layers paint in the order of the table, each over
    // the ones before it; the overlays paint over all the static layers.
    struct TLayer {
        const char* Name;
        void (TMapRenderer::*Paint)();
    };
    // The static layers, kept as a picture between redraws.
    static const std::vector<TLayer>& Layers();
    // The dynamic overlays, painted over a copy of the picture at every redraw.
    static const std::vector<TLayer>& Overlays();

    // Paints the map into the surface's canvas, then emits Redrawn: the static
    // layers only when the kept picture is stale (after Invalidate, or on a
    // canvas of another size or format), then the overlays. Without a canvas
    // only the zoom bookkeeping is done.
    void Redraw();
    // What the static layers show has changed: the next redraw paints them
    // again. The one way the kept picture is dropped.
    void Invalidate() { PictureValid = false; }
    // Whether the next redraw reuses the kept picture.
    bool HasValidPicture() const { return PictureValid; }
    // How many times the static layers were painted (tests and benchmarks).
    int StaticPaints() const { return StaticPaintCount; }

    // The layers, and the pieces they are made of.  They do nothing while no
    // redraw is in progress.
    void ClearSurface();
    void DrawHalos();
    void DrawMyStation(const TSystem* System);
    void DrawJumps();
    void DrawBridges(); // the jump bridges in the router's graph, as bows
    void DrawSystems();
    void DrawSystem(const TSystem* System, TColor Outer, TColor Text, TColor Inner, bool ShowName,
                    bool RouteSystem);
    void DrawConstellationBoxes();
    void DrawRegionBoxes(); // the highlighted regions
    void DrawRoute();
    void DrawRouteLeg(QPoint From, QPoint To, int PenWidth, TColor Color); // map points
    void DrawLegend();
    void DrawSelection();
    void DrawCharacters();
    void DrawCharacter(const TSystem* System, const QString& Name, int N);
    void DrawBanner();
    // The overlays.
    void DrawHotSystem(); // the ring round the system under the mouse
    void DrawHotRegion(); // the box of the region under the mouse
    // Capital jumps (maprenderer_jumps.cpp): the range marks and the jump
    // plan, from Jumps (not owned; null: none drawn).
    void DrawCapitalJumps();
    void SetCapitalJumps(const class TCapitalJumps* Jumps) { CapitalJumps = Jumps; }
    // The rings of fresh intel (map/intelrings.h), over the rest of the map.
    void DrawIntel();
    // The intel board whose rings the map draws (not owned; null: none).
    void SetIntel(const class TIntelBoard* Board) { Intel = Board; }

    // A text the last redraw wrote on the map, with the surface pixels it
    // covers.  Names step aside from the legend, the characters' names and
    // each other: a system name tries the four corners around its marker,
    // and a smart name that finds none free is left out.
    enum class TLabelKind { SystemName, RouteName, CharacterName };
    struct TLabel {
        TLabelKind Kind;
        QString Text;
        QRect Box;
    };
    const std::vector<TLabel>& Labels() const { return PlacedLabels; }
    // Where the last redraw put the legend (the route's figures and the zoom).
    QRect LegendBox() const { return LegendPlace; }

Q_SIGNALS:
    // The back buffer holds a new picture: show it.
    void Redrawn();

private:
    const TUniverse& Universe;
    const TRouter& Router;
    TMapView& View;
    const TMapInput& Input;
    const TMapOptions::TValues& Options;
    const TCapitalJumps* CapitalJumps = nullptr;
    // The painter of the redraw in progress with its pending lines drawn, or
    // null outside a redraw: for layers kept in files of their own.
    QPainter* LayerPainter();
    const class TIntelBoard* Intel = nullptr;
    // The painter of the redraw in progress, with the pens, brushes, fonts
    // and screen positions it reuses from one redraw to the next.
    struct TDrawState;
    std::unique_ptr<TDrawState> Draw;
    // Before the layers: the legend's place, then the characters' names and
    // the route's names, which the other names make way for.
    void PlanLabels();
    void PlanLegend();
    QRect CharacterLabel(const TSystem* System, const QString& Name, int N);
    // A system's marker (and its exclusion mark); Hot adds the ring round it.
    void DrawMarker(const TSystem* System, TColor Outer, TColor Inner, bool Hot);
    void DrawName(const TSystem* System, const QRect& Box, TColor Text, bool RouteSystem);
    TColor SystemColor(const TSystem* System) const;
    TColor RouteInner(int I, int N) const;
    void DrawRegionBox(const TRegion* Region);
    // The kept picture of the static layers and what it was painted for.
    QImage Picture;
    bool PictureValid = false;
    int StaticPaintCount = 0;
    bool PaintStatic(QImage* Image);
    bool PaintOverlays(QImage* Image);
    // The marker's half size (e) of every system at the current zoom.
    int MarkerHalf() const;
    bool SmartName() const;
    // Where a name of System goes, or a null rectangle when it is left out
    // (Must: it is written even where every place is taken).
    QRect PlaceName(const TSystem* System, const QString& Name, bool Must);
    std::vector<TLabel> PlacedLabels;
    QRect LegendPlace;
    QList<std::pair<QString, QString>> LegendRows;
};
