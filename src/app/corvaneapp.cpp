/*
 * Opens the two databases of a program folder, builds the galaxy model on them and waits for its
 * background loading, keeping the first-met failure as a kind and a text for the caller. The order
 * is OpenDatabases (Open chains all four), then CreateGalaxy, Load and WaitForLoad. CreateGalaxy
 * dereferences Store, so it needs a successful OpenDatabases first. Fail always returns false, so
 * each failing path ends in one return. Teardown runs in reverse: tracking, model, store, then the
 * connections. Character tracking starts on its own once the model exists.
 */
#include "app/corvaneapp.h"

#include "db/userstore.h"
#include "map/galaxy.h"
#include "model/colors.h"
#include "model/storenames.h"
#include "tracking/charactertracker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

// A read-only set leaves ColorsPath empty, so CreateGalaxy later keeps the colour table in a
// scratch file. Example: InFolder("/data", true) gives /data/map.db and /data/custom.db, with no
// colour path.
TAppOptions TAppOptions::InFolder(const QString& Folder, bool ReadOnly)
{
    const QDir dir(Folder);
    TAppOptions options;
    options.MapPath = dir.filePath(QStringLiteral("map.db"));
    options.CustomPath = dir.filePath(QStringLiteral("custom.db"));
    if (!ReadOnly)
        options.ColorsPath = dir.filePath(QStringLiteral("colors.cfg"));
    options.ReadOnly = ReadOnly;
    options.Folder = Folder;
    return options;
}

// Without a host the app logs to its own; CreateGalaxy compares against this pointer to decide
// whether model errors are collected in OwnHost.LogLines.
TCorvaneApp::TCorvaneApp(TGalaxyHost* Host, QObject* Parent)
    : QObject(Parent), GalaxyHost(Host ? Host : &OwnHost)
{}

TCorvaneApp::~TCorvaneApp()
{
    StopTracking(); // the monitors end before the model goes
    CloseGalaxy();  // waits for the loaders before the connections close
    // Store is built on a reference to *CustomDb, so it has to go before that connection.
    Store.reset();
    CustomDb.reset();
    MapDb.reset();
}

// A later call overwrites an earlier failure.
bool TCorvaneApp::Fail(TStartFailure Failure, const QString& Text)
{
    FFailure = Failure;
    FError = Text;
    return false;
}

// The temporary folder is made on first use, is shared by a scratch custom.db and colors.cfg, and
// lives as long as this object.
QString TCorvaneApp::ScratchPath(const QString& Name)
{
    if (!Scratch)
        Scratch = std::make_unique<QTemporaryDir>();
    return Scratch->filePath(Name);
}

bool TCorvaneApp::Open(const TAppOptions& Options)
{
    if (!OpenDatabases(Options))
        return false;
    CreateGalaxy();
    return Load() && WaitForLoad();
}

bool TCorvaneApp::OpenDatabases(const TAppOptions& Options)
{
    FOptions = Options;
    // One program per folder: a second one would overwrite the first one's
    // settings and layout at exit and race it for custom.db.
    TProgramLock::TResult lock = TProgramLock::TResult::Locked;
    // With LockFolder off or no folder, lock stays Locked, so neither the busy refusal nor the
    // unlockable log line can happen.
    if (Options.LockFolder && !Options.Folder.isEmpty()) {
        lock = Lock.Acquire(Options.Folder);
        if (lock == TProgramLock::TResult::Busy)
            return Fail(TStartFailure::FolderBusy, AlreadyRunningMessage(Options.Folder));
    }
    // map.db first; without it custom.db is not even looked at (nor created).
    QString error;
    // The same error and trouble are passed to both opens; starting at Other gives
    // FatalDatabaseMessage a defined case.
    TDbTrouble trouble = TDbTrouble::Other;
    MapDb = TDbConnection::Open(Options.MapPath, TDbKind::Map, &error, Options.ReadOnly, &trouble);
    QString customPath = Options.CustomPath;
    bool customReadOnly = Options.ReadOnly;
    // Nothing is written to a folder opened read-only: without a custom.db
    // of the user's there are no notes, groups or exclusions, so an empty
    // one will do.
    if (MapDb && Options.ReadOnly && !QFileInfo::exists(customPath)) {
        // The scratch copy is opened writable, since it starts empty and belongs to this run only.
        customPath = ScratchPath(QStringLiteral("custom.db"));
        customReadOnly = false;
    }
    if (MapDb)
        CustomDb =
            TDbConnection::Open(customPath, TDbKind::Custom, &error, customReadOnly, &trouble);
    if (!MapDb || !CustomDb) {
        // Read before the resets: a map failure names MapPath, a custom failure names customPath,
        // which may be the scratch path.
        const bool map = !MapDb;
        MapDb.reset();
        CustomDb.reset();
        Lock.Release(true); // the folder is left as it was found
        return Fail(map ? TStartFailure::MapDatabase : TStartFailure::CustomDatabase,
                    FatalDatabaseMessage(map, map ? Options.MapPath : customPath, error, trouble));
    }
    Store = std::make_unique<TUserStore>(*CustomDb);
    // A folder that cannot be locked is only logged; startup goes on.
    if (lock == TProgramLock::TResult::Unlockable)
        GalaxyHost->Log(QStringLiteral("program folder not locked against a second copy: %1")
                            .arg(Lock.Error()));
    // Only a writable start on a real folder is probed; the outcome lands in FFolderWritable and
    // FWarnings, never in a failure.
    if (!Options.ReadOnly && !Options.Folder.isEmpty())
        CheckFolderWritable();
    return true;
}

