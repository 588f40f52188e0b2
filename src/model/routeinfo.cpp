// Security classes and shareable text of a built route.
#include "model/routeinfo.h"

#include "model/universe.h"

#include <QStringList>

#include <algorithm>

TSecurityClass SecurityClass(double Security)
{
    // A stored 0.45 compares equal to the literal and counts as high.
    if (Security >= 0.45)
        return TSecurityClass::High;
    return Security > 0.0 ? TSecurityClass::Low : TSecurityClass::Null;
}

TRouteSecurity RouteSecurity(const TRoute& Path)
{
    TRouteSecurity r;
    for (int i = 0; i < Path.Count(); ++i) {
        const double security = Path.Stop(i).System->Security;
        r.Lowest = r.Empty ? security : std::min(r.Lowest, security);
        r.Empty = false;
        if (i == 0)
            continue;
        switch (SecurityClass(security)) {
        case TSecurityClass::High: ++r.High; break;
        case TSecurityClass::Low: ++r.Low; break;
        case TSecurityClass::Null: ++r.Null; break;
        }
    }
    return r;
}

QString RouteSecurityText(const TRouteSecurity& Summary)
{
    if (Summary.Empty)
        return {};
    return QStringLiteral("enters %1 high, %2 low, %3 null sec; lowest %4")
        .arg(Summary.High)
        .arg(Summary.Low)
        .arg(Summary.Null)
        .arg(FormatSecurity(Summary.Lowest));
}

QString RouteAsText(const TRoute& Path)
{
    QString text;
    for (const TRoute::TEntry& e : Path.Entries)
        text += QStringLiteral("%1 (%2)\n")
                    .arg(e.Stop.System->Name, FormatSecurity(e.Stop.System->Security));
    return text;
}

QString RouteAsLinks(const TRoute& Path)
{
    QStringList links;
    for (const TRoute::TEntry& e : Path.Entries)
        links << QStringLiteral("<url=showinfo:5//%1>%2</url>")
                     .arg(e.Stop.System->SystemID)
                     .arg(e.Stop.System->Name);
    return links.join(QLatin1Char(' '));
}
