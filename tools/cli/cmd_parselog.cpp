// corvane-cli parse-log FILE...: what the character tracking reads from each
// game log, one line per file: FILE, character, kind code, target, tab-separated.
#include "commands.h"

#include "tracking/logparser.h"

namespace {

// Keeps one record per line and four fields per record whatever the log held.
QString Field(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 32)
            c = u' ';
    return text;
}

} // namespace

int RunParseLog(const QStringList& args, TCliStreams io)
{
    if (args.isEmpty()) {
        io.Err << "usage: corvane-cli parse-log FILE...\n";
        io.Err.flush();
        return 2;
    }
    TLogParser parser;
    int status = 0;
    for (const QString& path : args) {
        const TLogParseResult result = parser.ParseFile(path);
        if (!result.Error.isEmpty()) {
            io.Err << "parse-log: cannot read " << path << ": " << result.Error << '\n';
            status = 1;
        }
        io.Out << Field(path) << '\t' << Field(result.Name) << '\t' << int(result.Kind) << '\t'
               << Field(result.Target) << '\n';
    }
    io.Out.flush();
    io.Err.flush();
    return status;
}