void TCorvaneApp::CheckFolderWritable()
{
    // Asked of the file system rather than of the permission bits: a
    // read-only mount, an ACL or a full disk all count.
    const QString folder = FOptions.Folder;
    QFile probe(QDir(folder).filePath(QStringLiteral(".corvane-write-check")));
    // A failed open skips the write; the probe file is removed either way.
    FFolderWritable = probe.open(QIODevice::WriteOnly) && probe.write("x", 1) == 1;
    probe.close();
    probe.remove();
    if (!FFolderWritable) {
        const QString shown = QDir::toNativeSeparators(folder);
        GalaxyHost->Log(QStringLiteral("program folder %1 is read-only").arg(shown));
        FWarnings << QStringLiteral("The program folder %1 cannot be written.\n\n"
                                    "Notes, settings and the window layout cannot be saved in "
                                    "this session. Make the folder writable, or set CORVANE_HOME "
                                    "to a writable folder that holds map.db.")
                         .arg(shown);
        return;
    }
    // The folder takes files but custom.db itself refuses writes: told now,
    // not at the first note that fails to be saved.
    const QString customPath = FOptions.CustomPath;
    // ENOENT is exempt, so a custom.db not made yet raises no warning; any other refusal does.
    if (::access(QFile::encodeName(customPath).constData(), W_OK) != 0 && errno != ENOENT) {
        GalaxyHost->Log(QStringLiteral("%1 is read-only").arg(customPath));
        FWarnings << QStringLiteral("%1 cannot be written.\n\nNotes, groups, routes and "
                                    "exclusions can be looked at, but changes to them cannot "
                                    "be saved in this session. Make the file writable and "
                                    "start Corvane again.")
                         .arg(QDir::toNativeSeparators(customPath));
    }
}

TGalaxy& TCorvaneApp::CreateGalaxy(TMapSurface* Surface)
{
    // Without a colour file the defaults are used and nothing is written
    // next to the databases: the table is kept in a file of its own.
    const QString colors = FOptions.ColorsPath.isEmpty() ? ScratchPath(QStringLiteral("colors.cfg"))
                                                         : FOptions.ColorsPath;
    // Without a surface given, the model draws on the app's own member surface.
    Model = std::make_unique<TGalaxy>(GalaxyHost, Surface ? Surface : &this->Surface, colors);
    if (GalaxyHost == &OwnHost)
        connect(Model.get(), &TGalaxy::ErrorReported, this,
                [this](const QString& Text) { OwnHost.LogLines << Text; });
    // Records the failure and re-emits it; WaitForLoad listens to this signal to leave its loop
    // early.
    connect(Model.get(), &TGalaxy::LoadFailed, this, [this](const QString& Text) {
        Fail(TStartFailure::Load, Text);
        Q_EMIT LoadFailed(Text);
    });
    Q_EMIT GalaxyCreated(Model.get());
    // Ignored lines are logged only for a real colors.cfg, not for the scratch table.
    if (!FOptions.ColorsPath.isEmpty())
        for (const QString& line : Model->Universe().Palette().Colors().IgnoredLines())
            GalaxyHost->Log(QStringLiteral("colors.cfg: line ignored: %1").arg(line));
    // The universe gets its connection and store here, so Load must follow CreateGalaxy.
    Model->Universe().MapConnection = MapDb.get();
    Model->Universe().UserStore = Store.get();
    Store->SetNamer(UniverseNamer(Model->Universe()));
    return *Model;
}

bool TCorvaneApp::Load()
{
    QElapsedTimer timer;
    timer.start();
    // An exception from Reload or LoadThresholds becomes a Load failure, and FSynchronousMs is
    // then left as it was.
    try {
        Model->Reload();
        Model->Universe().LoadThresholds();
    } catch (const std::exception& e) {
        return Fail(
            TStartFailure::Load,
            QStringLiteral("loading the universe failed: %1").arg(QString::fromUtf8(e.what())));
    }
    FSynchronousMs = timer.elapsed();
    return true;
}

