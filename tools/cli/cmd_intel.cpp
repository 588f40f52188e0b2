// corvane-cli intel FILE...: the reports intel channel logs hold, with the
// systems each names and how far the nearest of them is from a system.
#include "cliuniverse.h"
#include "commands.h"

#include "map/galaxy.h"
#include "model/intelboard.h"
#include "tracking/chattail.h"
#include "tracking/intel.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Printed for --help and after every usage error in RunIntel.
const char* const IntelUsage =
    "usage: corvane-cli intel FILE... [--regions NAME,...] [--near SYSTEM]\n"
    "                         [--clear-words WORD,...] [--json] [--home DIR]\n"
    "Reads chat logs of intel channels: one report per message, with the systems\n"
    "of the covered regions (all regions without --regions) it names.\n";

// The value after Option, taken out of Args; Missing set when the option
// ends the line.
QString TakeValue(QStringList& Args, const QString& Option, bool& Given, bool& Missing)
{
    // Only the first occurrence is taken. A repeated option stays in Args and is then refused as
    // an unknown option: "--near A --near B" reports "unknown option: --near".
    const qsizetype i = Args.indexOf(Option);
    Given = i >= 0;
    if (i < 0)
        return {};
    // The option ends the line, so it is removed alone and an empty value is returned. Missing is
    // only ever set and never cleared, so one flag gathers every such case.
    if (i + 1 >= Args.size()) {
        Missing = true;
        Args.remove(i);
        return {};
    }
    const QString value = Args[i + 1];
    Args.remove(i, 2);
    return value;
}

} // namespace

int RunIntel(const QStringList& Args, TCliStreams io)
{
    QStringList args = Args;
    // Only --help shows the usage here; -h falls into the unknown-option check below.
    if (args.contains(QStringLiteral("--help"))) {
        io.Out << IntelUsage;
        return 0;
    }
    bool ok = false;
    const QString home = TakeHomeOption(args, &ok);
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    // Starts true when --home lacked a folder, so that case is reported through the same usage
    // error.
    bool missing = !ok;
    bool hasRegions = false, hasNear = false, hasWords = false;
    const QString regionsText = TakeValue(args, QStringLiteral("--regions"), hasRegions, missing);
    const QString nearText = TakeValue(args, QStringLiteral("--near"), hasNear, missing);
    const QString wordsText = TakeValue(args, QStringLiteral("--clear-words"), hasWords, missing);
    for (const QString& arg : args)
        if (arg.startsWith(QLatin1String("--"))) {
            io.Err << "intel: unknown option: " << arg << "\n" << IntelUsage;
            return 2;
        }
    if (missing || args.isEmpty()) {
        io.Err << IntelUsage;
        return 2;
    }
    // Every file is checked before the universe is loaded, so a mistyped path fails fast with
    // status 2.
    for (const QString& file : args)
        if (!QFileInfo(file).isFile()) {
            io.Err << "intel: not a readable file: " << file << "\n";
            return 2;
        }
    TCliUniverse universe;
    if (!universe.Open(home, io))
        return 1;
    TUniverse& u = universe.App.Galaxy().Universe();
    const QStringList regions = SplitList(regionsText);
    // Each --regions name must match a region's name, ignoring case, or the run stops with status
    // 2.
    for (const QString& region : regions) {
        bool known = false;
        for (const auto& line : u.Regions)
            known |= line.Object->Name.compare(region, Qt::CaseInsensitive) == 0;
        if (!known) {
            io.Err << "intel: unknown region: " << region << "\n";
            return 2;
        }
    }
    TSystem* nearSystem = nullptr;
    if (hasNear) {
        nearSystem = ResolveSystem(universe.App.Galaxy(), nearText);
        if (!nearSystem) {
            io.Err << "intel: unknown system: " << nearText << "\n";
            return 2;
        }
    }
    QList<TIntelSystem> systems;
    // Every system goes to the matcher with its region's name, empty when it has none; the matcher
    // itself is limited by regions.
    for (const auto& line : u.Systems)
        systems.append({line.Object->SystemID, line.Object->Name,
                        line.Object->Region ? line.Object->Region->Name : QString()});
    // --clear-words replaces the default words and does not add to them.
    const TIntelMatcher matcher(systems, regions,
                                hasWords ? SplitList(wordsText) : DefaultClearWords());

    QList<TIntelReport> reports;
    int status = 0;
    for (const QString& file : args) {
        TChatTail tail;
        // A read limit of 2^40 bytes lets the whole log be read in one call.
        tail.MaxRead = qint64(1) << 40; // the whole file at once
        const QStringList lines = tail.Read(file);
        // An unreadable file sets status 1, but the other files are still read and reported.
        if (!tail.Error().isEmpty()) {
            io.Err << "intel: cannot read " << file << ": " << tail.Error() << "\n";
            status = 1;
            continue;
        }
        TChatHeader header;
        for (const QString& line : tail.Header())
            header.Take(line);
        const std::optional<TChatFileName> name = ParseChatFileName(file);
        // The channel comes from the file name when it parses, else from the log's header.
        const QString channel = name ? name->Channel : header.ChannelName;
        for (const QString& line : lines)
            if (const std::optional<TChatMessage> message = ParseChatMessage(line))
                reports << matcher.Report(channel, *message);
    }
    // A stable sort keeps file and line order among reports with the same time.
    std::stable_sort(reports.begin(), reports.end(),
                     [](const TIntelReport& a, const TIntelReport& b) { return a.Time < b.Time; });

    // Ids the universe does not hold are skipped. Without --near the value is -1, printed as null
    // in JSON and as an empty field in text.
    auto jumps = [&](const TIntelReport& Report) {
        QList<TSystem*> named;
        for (const int id : Report.SystemIds)
            if (TSystem* s = u.FoundSystem(id))
                named << s;
        return nearSystem ? JumpsToNearest(nearSystem, named, 100000) : -1;
    };
    if (json) {
        QJsonArray array;
        for (const TIntelReport& report : reports) {
            const int n = jumps(report);
            array.append(QJsonObject{
                {QStringLiteral("time"), report.Time.toString(Qt::ISODate)},
                {QStringLiteral("channel"), report.Channel},
                {QStringLiteral("reporter"), report.Reporter},
                {QStringLiteral("systems"), QJsonArray::fromStringList(report.Systems)},
                {QStringLiteral("clear"), report.Clear},
                {QStringLiteral("text"), report.Text},
                {QStringLiteral("jumps"), n < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(n)}});
        }
        io.Out << QJsonDocument(array).toJson(QJsonDocument::Indented);
        // Output is still written when some file failed, but the status stays 1.
        return status;
    }
    for (const TIntelReport& report : reports) {
        const int n = jumps(report);
        io.Out << report.Time.toString(Qt::ISODate) << '\t' << report.Reporter << '\t'
               << report.Systems.join(u',') << '\t' << (report.Clear ? "clear" : "") << '\t'
               << (n < 0 ? QString() : QString::number(n)) << '\t' << report.Text << '\n';
    }
    return status;
}
