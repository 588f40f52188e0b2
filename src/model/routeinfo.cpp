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
    // Exactly 0.0 and any negative value count as null; everything between 0.0 and 0.45 counts as
    // low.
    return Security > 0.0 ? TSecurityClass::Low : TSecurityClass::Null;
}

TRouteSecurity RouteSecurity(const TRoute& Path)
{
    TRouteSecurity r;
    // Lowest is seeded from the first system by the Empty test. The class counts skip it. For 0.9,
    // 0.4, 0.5: High 1, Low 1, Null 0, lowest 0.4.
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

bool ReachedByBridge(const TRoute& Path, int Index)
{
    // Entry 0 is never counted as reached by a bridge. Otherwise, a null FindJump from the
    // previous system means no gate connects the two.
    return Index > 0 && !Path.Stop(Index - 1).System->FindJump(Path.Stop(Index).System);
}

QList<TSystem*> LowOrNullEntered(const TRoute& Path)
{
    QList<TSystem*> systems;
    // Starting at 1 leaves out the system the route departs from. contains keeps only the first
    // occurrence of a repeated system.
    for (int i = 1; i < Path.Count(); ++i) {
        TSystem* s = Path.Stop(i).System;
        if (SecurityClass(s->Security) != TSecurityClass::High && !systems.contains(s))
            systems << s;
    }
    return systems;
}

QString SaferAlternativeText(const TSaferAlternative& Alternative)
{
    if (!Alternative.Offered())
        return {};
    constexpr int Named = 3;
    QStringList names;
    // mid takes at most three systems. With five entered, three are named, followed by " and 2
    // more".
    for (const TSystem* s : Alternative.Entered.mid(0, Named))
        names << QStringLiteral("%1 (%2)").arg(s->Name, FormatSecurity(s->Security));
    QString avoided = names.join(QStringLiteral(", "));
    if (Alternative.Entered.size() > Named)
        avoided += QStringLiteral(" and %1 more").arg(Alternative.Entered.size() - Named);
    return QStringLiteral("avoid %1: Safest is %2 jumps").arg(avoided).arg(Alternative.Jumps);
}

QString RouteAsText(const TRoute& Path, const std::function<QString(int Index)>& HowReached)
{
    QString text;
    for (int i = 0; i < Path.Count(); ++i) {
        const TSystem* s = Path.Stop(i).System;
        text += QStringLiteral("%1 (%2)").arg(s->Name, FormatSecurity(s->Security));
        if (HowReached) {
            // HowReached is never asked about entry 0. When it returns an empty string, nothing is
            // added after the security.
            if (const QString how = i > 0 ? HowReached(i) : QString(); !how.isEmpty())
                text += QLatin1Char(' ') + how;
        } else if (ReachedByBridge(Path, i)) {
            text += QStringLiteral(" by jump bridge");
        }
        text += QLatin1Char('\n');
    }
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
