// Wormhole connections, the service's answer, and routes through them.
#include "model/wormholes.h"

#include "db/userstore.h"
#include "model/route.h"
#include "model/router.h"
#include "model/universe.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <queue>

namespace {

// Each name's index is the TShipSize value that is parsed from it or printed for it, so the order
// here has to follow the enum's order; the size checks elsewhere compare sizes by that value.
const char* const SizeNames[ShipSizeCount] = {"small", "medium", "large", "xlarge", "capital"};

// How far above the middle of its connections a wormhole system stands, in
// map units (the map is a million across): clear of the system below it.
constexpr int32_t PlacementLift = 15000;

} // namespace

QString ShipSizeName(TShipSize Size)
{
    // Values past the end print as the last name, so a size of 7 prints "capital".
    return QString::fromLatin1(SizeNames[std::min(int(Size), ShipSizeCount - 1)]);
}

std::optional<TShipSize> ShipSizeFromName(const QString& Name)
{
    // Matches whole names without regard to case: "Large" gives index 2, while "larg" or an empty
    // text gives nullopt.
    for (int i = 0; i < ShipSizeCount; ++i)
        if (Name.compare(QLatin1String(SizeNames[i]), Qt::CaseInsensitive) == 0)
            return TShipSize(i);
    return std::nullopt;
}

QString ShipSizeNames()
{
    // Gives "small, medium, large, xlarge, capital", which the answer parser puts in its skip
    // messages.
    QStringList names;
    for (const char* name : SizeNames)
        names << QString::fromLatin1(name);
    return names.join(QStringLiteral(", "));
}

