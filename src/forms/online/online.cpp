/*
 * Runs the version check against the configured update server and opens the maker's web pages.
 * StartUpCheck requests the update server's home page, then starts a single automatic check either
 * when that answer arrives or after a one-second grace period, whichever comes first.
 * CheckForUpdate can also be called manually. Every answer passes through OnHTTPResult, which
 * turns it into a verdict with EvaluateUpdateAnswer and logs it; manual checks also tell the user.
 * Requests tracks the running requests, and ShutDown stops them.
 */
#include "forms/online/online.h"

#include "forms/common/messagedialog.h"
#include "library/functions.h"
#include "map/galaxy.h"

#include <QTimer>

namespace {

// How long the start-up check waits for the home page before it asks
// anyway; the wait runs in the event loop, not on a frozen window.
constexpr int HomeVisitGraceMs = 1000;

} // namespace

TOnlineServices::TOnlineServices(const TWebSettings& Web, std::function<void(const QString&)> Log,
                                 QObject* Parent)
    : QObject(Parent), Web(Web), Log(std::move(Log))
{}

TOnlineServices::~TOnlineServices()
{
    // Stops pending requests while this object still exists, since their callbacks capture this.
    ShutDown();
}

void TOnlineServices::ShutDown()
{
    Requests.StopAll();
}

void TOnlineServices::StartUpCheck()
{
    const QString home = UpdateHomeURL(Web.UpdateServer);
    // An empty home address means no automatic check starts. A problem is logged only when a
    // server is set but is not a web address; an empty setting stays silent.
    if (home.isEmpty()) {
        if (!Web.UpdateServer.trimmed().isEmpty())
            Log(QStringLiteral("[version update] update server is not a web address: %1")
                    .arg(Web.UpdateServer));
        return;
    }
    // Cleared so that the first of the two triggers below starts the check; the later one finds
    // the flag set and returns.
    AutomaticCheckStarted = false;
    THTTPthread::Request(
        Requests, home,
        [this](int32_t Id, const QString& Result, const QString& Error, const QString& URL,
               int32_t Status) {
            OnHTTPResult(Id, Result, Error, URL, Status);
            StartAutomaticCheck();
        },
        UpdateHomeRequest, Limits);
    // With this as the timer's context, Qt drops the timeout if the object is destroyed first.
    QTimer::singleShot(HomeVisitGraceMs, this, &TOnlineServices::StartAutomaticCheck);
}

void TOnlineServices::StartAutomaticCheck()
{
    // Also refuses while requests are being stopped, so shutdown cannot start a new request.
    if (AutomaticCheckStarted || Requests.Stopping())
        return;
    AutomaticCheckStarted = true;
    CheckForUpdate(true);
}

void TOnlineServices::CheckForUpdate(bool Automatic)
{
    const QString url =
        UpdateCheckURL(Web.UpdateServer, GetVersionInfo(QStringLiteral("FileVersion")), Automatic);
    // An unusable address is silent for the automatic check, while a manual check explains whether
    // the setting is missing or is not a web address.
    if (url.isEmpty()) {
        if (Automatic)
            return;
        InfoDialog(Web.UpdateServer.trimmed().isEmpty()
                       ? QStringLiteral("no update server is configured: set UpdateServer in "
                                        "section [application] of corvane.cfg")
                       : QStringLiteral("the update server in corvane.cfg is not a web address"));
        return;
    }
    THTTPthread::Request(
        Requests, url,
        [this](int32_t Id, const QString& Result, const QString& Error, const QString& URL,
               int32_t Status) { OnHTTPResult(Id, Result, Error, URL, Status); },
        Automatic ? UpdateAutomaticRequest : UpdateManualRequest, Limits);
}

