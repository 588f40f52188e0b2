#include "cliuniverse.h"

#include "library/functions.h"
#include "map/uGalaxy.h"

#include <QDir>
#include <QFile>

QString TakeHomeOption(QStringList& Args, bool* Ok)
{
    *Ok = true;
    const qsizetype i = Args.indexOf(QStringLiteral("--home"));
    if (i < 0)
        return ProgramFolder();
    if (i + 1 >= Args.size()) {
        *Ok = false;
        return {};
    }
    const QString home = Args[i + 1];
    Args.remove(i, 2);
    return home;
}

TSystem* ResolveSystem(TGalaxy& Galaxy, const QString& Text)
{
    if (TSystem* s = Galaxy.Universe().FindSystemByName(Text))
        return s;
    bool ok = false;
    const int id = Text.toInt(&ok);
    return ok && id >= FirstSystemID ? Galaxy.Universe().SystemByID(id) : nullptr;
}

bool TCliUniverse::Open(const QString& Home, TCliStreams io)
{
    const QDir dir(Home);
    TSessionOptions options;
    options.MapPath = dir.filePath(QStringLiteral("map.db"));
    options.CustomPath = dir.filePath(QStringLiteral("custom.db"));
    options.ReadOnly = true;
    // Commands never write to the folder: without a custom.db of the user's
    // there are no notes, groups or exclusions, so an empty one will do.
    if (!QFile::exists(options.CustomPath)) {
        options.ReadOnly = false;
        options.CustomPath = QDir(Scratch.path()).filePath(QStringLiteral("custom.db"));
    }
    if (!QFile::exists(options.MapPath)) {
        io.Err << "no universe database at " << options.MapPath
               << " (run ./run.sh or corvane-import-sde first)\n";
        return false;
    }
    if (!Session.Open(options)) {
        io.Err << Session.Error << "\n";
        return false;
    }
    return true;
}

std::optional<TSecurityPreference> ParsePreference(const QString& Text)
{
    if (Text == QLatin1String("shortest"))
        return TSecurityPreference::Shortest;
    if (Text == QLatin1String("high"))
        return TSecurityPreference::High;
    if (Text == QLatin1String("low"))
        return TSecurityPreference::Low;
    if (Text == QLatin1String("safest"))
        return TSecurityPreference::Safest;
    return std::nullopt;
}
