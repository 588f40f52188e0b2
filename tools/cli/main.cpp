// corvane-cli: Corvane's answers on the command line.
#include "commands.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <functional>
#include <map>

namespace {

const char* const Usage =
    "usage: corvane-cli COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  info [--home DIR]              load the universe and print its summary\n"
    "  route FROM TO [VIA ...]        the route through the stops (see route --help)\n"
    "  length FROM TO                 systems on the route, both ends included, or -1\n"
    "  optimise STOP STOP ...         the stops in the order that gives the shortest route\n"
    "  parse-log FILE...              show what each game log says about its character\n"
    "  region3d REGION [--json]       what the 3D region map shows (see region3d --help)\n"
    "  implants [--json]              which corporations give out which implants\n"
    "  check-update [--server URL]    ask the update server for a newer version\n"
    "  closest FROM                   the nearest market in every other region\n"
    "  central [REGION]               the most central system of every region\n"
    "  region-central [--write FILE]  measure the region histograms (regionCentral.xml)\n"
    "  agents CRITERIA [--json]       search agents (see agents --help)\n"
    "  stations CRITERIA [--json]     search stations (see stations --help)\n"
    "  bridges import|list|clear      your jump bridges in custom.db (see bridges --help)\n"
    "  wormholes import|fetch|list|clear\n"
    "                                 Thera and Turnur connections (see wormholes --help)\n"
    "  jump FROM TO --ship CLASS      a trip by jump drive (see jump --help)\n"
    "  jump-range SYSTEM --ship CLASS the systems a jump drive reaches from SYSTEM\n"
    "  esi login|characters|location|send-route|logout\n"
    "                                 the game's web API (see esi --help)\n"
    "  logs [--json]                  the game's log folders, configured and found below $HOME\n"
    "  locate FOLDER... [--json]      where each character is, from its chat and game logs\n"
    "  intel FILE... [--json]         the reports of intel channel logs (see intel --help)\n"
    "\n"
    "The program folder (map.db, custom.db) is $CORVANE_HOME, else the folder of\n"
    "this program, unless --home DIR is given.\n";

} // namespace

int main(int argc, char* argv[])
{
    // The application object must exist before arguments() can be read.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Every command writes through these two references, so both streams must live until main
    // returns.
    TCliStreams io{out, err};

    // Lookup is by exact, case-sensitive name. optimize and cirs are second names for the optimise
    // and closest handlers, so the table has more entries than the usage text lists.
    const std::map<QString, std::function<int(const QStringList&, TCliStreams)>> commands = {
        {QStringLiteral("info"), RunInfo},
        {QStringLiteral("route"), RunRoute},
        {QStringLiteral("length"), RunLength},
        {QStringLiteral("optimise"), RunOptimise},
        {QStringLiteral("optimize"), RunOptimise},
        {QStringLiteral("parse-log"), RunParseLog},
        {QStringLiteral("region3d"), RunRegion3D},
        {QStringLiteral("implants"), RunImplants},
        {QStringLiteral("check-update"), RunCheckUpdate},
        {QStringLiteral("closest"), RunClosest},
        {QStringLiteral("cirs"), RunClosest},
        {QStringLiteral("central"), RunCentral},
        {QStringLiteral("region-central"), RunRegionCentral},
        {QStringLiteral("agents"), RunAgents},
        {QStringLiteral("stations"), RunStations},
        {QStringLiteral("bridges"), RunBridges},
        {QStringLiteral("wormholes"), RunWormholes},
        {QStringLiteral("jump"), RunJump},
        {QStringLiteral("jump-range"), RunJumpRange},
        {QStringLiteral("esi"), RunEsi},
        {QStringLiteral("logs"), RunLogs},
        {QStringLiteral("locate"), RunLocate},
        {QStringLiteral("intel"), RunIntel},
    };
    // Drops the program name, leaving the command and its arguments.
    QStringList args = app.arguments().mid(1);
    // "--home DIR" may come before the command as well as after it: those
    // in front go to the end, where every command looks for them.
    qsizetype leading = 0;
    // Only pairs followed by at least one more argument move. For --home /x route A B, leading
    // becomes 2 and the next test stops at route. A bare --home /x leaves leading at 0 and is then
    // taken as an unknown command.
    while (leading + 2 < args.size() && args[leading] == QLatin1String("--home"))
        leading += 2;
    // The moved pairs keep their order at the end: the example above becomes route A B --home /x.
    args = args.mid(leading) + args.first(leading);
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h")) {
        (args.isEmpty() ? err : out) << Usage;
        // No arguments is misuse, so the usage goes to stderr with status 2. An explicit --help or
        // -h prints it to stdout and succeeds.
        return args.isEmpty() ? 2 : 0;
    }
    // The name is taken off the list so that each handler sees only the arguments after its own
    // name.
    const QString name = args.takeFirst();
    const auto command = commands.find(name);
    if (command == commands.end()) {
        err << "unknown command: " << name << "\n" << Usage;
        // Unknown names share status 2 with bad usage.
        return 2;
    }
    // A failure no command foresaw (a database error, say) is reported as
    // such, never left to end the program abnormally.
    int status = 1;
    try {
        // If the handler throws a std::exception, the assignment never happens and the status
        // stays 1.
        status = command->second(args, io);
    } catch (const std::exception& e) {
        err << "error: " << e.what() << "\n";
    }
    // Flushing here writes out everything the command buffered before the process reports its
    // status.
    out.flush();
    err.flush();
    return status;
}