QDateTime ParseUtcTime(const QString& Text)
{
    // Fractional seconds are accepted but not required.
    QDateTime time = QDateTime::fromString(Text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        return time;
    // A text with no Z and no offset counts as UTC rather than local time; a text with an offset
    // of +02:00 is moved two hours back by the toUTC call below.
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toUTC();
}

QString SignatureAt(const TWormholeLink& Link, const TSystem* System)
{
    // Any system that is not the To end gets the From signature, including a system on neither
    // end.
    return System == Link.To ? Link.ToSignature : Link.FromSignature;
}

QString TimeLeft(const TWormholeLink& Link, const QDateTime& Now)
{
    // Integer division rounds toward zero, so 119 seconds gives 1 minute and 59 seconds gives
    // "expired"; 90 minutes gives "1h 30m left".
    const qint64 minutes = Now.secsTo(Link.ExpiresAt) / 60;
    if (minutes <= 0)
        return QStringLiteral("expired");
    if (minutes < 60)
        return QStringLiteral("%1m left").arg(minutes);
    return QStringLiteral("%1h %2m left").arg(minutes / 60).arg(minutes % 60);
}

std::vector<TWormholeLink> UsableWormholes(const std::vector<TWormholeLink>& Links,
                                           const QDateTime& Now, TShipSize Size)
{
    // A link is kept only if both ends are set and distinct, it expires strictly after Now, and
    // its largest ship size is at least Size in the enum's order.
    std::vector<TWormholeLink> usable;
    for (const TWormholeLink& link : Links)
        if (link.From && link.To && link.From != link.To && link.ExpiresAt > Now &&
            link.MaxShipSize >= Size)
            usable.push_back(link);
    return usable;
}

TWormholeAnswer ParseWormholeAnswer(const QByteArray& Answer,
                                    const std::function<TSystem*(int32_t)>& ById,
                                    const QDateTime& Now)
{
    TWormholeAnswer result;
    // Checked before any decoding; the limit shifted right by 20 gives whole MB, rounded down.
    if (Answer.size() > MaxWormholeAnswerBytes) {
        result.Refused = QStringLiteral("the answer is larger than %1 MB, the most that is read")
                             .arg(MaxWormholeAnswerBytes >> 20);
        return result;
    }
    // The JSON reader would put replacement characters in silently.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoded text is thrown away; only hasError matters here.
    const QString decoded = utf8.decode(Answer); // decodes only when made a text
    Q_UNUSED(decoded);
    if (utf8.hasError()) {
        result.Refused = QStringLiteral("the answer is not valid UTF-8 text");
        return result;
    }
    // The offset in the message counts bytes of the raw answer.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(Answer, &error);
    if (error.error != QJsonParseError::NoError) {
        result.Refused = QStringLiteral("the answer is not JSON: %1 at byte %2")
                             .arg(error.errorString())
                             .arg(error.offset);
        return result;
    }
    if (!doc.isArray()) {
        result.Refused = QStringLiteral("the answer is not a list of signatures (a JSON array)");
        return result;
    }
    // ids holds the ids of accepted entries and seen holds the link keys of accepted entries, so
    // an entry that was skipped never makes a later one count as a duplicate.
    QSet<QString> ids;
    QSet<QString> seen;
    const QJsonArray entries = doc.array();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonValue value = entries.at(i);
        // Messages name entries from 1 and add the id when there is one, cut to 40 characters.
        QString name = QStringLiteral("entry %1").arg(i + 1);
        auto skip = [&](const QString& Why) {
            result.Skipped << name + QStringLiteral(": ") + Why;
        };
        if (!value.isObject()) {
            skip(QStringLiteral("not an object"));
            continue;
        }
        const QJsonObject o = value.toObject();
        const QJsonValue id = o.value(QLatin1String("id"));
        // A numeric id is written as an integer, so 12.7 becomes "12"; an id of any other JSON
        // type counts as absent, and such entries are never tested as duplicate ids.
        const QString idText = id.isDouble() ? QString::number(qint64(id.toDouble()))
                                             : (id.isString() ? id.toString() : QString());
        if (!idText.isEmpty())
            name += QStringLiteral(" (id %1)").arg(idText.left(40));
        const QJsonValue kind = o.value(QLatin1String("signature_type"));
        // signature_type may be left out; any value present that is not the string "wormhole"
        // skips the entry, null and numbers included.
        if (!kind.isUndefined() && kind.toString() != QLatin1String("wormhole")) {
            skip(QStringLiteral("signature_type %1 is not \"wormhole\"")
                     .arg(kind.isString() ? QStringLiteral("\"%1\"").arg(kind.toString().left(40))
                                          : QStringLiteral("of the wrong type")));
            continue;
        }
        // Only the first bad key is reported, in reading order: out_system_id, in_system_id, the
        // two signatures, max_ship_size, expires_at, then wh_type. A bad text reads as empty.
        QString missing;
        auto text = [&](const char* Key) {
            const QJsonValue v = o.value(QLatin1String(Key));
            if (!v.isString() && missing.isEmpty())
                missing = QString::fromLatin1(Key);
            return v.toString().trimmed();
        };
        auto systemId = [&](const char* Key) {
            const QJsonValue v = o.value(QLatin1String(Key));
            const double number = v.toDouble(-1);
            // Only whole numbers are accepted: 1.5 fails because int32_t(1.5) is 1. An absent key
            // reads as -1 and is flagged because it is not a number.
            if ((!v.isDouble() || number != double(int32_t(number))) && missing.isEmpty())
                missing = QString::fromLatin1(Key);
            return int32_t(number);
        };
        const int32_t outId = systemId("out_system_id");
        const int32_t inId = systemId("in_system_id");
        const QString outSignature = text("out_signature");
        const QString inSignature = text("in_signature");
        const QString sizeText = text("max_ship_size");
        const QString expiresText = text("expires_at");
        const QJsonValue type = o.value(QLatin1String("wh_type"));
        // wh_type may be absent or null, which gives an empty type; any other value that is not a
        // string is flagged.
        if (!type.isUndefined() && !type.isNull() && !type.isString() && missing.isEmpty())
            missing = QStringLiteral("wh_type");
        if (!missing.isEmpty()) {
            skip(QStringLiteral("%1 is missing or of the wrong type").arg(missing));
            continue;
        }
        // The duplicate-id test comes after the field checks, so a malformed entry is reported for
        // its field.
        if (!idText.isEmpty() && ids.contains(idText)) {
            skip(QStringLiteral("id %1 is listed twice").arg(idText.left(40)));
            continue;
        }
        // Ids below FirstSystemID are never looked up. When neither end is found, the message
        // names the out id.
        TSystem* from = outId >= FirstSystemID ? ById(outId) : nullptr;
        TSystem* to = inId >= FirstSystemID ? ById(inId) : nullptr;
        if (!from || !to) {
            skip(QStringLiteral("system %1 is not in the universe").arg(from ? inId : outId));
            continue;
        }
        if (from == to) {
            skip(QStringLiteral("both ends are %1").arg(from->Name));
            continue;
        }
        const std::optional<TShipSize> size = ShipSizeFromName(sizeText);
        if (!size) {
            skip(QStringLiteral("max_ship_size \"%1\" is none of %2")
                     .arg(sizeText.left(40), ShipSizeNames()));
            continue;
        }
        const QDateTime expires = ParseUtcTime(expiresText);
        if (!expires.isValid()) {
            skip(QStringLiteral("expires_at \"%1\" is not an ISO 8601 time")
                     .arg(expiresText.left(40)));
            continue;
        }
        // A link that expires exactly at Now is skipped, matching the strict comparison in
        // UsableWormholes.
        if (expires <= Now) {
            skip(QStringLiteral("expired at %1").arg(expires.toString(Qt::ISODate)));
            continue;
        }
        // The same two ends with the same signatures, either way round.
        const QString key =
            outId < inId
                ? QStringLiteral("%1 %2 %3 %4").arg(outId).arg(inId).arg(outSignature, inSignature)
                : QStringLiteral("%1 %2 %3 %4").arg(inId).arg(outId).arg(inSignature, outSignature);
        // The smaller id comes first with its own signature. Out 5 "ABC" with in 3 "XYZ" gives "3
        // 5 XYZ ABC", the same key as the entry listed the other way round.
        if (seen.contains(key)) {
            skip(QStringLiteral("%1 %2 to %3 %4 is listed twice")
                     .arg(from->Name, outSignature, to->Name, inSignature));
            continue;
        }
        seen.insert(key);
        if (!idText.isEmpty())
            ids.insert(idText);
        // Signatures and type are cut to 20 characters. The ID is 0, and false in the last field
        // makes StoredWormhole write the source "fetched".
        result.Links.push_back({0, from, to, outSignature.left(20), inSignature.left(20),
                                type.toString().trimmed().left(20), *size, expires, false});
    }
    return result;
}

