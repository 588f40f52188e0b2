#include "cliuniverse.h"

#include "library/functions.h"
#include "map/galaxy.h"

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

bool ResolveSystems(TGalaxy& Galaxy, const QStringList& Names, QList<TSystem*>& Out, TCliStreams io)
{
    for (const QString& name : Names) {
        TSystem* s = ResolveSystem(Galaxy, name);
        if (!s) {
            io.Err << "unknown system: " << name << "\n";
            return false;
        }
        Out << s;
    }
    return true;
}

bool TCliUniverse::Open(const QString& Home, TCliStreams io)
{
    // Commands never write to the folder.
    if (!App.Open(TAppOptions::InFolder(Home, true))) {
        io.Err << App.Error() << "\n";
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
