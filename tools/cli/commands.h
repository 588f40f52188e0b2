#pragma once
// The sub-commands of corvane-cli.  Each gets the arguments after its own
// name and writes to the two streams; the result is the process exit status
// (0 success, 2 bad usage or unknown input, 3 no route, 1 other failure).
#include <QStringList>
#include <QTextStream>

struct TCliStreams {
    QTextStream& Out;
    QTextStream& Err;
};

int RunInfo(const QStringList& args, TCliStreams io);
int RunRoute(const QStringList& args, TCliStreams io);
int RunLength(const QStringList& args, TCliStreams io);
int RunOptimise(const QStringList& args, TCliStreams io);
int RunParseLog(const QStringList& args, TCliStreams io);
int RunRegion3D(const QStringList& args, TCliStreams io);
int RunImplants(const QStringList& args, TCliStreams io);
int RunCheckUpdate(const QStringList& args, TCliStreams io);
int RunClosest(const QStringList& args, TCliStreams io);
int RunCentral(const QStringList& args, TCliStreams io);
int RunRegionCentral(const QStringList& args, TCliStreams io);
int RunAgents(const QStringList& args, TCliStreams io);
int RunStations(const QStringList& args, TCliStreams io);
int RunBridges(const QStringList& args, TCliStreams io);
int RunWormholes(const QStringList& args, TCliStreams io);
int RunJump(const QStringList& args, TCliStreams io);
int RunJumpRange(const QStringList& args, TCliStreams io);
int RunEsi(const QStringList& args, TCliStreams io);
int RunLogs(const QStringList& args, TCliStreams io);
int RunLocate(const QStringList& args, TCliStreams io);
int RunIntel(const QStringList& args, TCliStreams io);
