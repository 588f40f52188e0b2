#pragma once
// Wormhole connections: short-lived links between a wormhole hub (Thera,
// Turnur) and another system, as the public service lists them or the user
// types them; the ones a route may take; the answer of the service; and what
// a route through them looks like (kind of each hop, legs the game's
// autopilot can follow, jumps saved against gates only).
#include "model/bridges.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TRoute;
class TRouter;
class TSystem;
class TUniverse;
struct TUserWormhole;

// The largest ship a wormhole lets through, smallest first.
enum class TShipSize : uint8_t { Small = 0, Medium = 1, Large = 2, XLarge = 3, Capital = 4 };
inline constexpr int ShipSizeCount = 5;
// "small", "medium", "large", "xlarge", "capital".
QString ShipSizeName(TShipSize Size);
// The size of one of those names (any letter case); none for another text.
std::optional<TShipSize> ShipSizeFromName(const QString& Name);
// "small, medium, large, xlarge, capital": for messages naming the choices.
QString ShipSizeNames();

// An ISO 8601 time ("2026-05-01T12:00:00Z", milliseconds allowed) in UTC; a
// time without a zone is read as UTC.  Invalid for any other text.
QDateTime ParseUtcTime(const QString& Text);

// Thera and Turnur, the hubs the public service lists.
inline constexpr int32_t TheraID = 31000005;
inline constexpr int32_t TurnurID = 30002086;

// One connection; it leads both ways.  From is the side the service calls
// "out" (the hub), To the other.
struct TWormholeLink {
    qint64 ID = 0; // its row in custom.db; 0 while not stored
    TSystem* From = nullptr;
    TSystem* To = nullptr;
    QString FromSignature, ToSignature; // the signature in From, in To
    QString Type;                       // the wormhole's type code ("Q063"), may be empty
    TShipSize MaxShipSize = TShipSize::Large;
    QDateTime ExpiresAt; // UTC
    bool Typed = false;  // entered by the user; otherwise from the service
};

// The signature to fly into at System (one of Link's ends).
QString SignatureAt(const TWormholeLink& Link, const TSystem* System);
// "5h 20m left", "40m left", "expired".
QString TimeLeft(const TWormholeLink& Link, const QDateTime& Now);

// The links a route may take at Now for a ship of Size: not expired and
// large enough.
std::vector<TWormholeLink> UsableWormholes(const std::vector<TWormholeLink>& Links,
                                           const QDateTime& Now, TShipSize Size);

// Bounds on a service answer or a file of one: far above any real list
// (a few hundred connections of some 500 bytes), far below what would strain
// memory.
inline constexpr qint64 MaxWormholeAnswerBytes = 8 << 20;

struct TWormholeAnswer {
    QString Refused; // why the answer was not read at all; empty when it was
    std::vector<TWormholeLink> Links;
    QStringList Skipped; // one line for each entry left out, naming it and why
};

// Reads the service's answer: a JSON array of objects with "id",
// "signature_type", "wh_type", "max_ship_size", "expires_at",
// "out_system_id", "out_signature", "in_system_id", "in_signature" (and names
// that are not needed).  An answer that is not valid UTF-8, not JSON, not an
// array or larger than MaxWormholeAnswerBytes is refused whole.  An entry
// with a field missing or of the wrong type, a system ById does not know, a
// size outside the five, an expiry at or before Now, or the same connection
// twice is skipped with a line naming it.  Hubs other than Thera and Turnur
// are kept: a route may pass through any system both of whose ends are known.
TWormholeAnswer ParseWormholeAnswer(const QByteArray& Answer,
                                    const std::function<TSystem*(int32_t)>& ById,
                                    const QDateTime& Now);

// Rows of custom.db as links of Universe; rows naming a system the universe
// lacks are left out.
std::vector<TWormholeLink> ResolveWormholes(const std::vector<TUserWormhole>& Rows,
                                            const TUniverse& Universe);
TUserWormhole StoredWormhole(const TWormholeLink& Link);

