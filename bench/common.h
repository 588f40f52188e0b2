#pragma once
// Shared pieces of the benchmarks: where map.db is, a loaded universe with a
// scratch custom.db, memory figures, and the summary printed after the run.
#include "app/corvaneapp.h"
#include "map/galaxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>

namespace bench {

// CORVANE_MAP_DB, or map.db beside the executables (what ./run.sh builds).
inline QString MapDbPath()
{
    const QByteArray env = qgetenv("CORVANE_MAP_DB");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("map.db"));
}

// Exits with a message when the universe database is missing.
inline QString RequireMapDb()
{
    const QString path = MapDbPath();
    if (!QFile::exists(path)) {
        std::fprintf(stderr,
                     "no universe database at %s\n"
                     "build it with ./run.sh or set CORVANE_MAP_DB to an imported map.db\n",
                     qPrintable(path));
        std::exit(2);
    }
    return path;
}

// The start of every benchmark program: map.db must exist, and Google
// Benchmark takes its options.  False on options it does not know.
inline bool Initialize(int* argc, char** argv)
{
    RequireMapDb();
    benchmark::Initialize(argc, argv);
    return !benchmark::ReportUnrecognizedArguments(*argc, argv);
}

// A universe loaded from map.db with a custom.db of its own.
struct TUniverse {
    QTemporaryDir Dir;
    TCorvaneApp App;

    TAppOptions Options() const
    {
        TAppOptions options;
        options.MapPath = MapDbPath();
        options.CustomPath = Dir.filePath(QStringLiteral("custom.db"));
        options.ColorsPath = Dir.filePath(QStringLiteral("colors.cfg"));
        return options;
    }
    void Open()
    {
        if (!App.Open(Options())) {
            std::fprintf(stderr, "%s\n", qPrintable(App.Error()));
            std::exit(2);
        }
    }
    TGalaxy& Galaxy() { return App.Galaxy(); }
};

// A field of /proc/self/status in KiB (VmRSS, VmHWM), 0 when unreadable.
inline long StatusKiB(const char* Field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(Field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return 0;
}

using TClock = std::chrono::steady_clock;

inline double SecondsSince(TClock::time_point Start)
{
    return std::chrono::duration<double>(TClock::now() - Start).count();
}

inline double CpuSeconds(clockid_t Clock)
{
    timespec ts{};
    clock_gettime(Clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Wall time and CPU time together.  The machine is shared: other processes
// stretch the wall time of single-threaded work, its CPU time much less.
// Thread CPU time for work on this thread, process CPU time when threads
// of the model take part.
struct TStopwatch {
    explicit TStopwatch(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) : Clock(clock) {}
    clockid_t Clock;
    TClock::time_point WallStart = TClock::now();
    double CpuStart = CpuSeconds(Clock);
    double Wall() const { return SecondsSince(WallStart); }
    double Cpu() const { return CpuSeconds(Clock) - CpuStart; }
};

struct TFigure {
    double Wall = 0; // seconds per unit of work
    double Cpu = 0;
    void Add(const TStopwatch& Watch)
    {
        Wall += Watch.Wall();
        Cpu += Watch.Cpu();
    }
    TFigure Per(double Units) const { return {Wall / Units, Cpu / Units}; }
};

// Seconds per unit of work of each benchmark, as measured by its last run
// (the one Google Benchmark reports); the summary divides them.
inline std::map<std::string, TFigure>& Measured()
{
    static std::map<std::string, TFigure> table;
    return table;
}

inline void Record(const std::string& Name, const TStopwatch& Watch, double Units)
{
    Measured()[Name] = TFigure{Watch.Wall() / Units, Watch.Cpu() / Units};
}

inline bool Has(const std::string& Name)
{
    return Measured().count(Name) != 0;
}

inline TFigure Get(const std::string& Name)
{
    auto it = Measured().find(Name);
    return it == Measured().end() ? TFigure{} : it->second;
}

// Prints Numerator / Denominator in wall and CPU time and whether the goal
// holds for the one chosen by OnCpu; AtMost says whether the goal is an
// upper or a lower bound.
inline void PrintRatio(const char* Label, const TFigure& Numerator, const TFigure& Denominator,
                       double Goal, bool AtMost, bool OnCpu)
{
    const double wall = Numerator.Wall / Denominator.Wall;
    const double cpu = Numerator.Cpu / Denominator.Cpu;
    const double judged = OnCpu ? cpu : wall;
    const bool met = AtMost ? judged <= Goal : judged >= Goal;
    std::printf("%-56s wall %8.2fx  cpu %8.2fx  (goal %s %gx on %s: %s)\n", Label, wall, cpu,
                AtMost ? "<=" : ">=", Goal, OnCpu ? "cpu" : "wall", met ? "met" : "NOT met");
}

} // namespace bench
