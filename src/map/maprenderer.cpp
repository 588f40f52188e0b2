// The 2D map's renderer: the static layers are painted into a kept picture
// after every change of what they show; a redraw copies the picture into the
// surface's back buffer and paints the overlays over it, then the window
// shows the buffer.
//
// The static layers are painted again after every change of the view, so the
// painter's state (pens, brushes, fonts) is built once and reused, consecutive
// lines of one pen go to the painter in one call, single-pixel markers are
// written straight into the image, and nothing off the surface reaches the
// painter.
#include "map/maprenderer.h"

#include "map/intelrings.h"

#include "library/functions.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <cfenv>
#include <cmath>
#include <cstring>

namespace {

constexpr TColor Grey = 0x808080;
constexpr TColor White = 0xFFFFFF;
constexpr TColor Lime = 0x00FF00;
constexpr TColor Red = 0x0000FF;
constexpr TColor Navy = 0x800000;

// Names never shrink below these sizes (points), whatever the zoom.
constexpr int NamePoints = 7;
constexpr int RouteNamePoints = 8;
// Smart names show every name when no more systems than this are in view.
constexpr int SmartNamesInView = 250;
const QString UnreachableText = QStringLiteral("DESTINATION UNREACHABLE");

int HalfRound(int Value)
{
    return int(RoundHalfEven(Value / 2.0L));
}

// Font sizes are points at the desktop's 96 pixels per inch.
int PointsToPixels(int Points)
{
    return std::max(1, int(RoundHalfEven(Points * 96.0L / 72.0L)));
}

QRgb ToRgb(TColor Color)
{
    return qRgb(ColorRed(Color), ColorGreen(Color), ColorBlue(Color));
}

// ScreenX / ScreenY for a whole pass: the same product and the same rounding
// (half to even, clamped to the same limit), without the per-call set-up.
// Under the default rounding mode the processor's own conversion rounds half
// to even in one instruction; the library's rounding is the fallback.
constexpr long double PixelLimit = 1 << 28;

int32_t ProjectPixel(qint64 Delta, double Factor, bool NearestEven)
{
    const long double v = static_cast<long double>(Delta) * Factor;
    if (v >= PixelLimit)
        return int32_t(PixelLimit);
    if (v <= -PixelLimit)
        return -int32_t(PixelLimit);
    return int32_t(NearestEven ? std::llrint(v) : RoundHalfEven(v));
}

// Liang-Barsky: clips the segment to the rectangle; false when it misses.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double Left, double Top,
                 double Right, double Bottom)
{
    const double dx = x2 - x1, dy = y2 - y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - Left, Right - x1, y1 - Top, Bottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const double ox = x1, oy = y1;
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
    return true;
}

} // namespace

// The canvas of a redraw.  Pen and brush are wanted first and handed to the
// painter only when something is drawn, so setting them back and forth (the
// brush returns to the background colour after every marker) costs nothing.
struct TMapRenderer::TDrawState {
    static constexpr quint64 NoBrush = quint64(1) << 40;

    struct TFontEntry {
        QFont Font;
        int Ascent = 0;
        qreal ExactAscent = 0; // where a laid-out text puts its baseline
        int Height = 0;
        mutable QHash<QString, QStaticText> Laid; // names laid out in this font
    };
    // Enough for every name of the universe in a few sizes.
    static constexpr qsizetype MaxLaidOutTexts = 20000;

    QPainter Painter;
    int W = 0, H = 0;           // the surface's client size (the projection's)
    int ImageW = 0, ImageH = 0; // the buffer's size
    uchar* Bits = nullptr;      // direct pixel access; null for formats other than 32-bit RGB
    qsizetype BytesPerLine = 0;
    std::vector<QPoint> Pos;       // screen position by system list index
    std::vector<uint8_t> OnScreen; // IsSystemVisible by system list index
    int OnScreenCount = 0;         // systems in view

    quint64 PenKey = 0, AppliedPenKey = ~quint64(0);
    quint64 BrushKey = NoBrush, AppliedBrushKey = ~quint64(0);
    int FontKey = -1;
    const TFontEntry* CurrentFont = nullptr;
    QHash<quint64, QPen> Pens;
    QHash<quint64, QBrush> Brushes;
    QHash<int, TFontEntry> Fonts;
    QString Family;

    std::vector<QLine> Lines; // consecutive lines of the applied pen, not yet drawn

    // The texts' boxes taken in this redraw, found through a grid of cells.
    // Hard boxes (the legend, the characters' names) no name may cover.
    static constexpr int Cell = 32;
    int GridColumns = 0, GridRows = 0;
    std::vector<std::vector<int>> Grid; // box indices by cell
    std::vector<QRect> Boxes;
    std::vector<uint8_t> HardBox;
    std::vector<QRect> RouteNameBox; // by system list index; null: no name
    std::vector<QRect> NameBox;      // the other names drawn, by system list index
    std::vector<uint8_t> OnRoute;    // by system list index