std::vector<TWormholeLink> ResolveWormholes(const std::vector<TUserWormhole>& Rows,
                                            const TUniverse& Universe)
{
    std::vector<TWormholeLink> links;
    for (const TUserWormhole& row : Rows) {
        // Rows whose systems are not found, or whose ends are the same system, are dropped without
        // a message.
        TSystem* from = Universe.FoundSystem(row.FromID);
        TSystem* to = Universe.FoundSystem(row.ToID);
        if (!from || !to || from == to)
            continue;
        // Out-of-range sizes are clamped: 9 becomes capital and -1 becomes small. Any source other
        // than "fetched", the empty one included, marks the link as typed.
        const int size = std::clamp(row.MaxShipSize, 0, ShipSizeCount - 1);
        links.push_back({row.ID, from, to, row.FromSignature, row.ToSignature, row.Type,
                         TShipSize(size), QDateTime::fromSecsSinceEpoch(row.ExpiresAt, Qt::UTC),
                         row.Source != QLatin1String("fetched")});
    }
    return links;
}

TUserWormhole StoredWormhole(const TWormholeLink& Link)
{
    // A missing end is stored as system 0.
    return {Link.ID,
            Link.From ? Link.From->SystemID : 0,
            Link.To ? Link.To->SystemID : 0,
            Link.FromSignature,
            Link.ToSignature,
            Link.Type,
            int(Link.MaxShipSize),
            Link.ExpiresAt.toSecsSinceEpoch(),
            Link.Typed ? QStringLiteral("typed") : QStringLiteral("fetched")};
}