bool TCorvaneApp::WaitForLoad()
{
    QElapsedTimer timer;
    timer.start();
    // The wait is skipped when loading is done or a failure is already recorded, for example a
    // LoadFailed emitted during Reload. The loop ends on completion, on LoadFailed, or after
    // TimeoutMs.
    if (!Model->Universe().Loader().LoadComplete && FFailure == TStartFailure::None) {
        QEventLoop loop;
        connect(Model.get(), &TGalaxy::LoadCompleted, &loop, &QEventLoop::quit);
        connect(this, &TCorvaneApp::LoadFailed, &loop, [&loop] { loop.exit(1); });
        QTimer::singleShot(FOptions.TimeoutMs, &loop, [&loop] { loop.exit(1); });
        loop.exec();
    }
    // Example: 120 ms in Load and 380 ms waiting give FTotalMs of 500.
    FTotalMs = FSynchronousMs + timer.elapsed();
    // A recorded failure wins over a timeout, so a load that failed is not reported as late.
    if (FFailure != TStartFailure::None)
        return false;
    if (!Model->Universe().Loader().LoadComplete)
        return Fail(TStartFailure::Timeout,
                    QStringLiteral("the background loading did not finish in time"));
    return true;
}

TCharacterTracker& TCorvaneApp::StartTracking(int ScanLimitDays)
{
    // The tracker feeds the model's character sink and logs through the host.
    Characters = std::make_unique<TCharacterTracker>(
        &Model->CharacterSink(), [this](const QString& Line) { GalaxyHost->Log(Line); });
    Characters->ScanLimitDays = ScanLimitDays;
    // A first start follows the logs found on the machine.
    Characters->LoadFiles(FOptions.Folder,
                          FOptions.Folder.isEmpty() ? QString() : QDir::homePath());
    return *Characters;
}

void TCorvaneApp::StopTracking()
{
    Characters.reset();
}

void TCorvaneApp::CloseGalaxy()
{
    Model.reset();
}

QString FatalDatabaseMessage(bool MapDatabase, const QString& Path, const QString& Error,
                             TDbTrouble Trouble)
{
    const QString shown = QDir::toNativeSeparators(Path);
    // A missing map.db gets build advice whatever the trouble reported.
    if (MapDatabase && !QFileInfo::exists(Path))
        return QStringLiteral("fatal: unable to open map database\n\n"
                              "%1 does not exist.\n"
                              "Build it from the game's static data with scripts/setup.sh, "
                              "or set CORVANE_HOME to the folder that holds it.")
            .arg(shown);
    const QString head =
        MapDatabase
            ? QStringLiteral("fatal: unable to open map database\n\n%1: %2\n").arg(shown, Error)
            : QStringLiteral("fatal: unable to open custom database\n\n%1: %2\n").arg(shown, Error);
    // Nothing is wrong with the file itself in the first three cases: the
    // advice must not lead anyone to move it aside.
    const QString unharmed =
        MapDatabase ? QString()
                    : QStringLiteral(" Your notes, groups, routes and exclusions are still in it.");
    switch (Trouble) {
    case TDbTrouble::DiskFull:
        return head +
               QStringLiteral("The disk that holds it is full. Free some space, then start "
                              "Corvane again.") +
               unharmed;
    case TDbTrouble::ReadOnly:
        return head +
               QStringLiteral("The file or its folder cannot be written. Make both "
                              "writable, then start Corvane again.") +
               unharmed;
    case TDbTrouble::InUse:
        return head +
               QStringLiteral("Another program holds the file locked. Close it (a "
                              "database browser, a backup), then start Corvane again.") +
               unharmed;
    case TDbTrouble::DiskError:
        return head + QStringLiteral("The disk reported an error. Check the disk, and copy the "
                                     "file to a safe place before anything else.");
    case TDbTrouble::Damaged:
    case TDbTrouble::Other: break;
    }
    // Damaged and Other fall through to here: map.db is rebuilt; custom.db gets keep-a-copy advice
    // for Other and restore-or-move-aside advice for Damaged.
    if (MapDatabase)
        return head + QStringLiteral("Build it again with scripts/setup.sh (move the damaged file "
                                     "aside first).");
    if (Trouble == TDbTrouble::Other)
        return head + QStringLiteral("It holds your notes, groups, routes and exclusions: keep a "
                                     "copy of it before trying anything else.");
    return head + QStringLiteral("It holds your notes, groups, routes and exclusions. Restore it "
                                 "from a copy, or move it aside to start with an empty one.");
}

QString AlreadyRunningMessage(const QString& Folder)
{
    return QStringLiteral("Corvane is already running on the program folder %1.\n\n"
                          "Switch to the Corvane window that is open, or close it before "
                          "starting Corvane again.")
        .arg(QDir::toNativeSeparators(Folder));
}