    TDrawState()
    {
        // Tahoma where installed, else a common sans-serif face.
        Family = QFontDatabase::hasFamily(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma")
                                                                    : QStringLiteral("DejaVu Sans");
        Lines.reserve(512);
    }

    void ClearBoxes()
    {
        GridColumns = ImageW / Cell + 1;
        GridRows = ImageH / Cell + 1;
        Grid.resize(size_t(GridColumns) * size_t(GridRows));
        for (auto& cell : Grid)
            cell.clear();
        Boxes.clear();
        HardBox.clear();
    }

    template <typename F>
    bool ForCells(const QRect& Box, F Visit) const
    {
        const int c1 = std::max(0, Box.left() / Cell),
                  c2 = std::min(GridColumns - 1, Box.right() / Cell);
        const int r1 = std::max(0, Box.top() / Cell),
                  r2 = std::min(GridRows - 1, Box.bottom() / Cell);
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                if (!Visit(size_t(r) * size_t(GridColumns) + size_t(c)))
                    return false;
        return true;
    }

    // True when Box meets no box taken (no hard one, with HardOnly).
    bool Free(const QRect& Box, bool HardOnly) const
    {
        return ForCells(Box, [&](size_t Cell) {
            for (int i : Grid[Cell])
                if ((!HardOnly || HardBox[size_t(i)]) && Boxes[size_t(i)].intersects(Box))
                    return false;
            return true;
        });
    }

    void Take(const QRect& Box, bool Hard)
    {
        const int index = int(Boxes.size());
        Boxes.push_back(Box);
        HardBox.push_back(Hard);
        ForCells(Box, [&](size_t Cell) {
            Grid[Cell].push_back(index);
            return true;
        });
    }

    bool Begin(QImage* Image, int Width, int Height)
    {
        W = Width;
        H = Height;
        // Sizes in the painter's (logical) pixels; a high-density buffer is
        // painted through the painter only.
        const qreal ratio = Image->devicePixelRatio();
        ImageW = int(Image->width() / ratio);
        ImageH = int(Image->height() / ratio);
        const QImage::Format f = Image->format();
        const bool rgb32 = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                           f == QImage::Format_ARGB32_Premultiplied;
        Bits = rgb32 && ratio == 1 ? Image->bits() : nullptr;
        BytesPerLine = Image->bytesPerLine();
        if (!Painter.begin(Image))
            return false;
        AppliedPenKey = AppliedBrushKey = ~quint64(0);
        PenKey = 0;
        BrushKey = NoBrush;
        FontKey = -1;
        CurrentFont = nullptr;
        return true;
    }

    void End()
    {
        FlushLines();
        Painter.end();
        Bits = nullptr;
    }

    void SetPen(TColor Color, int Width = 1, Qt::PenStyle Style = Qt::SolidLine)
    {
        PenKey = quint64(Color & 0xFFFFFF) | quint64(Width) << 32 | quint64(Style) << 48;
    }
    void SetBrush(TColor Color) { BrushKey = Color & 0xFFFFFF; }
    void ClearBrush() { BrushKey = NoBrush; }

    // Pen and brush for shapes; lines, pixels and text need only the pen.
    void Sync(bool WithBrush = true)
    {
        if (PenKey != AppliedPenKey) {
            FlushLines();
            auto it = Pens.find(PenKey);
            if (it == Pens.end()) {
                QPen pen(ToQColor(TColor(PenKey & 0xFFFFFF)), int((PenKey >> 32) & 0xFFFF),
                         Qt::PenStyle(PenKey >> 48));
                it = Pens.insert(PenKey, pen);
            }
            Painter.setPen(*it);
            AppliedPenKey = PenKey;
        }
        if (WithBrush && BrushKey != AppliedBrushKey) {
            auto it = Brushes.find(BrushKey);
            if (it == Brushes.end())
                it = Brushes.insert(BrushKey, BrushKey == NoBrush
                                                  ? QBrush(Qt::NoBrush)
                                                  : QBrush(ToQColor(TColor(BrushKey))));
            Painter.setBrush(*it);
            AppliedBrushKey = BrushKey;
        }
    }

    void FlushLines()
    {
        if (Lines.empty())
            return;
        Painter.drawLines(Lines.data(), int(Lines.size()));
        Lines.clear();
    }

    void SetFont(int Points, bool Bold = false)
    {
        const int pixels = PointsToPixels(Points);
        const int key = pixels * 2 + (Bold ? 1 : 0);
        if (key == FontKey)
            return;
        auto it = Fonts.find(key);
        if (it == Fonts.end()) {
            TFontEntry entry;
            entry.Font = QFont(Family);
            entry.Font.setStyleHint(QFont::SansSerif);
            entry.Font.setPixelSize(pixels);
            entry.Font.setBold(Bold);
            const QFontMetrics metrics(entry.Font);
            entry.Ascent = metrics.ascent();
            entry.ExactAscent = QFontMetricsF(entry.Font).ascent();
            entry.Height = metrics.height();
            it = Fonts.insert(key, entry);
        }
        FlushLines();
        Painter.setFont(it->Font);
        CurrentFont = &*it;
        FontKey = key;
    }

    int TextWidth(const QString& Text) const
    {
        return QFontMetrics(CurrentFont->Font).horizontalAdvance(Text);
    }
    int TextHeight() const { return CurrentFont->Height; }

    // Text with its top left corner at (X, Y), in the given colour.
    void Text(int X, int Y, const QString& Text, TColor Color)
    {
        if (X >= ImageW || Y >= ImageH || Y + CurrentFont->Height < 0)
            return;
        SetPen(Color);
        Sync(false);
        FlushLines();
        Painter.drawText(QPoint(X, Y + CurrentFont->Ascent), Text);
    }

    // Text with a black shadow under its bottom right, so that it reads over
    // jump lines and markers as well as on the black background.  System
    // names come back at every redraw: each is laid out once per font and
    // kept, and its shadow draws the same layout again.
    const QStaticText& LaidOut(const QString& Text) const
    {
        auto& laidOut = CurrentFont->Laid;
        auto it = laidOut.find(Text);
        if (it == laidOut.end()) {
            if (laidOut.size() >= MaxLaidOutTexts)
                laidOut.clear();
            QStaticText text(Text);
            text.setTextFormat(Qt::PlainText);
            text.setPerformanceHint(QStaticText::AggressiveCaching);
            text.prepare(QTransform(), CurrentFont->Font);
            it = laidOut.insert(Text, text);
        }
        return *it;
    }

    // The pixels a ShadowText of Text at (X, Y) covers, its shadow included.
    QRect ShadowTextBox(int X, int Y, const QString& Text) const
    {
        const int w = int(std::ceil(LaidOut(Text).size().width()));
        return QRect(X, Y, w + 1, CurrentFont->Height + 1);
    }

    void ShadowText(int X, int Y, const QString& Text, TColor Color)
    {
        if (X >= ImageW || Y >= ImageH || Y + CurrentFont->Height < 0)
            return;
        const QStaticText& text = LaidOut(Text);
        FlushLines();
        const QPointF top(X, Y + CurrentFont->Ascent - CurrentFont->ExactAscent);
        SetPen(TColor(0));
        Sync(false);
        Painter.drawStaticText(top + QPointF(1, 1), text);
        SetPen(Color);
        Sync(false);
        Painter.drawStaticText(top, text);
    }

    void Pixel(int X, int Y, TColor Color)
    {
        if (X < 0 || Y < 0 || X >= ImageW || Y >= ImageH)
            return;
        FlushLines();
        if (Bits) {
            reinterpret_cast<QRgb*>(Bits + Y * BytesPerLine)[X] = ToRgb(Color);
        } else {
            SetPen(Color);
            Sync(false);
            Painter.drawPoint(X, Y);
        }
    }

    bool Misses(int Left, int Top, int Right, int Bottom) const
    {
        return Right < -2 || Bottom < -2 || Left > ImageW + 2 || Top > ImageH + 2;
    }

    // The ellipse inside the bounding box (X1, Y1) - (X2, Y2), outlined with
    // the pen and filled with the brush.
    void Ellipse(int X1, int Y1, int X2, int Y2)
    {
        const QRect r = QRect(QPoint(X1, Y1), QPoint(X2, Y2)).normalized();
        if (Misses(r.left(), r.top(), r.right(), r.bottom()))
            return;
        Sync();
        FlushLines();
        Painter.drawEllipse(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
    }

    // A rectangle's outline from (X1, Y1) to, but not including, (X2, Y2).
    // Edges far off the surface are pulled in just outside it.
    void Rectangle(int X1, int Y1, int X2, int Y2)
    {
        if (X1 > X2)
            std::swap(X1, X2);
        if (Y1 > Y2)
            std::swap(Y1, Y2);
        if (Misses(X1, Y1, X2, Y2))
            return;
        X1 = std::max(X1, -4);
        Y1 = std::max(Y1, -4);
        X2 = std::min(X2, ImageW + 4);
        Y2 = std::min(Y2, ImageH + 4);
        Sync();
        FlushLines();
        Painter.drawRect(QRect(X1, Y1, std::max(X2 - X1 - 1, 0), std::max(Y2 - Y1 - 1, 0)));
    }

    void Polygon(const QPoint* Points, int Count)
    {
        Sync();
        FlushLines();
        Painter.drawPolygon(Points, Count);
    }

    void Line(QPoint From, QPoint To)
    {
        double x1 = From.x(), y1 = From.y(), x2 = To.x(), y2 = To.y();
        if (!ClipSegment(x1, y1, x2, y2, -4, -4, ImageW + 4, ImageH + 4))
            return;
        Sync(false);
        Lines.emplace_back(int(std::lround(x1)), int(std::lround(y1)), int(std::lround(x2)),
                           int(std::lround(y2)));
    }
};

TMapRenderer::TMapRenderer(const TUniverse& UniverseModel, const TRouter& RouterModel,
                           TMapView& MapView, const TMapInput& MapInput,
                           const TMapOptions::TValues& MapOptions, QObject* Parent)
    : QObject(Parent), Universe(UniverseModel), Router(RouterModel), View(MapView), Input(MapInput),
      Options(MapOptions)
{}

TMapRenderer::~TMapRenderer() = default;

const std::vector<TMapRenderer::TLayer>& TMapRenderer::Layers()
{
    static const std::vector<TLayer> layers = {
        {"station group halos", &TMapRenderer::DrawHalos},
        {"jumps", &TMapRenderer::DrawJumps},
        {"jump bridges", &TMapRenderer::DrawBridges},
        {"systems and their names", &TMapRenderer::DrawSystems},
        {"constellation boxes", &TMapRenderer::DrawConstellationBoxes},
        {"highlighted region boxes", &TMapRenderer::DrawRegionBoxes},
        {"route", &TMapRenderer::DrawRoute},
        {"capital jumps", &TMapRenderer::DrawCapitalJumps},
        {"legend", &TMapRenderer::DrawLegend},
        {"characters", &TMapRenderer::DrawCharacters},
        {"unreachable banner", &TMapRenderer::DrawBanner},
    };
    return layers;
}

const std::vector<TMapRenderer::TLayer>& TMapRenderer::Overlays()
{
    static const std::vector<TLayer> overlays = {
        {"hot region box", &TMapRenderer::DrawHotRegion},
        {"hot system", &TMapRenderer::DrawHotSystem},
        {"zoom selection", &TMapRenderer::DrawSelection},
        {"intel rings", &TMapRenderer::DrawIntel},
    };
    return overlays;
}

void TMapRenderer::Redraw()
{
    // Text needs a GUI application; headless tools keep only the projection.
    QImage* image = View.Surface && qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                        ? View.Surface->Canvas()
                        : nullptr;
    if (!image || image->isNull()) {
        View.UpdateZoomPercent();
        View.NoteSystemDrawn();
        Q_EMIT Redrawn();
        return;
    }
    if (!Draw)
        Draw = std::make_unique<TDrawState>();
    TDrawState& d = *Draw;
    if (d.Painter.isActive())
        return; // a redraw asked for while one is in progress
    const bool reuse = PictureValid && Picture.size() == image->size() &&
                       Picture.format() == image->format() &&
                       Picture.devicePixelRatio() == image->devicePixelRatio() &&
                       d.W == View.Surface->ClientWidth() && d.H == View.Surface->ClientHeight() &&
                       d.Pos.size() == size_t(Universe.Systems.Count());
    if (reuse)
        std::memcpy(image->bits(), Picture.constBits(), size_t(Picture.sizeInBytes()));
    else if (!PaintStatic(image))
        return;
    if (!PaintOverlays(image))
        return;
    Q_EMIT Redrawn();
}

bool TMapRenderer::PaintStatic(QImage* Image)
{
    TDrawState& d = *Draw;
    if (!d.Begin(Image, View.Surface->ClientWidth(), View.Surface->ClientHeight()))
        return false;

    ClearSurface();
    d.SetFont(8);
    View.UpdateZoomPercent();

    // Every system's screen position, once per painting of the static layers.
    const TIntRect& view = View.ViewRect;
    const int count = Universe.Systems.Count();
    d.Pos.resize(size_t(count));
    d.OnScreen.resize(size_t(count));
    const qint64 extentX = qint64(view.Right) - view.Left;
    const qint64 extentY = qint64(view.Bottom) - view.Top;
    const double factorX = extentX == 0 ? 1.0 : double(View.ScaleX()) / double(extentX);
    const double factorY = extentY == 0 ? 1.0 : double(View.ScaleY()) / double(extentY);
    const bool nearestEven = std::fegetround() == FE_TONEAREST;
    const int offsetX = View.OffsetX(), offsetY = View.OffsetY();
    d.OnScreenCount = 0;
    for (int i = 0; i < count; ++i) {
        const TSystem* s = Universe.Systems.Objects(i);
        const QPoint p(ProjectPixel(qint64(s->MapX) - view.Left, factorX, nearestEven) + offsetX,
                       ProjectPixel(qint64(s->MapY) - view.Top, factorY, nearestEven) + offsetY);
        d.Pos[size_t(i)] = p;
        d.OnScreen[size_t(i)] = p.x() >= 0 && p.x() <= d.W && p.y() >= 0 && p.y() <= d.H &&
                                s->OnMap && s->Region && s->Region->Visible;
        d.OnScreenCount += d.OnScreen[size_t(i)];
    }

    PlanLabels();
    for (const TLayer& layer : Layers())
        (this->*layer.Paint)();
    d.End();

    // The picture keeps its memory from one painting to the next.
    if (Picture.size() == Image->size() && Picture.format() == Image->format() &&
        Picture.devicePixelRatio() == Image->devicePixelRatio())
        std::memcpy(Picture.bits(), Image->constBits(), size_t(Image->sizeInBytes()));
    else
        Picture = Image->copy();
    PictureValid = true;
    ++StaticPaintCount;
    return true;
}

bool TMapRenderer::PaintOverlays(QImage* Image)
{
    TDrawState& d = *Draw;
    if (!d.Begin(Image, View.Surface->ClientWidth(), View.Surface->ClientHeight()))
        return false;
    for (const TLayer& layer : Overlays())
        (this->*layer.Paint)();
    d.End();
    return true;
}

QPainter* TMapRenderer::LayerPainter()
{
    if (!Draw || !Draw->Painter.isActive())
        return nullptr;
    Draw->FlushLines();
    // The layer sets its own pen and brush: the cached ones go again.
    Draw->AppliedPenKey = Draw->AppliedBrushKey = ~quint64(0);
    Draw->FontKey = -1;
    return &Draw->Painter;
}

void TMapRenderer::ClearSurface()
{
    if (!Draw || !Draw->Painter.isActive())
        return;
    TDrawState& d = *Draw;
    d.FlushLines();
    d.Painter.fillRect(QRect(0, 0, d.ImageW, d.ImageH),
                       ToQColor(Universe.Palette().MapColors().Galaxy));
    d.SetBrush(Universe.Palette().MapColors().Galaxy);
}

void TMapRenderer::DrawHalos()
{
    if (Options.ShowMyStations)
        for (const auto& line : Universe.Systems)
            DrawMyStation(line.Object);
}

void TMapRenderer::DrawMyStation(const TSystem* System)
{
    TColor color;
    if (!Draw || !Draw->Painter.isActive() || !Options.ShowMyStations ||
        !System->OfficeGroupColor(color))
        return;
    TDrawState& d = *Draw;
    const QPoint p = d.Pos[size_t(System->ListIndex)];
    View.NoteSystemDrawn();
    const int r = HalfRound(View.SystemDiameter) + 1;
    const int R = r + std::max(10, 2 * r);
    d.SetPen(color);
    d.SetBrush(color);
    d.Ellipse(p.x() - R, p.y() - R, p.x() + R, p.y() + R);
}

void TMapRenderer::DrawJumps()
{
    if (!Draw || !Draw->Painter.isActive() || !Universe.Loader().JumpsLoaded ||
        !Options.ShowJumps || Input.Dragging)
        return;
    TDrawState& d = *Draw;
    const int count = Universe.Systems.Count();
    for (int i = 0; i < count; ++i) {
        if (!d.OnScreen[size_t(i)])
            continue;
        const TSystem* p = Universe.Systems.Objects(i);
        for (const auto& jump : p->Jumps) {
            const TSystem* q = jump->ToSystem;
            TColor color;
            if (Options.JumpColorMode == TJumpColorMode::ByType) {
                if (p->Region != q->Region)
                    color = Universe.Palette().MapColors().RegionJump;
                else if (p->Constellation == q->Constellation)
                    color = Universe.Palette().MapColors().SysJump;
                else
                    color = Universe.Palette().MapColors().ConstJump;
            } else {
                color = q->SecurityColorValue;
            }
            d.SetPen(color);
            d.Line(d.Pos[size_t(i)], d.Pos[size_t(q->ListIndex)]);
        }
    }
    d.FlushLines();
}

void TMapRenderer::DrawBridges()
{
    if (!Draw || !Draw->Painter.isActive() || (Router.Bridges.empty() && Router.Wormholes.empty()))
        return;
    TDrawState& d = *Draw;
    d.FlushLines();
    QPainter& p = d.Painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    auto arc = [&](const TSystem* From, const TSystem* To, const QPen& Pen) {
        const bool shown =
            From->OnMap && To->OnMap &&
            ((From->Region && From->Region->Visible) || (To->Region && To->Region->Visible));
        if (!shown)
            return;
        const QPointF from(View.ScreenX(From->MapX), View.ScreenY(From->MapY));
        const QPointF to(View.ScreenX(To->MapX), View.ScreenY(To->MapY));
        // A bow to one side, a fifth of the way's length: a bridge never
        // hides under the gates along the same line.
        const QPointF way = to - from;
        const QPointF bend = (from + to) / 2 + QPointF(-way.y(), way.x()) * 0.2;
        QPainterPath path(from);
        path.quadTo(bend, to);
        p.setPen(Pen);
        p.drawPath(path);
    };
    for (const TJumpBridge& b : Router.Bridges)
        arc(b.From, b.To, QPen(QColor(80, 220, 255), 1.5, b.TwoWay ? Qt::DashLine : Qt::DotLine));
    // Wormholes in violet, dashed finer: they come and go within hours.
    for (const TWormholeLink& w : Router.Wormholes)
        arc(w.From, w.To, QPen(QColor(200, 120, 255), 1.5, Qt::DashDotLine));
    p.restore();
}

TColor TMapRenderer::SystemColor(const TSystem* System) const
{
    return Options.SystemColorMode != TSystemColorMode::ByRegion ? System->SecurityColorValue
                                                                 : System->Region->Color;
}

void TMapRenderer::DrawSystems()
{
    for (const auto& line : Universe.Systems) {
        const TSystem* s = line.Object;
        if (!s->OnMap || !s->Region || !s->Region->Visible)
            continue;
        const TColor c = SystemColor(s);
        DrawSystem(s, c, c, c, Options.AlwaysShowNames, false);
    }
}

void TMapRenderer::DrawMarker(const TSystem* System, TColor Outer, TColor Inner, bool Hot)
{
    TDrawState& d = *Draw;
    const size_t index = size_t(System->ListIndex);
    const int x = d.Pos[index].x();
    const int y = d.Pos[index].y();
    View.NoteSystemDrawn();
    const int diameter = View.SystemDiameter;
    const TMapColors& colors = Universe.Palette().MapColors();
    if (diameter <= 1) {
        d.Pixel(x, y, Outer);
        if (Hot)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy)
                        d.Pixel(x + dx, y + dy, colors.MouseOver);
        return;
    }
    const int e = HalfRound(diameter) + 1;
    if (Hot) {
        // Filled with the background.
        d.SetPen(colors.MouseOver, 2);
        d.SetBrush(colors.Galaxy);
        d.Ellipse(x - e - 4, y - e - 4, x + e + 4, y + e + 4);
    }
    d.SetPen(Outer);
    d.SetBrush(Outer);
    d.Ellipse(x - e, y - e, x + e, y + e);
    if (Inner != Outer && e > 3) {
        d.SetPen(Inner);
        d.SetBrush(Inner);
        d.Ellipse(x - e + 1, y - e + 1, x + e - 1, y + e - 1);
    }
    const int32_t threshold = System->Threshold();
    if (threshold > 1) {
        // A ring with a band from top left to bottom right.
        const TColor mark = threshold == BlockedThreshold ? colors.Block : colors.Avoid;
        d.SetPen(mark);
        d.SetBrush(mark);
        d.Ellipse(x - e, y - e, x + e, y + e);
        d.SetPen(Outer);
        d.SetBrush(Outer);
        d.Ellipse(x - e + 3, y - e + 3, x + e - 3, y + e - 3);
        const int band = int(RoundHalfEven(e / 3.0L)) - 1;
        d.SetPen(mark);
        d.SetBrush(mark);
        const QPoint points[4] = {QPoint(x - e, y - e + band), QPoint(x - e + band, y - e),
                                  QPoint(x + e, y + e - band), QPoint(x + e - band, y + e)};
        d.Polygon(points, 4);
    }
    d.SetBrush(colors.Galaxy);
}

void TMapRenderer::DrawName(const TSystem* System, const QRect& Box, TColor Text, bool RouteSystem)
{
    TDrawState& d = *Draw;
    d.ClearBrush();
    d.SetFont(std::max(RouteSystem ? RouteNamePoints : NamePoints, 2 * MarkerHalf()), RouteSystem);
    d.ShadowText(Box.left(), Box.top(), System->Name, Text);
}

void TMapRenderer::DrawSystem(const TSystem* System, TColor Outer, TColor Text, TColor Inner,
                              bool ShowName, bool RouteSystem)
{
    if (!Draw || !Draw->Painter.isActive() || !System)
        return;
    TDrawState& d = *Draw;
    const size_t index = size_t(System->ListIndex);
    TColor halo;
    if (!d.OnScreen[index] && !(Options.ShowMyStations && System->OfficeGroupColor(halo)))
        return;
    DrawMarker(System, Outer, Inner, false);
    // A route system's name was placed before the other names; the other
    // names of route systems are left to the route.
    QRect box;
    if (RouteSystem)
        box = d.RouteNameBox[index];
    else if (!d.OnRoute[index] && (ShowName || SmartName()))
        d.NameBox[index] = box = PlaceName(System, System->Name, ShowName);
    if (!box.isNull()) {
        DrawName(System, box, Text, RouteSystem);
        PlacedLabels.push_back(
            {RouteSystem ? TLabelKind::RouteName : TLabelKind::SystemName, System->Name, box});
    }
}

// Over the picture: the ring, then the system's marker and name again as the
// static layers drew them (the route's colours for a route system).
void TMapRenderer::DrawHotSystem()
{
    const TSystem* s = Input.HotSystem;
    if (!Draw || !Draw->Painter.isActive() || !Options.HotTrackSystems || !s || !s->Region ||
        !s->Region->Visible)
        return;
    TDrawState& d = *Draw;
    const size_t index = size_t(s->ListIndex);
    if (index >= d.OnScreen.size() || !d.OnScreen[index])
        return;
    const TMapColors& colors = Universe.Palette().MapColors();
    if (!d.OnRoute[index]) {
        const TColor c = SystemColor(s);
        DrawMarker(s, c, c, true);
        if (!d.NameBox[index].isNull())
            DrawName(s, d.NameBox[index], c, false);
        return;
    }
    const int n = Router.RoutePath.Count();
    int i = 0;
    while (i < n && Router.RoutePath.Objects(i) != s)
        ++i;
    DrawMarker(s, colors.Route, RouteInner(i, n), true);
    if (!d.RouteNameBox[index].isNull())
        DrawName(s, d.RouteNameBox[index], colors.RouteName, true);
}

// Smart names: once the markers are large enough, or once few enough systems
// are in view that their names can stand beside each other (about a region
// filling the view).
bool TMapRenderer::SmartName() const
{
    return Options.SmartNames &&
           (View.SystemDiameter / 2.0 > 1.5 || (Draw && Draw->OnScreenCount <= SmartNamesInView));
}

int TMapRenderer::MarkerHalf() const
{
    return View.SystemDiameter <= 1 ? 1 : HalfRound(View.SystemDiameter) + 1;
}

QRect TMapRenderer::PlaceName(const TSystem* System, const QString& Name, bool Must)
{
    TDrawState& d = *Draw;
    const bool route = d.OnRoute[size_t(System->ListIndex)] != 0;
    const int e = MarkerHalf();
    d.SetFont(std::max(route ? RouteNamePoints : NamePoints, 2 * e), route);
    const QPoint p = d.Pos[size_t(System->ListIndex)];
    const QRect box = d.ShadowTextBox(p.x() + e, p.y() + e, Name);
    // Bottom right of the marker first, then the other corners; a place
    // counts when the whole name is on the surface.
    const int w = box.width(), h = box.height();
    const QRect places[] = {box, box.translated(0, -2 * e - h), box.translated(-2 * e - w, 0),
                            box.translated(-2 * e - w, -2 * e - h)};
    const QRect surface(0, 0, d.ImageW, d.ImageH);
    if (std::none_of(std::begin(places), std::end(places),
                     [&](const QRect& r) { return r.intersects(surface); }))
        return QRect(); // nothing of it would be seen
    const QRect* chosen = nullptr;
    for (bool hardOnly : {false, true}) {
        if (hardOnly && !Must)
            break;
        for (const QRect& place : places)
            if (!chosen && surface.contains(place) && d.Free(place, hardOnly))
                chosen = &place;
    }
    if (!chosen && Must)
        chosen = &places[0];
    if (!chosen)
        return QRect();
    d.Take(*chosen, false);
    return *chosen;
}

void TMapRenderer::PlanLabels()
{
    TDrawState& d = *Draw;
    PlacedLabels.clear();
    d.ClearBoxes();
    View.NoteSystemDrawn();
    const size_t count = d.Pos.size();
    d.OnRoute.assign(count, 0);
    d.RouteNameBox.assign(count, QRect());
    d.NameBox.assign(count, QRect());
    const int n = Router.RoutePath.Count();
    for (int i = 0; i < n; ++i)
        d.OnRoute[size_t(Router.RoutePath.Objects(i)->ListIndex)] = 1;

    PlanLegend();
    if (!LegendPlace.isNull())
        d.Take(LegendPlace.adjusted(-3, -3, 3, 3), true);
    if (Options.ShowCharacters) {
        QHash<const TSystem*, int> atSystem;
        for (const auto& line : Universe.CharacterLocations()) {
            const TCharacterLocation* c = line.Object;
            if (c && c->System && !c->Hidden)
                d.Take(CharacterLabel(c->System, c->Name, ++atSystem[c->System]), true);
        }
    }
    // The route's names, start first, before any other name takes a place.
    const bool smart = SmartName();
    for (int i = n - 1; i >= 0; --i) {
        const TSystem* s = Router.RoutePath.Objects(i);
        const size_t index = size_t(s->ListIndex);
        TColor halo;
        const bool drawn =
            d.OnScreen[index] || (Options.ShowMyStations && s->OfficeGroupColor(halo));
        if (drawn && d.RouteNameBox[index].isNull() && (Options.ShowRouteNames || smart))
            d.RouteNameBox[index] = PlaceName(s, s->Name, Options.ShowRouteNames);
    }
}

void TMapRenderer::DrawConstellationBoxes()
{
    if (!Draw || !Draw->Painter.isActive() || !Options.ShowConstBoxes)
        return;
    TDrawState& d = *Draw;
    d.ClearBrush();
    for (const auto& line : Universe.Regions) {
        const TRegion* region = line.Object;
        if (int32_t(region->Color) <= 0)
            continue;
        d.SetPen(region->Color);
        for (const TConstellation* c : region->Constellations) {
            if (c->Systems.isEmpty())
                continue;
            const TIntRect r = View.ConstellationRect(c);
            if (r.Left > r.Right)
                continue; // nothing of it on the map
            d.Rectangle(View.ScreenX(r.Left), View.ScreenY(r.Top) + 1, View.ScreenX(r.Right),
                        View.ScreenY(r.Bottom) + 1);
        }
    }
}

void TMapRenderer::DrawRegionBoxes()
{
    if (!Draw || !Draw->Painter.isActive())
        return;
    for (const auto& line : Universe.Regions)
        if (line.Object->Highlighted)
            DrawRegionBox(line.Object);
}

void TMapRenderer::DrawHotRegion()
{
    const TRegion* region = Input.HotRegion;
    if (!Draw || !Draw->Painter.isActive() || !Options.HotTrackRegions || !region ||
        region->Highlighted)
        return;
    DrawRegionBox(region);
}

void TMapRenderer::DrawRegionBox(const TRegion* Region)
{
    TDrawState& d = *Draw;
    const TIntRect r = View.RegionRect(Region);
    if (r.Left > r.Right)
        return; // no systems
    d.SetPen(Region->Color);
    d.ClearBrush();
    const int right = View.ScreenX(r.Right);
    const int bottom = View.ScreenY(r.Bottom);
    d.Rectangle(View.ScreenX(r.Left), View.ScreenY(r.Top) + 1, right, bottom + 1);
    // A white label with a grey shadow under the bottom right corner.
    d.SetFont(8);
    const int w = d.TextWidth(Region->Name);
    d.Text(right - w + 1, bottom + 4, Region->Name, Grey);
    d.Text(right - w, bottom + 3, Region->Name, White);
}

void TMapRenderer::DrawRouteLeg(QPoint From, QPoint To, int PenWidth, TColor Color)
{
    if (!Draw || !Draw->Painter.isActive())
        return;
    TDrawState& d = *Draw;
    d.SetPen(Color, PenWidth);
    d.Line(QPoint(View.ScreenX(From.x()), View.ScreenY(From.y())),
           QPoint(View.ScreenX(To.x()), View.ScreenY(To.y())));
    d.FlushLines();
}

// The centre of the route's marker at RoutePath index I of N (finish first).
TColor TMapRenderer::RouteInner(int I, int N) const
{
    // A route of one system is its own finish: red.
    return I == 0 ? Red : I == N - 1 ? Lime : Universe.Palette().MapColors().RouteName;
}

void TMapRenderer::DrawRoute()
{
    if (!Draw || !Draw->Painter.isActive())
        return;
    const int n = Router.RoutePath.Count();
    for (int i = n - 1; i >= 0; --i) {
        const TSystem* s = Router.RoutePath.Objects(i);
        if (i >= 1) {
            const TSystem* next = Router.RoutePath.Objects(i - 1);
            const TColor color = Options.JumpColorMode == TJumpColorMode::ByType
                                     ? Universe.Palette().MapColors().Route
                                     : next->SecurityColorValue;
            DrawRouteLeg(QPoint(s->MapX, s->MapY), QPoint(next->MapX, next->MapY), 1, color);
        }
        DrawSystem(s, Universe.Palette().MapColors().Route,
                   Universe.Palette().MapColors().RouteName, RouteInner(i, n),
                   Options.ShowRouteNames, true);
    }
}

void TMapRenderer::PlanLegend()
{
    TDrawState& d = *Draw;
    const int n = Router.RoutePath.Count();
    double least = 0, greatest = 0, sum = 0;
    for (int i = n - 1; i >= 0; --i) {
        const double security = Router.RoutePath.Objects(i)->Security;
        least = i == n - 1 ? security : std::min(least, security);
        greatest = i == n - 1 ? security : std::max(greatest, security);
        sum += security;
    }
    d.SetFont(8);
    const int h = d.TextHeight();
    QList<std::pair<QString, QString>>& rows = LegendRows;
    rows.clear();
    if (n > 0)
        rows = {{QStringLiteral("jumps:"), QString::number(n - 1)},
                {QStringLiteral("high sec:"), QString::number(greatest, 'f', 1)},
                {QStringLiteral("low sec:"), QString::number(least, 'f', 1)},
                {QStringLiteral("avg sec:"), QString::number(sum / n, 'f', 3)}};
    rows << std::pair{QStringLiteral("zoom:"), View.ZoomPercent < 1
                                                   ? QStringLiteral("> 11000%")
                                                   : QStringLiteral("%1%").arg(RoundHalfEven(
                                                         100.0L / (View.ZoomPercent / 110.0L)))};
    int valueWidth = 0;
    for (const auto& row : rows)
        valueWidth = std::max(valueWidth, d.TextWidth(row.second));
    // Bottom left as always, unless route systems stand there: then the
    // first other corner that is free of them.
    const QSize size(55 + valueWidth, int(rows.size()) * h);
    const QRect corners[] = {
        QRect(QPoint(5, d.H - 10 - size.height()), size),
        QRect(QPoint(d.W - 5 - size.width(), d.H - 10 - size.height()), size),
        QRect(QPoint(5, 10), size),
        QRect(QPoint(d.W - 5 - size.width(), 10), size),
    };
    const auto covers = [&](const QRect& r) {
        const QRect margin = r.adjusted(-8, -8, 8, 8);
        for (int i = 0; i < n; ++i)
            if (margin.contains(d.Pos[size_t(Router.RoutePath.Objects(i)->ListIndex)]))
                return true;
        return false;
    };
    LegendPlace = corners[0];
    for (const QRect& corner : corners)
        if (!covers(corner)) {
            LegendPlace = corner;
            break;
        }
}

void TMapRenderer::DrawLegend()
{
    if (!Draw || !Draw->Painter.isActive())
        return;
    TDrawState& d = *Draw;
    d.ClearBrush();
    d.SetFont(8);
    const int h = d.TextHeight();
    for (qsizetype k = 0; k < LegendRows.size(); ++k) {
        const int y = LegendPlace.top() + int(k) * h;
        d.Text(LegendPlace.left(), y, LegendRows[k].first, Universe.Palette().MapColors().Legend1);
        d.Text(LegendPlace.left() + 55, y, LegendRows[k].second,
               Universe.Palette().MapColors().Legend2);
    }
}

void TMapRenderer::DrawSelection()
{
    const TIntRect& r = View.SelectionRect;
    if (!Draw || !Draw->Painter.isActive() || r.Left == NoSelection)
        return;
    TDrawState& d = *Draw;
    d.ClearBrush();
    d.SetPen(White, 1, Qt::DotLine);
    d.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    d.SetPen(White);
}

void TMapRenderer::DrawCharacters()
{
    if (!Options.ShowCharacters)
        return;
    QHash<const TSystem*, int> atSystem;
    for (const auto& line : Universe.CharacterLocations()) {
        const TCharacterLocation* c = line.Object;
        if (!c || !c->System || c->Hidden)
            continue;
        DrawCharacter(c->System, c->Name, ++atSystem[c->System]);
    }
}

void TMapRenderer::DrawCharacter(const TSystem* System, const QString& Name, int N)
{
    if (!Draw || !Draw->Painter.isActive() || !System)
        return;
    TDrawState& d = *Draw;
    const QPoint p = d.Pos[size_t(System->ListIndex)];
    const int x = p.x(), y = p.y();
    const int e = HalfRound(View.SystemDiameter) + 1;
    d.SetPen(Universe.Palette().MapColors().Character, 2);
    d.Ellipse(x - e - 4, y - e - 4, x + e + 4, y + e + 4);
    const int c = HalfRound(e + 4);
    d.Ellipse(x - c, y - c, x + c, y + c);
    d.Line(QPoint(x, y - e - 5), QPoint(x, y + e + 5));
    d.Line(QPoint(x - e - 5, y), QPoint(x + e + 5, y));
    d.FlushLines();
    d.SetPen(Universe.Palette().MapColors().Character);

    const QRect box = CharacterLabel(System, Name, N);
    d.Text(box.left(), box.top(), Name, Universe.Palette().MapColors().CharacterText);
    PlacedLabels.push_back({TLabelKind::CharacterName, Name, box});
}

void TMapRenderer::DrawIntel()
{
    if (!Draw || !Draw->Painter.isActive() || !Intel)
        return;
    TDrawState& d = *Draw;
    d.FlushLines();
    DrawIntelRings(
        d.Painter, *Intel,
        [&d](const TSystem* System, QPoint& At) {
            const auto i = size_t(System->ListIndex);
            if (i >= d.Pos.size() || !d.OnScreen[i])
                return false;
            At = d.Pos[i];
            return true;
        },
        MarkerHalf());
    // The rings set the painter's pen and brush behind the state's back.
    d.AppliedPenKey = ~quint64(0);
    d.AppliedBrushKey = ~quint64(0);
}

QRect TMapRenderer::CharacterLabel(const TSystem* System, const QString& Name, int N)
{
    TDrawState& d = *Draw;
    const QPoint p = d.Pos[size_t(System->ListIndex)];
    const int e = HalfRound(View.SystemDiameter) + 1;
    d.SetFont(std::max(10, 2 * e));
    const int tw = d.TextWidth(Name);
    const int th = d.TextHeight();
    return QRect(p.x() - tw, p.y() - th - e - 6 + th * (N - 1), tw, th);
}

void TMapRenderer::DrawBanner()
{
    if (!Draw || !Draw->Painter.isActive() || !Router.Unreachable)
        return;
    TDrawState& d = *Draw;
    d.ClearBrush();
    d.SetFont(10, true);
    const int tw = d.TextWidth(UnreachableText);
    const int x = int(RoundHalfEven(d.W / 2.0L - tw / 2.0L));
    d.Text(x + 1, d.H - 49, UnreachableText, Navy);
    d.Text(x, d.H - 50, UnreachableText, Red);
    d.SetFont(10);
}
