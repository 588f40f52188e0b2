/*
 * Reads and writes the web hosts of corvane.cfg and builds every outgoing address from them
 * through JoinWebAddress or PageURL, which accept only what IsWebAddress approves and otherwise
 * give empty text. Values from users or servers pass through QueryText before they enter a query.
 * The update check is judged in two steps: ParseUpdateAnswer takes the first latestversion and
 * location lines from the server's text, then EvaluateUpdateAnswer combines them with the worker's
 * status into a verdict, including whether the offered location may be opened.
 */
#include "net/weblinks.h"

#include "library/functions.h"
#include "library/inifile.h"
#include "net/httpworker.h"

#include <QUrl>

#include <exception>

namespace {

// UpdateServer lives in [application], the other hosts in [web].
const QString ApplicationSection = QStringLiteral("application");
const QString WebSection = QStringLiteral("web");

} // namespace

TWebSettings ReadWebSettings(const TIniFile& Ini)
{
    // Each key falls back to the matching field of a fresh TWebSettings, so a missing key keeps
    // the built-in page patterns.
    const TWebSettings defaults;
    TWebSettings web;
    web.UpdateServer =
        Ini.ReadString(ApplicationSection, QStringLiteral("UpdateServer"), defaults.UpdateServer);
    web.CorporationPage =
        Ini.ReadString(WebSection, QStringLiteral("CorporationPage"), defaults.CorporationPage);
    web.FactionPage =
        Ini.ReadString(WebSection, QStringLiteral("FactionPage"), defaults.FactionPage);
    web.MakerSite = Ini.ReadString(WebSection, QStringLiteral("MakerSite"), defaults.MakerSite);
    return web;
}

void WriteWebSettings(TIniFile& Ini, const TWebSettings& Web)
{
    Ini.WriteString(ApplicationSection, QStringLiteral("UpdateServer"), Web.UpdateServer);
    Ini.WriteString(WebSection, QStringLiteral("CorporationPage"), Web.CorporationPage);
    Ini.WriteString(WebSection, QStringLiteral("FactionPage"), Web.FactionPage);
    Ini.WriteString(WebSection, QStringLiteral("MakerSite"), Web.MakerSite);
}

QString JoinWebAddress(const QString& Base, const QString& Path)
{
    // Trimmed first, so spaces around the value in the file do not make the base fail the address
    // check.
    QString base = Base.trimmed();
    if (!IsWebAddress(base))
        return QString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!Path.startsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + Path;
}

QString QueryText(const QString& Text)
{
    QString text = Text;
    // Replaced before encoding, so the "+" is then encoded as well: "a&b c" becomes "a%2Bb%20c",
    // and no "&" from the text can end the value early.
    text.replace(QLatin1Char('&'), QLatin1Char('+'));
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString UpdateHomeURL(const QString& Server)
{
    return JoinWebAddress(Server, QStringLiteral("/"));
}

QString UpdateCheckURL(const QString& Server, const QString& Version, bool Automatic)
{
    const QString address =
        JoinWebAddress(Server, QStringLiteral("/home/vorel/files/version_map.php"));
    // Without a valid server no query is built, so an empty result means no check is made.
    if (address.isEmpty())
        return QString();
    // Version is encoded like any value: "1.2 beta" gives "?version=1.2%20beta".
    QString query = QStringLiteral("?version=") + QueryText(Version);
    if (Automatic)
        query += QStringLiteral("&start=true");
    return address + query;
}

QString PageURL(const QString& Pattern, int32_t ID)
{
    QString address = Pattern.trimmed();
    // The check runs on the finished address. A pattern without "%d" comes back unchanged when it
    // is a web address.
    address.replace(QStringLiteral("%d"), QString::number(ID));
    return IsWebAddress(address) ? address : QString();
}

QString SupportPageURL(const QString& MakerSite)
{
    return JoinWebAddress(MakerSite, QStringLiteral("/eve/support_map.php"));
}

QString ImplantReportURL(const QString& MakerSite, const TImplantReport& R)
{
    const QString address = JoinWebAddress(MakerSite, QStringLiteral("/eve/submitImplant.php"));
    if (address.isEmpty())
        return QString();
    const QString corp = QString::number(R.CorporationID);
    // Each type sends its own set of fields, with numbers in decimal and every text through
    // QueryText; any other type gives no address.
    switch (R.Type) {
    case 1:
        return address + QStringLiteral("?corp=%1&type=1&level=%2&ID=%3&check=%4&bonus=%5")
                             .arg(corp, QString::number(R.AgentLevel), QString::number(R.ImplantID),
                                  QueryText(R.Check), QueryText(R.Bonus));
    case 2:
        return address + QStringLiteral("?corp=%1&type=2&level=%2&check=%3&name=%4&bonus=%5")
                             .arg(corp, QString::number(R.AgentLevel), QueryText(R.Check),
                                  QueryText(R.Name), QueryText(R.Bonus));
    case 3:
        return address + QStringLiteral("?corp=%1&type=3&ID=%2&check=%3")
                             .arg(corp, QString::number(R.ImplantID), QueryText(R.Check));
    default: return QString();
    }
}

TUpdateAnswer ParseUpdateAnswer(QStringView Text)
{
    TUpdateAnswer answer;
    bool haveVersion = false;
    bool haveLocation = false;
    // Lines split on line feeds; a carriage return left at the end of a value is removed by
    // trimmed().
    for (QStringView line : Text.tokenize(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView key = line.left(eq).trimmed();
        const QStringView value = line.mid(eq + 1).trimmed();
        // The first line of a key counts, as later ones would only repeat it.
        if (!haveVersion && key.compare(u"latestversion", Qt::CaseInsensitive) == 0) {
            answer.LatestVersion = value.toString();
            haveVersion = true;
        } else if (!haveLocation && key.compare(u"location", Qt::CaseInsensitive) == 0) {
            answer.Location = value.toString();
            haveLocation = true;
        }
    }
    return answer;
}

TUpdateVerdict EvaluateUpdateAnswer(int32_t Status, const QString& Result,
                                    const QString& OwnVersion)
{
    TUpdateVerdict verdict;
    // A failed request leaves the verdict Failed with no Problem, because the server never
    // answered.
    if (Status == HTTPFailed)
        return verdict;
    const TUpdateAnswer answer = ParseUpdateAnswer(Result);
    verdict.LatestVersion = answer.LatestVersion;
    verdict.Location = answer.Location;
    // A refused request still carries whatever the text parsed to, but its Kind stays Failed.
    if (Status == HTTPRefused) {
        verdict.Problem = QStringLiteral("a check for updates is already running");
        return verdict;
    }
    if (answer.LatestVersion.isEmpty()) {
        verdict.Problem = QStringLiteral("the answer of the update server holds no version");
        return verdict;
    }
    // Any std::exception from the comparison becomes a Failed verdict, and the message quotes at
    // most 100 characters of the version.
    try {
        verdict.Kind = IsNewerVersion(answer.LatestVersion, OwnVersion) ? TUpdateVerdict::Newer
                                                                        : TUpdateVerdict::UpToDate;
    } catch (const std::exception&) {
        verdict.Kind = TUpdateVerdict::Failed;
        verdict.Problem = QStringLiteral("the update server sent an unreadable version: %1")
                              .arg(answer.LatestVersion.left(100));
    }
    // False for UpToDate and Failed, including after a caught exception; for Newer, true only with
    // an http or https location.
    verdict.LocationAllowed =
        verdict.Kind == TUpdateVerdict::Newer && IsWebAddress(answer.Location);
    return verdict;
}
