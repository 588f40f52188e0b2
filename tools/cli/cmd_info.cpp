// corvane-cli info: the universe summary and the load times.
#include "cliuniverse.h"
#include "map/galaxy.h"

#include <QRegularExpression>

int RunInfo(const QStringList& Args, TCliStreams io)
{
    QStringList args = Args;
    bool ok = false;
    const QString home = TakeHomeOption(args, &ok);
    if (!ok || !args.isEmpty()) {
        io.Err << "usage: corvane-cli info [--home DIR]\n";
        return 2;
    }
    TCliUniverse universe;
    if (!universe.Open(home, io))
        return 1;
    TGalaxy& g = universe.App.Galaxy();
    io.Out << "universe: " << home << "\n";
    io.Out << "systems: " << g.Universe().SystemCount << "\n";
    io.Out << "jumps: " << g.Universe().Loader().JumpCount.load() << "\n";
    io.Out << "regions: " << g.Universe().Regions.Count() << "\n";
    io.Out << "constellations: " << g.Universe().Constellations.Count() << "\n";
    io.Out << "stations: " << (g.Universe().Stations ? g.Universe().Stations->Count() : 0) << "\n";
    io.Out << "agents: " << (g.Universe().Agents ? g.Universe().Agents->Count() : 0) << "\n";
    // Rows of map.db the load could not use (ids out of range, coordinates
    // that are no numbers): a universe with holes answers other questions.
    for (const QString& line : universe.App.Host().LogLines)
        if (line.contains(QLatin1String(" skipped: ")))
            io.Out << "left out: " << line.trimmed() << "\n";
    io.Out << "load times:\n";
    static const QRegularExpression timed(QStringLiteral("took "));
    for (const QString& line : universe.App.Host().LogLines)
        if (line.contains(timed))
            io.Out << "  " << line.trimmed() << "\n";
    io.Out << "  synchronous load: " << universe.App.SynchronousMs() << " ms\n";
    io.Out << "  with stations, agents and jumps: " << universe.App.TotalMs() << " ms\n";
    return 0;
}
