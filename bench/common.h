#pragma once
// Shared pieces of the benchmarks: where map.db is, a loaded universe with a
// scratch custom.db, memory figures, and the summary printed after the run.
#include "model/session.h"
#include "model/uGalaxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// A universe loaded from map.db with a custom.db of its own.
struct TUniverse {
    QTemporaryDir Dir;
    TUniverseSession Session;

    TSessionOptions Options() const
    {
        TSessionOptions options;
        options.MapPath = MapDbPath();
        options.CustomPath = Dir.filePath(QStringLiteral("custom.db"));
        options.ColorsPath = Dir.filePath(QStringLiteral("colors.cfg"));
        return options;
    }
    void Open()
    {
        if (!Session.Open(Options())) {
            std::fprintf(stderr, "loading the universe failed: %s\n", qPrintable(Session.Error));
            std::exit(2);
        }
    }
    TGalaxy& Galaxy() { return Session.Galaxy(); }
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

// Seconds per unit of work of each benchmark, as measured by its last run
// (the one Google Benchmark reports); the summary divides them.
inline std::map<std::string, double>& Measured()
{
    static std::map<std::string, double> table;
    return table;
}

inline double Get(const std::string& Name)
{
    auto it = Measured().find(Name);
    return it == Measured().end() ? 0.0 : it->second;
}

// Prints "label: ratio (goal ...: met/NOT met)"; Ratio is what the goal
// bounds, AtMost says whether it is an upper or a lower bound.
inline void PrintRatio(const char* Label, double Ratio, double Goal, bool AtMost)
{
    const bool met = AtMost ? Ratio <= Goal : Ratio >= Goal;
    std::printf("%-58s %10.2fx  (goal %s %gx: %s)\n", Label, Ratio, AtMost ? "<=" : ">=", Goal,
                met ? "met" : "NOT met");
}

} // namespace bench
