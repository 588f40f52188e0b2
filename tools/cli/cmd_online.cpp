// corvane-cli implants and check-update: the answers of the implant
// management window and of Help / "Check for Updated Version".
#include "cliuniverse.h"
#include "library/functions.h"
#include "library/inifile.h"
#include "map/galaxy.h"
#include "net/httpworker.h"
#include "net/weblinks.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Printed after the error text by BadUsage when RunImplants rejects its arguments.
const char* const ImplantsUsage = "usage: corvane-cli implants [--json] [--home DIR]\n";
const char* const CheckUpdateUsage =
    "usage: corvane-cli check-update [--server URL] [--automatic] [--timeout SECONDS] [--json]\n"
    "                                [--home DIR]\n"
    "\n"
    "Asks the update server (--server, else UpdateServer in section [application]\n"
    "of corvane.cfg) for the latest version.  --automatic asks as the start-up\n"
    "check does.  Exit status 0 when the server answered, 1 when it could not be\n"
    "reached or its answer could not be read.\n";

} // namespace

// Opens the universe, counts the named corporations and lists every implant offer that has both a
// corporation and an implant type. Exit status is 2 for bad usage, 1 when the universe cannot be
// opened, 0 otherwise.
int RunImplants(const QStringList& Args, TCliStreams io)
{
    QStringList args = Args;
    bool ok = false;
    const QString home = TakeHomeOption(args, &ok);
    const bool json = TakeFlag(args, "--json");
    // A bad --home is reported before any stray argument, so only one problem is named per run.
    if (!ok)
        return BadUsage(io, QStringLiteral("--home needs a folder"), ImplantsUsage);
    if (!args.isEmpty())
        return BadUsage(io, QStringLiteral("unknown argument: %1").arg(args.first()),
                        ImplantsUsage);
    TCliUniverse universe;
    if (!universe.Open(home, io))
        return 1;
    const TGalaxy& g = universe.App.Galaxy();
    // The comparison yields a bool that adds 0 or 1, so entries named "unknown" are left out of
    // the count.
    int corporations = 0;
    for (const auto& line : g.Universe().Corporations)
        corporations += line.Object->Name != QLatin1String("unknown");
    QJsonArray offers;
    QStringList rows;
    for (const auto& line : g.Universe().Implants) {
        const TImplant* offer = line.Object;
        // Offers missing either link are dropped from both outputs, so the "offers" count can be
        // smaller than the Implants list.
        if (!offer->Corporation || !offer->ImplantType)
            continue;
        offers.append(QJsonObject{{"corporationID", offer->Corporation->CorporationID},
                                  {"corporation", offer->Corporation->Name},
                                  {"implantID", offer->ImplantType->ImplantID},
                                  {"implant", offer->ImplantType->Name},
                                  {"agentLevel", offer->AgentLevel}});
        // The two-string arg overload fills %1 and %2 in one pass, so a name that itself contains
        // "%2" is not substituted again. The third arg then fills %3 with the level.
        rows << QStringLiteral("%1\t%2\tlevel %3")
                    .arg(offer->Corporation->Name, offer->ImplantType->Name)
                    .arg(offer->AgentLevel);
    }
    if (json) {
        const QJsonObject out{{"corporations", corporations}, {"offers", offers}};
        io.Out << QJsonDocument(out).toJson(QJsonDocument::Indented);
        return 0;
    }
    io.Out << "corporations: " << corporations << "\n";
    // rows and offers are filled together, so this count equals the length of the JSON offers
    // array.
    io.Out << "offers: " << rows.size() << "\n";
    if (rows.isEmpty())
        io.Out << "no implant offers are known\n";
    for (const QString& row : rows)
        io.Out << row << "\n";
    return 0;
}

