// The 3D region map on the real universe, drawn by OpenGL (run it under
// xvfb-run for Mesa's software renderer): the first showing of the largest
// region and of an average one, a return to a region already shown, and
// frames per second while the camera orbits the largest region with names
// on, and off for reference.  A showing is timed until its first frame has been drawn.
#include "common.h"

#include "forms/region3d/region3dwindow.h"
#include "map/scene3d.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <Qt3DLogic/QFrameAction>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

TGalaxy* G = nullptr;
TRegion3dForm* Form = nullptr;
Qt3DLogic::QFrameAction* Frames = nullptr;
int FrameCount = 0;
TRegion *Largest = nullptr, *Average = nullptr, *Other = nullptr;

// Lets events through until Count more frames have been drawn, waiting
// for them as the program's event loop does: a loop that polls would add
// its own CPU time to every frame's.
void WaitFrames(int Count)
{
    const int until = FrameCount + Count;
    if (FrameCount >= until)
        return;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(Frames, &Qt3DLogic::QFrameAction::triggered, &loop, [&] {
        if (FrameCount >= until)
            loop.quit();
    });
    limit.start(30000);
    loop.exec();
}

// Showing Region: the main thread's work (the scene and its Qt 3D
// objects), in wall and thread CPU time, and the wall time until two frames
// later.  Form shows Other before, so that Region is not the one shown.
struct TShowing {
    double Work = 0, WorkCpu = 0, UntilDrawn = 0;
};
TShowing TimeShowing(TRegion* Region)
{
    Form->ShowRegion(Other, nullptr);
    WaitFrames(2);
    TShowing t;
    bench::TStopwatch watch;
    Form->ShowRegion(Region, nullptr);
    t.Work = watch.Wall();
    t.WorkCpu = watch.Cpu();
    WaitFrames(2);
    t.UntilDrawn = watch.Wall();
    return t;
}

void Showings(benchmark::State& State, TRegion* Region, const std::string& Name)
{
    TShowing sum;
    double n = 0;
    for (auto _ : State) {
        const TShowing t = TimeShowing(Region);
        State.SetIterationTime(t.Work);
        sum.Work += t.Work;
        sum.WorkCpu += t.WorkCpu;
        sum.UntilDrawn += t.UntilDrawn;
        ++n;
    }
    State.counters["until_drawn_ms"] = sum.UntilDrawn / n * 1000;
    bench::Measured()[Name] = bench::TFigure{sum.Work / n, sum.WorkCpu / n};
    bench::Measured()[Name + "_drawn"] = bench::TFigure{sum.UntilDrawn / n, sum.UntilDrawn / n};
}

void BM_FirstShowing(benchmark::State& State, TRegion** Region, const char* Name)
{
    Showings(State, *Region, Name);
}

void BM_Return(benchmark::State& State)
{
    Showings(State, Largest, "return");
}