bool ApplyTravelEdges(TRouter& Router, const std::vector<TJumpBridge>& Bridges,
                      const std::vector<TWormholeLink>& Wormholes)
{
    // Wormholes enter the graph the way bridges do, after them: without
    // wormholes every tie falls as with bridges alone.
    std::vector<TJumpBridge> edges = Bridges;
    // Each wormhole becomes a bridge-shaped edge that is appended after the real bridges.
    for (const TWormholeLink& link : Wormholes)
        edges.push_back({link.From, link.To, true, QString()});
    // When the graph is refused, the router's lists and the wormhole systems' places are left
    // unchanged.
    if (!ApplyBridges(Router, edges))
        return false;
    // Bridges alone are kept here so that HopKind can tell bridges from wormholes.
    Router.Bridges = Bridges;
    Router.Wormholes = Wormholes;
    PlaceWormholeSystems(Router.Universe(), Wormholes);
    return true;
}

void PlaceWormholeSystems(TUniverse& Universe, const std::vector<TWormholeLink>& Links)
{
    // Every link end must be non-null. Only wormhole-space ends collect neighbours.
    QHash<TSystem*, std::vector<const TSystem*>> neighbours;
    for (const TWormholeLink& link : Links) {
        if (link.From->IsWormholeSpace())
            neighbours[link.From].push_back(link.To);
        if (link.To->IsWormholeSpace())
            neighbours[link.To].push_back(link.From);
    }
    // Every wormhole-space system is visited, so one whose links are all gone is taken off the
    // map.
    for (const auto& line : Universe.Systems) {
        TSystem* system = line.Object;
        if (!system->IsWormholeSpace())
            continue;
        // The sums are 64-bit so that adding many coordinates cannot overflow. Wormhole-space
        // neighbours are left out of the average.
        qint64 x = 0, y = 0, count = 0;
        for (const TSystem* n : neighbours.value(system))
            if (!n->IsWormholeSpace()) {
                x += n->MapX;
                y += n->MapY;
                ++count;
            }
        // Without connections it keeps its last place, on the map.
        system->OnMap = count > 0;
        // With neighbours at (100000, 400000) and (300000, 200000) the system goes to x 200000 and
        // y 300000 minus 15000, which is 285000. Near the top edge, y stops at 0.
        if (count > 0) {
            system->MapX = int32_t(x / count);
            system->MapY = std::max(0, int32_t(y / count) - PlacementLift);
        }
    }
}

QString HopKindName(THopKind Kind)
{
    // Every other kind, Gate included, is named "gate".
    switch (Kind) {
    case THopKind::Bridge: return QStringLiteral("bridge");
    case THopKind::Wormhole: return QStringLiteral("wormhole");
    default: return QStringLiteral("gate");
    }
}

THopKind HopKind(const TRouter& Router, const TSystem* From, const TSystem* To,
                 const TWormholeLink** Link)
{
    // A gate wins over a bridge or wormhole between the same systems. A bridge counts backwards
    // only when it is two-way, while a wormhole counts both ways. A pair with no connection also
    // gives Gate.
    if (Link)
        *Link = nullptr;
    if (From->FindJump(To))
        return THopKind::Gate;
    for (const TJumpBridge& b : Router.Bridges)
        if ((b.From == From && b.To == To) || (b.TwoWay && b.From == To && b.To == From))
            return THopKind::Bridge;
    for (const TWormholeLink& w : Router.Wormholes)
        if ((w.From == From && w.To == To) || (w.From == To && w.To == From)) {
            if (Link)
                *Link = &w;
            return THopKind::Wormhole;
        }
    return THopKind::Gate;
}

