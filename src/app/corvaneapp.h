#pragma once
// The application object: the program folder's lock, the two databases, the
// user store, the universe model (TGalaxy) and the character tracker, made,
// loaded and closed in one order by every program: the desktop program, the
// command-line tool, the benchmarks and the tests.  The start-up failures it
// reports are one text for all of them (see Error).
//
// Programs without windows call Open, which runs every step and waits for the
// background loaders.  The desktop program calls the steps one by one and
// builds its windows between them:
//   OpenDatabases -> CreateGalaxy -> Load -> (loaders report through the
//   galaxy's signals) -> StartTracking ... StopTracking -> CloseGalaxy.
#include "db/connection.h"
#include "library/programlock.h"
#include "map/mapview.h"
#include "model/galaxyhost.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TCharacterTracker;
class TGalaxy;
class TUserStore;

// A host for programs without windows: keeps the log lines (the errors the
// galaxy reports among them) for the caller to print.
class THeadlessHost : public TGalaxyHost {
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

// The files of a start-up.  The first three fields keep their order: callers
// write {map, custom, colours}.
struct TAppOptions {
    QString MapPath;    // map.db
    QString CustomPath; // custom.db; created when missing unless ReadOnly
    QString ColorsPath; // colors.cfg; empty = defaults, no file written
    // Nothing is written: the databases are opened read-only, and a missing
    // custom.db is replaced by an empty one in a temporary folder.
    bool ReadOnly = false;
    int TimeoutMs = 120000; // how long Open waits for the background loaders
    // The program folder: locked against a second program (when LockFolder),
    // checked for writes (unless ReadOnly), and where the tracker keeps its
    // files.  Empty: none of that.
    QString Folder = {};
    bool LockFolder = false;

    // map.db, custom.db and colors.cfg in Folder (no colors.cfg when ReadOnly).
    static TAppOptions InFolder(const QString& Folder, bool ReadOnly = false);
};

// What stopped a start-up.
enum class TStartFailure {
    None,
    FolderBusy,     // another program holds the program folder
    MapDatabase,    // map.db missing, damaged, or unreadable
    CustomDatabase, // custom.db cannot be opened or created
    Load,           // a load step failed
    Timeout         // the background loaders did not finish in time
};

// The message when map.db (MapDatabase) or custom.db at Path cannot be
// opened: the fatal line, then the file, the reason (Error) and what to do
// about that kind of Trouble.
QString FatalDatabaseMessage(bool MapDatabase, const QString& Path, const QString& Error,
                             TDbTrouble Trouble = TDbTrouble::Damaged);

// The message when another program holds the program folder Folder.
QString AlreadyRunningMessage(const QString& Folder);

class TCorvaneApp : public QObject {
    Q_OBJECT
public:
    // Host receives what the galaxy and the start-up report (not owned, it
    // outlives the application object); without one, the application keeps
    // the lines itself (LogLines).
    explicit TCorvaneApp(TGalaxyHost* Host = nullptr, QObject* Parent = nullptr);
    ~TCorvaneApp() override; // stops tracking, waits for the loaders, closes the databases

    // Every step, on a surface of its own, waiting for the loaders (running
    // a local event loop so that their hand-overs reach this thread).  False
    // with Failure and Error set when a step fails or the loaders do not
    // finish within Options.TimeoutMs.
    bool Open(const TAppOptions& Options);

    // --- the steps ---
    // Takes the folder's lock, then opens map.db and, only when that worked,
    // custom.db.  On failure nothing is left behind: the lock is let go and a
    // lock file this call made is removed.
    bool OpenDatabases(const TAppOptions& Options);
    // Makes the galaxy on Surface (null: the application's own fixed surface)
    // and hands it the map database and the user store.  GalaxyCreated is
    // emitted before anything is loaded.
    TGalaxy& CreateGalaxy(TMapSurface* Surface = nullptr);
    // Starts the load: the synchronous steps run now, the loaders go on in
    // the background and end with the galaxy's LoadCompleted, or with
    // LoadFailed (here).  False with Error set when a synchronous step fails.
    bool Load();
    // Runs a local event loop until the loaders are done.  False with Error
    // set on a loader failure or after TimeoutMs.
    bool WaitForLoad();
    // The tracker on the galaxy's character sink, with the folder's client
    // folder lists read; its monitors are started by the caller.
    TCharacterTracker& StartTracking(int ScanLimitDays);
    // Stops the tracker's monitors and deletes it (its lists are not saved).
    void StopTracking();
    // Deletes the galaxy, waiting for its loaders.
    void CloseGalaxy();

    // --- what the start-up found ---
    TStartFailure Failure() const { return FFailure; }
    // What every front end shows when a step failed (empty when none did).
    const QString& Error() const { return FError; }
    bool DatabasesOpen() const { return MapDb && CustomDb; }
    bool FolderLocked() const { return Lock.Held(); }
    // Whether the program folder takes new files (true when not checked).
    bool FolderWritable() const { return FFolderWritable; }
    // What the user is told once but the program goes on: a read-only
    // folder, a read-only custom.db.
    const QStringList& Warnings() const { return FWarnings; }
    const TAppOptions& Options() const { return FOptions; }
    qint64 SynchronousMs() const { return FSynchronousMs; } // Load, until the loaders start
    qint64 TotalMs() const { return FTotalMs; }             // until both loaders finished

    // --- the parts ---
    TGalaxy& Galaxy() { return *Model; }
    bool HasGalaxy() const { return Model != nullptr; }
    TDbConnection& Map() { return *MapDb; }
    TDbConnection& Custom() { return *CustomDb; }
    TUserStore& UserStore() { return *Store; }
    TCharacterTracker* Tracker() { return Characters.get(); } // null when not tracking
    THeadlessHost& Host() { return OwnHost; }
    TFixedSurface& MapSurface() { return Surface; }

Q_SIGNALS:
    void GalaxyCreated(TGalaxy* Galaxy);
    // A background loader failed; Text as Error() tells it.
    void LoadFailed(const QString& Text);

private:
    bool Fail(TStartFailure Failure, const QString& Text);
    QString ScratchPath(const QString& Name);
    void CheckFolderWritable();

    THeadlessHost OwnHost;
    TGalaxyHost* GalaxyHost;
    TFixedSurface Surface;
    TAppOptions FOptions;
    TProgramLock Lock;
    // Made only when needed: an empty custom.db, a colour table not kept.
    std::unique_ptr<QTemporaryDir> Scratch;
    // Declared in the order they are made: destroyed the other way round.
    std::unique_ptr<TDbConnection> MapDb;
    std::unique_ptr<TDbConnection> CustomDb;
    std::unique_ptr<TUserStore> Store;
    std::unique_ptr<TGalaxy> Model;
    std::unique_ptr<TCharacterTracker> Characters;
    TStartFailure FFailure = TStartFailure::None;
    QString FError;
    QStringList FWarnings;
    bool FFolderWritable = true;
    qint64 FSynchronousMs = 0;
    qint64 FTotalMs = 0;
};
