#pragma once
// Loads the universe's records: the synchronous steps that read map.db and
// custom.db and show the map, then two background threads (loaders.h) for
// the stations, agents and jumps, whose results are linked into the records
// on the main thread.  Also reloads the user's groups and route thresholds.
#include "model/galaxyhost.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

class TUniverse;
class TSystem;
class TStation;
class TAgent;
class TStationLoader;
class TJumpLoader;

class TUniverseLoader : public QObject {
    Q_OBJECT
public:
    // Host receives status texts and log lines (may be null).
    TUniverseLoader(TUniverse& Universe, TGalaxyHost* Host, QObject* Parent = nullptr);
    ~TUniverseLoader() override; // sets Closing and waits for the loaders to end

    TUniverse& Universe() const { return Records; }
    TGalaxyHost* Host() const { return HostWindow; }

    // Frees every record and loads them again; the loaders then finish in
    // the background (LoadCompleted or LoadFailed).
    void Reload();
    // The synchronous steps, then starts both loaders.
    void LoadUniverse();
    // Every system's threshold from the exclusions in custom.db; a file that
    // cannot be read leaves them as they were.
    void LoadThresholds();
    // The system groups and station groups as custom.db holds them now;
    // groups gone from the file leave the systems and stations too.
    void ReloadGroups();
    void ReloadOfficeGroups();

    // --- background loading ---
    // Set to end the loaders early (the program is closing).
    std::atomic<bool> Closing{false};
    std::atomic<int32_t> JumpCount{0};
    bool JumpsLoaded = false;
    bool StationsLoaded = false;
    bool LoadComplete = false;
    // Waits (without blocking the main thread) until both loaders ended.
    void WaitForLoaders();
    // Builds the path graph from the attached jumps; run by the jump loader
    // on its own thread.  False when Stop said so first.
    using TGraphBuilder = std::function<bool(const std::function<bool()>& Stop)>;
    void SetPathGraphBuilder(TGraphBuilder Builder) { PathGraphBuilder = std::move(Builder); }
    // Reports a loader's error: logged, then LoadFailed.
    void LoaderFailed(const QString& Loader, const QString& Error);

Q_SIGNALS:
    // Reload started (before the records are cleared).
    void LoadStarted();
    // Both loaders have finished: searches, routes and jumps are available.
    void LoadCompleted();
    // A background loader stopped on an error; the load will not complete.
    void LoadFailed(const QString& Error);

private:
    // The steps of LoadUniverse, in their order.
    void LoadGroups();
    void LoadOfficeGroups();
    void LoadFactions();
    void LoadCorporations();
    void LoadDivisions();
    void LoadFacilities();
    void LoadOperations();
    void LoadImplants();
    void LoadRegions();
    void LoadConstellations();
    void LoadSystems();
    void LoadStationOffices();
    void TimedStep(const QString& Status, const QString& LogFormat,
                   void (TUniverseLoader::*Step)());

    // The loaders and their main-thread hand-overs.
    void StartStationLoader();
    void StartJumpLoader();
    void ApplyAgentNotes(const std::vector<std::tuple<int32_t, QString, bool>>& Notes);
    void AttachJumps(const std::vector<std::pair<TSystem*, TSystem*>>& Jumps);
    void StationsDone();
    void JumpsDone();
    void ShowJumpProgress();
    bool BuildPathGraph(const std::function<bool()>& Stop);
    void FinishLoad();
    friend class TStationLoader;
    friend class TJumpLoader;

    TUniverse& Records;
    TGalaxyHost* HostWindow;
    TGraphBuilder PathGraphBuilder;
    std::unique_ptr<TStationLoader> StationLoader;
    std::unique_ptr<TJumpLoader> JumpLoader;
};