int32_t GateOnlyJumps(const TRouter& Router, const TSystem* From, const TSystem* To)
{
    // Dijkstra over gates alone, ignoring bridges and wormholes. Each step adds the router's entry
    // cost of the system entered, and impassable systems are never entered, the target included.
    // The result is -1 when To cannot be reached.
    if (From == To)
        return 0;
    // Cost first, then jumps: among equally cheap routes the shortest.
    using TKey = std::pair<int64_t, int32_t>;
    QHash<const TSystem*, TKey> best;
    using TItem = std::pair<TKey, const TSystem*>;
    std::priority_queue<TItem, std::vector<TItem>, std::greater<>> open;
    best.insert(From, {0, 0});
    open.push({{0, 0}, From});
    while (!open.empty()) {
        const auto [key, system] = open.top();
        open.pop();
        // A queue entry whose key is no longer the best for its system is stale and is skipped.
        if (best.value(system) != key)
            continue;
        if (system == To)
            return key.second;
        for (const auto& jump : system->Jumps) {
            const TSystem* next = jump->ToSystem;
            if (!next->IsPassable())
                continue;
            const TKey candidate{key.first + Router.EntryCost(next), key.second + 1};
            const auto found = best.constFind(next);
            // Pairs compare by cost, then by jumps: {10,5} beats {10,6} and {12,3}.
            if (found == best.cend() || candidate < *found) {
                best.insert(next, candidate);
                open.push({candidate, next});
            }
        }
    }
    return -1;
}

int32_t SavedJumps(const TRouter& Router, const TRoute& Stops, const TRoute& Path)
{
    int32_t gates = 0;
    // Adds the gate-only jumps of each leg between consecutive stops, then subtracts the jumps of
    // Path. Legs of 12 and 8 jumps against a 15-stop path save 20 - 14 = 6.
    for (int i = 0; i + 1 < Stops.Count(); ++i) {
        const int32_t leg = GateOnlyJumps(Router, Stops.Stop(i).System, Stops.Stop(i + 1).System);
        if (leg < 0)
            return 0; // no route by gates alone: nothing to compare with
        gates += leg;
    }
    // The result is never negative, even when the path has more jumps than gates alone would need.
    return std::max(0, gates - (Path.Count() - 1));
}

QString HowReached(const TRouter& Router, const TRoute& Path, int Index, const QDateTime& Now)
{
    // Index must be at least 1. A gate hop gives an empty text.
    const TSystem* from = Path.Stop(Index - 1).System;
    const TWormholeLink* link = nullptr;
    switch (HopKind(Router, from, Path.Stop(Index).System, &link)) {
    case THopKind::Bridge: return QStringLiteral("by jump bridge");
    case THopKind::Wormhole:
        return QStringLiteral("by wormhole %1 (%2)")
            .arg(SignatureAt(*link, from), TimeLeft(*link, Now));
    default: return QString();
    }
}

bool TAutopilotLegs::HasHops() const
{
    // True when any bridge or wormhole hop exists, whether before the first leg or after any leg.
    return !Before.empty() || std::any_of(Legs.begin(), Legs.end(),
                                          [](const TAutopilotLeg& L) { return !L.Then.empty(); });
}

