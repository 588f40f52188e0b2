/*
 * Reads and writes the wormhole service settings of [online] and starts one size-capped fetch of
 * its list through the HTTP worker.
 */
#include "net/wormholeservice.h"

#include "library/functions.h"
#include "library/inifile.h"

#include <algorithm>

namespace {

const QString OnlineSection = QStringLiteral("online");

} // namespace

TWormholeSettings ReadWormholeSettings(const TIniFile& Ini)
{
    const TWormholeSettings defaults;
    TWormholeSettings settings;
    // Trimmed; an empty or blank value falls back to the default address instead of leaving the
    // service without one.
    settings.Server =
        Ini.ReadString(OnlineSection, QStringLiteral("WormholeServer"), defaults.Server).trimmed();
    if (settings.Server.isEmpty())
        settings.Server = defaults.Server;
    bool ok = false;
    const int minutes =
        Ini.ReadString(OnlineSection, QStringLiteral("WormholeFetchMinutes"), QString())
            .trimmed()
            .toInt(&ok);
    // At least a minute apart, at most once a day.
    settings.FetchMinutes = ok && minutes >= 1 ? std::min(minutes, 24 * 60) : 0;
    return settings;
}

void WriteWormholeSettings(TIniFile& Ini, const TWormholeSettings& Settings)
{
    Ini.WriteString(OnlineSection, QStringLiteral("WormholeServer"), Settings.Server);
    Ini.WriteString(OnlineSection, QStringLiteral("WormholeFetchMinutes"),
                    QString::number(Settings.FetchMinutes));
}

THTTPLimits WormholeFetchLimits()
{
    THTTPLimits limits;
    // 4 MiB; every other bound stays as THTTPLimits sets it.
    limits.MaxBytes = 4 * 1024 * 1024;
    return limits;
}

bool FetchWormholeList(TMyThreadList& List, const QString& Server, THTTPResultHandler OnResult,
                       const THTTPLimits& Limits)
{
    // The trimmed address is both checked and requested, so spaces from the file never reach the
    // request.
    if (!IsWebAddress(Server.trimmed()))
        return false;
    THTTPthread::Request(List, Server.trimmed(), std::move(OnResult), WormholeRequest, Limits);
    return true;
}
