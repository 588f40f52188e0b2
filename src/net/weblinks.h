#pragma once
// The addresses the program opens in the browser or asks for: the update
// check, the corporation and faction pages, the support page and the implant
// reports, built from the hosts in corvane.cfg.  Every piece of text that
// goes into an address is percent-encoded, so that no text (typed by the
// user or sent by a server) can change what the address points at.  Only
// http and https addresses come out; anything else gives an empty text.
#include <QString>
#include <QStringView>

#include <cstdint>

// The hosts, as kept in corvane.cfg.
struct TWebSettings {
    // [application] UpdateServer: a base address ("https://example.org"); empty:
    // no update check is made.
    QString UpdateServer;
    // [web] CorporationPage / FactionPage: the page of one corporation or
    // faction, "%d" standing for its ID.
    QString CorporationPage = QStringLiteral("https://zkillboard.com/corporation/%d/");
    QString FactionPage = QStringLiteral("https://zkillboard.com/faction/%d/");
    // [web] MakerSite: the base address of the support and implant report
    // pages; empty: none configured.
    QString MakerSite;
};

class TIniFile;
// The hosts from corvane.cfg; missing keys give the defaults above.
TWebSettings ReadWebSettings(const TIniFile& Ini);
void WriteWebSettings(TIniFile& Ini, const TWebSettings& Web);

// Request ids of the update check given to the HTTP worker.
enum TUpdateRequest : int32_t {
    UpdateHomeRequest = 0,         // the start-up visit of the server's home page
    UpdateManualRequest = 1313,    // Help / "Check for Updated Version"
    UpdateAutomaticRequest = 1314, // the start-up check
};

// Base + Path with exactly one "/" between them; empty when Base is not an
// http or https address.
QString JoinWebAddress(const QString& Base, const QString& Path);

// Text for a query value: "&" becomes "+" first, then everything but
// letters, digits and "-._~" is percent-encoded (UTF-8).
QString QueryText(const QString& Text);

// The update server's home page, and the check address with its query:
// "?version=" Version, then "&start=true" for the automatic check.
QString UpdateHomeURL(const QString& Server);
QString UpdateCheckURL(const QString& Server, const QString& Version, bool Automatic);

// Pattern with every "%d" replaced by ID; empty when the result is not an
// http or https address.
QString PageURL(const QString& Pattern, int32_t ID);
QString SupportPageURL(const QString& MakerSite);

// One implant report: type 1 a known implant given out, 2 an unknown one,
// 3 an offer doubted.
struct TImplantReport {
    int Type = 1;
    int32_t CorporationID = 0;
    int32_t AgentLevel = 0;
    int32_t ImplantID = 0;
    QString Check; // MachineID()
    QString Name;  // type 2
    QString Bonus; // types 1 and 2
};
QString ImplantReportURL(const QString& MakerSite, const TImplantReport& Report);

// What the update server answered: "key=value" lines, other lines ignored,
// a missing key empty.  Keys compare without regard to case; keys and
// values are trimmed.  Linear in the size of the text; never raises.
struct TUpdateAnswer {
    QString LatestVersion; // "latestversion"
    QString Location;      // "location"
};
TUpdateAnswer ParseUpdateAnswer(QStringView Text);

// The outcome of one update request, given the worker's status and result
// text and the program's own version.  An answer without a version, or with
// one that is not a dotted number, is a failed check.  Never raises.
struct TUpdateVerdict {
    enum TKind { Failed, Newer, UpToDate } Kind = Failed;
    QString LatestVersion;
    QString Location; // trimmed
    // Newer only: Location is an http or https address that may be opened.
    bool LocationAllowed = false;
    // Failed only, when the server answered: what was wrong with the answer.
    QString Problem;
};
TUpdateVerdict EvaluateUpdateAnswer(int32_t Status, const QString& Result,
                                    const QString& OwnVersion);
