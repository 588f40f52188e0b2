#pragma once
// A universe loaded without windows: the command-line tools, the benchmarks
// and the integration tests open the two databases of a program folder, load
// the model and wait for both background loaders, running a local event loop
// so that the loaders' hand-overs reach this thread.
#include "map/mapview.h"
#include "model/galaxyhost.h"

#include <QImage>
#include <QStringList>

#include <memory>

class TDbConnection;
class TGalaxy;
class TUserStore;

// The session's own host: keeps the log lines, the errors the galaxy
// reports among them, for the caller to print.
class TSessionHost : public TGalaxyHost {
public:
    void SetStatusText(const QString&, bool) override {}
    void Log(const QString& Text) override { LogLines << Text; }

    QStringList LogLines; // oldest first
};

// A surface of a fixed size without a window.  Without a canvas only the
// projection works; CreateCanvas gives it a back buffer the map is drawn into
// (drawing text needs a QGuiApplication).
class TFixedSurface : public TMapSurface {
public:
    TFixedSurface(int w = 1024, int h = 768) : W(w), H(h) {}
    int ClientWidth() const override { return W; }
    int ClientHeight() const override { return H; }
    QImage* Canvas() override { return Buffer.isNull() ? nullptr : &Buffer; }
    void CreateCanvas() { Buffer = QImage(W, H, QImage::Format_RGB32); }
    int W, H;
    QImage Buffer;
};

struct TSessionOptions {
    QString MapPath;    // map.db
    QString CustomPath; // custom.db; created when missing unless ReadOnly
    QString ColorsPath; // colors.cfg; empty = defaults, no file written
    bool ReadOnly = false;
    int TimeoutMs = 120000;
};

class TUniverseSession {
public:
    // Host receives what the galaxy reports instead of the session's own
    // host (then Host() stays empty); not owned, it outlives the session.
    explicit TUniverseSession(TGalaxyHost* Host = nullptr);
    virtual ~TUniverseSession();

    // Opens the databases and loads everything, waiting for both loaders.
    // False with Error set when a database cannot be opened, a load step
    // fails, or the loaders do not finish in time.
    bool Open(const TSessionOptions& Options);

    TGalaxy& Galaxy() { return *Model; }
    TSessionHost& Host() { return OwnHost; }
    TFixedSurface& MapSurface() { return Surface; }
    TDbConnection& Map() { return *MapDb; }
    TDbConnection& Custom() { return *CustomDb; }
    TUserStore& UserStore() { return *Store; }
    QString Error;
    qint64 SynchronousMs = 0; // Reload, until the loaders start
    qint64 TotalMs = 0;       // until both loaders finished

protected:
    // Called once the galaxy exists, before anything is loaded into it.
    virtual void GalaxyCreated(TGalaxy&) {}

private:
    TSessionHost OwnHost;
    TGalaxyHost* GalaxyHost;
    TFixedSurface Surface;
    std::unique_ptr<TDbConnection> MapDb;
    std::unique_ptr<TDbConnection> CustomDb;
    std::unique_ptr<TUserStore> Store;
    std::unique_ptr<TGalaxy> Model;
    QString ScratchColors;
};
