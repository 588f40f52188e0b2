#pragma once
// What a built route says about itself: the security classes it passes
// through, and the route as text to share (one system a line, or the game's
// chat links).
#include "model/route.h"
#include "model/universe.h"

#include <QString>

#include <functional>

// High security from 0.45 (shown as 0.5) up, low security above 0.0, null
// security at 0.0 and below: the classes the game itself routes by.
enum class TSecurityClass { High, Low, Null };
TSecurityClass SecurityClass(double Security);

struct TRouteSecurity {
    // Systems the route enters (its first system is left, not entered).
    int High = 0, Low = 0, Null = 0;
    double Lowest = 0; // over every system of the route, the first included
    bool Empty = true; // no route: nothing counted
};
TRouteSecurity RouteSecurity(const TRoute& Path);

// "enters 40 high, 2 low, 0 null sec; lowest 0.4"; empty without a route.
QString RouteSecurityText(const TRouteSecurity& Summary);

// Entry Index of a built route was reached by a jump bridge: no gate leads
// to it from the system before.
bool ReachedByBridge(const TRoute& Path, int Index);

// The low and null security systems the route enters, in route order, each
// once.
QList<TSystem*> LowOrNullEntered(const TRoute& Path);

// A route that stays in high security where the planned one does not.
struct TSaferAlternative {
    QList<TSystem*> Entered; // low and null systems the planned route enters
    int32_t Jumps = -1;      // the Safest route's jumps; -1 when none is offered
    bool Offered() const { return Jumps >= 0; }
};
// "avoid Ahbazon (0.4): Safest is 45 jumps" (three systems named at most,
// then "and N more"); empty when nothing is offered.
QString SaferAlternativeText(const TSaferAlternative& Alternative);

// One system a line with its security: "Jita (0.9)", lines ending in "\n";
// a system reached by a jump bridge says so: "Amarr (1.0) by jump bridge".
// HowReached, when given, words how entry Index was reached instead (empty:
// through a gate, nothing said).
QString RouteAsText(const TRoute& Path,
                    const std::function<QString(int Index)>& HowReached = nullptr);
// The game's chat links for solar systems,
// "<url=showinfo:5//30000142>Jita</url>", separated by single spaces.
QString RouteAsLinks(const TRoute& Path);
