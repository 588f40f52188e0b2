/*
 * Runs the background loads of stations, agents and stargate jumps, each worker on its own
 * database connections, handing finished record lists to the universe on the main thread. Workers
 * test Stopping between rows, and a false result from RunOnMainThread or HandOver ends the run
 * with no further step. Stations are published before agents are read, so an agent's StationByID
 * lookup can find them; the jump loader attaches jumps before it builds the path graph. Exceptions
 * become a queued LoaderFailed call, guarded by QPointer in case the loader is gone by then.
 */
#include "model/loaders.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "dijkstra/dijkstra.h"
#include "library/errors.h"
#include "model/universe.h"
#include "model/universeloader.h"

#include <QDir>
#include <QPointer>

#include <memory>
#include <tuple>
#include <vector>

// The comma list with WHERE conditions forms inner joins, so an agent lacking a corporation,
// division, station or system row is left out; column positions match the indices read in
// TStationLoader::run.
const char* const AgentsJoinSql =
    "SELECT AG.AgentName, AG.AgentID, AG.Quality, AG.Level, AG.StationID, "
    "CORP.corporationID, DIV.divisionID, SOL.SolarSystemID , STAT.stationName\n"
    "FROM agents              AG\n"
    "    ,corporations        CORP\n"
    "    ,divisions           DIV\n"
    "    ,stations            STAT\n"
    "    ,solarsystems        SOL\n"
    "WHERE CORP.CorporationID = AG.CorporationID\n"
    "AND   DIV.DivisionID     = AG.DivisionID\n"
    "AND   STAT.StationID     = AG.StationID\n"
    "AND   SOL.SolarSystemID  = STAT.SolarSystemID";

// Coordinate extents cover only ids below FirstWormholeSystemID, while the id, luminosity and
// count figures cover the whole id range; rows whose coordinates, security or luminosity are not
// numbers within 1e308 are left out.
const char* const SystemExtentsSql =
    "select min(case when solarSystemID < 31000000 then X end), "
    "max(case when solarSystemID < 31000000 then X end), "
    "min(case when solarSystemID < 31000000 then Y end), "
    "max(case when solarSystemID < 31000000 then Y end), "
    "min(case when solarSystemID < 31000000 then Z end), "
    "max(case when solarSystemID < 31000000 then Z end), "
    "max(solarSystemId), min(luminosity), max(luminosity), min(solarSystemId), count(*) "
    "from solarSystems where solarSystemID between 30000001 and 32999999"
    " and typeof(X) in ('integer', 'real') and abs(X) <= 1.0e308"
    " and typeof(Y) in ('integer', 'real') and abs(Y) <= 1.0e308"
    " and typeof(Z) in ('integer', 'real') and abs(Z) <= 1.0e308"
    " and typeof(security) in ('integer', 'real') and abs(security) <= 1.0e308"
    " and typeof(luminosity) in ('integer', 'real') and abs(luminosity) <= 1.0e308";
// The ids written out above.
static_assert(FirstWormholeSystemID == 31000000 && FirstSystemID == 30000001 &&
              LastSystemID == 32999999);

TLoaderThread::TLoaderThread(TUniverseLoader* Owner) : Loader(Owner), Universe(Owner->Universe())
{}

bool TLoaderThread::Stopping() const
{
    // True once the loader is closing or this thread's hand-over has been stopped.
    return Loader->Closing.load() || FHandOver.Stopping();
}

void TLoaderThread::Stop()
{
    FHandOver.Stop();
}

bool TLoaderThread::RunOnMainThread(std::function<void()> Work)
{
    return FHandOver.Run(Loader, std::move(Work));
}

template <class T>
bool TLoaderThread::HandOver(std::vector<std::unique_ptr<T>>& Records,
                             void (TUniverse::*Publish)(std::vector<std::unique_ptr<T>>))
{
    TUniverse* universe = &Universe;
    // Records is captured by reference and moved into Publish when the work runs on the main
    // thread.
    return RunOnMainThread(
        [universe, &Records, Publish] { (universe->*Publish)(std::move(Records)); });
}

void TLoaderThread::PostToMainThread(std::function<void()> Work)
{
    // Queued, so this returns at once and Work runs later in the loader's thread, with no result
    // to check.
    QMetaObject::invokeMethod(Loader, std::move(Work), Qt::QueuedConnection);
}