// Puts Bridges and Wormholes into Router's graph (see ApplyBridges): each
// connection is an edge both ways at the cost of entering the system it
// leads to.  Router.Bridges and Router.Wormholes then hold them; the wormhole
// systems among the ends are placed on the map beside the systems they
// connect to (PlaceWormholeSystems).  False, changing nothing, while the
// graph is still being built.  Main thread only.
bool ApplyTravelEdges(TRouter& Router, const std::vector<TJumpBridge>& Bridges,
                      const std::vector<TWormholeLink>& Wormholes);

// Wormhole systems are far off the known-space map: one with connections
// stands just above the middle of the systems it connects to, and is drawn;
// one without is not drawn (OnMap false).
void PlaceWormholeSystems(TUniverse& Universe, const std::vector<TWormholeLink>& Links);

enum class THopKind : uint8_t { Gate, Bridge, Wormhole };
QString HopKindName(THopKind Kind); // "gate", "bridge", "wormhole"
// How a route goes from From to To, one of Router's connections: a gate
// when there is one, else a jump bridge of the graph, else a wormhole (Link
// then points at it).
THopKind HopKind(const TRouter& Router, const TSystem* From, const TSystem* To,
                 const TWormholeLink** Link = nullptr);

// Jumps of the cheapest route from From to To through gates only (the
// router's security preference and exclusions; the fewest jumps among
// equally cheap ones); -1 when there is none.
int32_t GateOnlyJumps(const TRouter& Router, const TSystem* From, const TSystem* To);
// The route's jumps saved against gates only, leg by leg between Stops
// (start, waypoints, finish), never below zero; Path is the route through
// them as BuildRoute gives it.
int32_t SavedJumps(const TRouter& Router, const TRoute& Stops, const TRoute& Path);

// How a route reaches its Index-th system (Index > 0), as the copied route
// says it: empty through a gate, "by jump bridge", or "by wormhole ABC-123
// (5h 20m left)".
QString HowReached(const TRouter& Router, const TRoute& Path, int Index, const QDateTime& Now);

// A hop of a route the game's autopilot does not take: a jump bridge or a
// wormhole (Link then a copy of it).
struct TTravelHop {
    THopKind Kind = THopKind::Bridge;
    TSystem* From = nullptr;
    TSystem* To = nullptr;
    TWormholeLink Link;
};

// A stretch of a route the game's autopilot can fly: gates only, from its
// first system to its last (at least one jump), then the hops to the next
// leg's first system (none after the last leg unless the route ends with
// hops).
struct TAutopilotLeg {
    int First = 0; // the route's index of Systems.front()
    QList<TSystem*> Systems;
    std::vector<TTravelHop> Then;
    int Jumps() const { return int(Systems.size()) - 1; }
};

// A route split at each bridge and wormhole hop.  Before: the hops from the
// route's start to the first leg (a route starting with a bridge).  A
// system repeated right after itself counts once.
struct TAutopilotLegs {
    std::vector<TTravelHop> Before;
    std::vector<TAutopilotLeg> Legs;
    // True when the route takes a bridge or a wormhole.
    bool HasHops() const;
};
TAutopilotLegs SplitAutopilotLegs(const TRouter& Router, const TRoute& Path);

// The legs as the copied text says them: "Jita → Ikuchi (gates, 3 jumps),
// then wormhole ABC-123 to Thera (5h 20m left), then …".
QString AutopilotLegsText(const TAutopilotLegs& Legs, const QDateTime& Now);
inline QString AutopilotLegs(const TRouter& Router, const TRoute& Path, const QDateTime& Now)
{
    return AutopilotLegsText(SplitAutopilotLegs(Router, Path), Now);
}

// "the jump bridge at Ikuchi", "the wormhole ABC-123 at Ikuchi (5h 20m
// left)": a hop as an instruction names it.
QString HopInstruction(const TTravelHop& Hop, const QDateTime& Now);

// The leg to send of Legs for a character at Where (null: not known): the
// one it is flying (a system of the leg but its last), else the next one
// whose start it reaches by hops only, else the first.  -1 when there is
// no leg.
int CurrentAutopilotLeg(const TAutopilotLegs& Legs, const TSystem* Where);
