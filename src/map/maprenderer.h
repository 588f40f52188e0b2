#pragma once
// The 2D map's renderer: every change repaints the whole map into the
// surface's back buffer, layer by layer, in a fixed order.
#include "map/mapinput.h"
#include "map/mapoptions.h"
#include "map/mapview.h"
#include "model/router.h"
#include "model/universe.h"

#include <QObject>
#include <QPoint>

#include <memory>

class TMapRenderer : public QObject {
    Q_OBJECT
public:
    // None of the references is owned; all outlive the renderer.
    TMapRenderer(const TUniverse& Universe, const TRouter& Router, TMapView& View,
                 const TMapInput& Input, const TMapOptions::TValues& Options,
                 QObject* Parent = nullptr);
    ~TMapRenderer() override;

    // One thing drawn.  Layers paint in the order of the table, each over
    // the ones before it.
    struct TLayer {
        const char* Name;
        void (TMapRenderer::*Paint)();
    };
    static const std::vector<TLayer>& Layers();

    // Repaints the whole map into the surface's canvas, then emits Redrawn.
    // Without a canvas only the zoom bookkeeping is done.
    void Redraw();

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
    void DrawRegionBoxes();
    void DrawRoute();
    void DrawRouteLeg(QPoint From, QPoint To, int PenWidth, TColor Color); // map points
    void DrawLegend();
    void DrawSelection();
    void DrawCharacters();
    void DrawCharacter(const TSystem* System, const QString& Name, int N);
    void DrawBanner();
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