void TOnlineServices::OnHTTPResult(int32_t RequestID, const QString& Result, const QString& Error,
                                   const QString& URL, int32_t Status)
{
    Q_UNUSED(URL);
    // Answers that arrive while the update question is open are dropped, so only one question is
    // on screen at a time.
    if (UpdateQuestionOpen)
        return;
    // The home-page answer only triggers the automatic check and is ignored here.
    if (RequestID != UpdateManualRequest && RequestID != UpdateAutomaticRequest)
        return;
    // A refused duplicate: the check still running answers.
    if (Status == HTTPRefused)
        return;
    const bool manual = RequestID == UpdateManualRequest;
    const TUpdateVerdict verdict =
        EvaluateUpdateAnswer(Status, Result, GetVersionInfo(QStringLiteral("FileVersion")));
    switch (verdict.Kind) {
    case TUpdateVerdict::Failed:
        // Any status other than HTTPFailed means the server did answer; HTTPFailed is reported
        // below as a connection failure.
        if (Status != HTTPFailed) {
            // The server answered, but not with a version.
            Log(QStringLiteral("[version update] %1").arg(verdict.Problem));
            if (manual)
                WarningDialog(
                    QStringLiteral("the check for updates failed\n\n%1").arg(verdict.Problem));
            return;
        }
        Log(QStringLiteral("[version update] unable to connect"));
        if (!Error.isEmpty())
            Log(QStringLiteral("[version update] %1").arg(Error));
        if (manual)
            InfoDialog(QStringLiteral("unable to connect to update URL"));
        return;
    case TUpdateVerdict::Newer: {
        // The flag is held only for as long as the question is open.
        UpdateQuestionOpen = true;
        Log(QStringLiteral("check for update: version %1 is available").arg(verdict.LatestVersion));
        const TDialogResult answer =
            AskDialog(QStringLiteral("a newer version (%1) of the Corvane is available, do you "
                                     "want to download it?%2")
                          .arg(verdict.LatestVersion, QString()));
        UpdateQuestionOpen = false;
        if (answer != TDialogResult::Yes)
            return;
        // EvaluateUpdateAnswer decides LocationAllowed; only an allowed address is handed to
        // OpenURL.
        if (!verdict.LocationAllowed) {
            // Only web pages are opened: an address of any other kind from
            // the server could start a program or open a local file.
            Log(QStringLiteral("[version update] download address refused: %1")
                    .arg(verdict.Location));
            InfoDialog(QStringLiteral("the download address sent by the update server is not a "
                                      "web address and was not opened"));
            return;
        }
        OpenURL(verdict.Location);
        return;
    }
    case TUpdateVerdict::UpToDate:
        Log(QStringLiteral("check for update: your version is up-to-date"));
        if (manual)
            InfoDialog(QStringLiteral("the latest available version is %1, your version of "
                                      "Corvane is up to date")
                           .arg(verdict.LatestVersion));
        return;
    }
}

// An empty address produces a message naming the missing setting, for example "support page", and
// returns false; otherwise the result is OpenURL's.
bool OpenWebPage(const QString& Address, const QString& What)
{
    if (Address.isEmpty()) {
        InfoDialog(QStringLiteral("no web address is configured for the %1 (corvane.cfg, section "
                                  "[web])")
                       .arg(What));
        return false;
    }
    return OpenURL(Address);
}

void TOnlineServices::OpenCorporationPage(const TCorporation* Corporation)
{
    if (!Corporation) {
        InfoDialog(QStringLiteral("no corporation found"));
        return;
    }
    // If the page template is not configured, OpenWebPage reports it by name instead of opening
    // anything.
    OpenWebPage(PageURL(Web.CorporationPage, Corporation->CorporationID),
                QStringLiteral("corporation page"));
}

void TOnlineServices::OpenFactionPage(const TFaction* Faction)
{
    if (!Faction) {
        InfoDialog(QStringLiteral("no faction found"));
        return;
    }
    OpenWebPage(PageURL(Web.FactionPage, Faction->FactionID), QStringLiteral("faction page"));
}

void TOnlineServices::OpenSupportPage()
{
    OpenWebPage(SupportPageURL(Web.MakerSite), QStringLiteral("support page"));
}