// Works out the update server, builds the check URL, sends one HTTP request and blocks in a local
// event loop until its callback runs, then classifies the answer. Exit status: 2 for bad usage, 1
// when the check failed, 0 when the server answered with a version.
int RunCheckUpdate(const QStringList& Args, TCliStreams io)
{
    QStringList args = Args;
    bool ok = false;
    const QString home = TakeHomeOption(args, &ok);
    if (!ok)
        return BadUsage(io, QStringLiteral("--home needs a folder"), CheckUpdateUsage);
    const bool json = TakeFlag(args, "--json");
    const bool automatic = TakeFlag(args, "--automatic");
    QString server;
    QString timeout;
    // TakeValue fails when the option is present without a value. Values are taken only after the
    // flags, and leftover words are checked last.
    if (!TakeValue(args, "--server", server))
        return BadUsage(io, QStringLiteral("--server needs an address"), CheckUpdateUsage);
    if (!TakeValue(args, "--timeout", timeout))
        return BadUsage(io, QStringLiteral("--timeout needs a number of seconds"),
                        CheckUpdateUsage);
    if (!args.isEmpty())
        return BadUsage(io, QStringLiteral("unknown argument: %1").arg(args.first()),
                        CheckUpdateUsage);
    THTTPLimits limits;
    // Without --timeout, limits keep their default. A value must lie in (0, 3600] seconds, so "0",
    // "-5" and "4000" are rejected, and "2.5" becomes 2500 ms.
    if (!timeout.isEmpty()) {
        const double seconds = timeout.toDouble(&ok);
        if (!ok || seconds <= 0 || seconds > 3600)
            return BadUsage(io,
                            QStringLiteral("bad time-out: %1 (seconds, at most 3600)").arg(timeout),
                            CheckUpdateUsage);
        limits.TimeoutMs = int(seconds * 1000);
    }
    // Only a null server, the value it starts with, falls back to UpdateServer in corvane.cfg. An
    // empty but non-null value skips the file and is then caught by the check below.
    if (server.isNull())
        server = ReadWebSettings(TIniFile(QDir(home).filePath(QStringLiteral("corvane.cfg"))))
                     .UpdateServer;
    // An address made only of blanks counts as no server.
    if (server.trimmed().isEmpty())
        return BadUsage(io,
                        QStringLiteral("no update server: give --server URL or set UpdateServer "
                                       "in section [application] of corvane.cfg"),
                        CheckUpdateUsage);
    // The program's own FileVersion goes into the URL and is later compared with the server's
    // answer.
    const QString ownVersion = GetVersionInfo(QStringLiteral("FileVersion"));
    const QString url = UpdateCheckURL(server, ownVersion, automatic);
    // An empty URL is how UpdateCheckURL signals that the server is not an http or https address,
    // as this message reports.
    if (url.isEmpty())
        return BadUsage(io, QStringLiteral("not an http or https address: %1").arg(server),
                        CheckUpdateUsage);

    int32_t status = HTTPFailed;
    QString result;
    QString error;
    // The request answers through its callback. loop.exec() runs events until the callback calls
    // quit, which makes the command synchronous. The locals it writes to by reference stay alive
    // past exec.
    QEventLoop loop;
    TMyThreadList requests;
    THTTPthread::Request(
        requests, url,
        [&](int32_t, const QString& Result, const QString& Error, const QString&, int32_t Status) {
            status = Status;
            result = Result;
            error = Error;
            loop.quit();
        },
        automatic ? UpdateAutomaticRequest : UpdateManualRequest, limits);
    loop.exec();

    const TUpdateVerdict verdict = EvaluateUpdateAnswer(status, result, ownVersion);
    // A transport error is kept as it is; when there is none, the verdict's own explanation fills
    // the error.
    if (verdict.Kind == TUpdateVerdict::Failed && error.isEmpty())
        error = verdict.Problem;
    // Indexed by verdict.Kind, so this order must follow the enum's values: Failed, Newer, then up
    // to date.
    static const char* const Kinds[] = {"failed", "newer", "up-to-date"};
    if (json) {
        QJsonObject out{{"url", url},
                        {"status", status},
                        {"result", Kinds[verdict.Kind]},
                        {"ownVersion", ownVersion},
                        {"latestVersion", verdict.LatestVersion},
                        {"location", verdict.Location},
                        {"locationAllowed", verdict.LocationAllowed}};
        // The error key appears only for a failed check.
        if (verdict.Kind == TUpdateVerdict::Failed)
            out.insert("error", error);
        io.Out << QJsonDocument(out).toJson(QJsonDocument::Indented);
    } else if (verdict.Kind == TUpdateVerdict::Failed) {
        // HTTPFailed is left when no HTTP answer arrived, so the message tells a connection
        // failure apart from an answer that could not be used.
        io.Err << (status == HTTPFailed ? "unable to connect to update URL: "
                                        : "the check for updates failed: ")
               << error << "\n";
    } else if (verdict.Kind == TUpdateVerdict::Newer) {
        io.Out << "a newer version is available: " << verdict.LatestVersion << " (this is "
               << ownVersion << ")\n";
        // A location that is not a web address is still shown, but marked as refused rather than
        // offered as a download.
        if (verdict.LocationAllowed)
            io.Out << "download: " << verdict.Location << "\n";
        else
            io.Out << "download address refused (not a web address): " << verdict.Location << "\n";
    } else {
        io.Out << "up to date: the latest available version is " << verdict.LatestVersion
               << ", this is " << ownVersion << "\n";
    }
    return verdict.Kind == TUpdateVerdict::Failed ? 1 : 0;
}
