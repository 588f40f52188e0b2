// A day of use in fast-forward on the real universe: log events of 20
// characters (each placing its character on the map, which redraws), route
// changes through the planner (each redrawing the map with the route), agent
// and station searches, and regions shown in the 3D scene (its model: the
// objects, their styles and the camera; no graphics system headless). The day
// runs in ten slices; the first is the warm-up. Time per event and resident
// memory of the second slice and of the last are compared.
//
// Answers are checked as the day goes: every character stands where its last
// event put it, a route between two systems has the same length every time,
// a search from one system gives the same rows every time. A wrong answer
// makes the program exit with 1; a goal missed does not.
//
// CORVANE_SOAK_SCALE (default 1) scales the day: 100,000 log events, 10,000
// route changes, 1,000 searches and 690 regions shown at 1. CORVANE_SOAK_SEED
// sets the random seed (printed).
#include "common.h"

#include "map/scene3d.h"
#include "model/recordsearch.h"
#include "tracking/charactertracker.h"

#include <QGuiApplication>

#include <map>
#include <random>
#include <vector>

namespace {

constexpr int Slices = 10;
constexpr int Characters = 20;

struct TSlice {
    bench::TFigure Events, Routes, Searches, Regions;
    int EventCount = 0, RouteCount = 0, SearchCount = 0, RegionCount = 0;
    long RssKiB = 0;
    double PerEvent() const // cpu seconds per unit of work of every kind together
    {
        const int units = EventCount + RouteCount + SearchCount + RegionCount;
        return units ? (Events.Cpu + Routes.Cpu + Searches.Cpu + Regions.Cpu) / units : 0;
    }
};

bool Wrong = false;

void Fail(const QString& Text)
{
    if (!Wrong)
        std::fprintf(stderr, "wrong answer: %s\n", qPrintable(Text));
    Wrong = true;
}

void PrintSlice(const char* Name, const TSlice& s)
{
    const auto ms = [](const bench::TFigure& f, int n) { return n ? f.Cpu / n * 1e3 : 0.0; };
    std::printf("%-6s log event %.3f ms, route change %.3f ms, search %.2f ms, region in 3D "
                "%.3f ms cpu; all kinds %.3f ms per unit; VmRSS %.1f MiB\n",
                Name, ms(s.Events, s.EventCount), ms(s.Routes, s.RouteCount),
                ms(s.Searches, s.SearchCount), ms(s.Regions, s.RegionCount), s.PerEvent() * 1e3,
                double(s.RssKiB) / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::RequireMapDb();
    bool ok = false;
    double scale = qEnvironmentVariable("CORVANE_SOAK_SCALE").toDouble(&ok);
    if (!ok || scale <= 0)
        scale = 1;
    const quint32 given = qEnvironmentVariable("CORVANE_SOAK_SEED").toUInt(&ok);
    const quint32 seed = ok ? given : 20261217;
    std::mt19937 random(seed);
    const auto below = [&random](int n) { return int(random() % uint32_t(n)); };

    bench::TUniverse universe;
    universe.Open();
    TGalaxy& g = universe.Galaxy();
    universe.App.MapSurface().CreateCanvas();
    const int index = g.Universe().Regions.IndexOf(QStringLiteral("The Forge"));
    g.View().ZoomToRegion(g.Universe().Regions.Objects(std::max(index, 0)));
    g.Options().Set(TMapOption::ShowCharacters, true);

    // Systems with gate jumps, where characters travel and routes go.
    std::vector<TSystem*> connected;
    for (const auto& line : g.Universe().Systems)
        if (!line.Object->Jumps.empty())
            connected.push_back(line.Object);
    std::vector<TRegion*> regions;
    for (const auto& line : g.Universe().Regions)
        if (!line.Object->Constellations.isEmpty())
            regions.push_back(line.Object);

    TCharacterTracker tracker(&g.CharacterSink(), [](const QString&) {});
    std::vector<QString> names;
    std::vector<TSystem*> at;
    for (int c = 0; c < Characters; ++c) {
        names.push_back(QStringLiteral("Pilot %1").arg(c + 1));
        at.push_back(connected[size_t(below(int(connected.size())))]);
    }
    // A few hubs for the searches, and fixed pairs for the route changes.
    std::vector<TSystem*> hubs;
    for (int i = 0; i < 8; ++i)
        hubs.push_back(connected[size_t(below(int(connected.size())))]);
    std::vector<std::pair<TSystem*, TSystem*>> pairs;
    for (int i = 0; i < 200; ++i)
        pairs.emplace_back(connected[size_t(below(int(connected.size())))],
                           connected[size_t(below(int(connected.size())))]);
    std::map<size_t, int> routeLengths;
    std::map<std::pair<int, size_t>, std::pair<size_t, int64_t>> searchAnswers;

    TAgentCriteria agentCriteria;
    agentCriteria.LevelOp = TCompareOp::Greater;
    agentCriteria.Level = 0;
    const TSearchStatement agentQuery = *AgentStatement(agentCriteria);
    TStationCriteria stationCriteria;
    for (const auto& line : g.Universe().Facilities)
        if (line.Object->Name == QLatin1String("Market"))
            stationCriteria.ServiceIDs << line.Object->ServiceID;
    const auto stationQuery = StationStatement(stationCriteria);

    TRegionScene scene(g);

    const int events = int(100000 * scale);
    const int routeEvery = 10, searchEvery = 100, regionEvery = 145;
    std::printf("soak: %d log events for %d characters, %d route changes, %d searches, %d regions "
                "in 3D (scale %g, seed %u; CORVANE_SOAK_SEED=%u repeats it)\n",
                events, Characters, events / routeEvery, events / searchEvery, events / regionEvery,
                scale, seed, seed);
    std::fflush(stdout);

    std::vector<TSlice> slices(Slices);
    for (int e = 0; e < events; ++e) {
        TSlice& slice = slices[size_t(std::min(Slices - 1, e * Slices / std::max(events, 1)))];
        // A log line of a character: one in ten a jump to a neighbour, the
        // others (docking, undocking, warps) in the same system.
        {
            const size_t c = size_t(below(Characters));
            const bool jump = below(10) == 0;
            if (jump)
                at[c] = at[c]->Jumps[below(int(at[c]->Jumps.size()))]->ToSystem;
            const bench::TStopwatch watch;
            tracker.OnCharacterEvent(jump ? TLogLineKind::StargateJump : TLogLineKind::Undocking,
                                     names[c], at[c]->Name, false);
            slice.Events.Add(watch);
            ++slice.EventCount;
            const TCharacterLocation* placed = g.Universe().CharacterLocations().ByName(names[c]);
            if (!placed || placed->System != at[c])
                Fail(QStringLiteral("%1 is not in %2").arg(names[c], at[c]->Name));
        }
        if (e % routeEvery == 0) {
            const size_t p = size_t(below(int(pairs.size())));
            const bench::TStopwatch watch;
            TRoute plan;
            plan.Add(pairs[p].first->Name, TRouteSystem{pairs[p].first, rkStart});
            plan.Add(pairs[p].second->Name, TRouteSystem{pairs[p].second, rkFinish});
            g.Plan().Load(plan);
            slice.Routes.Add(watch);
            ++slice.RouteCount;
            const int length = g.Planner().Unreachable() ? -1 : g.Planner().Route().Count();
            const auto [known, inserted] = routeLengths.emplace(p, length);
            if (!inserted && known->second != length)
                Fail(QStringLiteral("route %1 - %2: %3 systems, before %4")
                         .arg(pairs[p].first->Name, pairs[p].second->Name)
                         .arg(length)
                         .arg(known->second));
        }
        if (e % searchEvery == 0) {
            const int kind = below(2);
            const size_t h = size_t(below(int(hubs.size())));
            size_t rows = 0;
            int64_t jumps = 0;
            const bench::TStopwatch watch;
            if (kind == 0) {
                for (const TAgentRow& row :
                     SearchAgents(g.Universe(), g.Router(), agentQuery, hubs[h])) {
                    ++rows;
                    jumps += row.Jumps;
                }
            } else if (stationQuery) {
                for (const TStationRow& row :
                     SearchStations(g.Universe(), g.Router(), *stationQuery,
                                    stationCriteria.ServiceIDs, hubs[h])) {
                    ++rows;
                    jumps += row.Jumps;
                }
            }
            slice.Searches.Add(watch);
            ++slice.SearchCount;
            const auto [known, inserted] =
                searchAnswers.emplace(std::pair{kind, h}, std::pair{rows, jumps});
            if (!inserted && known->second != std::pair{rows, jumps})
                Fail(QStringLiteral("search %1 from %2 gave other rows").arg(kind).arg(h));
        }
        if (e % regionEvery == 0) {
            const bench::TStopwatch watch;
            TRegion* region = regions[size_t(below(int(regions.size())))];
            scene.ShowRegion(region, nullptr);
            for (int step = 0; step < 5; ++step)
                scene.Orbit(0, 2);
            benchmark::DoNotOptimize(scene.TakeChanges());
            slice.Regions.Add(watch);
            ++slice.RegionCount;
        }
        if (e + 1 == events || (e + 1) * Slices / events != e * Slices / events)
            slice.RssKiB = bench::StatusKiB("VmRSS");
    }

    std::printf("\n");
    for (int i = 0; i < Slices; ++i) {
        const std::string name = "slice " + std::to_string(i + 1);
        PrintSlice(name.c_str(), slices[size_t(i)]);
    }
    const TSlice& start = slices[1];
    const TSlice& end = slices[Slices - 1];
    const double rss = double(end.RssKiB) / double(std::max(start.RssKiB, 1L));
    const double time = (end.Events.Cpu / std::max(end.EventCount, 1)) /
                        std::max(start.Events.Cpu / std::max(start.EventCount, 1), 1e-12);
    const double routes = (end.Routes.Cpu / std::max(end.RouteCount, 1)) /
                          std::max(start.Routes.Cpu / std::max(start.RouteCount, 1), 1e-12);
    std::printf("\nsoak: RSS at the end / after warm-up %8.3fx  (goal <= 1.05x: %s)\n", rss,
                rss <= 1.05 ? "met" : "NOT met");
    std::printf("soak: time per event at the end / after warm-up, cpu %8.3fx  (goal <= 1.1x: %s)\n",
                time, time <= 1.1 ? "met" : "NOT met");
    std::printf("soak: time per route change at the end / after warm-up, cpu %8.3fx\n", routes);
    std::printf("soak: answers %s\n", Wrong ? "DIFFER" : "identical throughout");
    return Wrong ? 1 : 0;
}
