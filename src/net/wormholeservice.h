#pragma once
// The public wormhole service: where it is ([online] in corvane.cfg), how
// often the program asks it, and one bounded request for its list.
#include "net/httpworker.h"

#include <QString>

class TIniFile;

// The service's public list of Thera and Turnur connections.
inline const char* const DefaultWormholeServer = "https://api.eve-scout.com/v2/public/signatures";

struct TWormholeSettings {
    // [online] WormholeServer: the address of the list.
    QString Server = QString::fromLatin1(DefaultWormholeServer);
    // [online] WormholeFetchMinutes: minutes between fetches; 0 (the
    // default) fetches only when asked.
    int FetchMinutes = 0;
};
// The values from corvane.cfg; missing or bad ones give the defaults.
TWormholeSettings ReadWormholeSettings(const TIniFile& Ini);
void WriteWormholeSettings(TIniFile& Ini, const TWormholeSettings& Settings);

// The request id of a wormhole list fetch.
inline constexpr int32_t WormholeRequest = 2701;

// The bounds of one fetch: the answer may be larger than an update check's,
// and the service is given the worker's usual time.
THTTPLimits WormholeFetchLimits();

// Starts the fetch of Server's list (see THTTPthread::Request); false,
// starting nothing, when Server is not an http or https address.
bool FetchWormholeList(TMyThreadList& List, const QString& Server, THTTPResultHandler OnResult,
                       const THTTPLimits& Limits = WormholeFetchLimits());
