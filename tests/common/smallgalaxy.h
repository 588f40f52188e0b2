#pragma once
// A universe built in memory for routing tests: systems with a security
// status, linked by two-way jumps, with the path graph built as the jump
// loader builds it.
#include "dijkstra/dijkstra.h"
#include "map/galaxy.h"
#include "recordinghost.h"

#include <QTemporaryDir>

struct TSmallGalaxy {
    QTemporaryDir Dir;
    TRecordingHost Host;
    TFixedSurface Surface;
    TGalaxy Galaxy{&Host, &Surface, Dir.filePath("colors.cfg")};
    TRegion* Region = nullptr;

    explicit TSmallGalaxy(int capacity = 64)
    {
        Host.Attach(Galaxy);
        Galaxy.Universe().SystemsByID.assign(size_t(capacity), nullptr);
        Galaxy.Universe().Dims = TDims{0, 1, 0, 1, 0, 1};
        Region = Galaxy.Universe().AddRegion(10000001, "R", 0);
        TConstellation* c = Galaxy.Universe().AddConstellation(20000001, "C");
        c->Region = Region;
        Region->Constellations.append(c);
    }
    TSystem* Add(const QString& name, double security = 1.0)
    {
        return Galaxy.Universe().AddSystem(FirstSystemID + Galaxy.Universe().SystemCount, name, 1,
                                           1, -1, security, 20000001, 10000001, 0, 0, 0);
    }
    TSystem* operator[](const char* name) const
    {
        return Galaxy.Universe().FindSystemByName(QString::fromLatin1(name));
    }
    void Link(TSystem* a, TSystem* b)
    {
        a->AddJump(b);
        b->AddJump(a);
    }
    // Builds the graph and lets searches run.
    void Finish()
    {
        Galaxy.Router().BuildPathGraph([] { return false; });
        Galaxy.Router().PathFinder->Busy = false;
    }
    QStringList Path() const
    {
        QStringList names;
        for (const auto& line : Galaxy.Router().FoundPath)
            names << line.Object->Name;
        return names;
    }
};