TAutopilotLegs SplitAutopilotLegs(const TRouter& Router, const TRoute& Path)
{
    // A bridge or wormhole hop closes the current gate leg, and the next leg starts at the hop's
    // destination. Path A-B by gate, B-C by bridge, C-D by gate gives leg [A,B], hop B to C in its
    // Then, then leg [C,D].
    TAutopilotLegs out;
    TAutopilotLeg leg;
    // Hops go after the leg under way, or before the first one.
    auto hops = [&]() -> std::vector<TTravelHop>& {
        return out.Legs.empty() ? out.Before : out.Legs.back().Then;
    };
    auto closeLeg = [&] {
        // A leg of a single system has no jumps and is dropped, as between two hops in a row.
        if (leg.Systems.size() > 1)
            out.Legs.push_back(std::move(leg));
        leg = TAutopilotLeg();
    };
    for (int i = 0; i < Path.Count(); ++i) {
        TSystem* to = Path.Stop(i).System;
        TSystem* from = leg.Systems.isEmpty() ? nullptr : leg.Systems.back();
        // A system repeated on consecutive stops is skipped.
        if (to == from)
            continue;
        const TWormholeLink* link = nullptr;
        // The first stop has no system before it and counts as a gate start.
        const THopKind kind = from ? HopKind(Router, from, to, &link) : THopKind::Gate;
        if (kind != THopKind::Gate) {
            closeLeg();
            // The link is copied. Bridges get a default link.
            hops().push_back({kind, from, to, link ? *link : TWormholeLink()});
        }
        if (leg.Systems.isEmpty())
            leg.First = i;
        leg.Systems << to;
    }
    closeLeg();
    return out;
}

QString AutopilotLegsText(const TAutopilotLegs& Legs, const QDateTime& Now)
{
    QStringList parts;
    auto addHops = [&](const std::vector<TTravelHop>& Hops) {
        for (const TTravelHop& hop : Hops)
            if (hop.Kind == THopKind::Bridge)
                parts << QStringLiteral("jump bridge to %1").arg(hop.To->Name);
            else
                parts << QStringLiteral("wormhole %1 to %2 (%3)")
                             .arg(SignatureAt(hop.Link, hop.From), hop.To->Name,
                                  TimeLeft(hop.Link, Now));
    };
    addHops(Legs.Before);
    for (const TAutopilotLeg& leg : Legs.Legs) {
        // Gives text such as "A → B (gates, 3 jumps)". The parts are joined by ", then ".
        parts << QStringLiteral("%1 \u2192 %2 (gates, %3 %4)")
                     .arg(leg.Systems.front()->Name, leg.Systems.back()->Name)
                     .arg(leg.Jumps())
                     .arg(leg.Jumps() == 1 ? QStringLiteral("jump") : QStringLiteral("jumps"));
        addHops(leg.Then);
    }
    return parts.join(QStringLiteral(", then "));
}

QString HopInstruction(const TTravelHop& Hop, const QDateTime& Now)
{
    if (Hop.Kind == THopKind::Bridge)
        return QStringLiteral("the jump bridge at %1").arg(Hop.From->Name);
    return QStringLiteral("the wormhole %1 at %2 (%3)")
        .arg(SignatureAt(Hop.Link, Hop.From), Hop.From->Name, TimeLeft(Hop.Link, Now));
}

int CurrentAutopilotLeg(const TAutopilotLegs& Legs, const TSystem* Where)
{
    // -1 when there are no legs; 0 when the position is unknown.
    if (Legs.Legs.empty())
        return -1;
    if (!Where)
        return 0;
    const int count = int(Legs.Legs.size());
    // A leg counts when Where is anywhere on it except its last system.
    for (int k = 0; k < count; ++k) {
        const TAutopilotLeg& leg = Legs.Legs[size_t(k)];
        if (leg.Systems.indexOf(Where) >= 0 && Where != leg.Systems.back())
            return k;
    }
    // At the end of a leg or on the hops after it: the next leg is the one
    // to fly once the hops are taken.
    for (int k = 0; k + 1 < count; ++k) {
        const TAutopilotLeg& leg = Legs.Legs[size_t(k)];
        if (Where == leg.Systems.back() ||
            std::any_of(leg.Then.begin(), leg.Then.end(),
                        [&](const TTravelHop& H) { return H.To == Where; }))
            return k + 1;
    }
    return 0;
}
