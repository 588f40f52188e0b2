#include "model/loaders.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "dijkstra/dijkstra.h"
#include "library/errors.h"
#include "model/universe.h"

#include <QDir>
#include <QPointer>

#include <memory>
#include <tuple>
#include <vector>

// Records a loader made and has not handed to the galaxy yet: freed here
// when the hand-over does not happen (closing, an error).
template <class T>
struct TPending {
    std::vector<T*> Records;
    TPending() = default;
    TPending(const TPending&) = delete;
    TPending& operator=(const TPending&) = delete;
    ~TPending() { qDeleteAll(Records); }
};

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

bool TLoaderThread::Stopping() const
{
    return Galaxy->Closing.load() || FHandOver.Stopping();
}

void TLoaderThread::Stop()
{
    FHandOver.Stop();
}

bool TLoaderThread::RunOnMainThread(std::function<void()> Work)
{
    return FHandOver.Run(Galaxy, std::move(Work));
}

template <class T>
bool TLoaderThread::HandOver(TPending<T>& Pending, void (TUniverse::*Publish)(std::vector<T*>))
{
    TUniverse* universe = Galaxy;
    return RunOnMainThread([universe, &Pending, Publish] {
        std::vector<T*> records;
        records.swap(Pending.Records);
        (universe->*Publish)(std::move(records));
    });
}

void TLoaderThread::PostToMainThread(std::function<void()> Work)
{
    QMetaObject::invokeMethod(Galaxy, std::move(Work), Qt::QueuedConnection);
}

void TStationLoader::run()
{
    try {
        auto map = Galaxy->MapConnection->OpenAnother();
        auto custom = Galaxy->UserStore->Another();
        if (!map)
            throw ECorvaneError("unable to open the map database");

        TPending<TStation> stations;
        {
            TQuery q(*map,
                     QStringLiteral(
                         "SELECT StationID, StationName, OperationID, CorporationID, SolarSystemID "
                         "from stations"));
            q.Open();
            while (!Stopping() && q.Next()) {
                const int32_t systemId = q.Int(4);
                if (systemId <= 30000000)
                    continue;
                auto* station = new TStation(Galaxy);
                station->Name = q.Text(1);
                station->StationID = q.Int(0);
                station->Corporation = Galaxy->CorporationByID(q.Int(3));
                if (!station->Corporation)
                    station->Corporation = Galaxy->CorporationByID(-1);
                station->System = Galaxy->SystemByID(systemId);
                station->Operation = Galaxy->OperationByID(q.Int(2));
                stations.Records.push_back(station);
            }
        }
        if (!HandOver(stations, &TUniverse::PublishStations))
            return;

        TPending<TAgent> agents;
        {
            TQuery q(*map, QString::fromLatin1(AgentsJoinSql));
            q.Open();
            while (!Stopping() && q.Next()) {
                auto* agent = new TAgent;
                agent->Name = q.Text(0);
                agent->AgentID = q.Int(1);
                agent->Quality = q.Int(2);
                agent->Level = q.Int(3);
                agent->StationID = q.Int(4);
                agent->CorporationID = q.Int(5);
                agent->DivisionID = q.Int(6);
                agent->Station = Galaxy->StationByID(agent->StationID);
                agent->SystemID = q.Int(7);
                agent->System = Galaxy->FoundSystem(agent->SystemID);
                agent->Division = Galaxy->DivisionByID(agent->DivisionID);
                agent->Corporation = Galaxy->CorporationByID(agent->CorporationID);
                agents.Records.push_back(agent);
            }
        }
        if (!HandOver(agents, &TUniverse::PublishAgents))
            return;

        std::vector<std::tuple<int32_t, QString, bool>> notes;
        for (const TUserAgentNote& row : custom->AgentNotes())
            notes.emplace_back(row.AgentID, row.Note, row.MyAgent);
        RunOnMainThread([this, &notes] {
            Galaxy->ApplyAgentNotes(notes);
            Galaxy->StationsDone();
        });
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        PostToMainThread([galaxy = QPointer<TUniverse>(Galaxy), error] {
            if (galaxy)
                galaxy->LoaderFailed(QStringLiteral("station loader"), error);
        });
    }
}

void TJumpLoader::run()
{
    try {
        Galaxy->JumpCount = 0;
        PostToMainThread([g = Galaxy] { g->ShowJumpProgress(); });

        std::vector<std::pair<TSystem*, TSystem*>> jumps;
        qint64 skipped = 0; // jumps from or to a system that is not loaded
        {
            auto map = Galaxy->MapConnection->OpenAnother();
            if (!map)
                throw ECorvaneError("unable to open the map database");
            TQuery q(*map, QStringLiteral("select fromSolarSystemID, toSolarSystemID from jumps"));
            q.Open();
            while (!Stopping() && q.Next()) {
                TSystem* from = Galaxy->FoundSystem(q.Int(0));
                TSystem* to = from ? Galaxy->FoundSystem(q.Int(1)) : nullptr;
                if (!to) {
                    ++skipped;
                    continue;
                }
                jumps.emplace_back(from, to);
                if (++Galaxy->JumpCount % 100 == 0)
                    PostToMainThread([g = Galaxy] { g->ShowJumpProgress(); });
            }
        }
        if (Stopping())
            return;
        if (!RunOnMainThread([this, &jumps, skipped] {
                Galaxy->AttachJumps(jumps);
                if (skipped && Galaxy->Host())
                    Galaxy->Host()->Log(
                        QStringLiteral("%1: %2 skipped: a solar system that is not loaded")
                            .arg(QDir::toNativeSeparators(Galaxy->MapConnection->Path()),
                                 skipped == 1 ? QStringLiteral("1 jump")
                                              : QStringLiteral("%1 jumps").arg(skipped)));
            }))
            return;

        // The graph is not read before the path engine stops being busy, so
        // it is built here; the systems' jump lists no longer change.
        if (!Galaxy->BuildPathGraph([this] { return Stopping(); }))
            return;
        RunOnMainThread([this] { Galaxy->JumpsDone(); });
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        PostToMainThread([galaxy = QPointer<TUniverse>(Galaxy), error] {
            if (galaxy)
                galaxy->LoaderFailed(QStringLiteral("jump loader"), error);
        });
    }
}
