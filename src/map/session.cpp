/*
 * Opens the map and custom databases, builds the galaxy on a windowless fixed-size surface, and
 * loads it. Open runs the synchronous reload, then spins a local event loop until both background
 * loaders report completion, report failure, or the timeout passes. The accessors dereference
 * members that only a successful Open fills.
 */
#include "map/session.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "map/uGalaxy.h"
#include "model/storenames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// With no host given, the session's own host is used, and Open routes the galaxy's reported errors
// into its log lines.
TUniverseSession::TUniverseSession(TGalaxyHost* Host) : GalaxyHost(Host ? Host : &OwnHost)
{}

TUniverseSession::~TUniverseSession()
{
    Model.reset(); // waits for the loaders before the connections close
}

bool TUniverseSession::Open(const TSessionOptions& Options)
{
    // Error doubles as the out-parameter for the connection's message, which is then wrapped with
    // the path.
    MapDb = TDbConnection::Open(Options.MapPath, TDbKind::Map, &Error, Options.ReadOnly);
    if (!MapDb) {
        Error = QStringLiteral("unable to open map database %1: %2").arg(Options.MapPath, Error);
        return false;
    }
    CustomDb = TDbConnection::Open(Options.CustomPath, TDbKind::Custom, &Error, Options.ReadOnly);
    if (!CustomDb) {
        Error =
            QStringLiteral("unable to open custom database %1: %2").arg(Options.CustomPath, Error);
        return false;
    }
    Store = std::make_unique<TUserStore>(*CustomDb);
    // Without a colour file the defaults are used and nothing is written
    // next to the databases: the table is kept in a file of its own.
    QString colors = Options.ColorsPath;
    if (colors.isEmpty()) {
        ScratchColors =
            QDir::temp().filePath(QStringLiteral("corvane-colors-%1.cfg").arg(quintptr(this)));
        colors = ScratchColors;
    }
    Model = std::make_unique<TGalaxy>(GalaxyHost, &Surface, colors);
    if (GalaxyHost == &OwnHost)
        QObject::connect(Model.get(), &TGalaxy::ErrorReported,
                         [this](const QString& Text) { OwnHost.LogLines << Text; });
    GalaxyCreated(*Model);
    // The galaxy creates the colour file when it is missing, so the scratch copy is deleted once
    // it has been built.
    if (!ScratchColors.isEmpty())
        QFile::remove(ScratchColors);
    Model->Universe().MapConnection = MapDb.get();
    Model->Universe().UserStore = Store.get();
    Store->SetNamer(UniverseNamer(Model->Universe()));

    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    // Connected before Reload; if loading finishes synchronously, LoadComplete is already true and
    // the loop is never entered.
    QObject::connect(Model.get(), &TGalaxy::LoadCompleted, &loop, &QEventLoop::quit);
    try {
        Model->Reload();
        Model->Universe().LoadThresholds();
    } catch (const std::exception& e) {
        Error = QStringLiteral("loading the universe failed: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    SynchronousMs = timer.elapsed();
    if (!Model->Universe().LoadComplete) {
        // Timeout and failure exit with 1, completion quits with 0; the LoadComplete check below
        // decides either way.
        QTimer::singleShot(Options.TimeoutMs, &loop, [&loop] { loop.exit(1); });
        QObject::connect(Model.get(), &TGalaxy::LoadFailed, &loop,
                         [this, &loop](const QString& error) {
                             Error = error;
                             loop.exit(1);
                         });
        loop.exec();
    }
    TotalMs = timer.elapsed();
    if (!Model->Universe().LoadComplete) {
        // Error is still empty only on timeout, because a LoadFailed signal would have set it.
        if (Error.isEmpty())
            Error = QStringLiteral("the background loading did not finish in time");
        return false;
    }
    return true;
}
