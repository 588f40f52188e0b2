// Drawing the 2D map of the real universe at 1024 x 768 against a bare
// QPainter loop that draws the same points, lines, ellipses and texts (names
// in the map's sizes, each with its shadow), and
// the cost of a hot-tracking mouse move.
#include "common.h"

#include "library/functions.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

#include <vector>

namespace {

TGalaxy* G = nullptr;
TFixedSurface* Surface = nullptr;

struct TScenario {
    const char* Name;
    void (*Set)();
};

// The same picture as primitives: what the reference loop draws.
struct TPrimitives {
    struct TLine {
        QLine Line;
        QColor Color;
    };
    struct TMark {
        QPoint Centre;
        int Radius; // 0: a single pixel
        QColor Color;
    };
    struct TText {
        QPoint Baseline;
        QString Text;
        QColor Color;
        int PixelSize;
        bool Shadow; // a black copy under its bottom right first, as names have
    };
    QColor Background;
    std::vector<TLine> Lines;
    std::vector<TMark> Marks;
    std::vector<TText> Texts;
};

void ResetWithJumps()
{
    G->Options().Set(TMapOption::NameMode, int(TNameMode::Smart));
    G->View().ResetView();
}

void RegionWithNames()
{
    G->Options().Set(TMapOption::NameMode, int(TNameMode::Smart));
    TRegion* region = nullptr;
    const int index = G->Universe().Regions.IndexOf(QStringLiteral("The Forge"));
    region = index >= 0 ? G->Universe().Regions.Objects(index) : G->Universe().Regions.Objects(0);
    G->View().ZoomToRegion(region);
}

void AlwaysShowNames()
{
    G->Options().Set(TMapOption::NameMode, int(TNameMode::Always));
    G->View().ResetView();
}

const TScenario Scenarios[] = {
    {"reset view, jumps", &ResetWithJumps},
    {"region zoomed, smart names", &RegionWithNames},
    {"reset view, always show names", &AlwaysShowNames},
};

QColor Colour(TColor c)
{
    return ToQColor(c);
}

int Pixels(int Points)
{
    return std::max(1, int(RoundHalfEven(Points * 96.0L / 72.0L)));
}

// Collects what the view shows: jumps from each visible system, a marker and
// (when named) a name per visible system, and the legend's zoom line.
TPrimitives Collect()
{
    TPrimitives p;
    const TMapColors& c = G->Universe().Palette().MapColors();
    p.Background = Colour(c.Galaxy);
    G->View().UpdateZoomPercent();
    G->View().NoteSystemDrawn();
    const int d = G->View().SystemDiameter;
    const int e = d <= 1 ? 1 : int(RoundHalfEven(d / 2.0L)) + 1;
    int inView = 0;
    for (const auto& line : G->Universe().Systems)
        inView += G->View().IsSystemVisible(line.Object);
    // As the map names systems: smart names once the markers are large or
    // few systems are in view, at least 7 points.
    const bool named = G->Options().Values().AlwaysShowNames ||
                       (G->Options().Values().SmartNames && (d / 2.0 > 1.5 || inView <= 250));
    const int textPixels = Pixels(std::max(7, 2 * e));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(textPixels);
    const int ascent = QFontMetrics(font).ascent();
    for (const auto& line : G->Universe().Systems) {
        const TSystem* s = line.Object;
        if (!G->View().IsSystemVisible(s))
            continue;
        const QPoint from(G->View().ScreenX(s->MapX), G->View().ScreenY(s->MapY));
        for (const auto& jump : s->Jumps) {
            const TSystem* q = jump->ToSystem;
            const TColor color = s->Region != q->Region                 ? c.RegionJump
                                 : s->Constellation == q->Constellation ? c.SysJump
                                                                        : c.ConstJump;
            p.Lines.push_back(
                {QLine(from, QPoint(G->View().ScreenX(q->MapX), G->View().ScreenY(q->MapY))),
                 Colour(color)});
        }
    }
    for (const auto& line : G->Universe().Systems) {
        const TSystem* s = line.Object;
        if (!G->View().IsSystemVisible(s))
            continue;
        const QPoint at(G->View().ScreenX(s->MapX), G->View().ScreenY(s->MapY));
        p.Marks.push_back({at, d <= 1 ? 0 : e, Colour(s->Region->Color)});
        if (named)
            p.Texts.push_back(
                {at + QPoint(e, e + ascent), s->Name, Colour(s->Region->Color), textPixels, true});
    }
    p.Texts.push_back(
        {QPoint(5, 700), QStringLiteral("zoom:"), Colour(c.Legend1), Pixels(8), false});
    p.Texts.push_back(
        {QPoint(60, 700), QStringLiteral("100%"), Colour(c.Legend2), Pixels(8), false});
    return p;
}

// What a plain Qt program would write: set the pen and brush for every
// primitive and draw it.
void DrawBare(QImage& Image, const TPrimitives& p)
{
    QPainter painter(&Image);
    painter.fillRect(Image.rect(), p.Background);
    for (const auto& l : p.Lines) {
        painter.setPen(l.Color);
        painter.drawLine(l.Line);
    }
    for (const auto& m : p.Marks) {
        painter.setPen(m.Color);
        if (m.Radius == 0) {
            painter.drawPoint(m.Centre);
        } else {
            painter.setBrush(m.Color);
            painter.drawEllipse(m.Centre, m.Radius, m.Radius);
        }
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    for (const auto& t : p.Texts) {
        if (font.pixelSize() != t.PixelSize) {
            font.setPixelSize(t.PixelSize);
            painter.setFont(font);
        }
        if (t.Shadow) {
            painter.setPen(Qt::black);
            painter.drawText(t.Baseline + QPoint(1, 1), t.Text);
        }
        painter.setPen(t.Color);
        painter.drawText(t.Baseline, t.Text);
    }
}

std::string Key(const char* Kind, int Scenario)
{
    return std::string(Kind) + "/" + std::to_string(Scenario);
}

// Redraw and the bare loop in turn, so that a change of the machine's load
// falls on both alike.
void BM_RedrawAndBareInTurn(benchmark::State& state)
{
    const int scenario = int(state.range(0));
    Scenarios[scenario].Set();
    const TPrimitives primitives = Collect();
    QImage bare(Surface->W, Surface->H, QImage::Format_RGB32);
    bench::TFigure model, reference;
    for (auto _ : state) {
        const bench::TStopwatch modelWatch;
        G->Redraw();
        model.Add(modelWatch);
        const bench::TStopwatch bareWatch;
        DrawBare(bare, primitives);
        reference.Add(bareWatch);
    }
    const double n = double(state.iterations());
    bench::Measured()[Key("redraw", scenario)] = model.Per(n);
    bench::Measured()[Key("bare", scenario)] = reference.Per(n);
    state.counters["redraw_ms"] = model.Cpu / n * 1e3;
    state.counters["bare_ms"] = reference.Cpu / n * 1e3;
    state.counters["lines"] = double(primitives.Lines.size());
    state.counters["marks"] = double(primitives.Marks.size());
    state.counters["texts"] = double(primitives.Texts.size());
    state.SetLabel(Scenarios[scenario].Name);
}

// Two systems of the zoomed region on the surface, for the mouse to move between.
std::vector<QPoint> HotTrackTargets()
{
    RegionWithNames();
    G->Options().Set(TMapOption::HotTrackSystems, true);
    std::vector<QPoint> hits;
    for (const auto& line : G->Universe().Systems) {
        if (G->View().IsSystemVisible(line.Object))
            hits.emplace_back(G->View().ScreenX(line.Object->MapX),
                              G->View().ScreenY(line.Object->MapY));
        if (hits.size() == 2)
            break;
    }
    return hits;
}

// Hot tracking: the mouse moves between two systems of a zoomed region, each
// move painting the hot ring over the kept picture of the static layers.
void BM_HotTrackMove(benchmark::State& state)
{
    const std::vector<QPoint> hits = HotTrackTargets();
    if (hits.size() < 2) {
        state.SkipWithError("no two systems on the surface");
        return;
    }
    const int paints = G->Renderer().StaticPaints();
    const bench::TStopwatch watch;
    size_t k = 0;
    for (auto _ : state) {
        const QPoint p = hits[k++ % 2];
        G->Input().MapMouseMove(Qt::NoButton, Qt::NoModifier, p.x(), p.y());
    }
    bench::Record("hot_move", watch, double(state.iterations()));
    state.counters["cpu_ms_per_move"] = bench::Get("hot_move").Cpu * 1e3;
    state.counters["static_paints"] = G->Renderer().StaticPaints() - paints;
}

// A hot-tracking move and a whole redraw of the same view in turn: the ratio
// judged, as a change of the machine's load falls on both alike.
void BM_HotTrackMoveAndRedrawInTurn(benchmark::State& state)
{
    const std::vector<QPoint> hits = HotTrackTargets();
    if (hits.size() < 2) {
        state.SkipWithError("no two systems on the surface");
        return;
    }
    bench::TFigure move, redraw;
    size_t k = 0;
    for (auto _ : state) {
        const QPoint p = hits[k++ % 2];
        const bench::TStopwatch moveWatch;
        G->Input().MapMouseMove(Qt::NoButton, Qt::NoModifier, p.x(), p.y());
        move.Add(moveWatch);
        const bench::TStopwatch redrawWatch;
        G->Redraw();
        redraw.Add(redrawWatch);
    }
    const double n = double(state.iterations());
    bench::Measured()["hot_move_in_turn"] = move.Per(n);
    bench::Measured()["redraw_in_turn"] = redraw.Per(n);
    state.counters["move_over_redraw"] = move.Cpu / redraw.Cpu;
}

void PrintSummary()
{
    std::printf("\n");
    for (int i = 0; i < int(std::size(Scenarios)); ++i) {
        if (!bench::Has(Key("redraw", i)))
            continue;
        std::printf("%s: Redraw %.2f ms, bare loop %.2f ms cpu\n", Scenarios[i].Name,
                    bench::Get(Key("redraw", i)).Cpu * 1e3, bench::Get(Key("bare", i)).Cpu * 1e3);
        const std::string label =
            std::string("Redraw / bare QPainter loop (") + Scenarios[i].Name + ")";
        bench::PrintRatio(label.c_str(), bench::Get(Key("redraw", i)), bench::Get(Key("bare", i)),
                          1.5, true, true);
    }
    if (bench::Has("hot_move") && bench::Has(Key("redraw", 1)))
        std::printf("hot-tracking mouse move over a system (region zoomed): %.2f ms cpu, %.2fx its "
                    "redraw\n",
                    bench::Get("hot_move").Cpu * 1e3,
                    bench::Get("hot_move").Cpu / bench::Get(Key("redraw", 1)).Cpu);
    if (bench::Has("hot_move_in_turn"))
        bench::PrintRatio("hot-tracking mouse move / its redraw, in turn (region zoomed)",
                          bench::Get("hot_move_in_turn"), bench::Get("redraw_in_turn"), 0.2, true,
                          true);
}

} // namespace

BENCHMARK(BM_RedrawAndBareInTurn)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HotTrackMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HotTrackMoveAndRedrawInTurn)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!bench::Initialize(&argc, argv))
        return 1;

    bench::TUniverse universe;
    universe.Open();
    G = &universe.Galaxy();
    Surface = &universe.App.MapSurface();
    Surface->CreateCanvas();
    std::printf("universe: %d systems; surface %d x %d; font %s\n", G->Universe().SystemCount,
                Surface->W, Surface->H,
                QFontDatabase::hasFamily(QStringLiteral("Tahoma")) ? "Tahoma" : "DejaVu Sans");

    // CORVANE_BENCH_PNG=<file>.png keeps a picture of the reset view, and
    // <file>-region.png one of the zoomed region.
    const QString png = qEnvironmentVariable("CORVANE_BENCH_PNG");
    if (!png.isEmpty()) {
        ResetWithJumps();
        const bool reset = Surface->Buffer.save(png);
        RegionWithNames();
        QString region = png;
        region.insert(region.lastIndexOf(QLatin1Char('.')) < 0
                          ? region.size()
                          : region.lastIndexOf(QLatin1Char('.')),
                      QStringLiteral("-region"));
        if (!reset || !Surface->Buffer.save(region))
            std::fprintf(stderr, "could not write %s\n", qPrintable(png));
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