void TStationLoader::run()
{
    try {
        auto map = Universe.MapConnection->OpenAnother();
        auto custom = Universe.UserStore->Another();
        if (!map)
            throw ECorvaneError("unable to open the map database");

        std::vector<std::unique_ptr<TStation>> stations;
        {
            TRowReader q(*map, QStringLiteral("SELECT StationID, StationName, OperationID, "
                                              "CorporationID, SolarSystemID from stations"));
            while (!Stopping() && q.Next()) {
                const int32_t systemId = q.Int(4);
                // Ids at or below 30000000 lie below FirstSystemID, so such stations are skipped.
                if (systemId <= 30000000)
                    continue;
                auto station = std::make_unique<TStation>(&Universe);
                station->Name = q.Text(1);
                station->StationID = q.Int(0);
                station->Corporation = Universe.CorporationByID(q.Int(3));
                // An unknown corporation id falls back to the entry for id -1.
                if (!station->Corporation)
                    station->Corporation = Universe.CorporationByID(-1);
                station->System = Universe.SystemByID(systemId);
                station->Operation = Universe.OperationByID(q.Int(2));
                stations.push_back(std::move(station));
            }
        }
        // Publishing stations here, before the agent query, is what lets StationByID below find
        // them.
        if (!HandOver(stations, &TUniverse::PublishStations))
            return;

        std::vector<std::unique_ptr<TAgent>> agents;
        {
            TRowReader q(*map, QString::fromLatin1(AgentsJoinSql));
            while (!Stopping() && q.Next()) {
                auto agent = std::make_unique<TAgent>();
                agent->Name = q.Text(0);
                agent->AgentID = q.Int(1);
                agent->Quality = q.Int(2);
                agent->Level = q.Int(3);
                agent->StationID = q.Int(4);
                agent->CorporationID = q.Int(5);
                agent->DivisionID = q.Int(6);
                agent->Station = Universe.StationByID(agent->StationID);
                agent->SystemID = q.Int(7);
                agent->System = Universe.FoundSystem(agent->SystemID);
                agent->Division = Universe.DivisionByID(agent->DivisionID);
                agent->Corporation = Universe.CorporationByID(agent->CorporationID);
                agents.push_back(std::move(agent));
            }
        }
        if (!HandOver(agents, &TUniverse::PublishAgents))
            return;

        std::vector<std::tuple<int32_t, QString, bool>> notes;
        for (const TUserAgentNote& row : custom->AgentNotes())
            notes.emplace_back(row.AgentID, row.Note, row.MyAgent);
        // Notes are copied out of the user store on this thread; applying them and StationsDone
        // then run together on the main thread.
        RunOnMainThread([this, &notes] {
            Loader->ApplyAgentNotes(notes);
            Loader->StationsDone();
        });
    } catch (const std::exception& e) {
        // Copied before posting because the exception no longer exists when the queued call runs.
        const QString error = QString::fromUtf8(e.what());
        PostToMainThread([loader = QPointer<TUniverseLoader>(Loader), error] {
            if (loader)
                loader->LoaderFailed(QStringLiteral("station loader"), error);
        });
    }
}

void TJumpLoader::run()
{
    try {
        // Progress is shown before the first row, then refreshed every 100 kept jumps rather than
        // every row.
        Loader->JumpCount = 0;
        PostToMainThread([loader = Loader] { loader->ShowJumpProgress(); });

        std::vector<std::pair<TSystem*, TSystem*>> jumps;
        qint64 skipped = 0; // jumps from or to a system that is not loaded
        {
            auto map = Universe.MapConnection->OpenAnother();
            if (!map)
                throw ECorvaneError("unable to open the map database");
            TRowReader q(*map,
                         QStringLiteral("select fromSolarSystemID, toSolarSystemID from jumps"));
            while (!Stopping() && q.Next()) {
                TSystem* from = Universe.FoundSystem(q.Int(0));
                // The second lookup is made only when the first end was found; a jump missing
                // either end is counted in skipped.
                TSystem* to = from ? Universe.FoundSystem(q.Int(1)) : nullptr;
                if (!to) {
                    ++skipped;
                    continue;
                }
                jumps.emplace_back(from, to);
                if (++Loader->JumpCount % 100 == 0)
                    PostToMainThread([loader = Loader] { loader->ShowJumpProgress(); });
            }
        }
        // A stop while reading discards the partial list instead of attaching it.
        if (Stopping())
            return;
        if (!RunOnMainThread([this, &jumps, skipped] {
                Loader->AttachJumps(jumps);
                // Logged only when a host exists; the wording picks singular or plural from the
                // count.
                if (skipped && Loader->Host())
                    Loader->Host()->Log(
                        QStringLiteral("%1: %2 skipped: a solar system that is not loaded")
                            .arg(QDir::toNativeSeparators(Universe.MapConnection->Path()),
                                 skipped == 1 ? QStringLiteral("1 jump")
                                              : QStringLiteral("%1 jumps").arg(skipped)));
            }))
            return;

        // The graph is not read before the path engine stops being busy, so
        // it is built here; the systems' jump lists no longer change.
        if (!Loader->BuildPathGraph([this] { return Stopping(); }))
            return;
        // Reached only when BuildPathGraph, which polls Stopping, finished the graph.
        RunOnMainThread([this] { Loader->JumpsDone(); });
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        PostToMainThread([loader = QPointer<TUniverseLoader>(Loader), error] {
            if (loader)
                loader->LoaderFailed(QStringLiteral("jump loader"), error);
        });
    }
}