// The camera orbits the largest region for 3 s, names on or (the reference
// that tells what the names cost) off.
void BM_Orbit(benchmark::State& State, bool Names, const std::string& Name)
{
    if (Form->Controls().btnDrawNames->isChecked() != Names)
        Form->Controls().btnDrawNames->click();
    Form->ShowRegion(Largest, nullptr);
    WaitFrames(3);
    double fps = 0, cpuPerFrame = 0;
    for (auto _ : State) {
        const int start = FrameCount;
        bench::TStopwatch watch(CLOCK_PROCESS_CPUTIME_ID);
        while (watch.Wall() < 3) {
            Form->Scene()->Orbit(0, 2);
            Form->SyncView();
            WaitFrames(1);
        }
        const int frames = std::max(1, FrameCount - start);
        fps = frames / watch.Wall();
        cpuPerFrame = watch.Cpu() / frames;
        State.SetIterationTime(watch.Wall());
    }
    State.counters["fps"] = fps;
    // The whole process's CPU time (every thread, the software renderer's
    // included) per frame: what a frame costs, whatever else the machine does.
    State.counters["process_cpu_ms_per_frame"] = cpuPerFrame * 1000;
    bench::Measured()[Name] = bench::TFigure{1 / fps, cpuPerFrame};
    if (!Names)
        Form->Controls().btnDrawNames->click();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A run filtered to some benchmarks measures only those, not the memory.
    bool filtered = false;
    for (int i = 1; i < argc; ++i)
        filtered = filtered || QByteArray(argv[i]).startsWith("--benchmark_filter");
    if (!bench::Initialize(&argc, argv))
        return 1;
    bench::TUniverse universe;
    universe.Open();
    G = &universe.App.Galaxy();

    std::vector<TRegion*> regions;
    for (const auto& line : G->Universe().Regions)
        regions.push_back(line.Object);
    std::sort(regions.begin(), regions.end(),
              [](TRegion* a, TRegion* b) { return a->Systems.size() > b->Systems.size(); });
    Largest = regions.front();
    Average = regions[regions.size() / 2];
    Other = regions.back();

    TRegion3dForm form;
    Form = &form;
    // The anti-aliasing mode as in corvane.cfg ("2x" when not given).
    if (const QByteArray mode = qgetenv("CORVANE_ANTIALIASING"); !mode.isEmpty())
        form.SetAntiAliasing(QString::fromLatin1(mode));
    form.SetGalaxy(G);
    form.resize(1024, 768);
    form.show();
    if (!form.HasView()) {
        std::fprintf(stderr, "no OpenGL: run under xvfb-run\n");
        return 2;
    }
    Frames = new Qt3DLogic::QFrameAction();
    QObject::connect(Frames, &Qt3DLogic::QFrameAction::triggered, [] { ++FrameCount; });
    form.AddViewComponent(Frames);
    form.ShowRegion(Other, nullptr);
    WaitFrames(5);

    std::printf("largest region %s: %lld systems; average %s: %lld systems\n",
                qPrintable(Largest->Name), qint64(Largest->Systems.size()),
                qPrintable(Average->Name), qint64(Average->Systems.size()));
    benchmark::RegisterBenchmark("BM_FirstShowing/largest", BM_FirstShowing, &Largest, "largest")
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FirstShowing/average", BM_FirstShowing, &Average, "average")
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Return/largest", BM_Return)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Orbit/largest_names_on", BM_Orbit, true, "orbit")
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Orbit/largest_names_off", BM_Orbit, false, "orbit_no_names")
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    if (filtered) {
        form.SetGalaxy(nullptr);
        return 0;
    }
    // Every region shown once: what the kept objects cost in memory.
    const long before = bench::StatusKiB("VmRSS");
    for (TRegion* r : regions)
        form.ShowRegion(r, nullptr);
    WaitFrames(2);
    const long after = bench::StatusKiB("VmRSS");

    std::printf("\nsummary\n");
    bench::PrintRatio("return to the largest region / its first showing", bench::Get("return"),
                      bench::Get("largest"), 0.10, true, true);
    std::printf("main-thread work, wall: largest %.1f ms, average %.1f ms, return %.1f ms\n",
                bench::Get("largest").Wall * 1000, bench::Get("average").Wall * 1000,
                bench::Get("return").Wall * 1000);
    std::printf("until two frames drawn: largest %.0f ms, average %.0f ms, return %.0f ms\n",
                bench::Get("largest_drawn").Wall * 1000, bench::Get("average_drawn").Wall * 1000,
                bench::Get("return_drawn").Wall * 1000);
    std::printf("orbiting the largest region, names on: %.1f frames per second, "
                "%.0f ms process CPU a frame (anti-aliasing %s)\n",
                1 / bench::Get("orbit").Wall, bench::Get("orbit").Cpu * 1000,
                qPrintable(form.GetAntiAliasing()));
    std::printf("orbiting the largest region, names off: %.1f frames per second, "
                "%.0f ms process CPU a frame\n",
                1 / bench::Get("orbit_no_names").Wall, bench::Get("orbit_no_names").Cpu * 1000);
    std::printf("memory: VmRSS %ld MiB before showing every region, %ld MiB after (%ld objects)\n",
                before / 1024, after / 1024, long(form.Scene()->Objects().size()));
    form.SetGalaxy(nullptr);
    return 0;
}
