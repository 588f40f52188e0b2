/*
 * Turns route legs into what a character's autopilot is sent, and polls the signed-in characters'
 * status. TLiveLocations keeps one single-shot timer per followed character in FFollowed, keyed by
 * character id. Synchronise adds and drops those entries to match the account's characters while
 * active. Each timer fires Poll, whose answer restarts that timer and goes to Apply, which merges
 * it with the last status and updates the universe's character locations. The Asking flag keeps a
 * character to one request at a time.
 */
#include "app/livelocations.h"

#include "model/characterlocations.h"
#include "model/route.h"
#include "model/universe.h"
#include "model/wormholes.h"
#include "net/gameaccount.h"

#include <QDateTime>

#include <algorithm>

QString DockedName(const TUniverse& Universe, const TCharacterStatus& Status)
{
    // A structure id wins over a station id; the station name comes from a linear scan of the
    // universe's stations.
    if (Status.StructureId)
        return QStringLiteral("structure %1").arg(Status.StructureId);
    if (!Status.StationId)
        return {};
    for (const auto& line : *Universe.Stations)
        if (line.Object->StationID == Status.StationId)
            return line.Object->Name;
    return QStringLiteral("station %1").arg(Status.StationId);
}

QList<qint64> AutopilotDestinations(const TRoute& Route)
{
    QList<qint64> out;
    // Each stop is compared with the one before it, so the start is never sent and a repeat
    // collapses: stops A, B, B, C give B, C.
    for (int i = 1; i < Route.Count(); ++i)
        if (Route.Stop(i).System && Route.Stop(i).System != Route.Stop(i - 1).System)
            out << Route.Stop(i).System->SystemID;
    return out;
}

QString TAutopilotSend::Message() const
{
    QString text =
        QStringLiteral("leg %1 of %2 sent: %3 \u2192 %4").arg(Leg + 1).arg(LegCount).arg(From, To);
    if (!First.isEmpty())
        text += QStringLiteral(" (first %1)").arg(First);
    if (!Then.isEmpty())
        text += QStringLiteral("; ") + Then;
    return text;
}

TAutopilotSend AutopilotSend(const TAutopilotLegs& Legs, const TRoute& Path, const TSystem* Where,
                             int Leg, const QDateTime& Now)
{
    TAutopilotSend send;
    send.LegCount = int(Legs.Legs.size());
    if (Legs.Legs.empty()) {
        send.Error = Legs.HasHops() ? QStringLiteral("the route takes no gate: nothing for the "
                                                     "autopilot to fly")
                                    : QStringLiteral("the route has no system after its start");
        return send;
    }
    if (Leg < 0)
        Leg = Legs.HasHops() ? CurrentAutopilotLeg(Legs, Where) : 0;
    if (Leg >= send.LegCount) {
        send.Error = QStringLiteral("bad leg: %1 (the route has %2 %3)")
                         .arg(Leg + 1)
                         .arg(send.LegCount)
                         .arg(send.LegCount == 1 ? QStringLiteral("leg") : QStringLiteral("legs"));
        return send;
    }
    const TAutopilotLeg& leg = Legs.Legs[size_t(Leg)];
    send.Leg = Leg;
    send.From = leg.Systems.front()->Name;
    send.To = leg.Systems.back()->Name;
    // A gate-only route sends every system of the whole Path, not just the leg's systems.
    if (!Legs.HasHops()) {
        send.Destinations = AutopilotDestinations(Path);
        return send;
    }
    auto instructions = [&](const std::vector<TTravelHop>& Hops) {
        QStringList parts;
        for (const TTravelHop& hop : Hops)
            parts << HopInstruction(hop, Now);
        return QStringLiteral("take ") + parts.join(QStringLiteral(", then "));
    };
    if (!leg.Then.empty())
        send.Then =
            instructions(leg.Then) + (Leg + 1 < send.LegCount
                                          ? QStringLiteral(", then send leg %1").arg(Leg + 2)
                                          : QStringLiteral(" to %1").arg(leg.Then.back().To->Name));
    const auto found = std::find(leg.Systems.begin(), leg.Systems.end(), Where);
    // at is the character's index on the leg, or -1 when it is elsewhere or Where is null.
    const qsizetype at = found == leg.Systems.end() ? -1 : found - leg.Systems.begin();
    // Destinations start after the character, or after the leg's first system: for leg A, B, C, a
    // character at B gets C, and one off the leg gets B, C.
    for (qsizetype i = std::max<qsizetype>(at, 0) + 1; i < leg.Systems.size(); ++i)
        send.Destinations << leg.Systems[i]->SystemID;
    // Empty only when the character stands at the leg's last system.
    if (send.Destinations.isEmpty()) {
        send.Error = QStringLiteral("already at %1, the end of leg %2").arg(send.To).arg(Leg + 1) +
                     (send.Then.isEmpty() ? QString() : QStringLiteral("; ") + send.Then);
        return send;
    }
    const std::vector<TTravelHop>& before =
        Leg == 0 ? Legs.Before : Legs.Legs[size_t(Leg - 1)].Then;
    if (at < 0 && !before.empty())
        send.First = instructions(before);
    return send;
}

TLiveLocations::TLiveLocations(TGameAccount& Account, TUniverse& Universe, QObject* Parent)
    : QObject(Parent), Clock([] { return QDateTime::currentMSecsSinceEpoch(); }), FAccount(Account),
      FUniverse(Universe)
{
    // Sign-ins and sign-outs add or drop followed characters without a call to SetActive.
    connect(&FAccount, &TGameAccount::CharactersChanged, this, &TLiveLocations::Synchronise);
}

void TLiveLocations::SetActive(bool Active)
{
    FActive = Active;
    Synchronise();
}

const TCharacterStatus* TLiveLocations::Status(qint64 CharacterId) const
{
    const auto it = FFollowed.find(CharacterId);
    return it != FFollowed.end() && it->second.Known ? &it->second.Last : nullptr;
}

void TLiveLocations::Synchronise()
{
    QList<qint64> wanted;
    if (FActive)
        for (const TEsiCharacter& c : FAccount.Characters())
            wanted << c.Id;
    for (auto it = FFollowed.begin(); it != FFollowed.end();)
        it = wanted.contains(it->first) ? std::next(it) : FFollowed.erase(it);
    for (const qint64 id : wanted) {
        if (FFollowed.count(id))
            continue;
        TFollowed& followed = FFollowed[id];
        followed.Timer = std::make_unique<QTimer>();
        followed.Timer->setSingleShot(true);
        connect(followed.Timer.get(), &QTimer::timeout, this, [this, id] { Poll(id); });
        // A zero delay polls on the next pass of the event loop rather than inside Synchronise.
        followed.Timer->start(0);
    }
}

void TLiveLocations::Poll(qint64 CharacterId)
{
    auto it = FFollowed.find(CharacterId);
    if (it == FFollowed.end() || it->second.Asking)
        return;
    it->second.Asking = true;
    FetchCharacterStatus(
        FAccount, CharacterId,
        [this, CharacterId](const TCharacterStatus& Status) {
            auto followed = FFollowed.find(CharacterId);
            if (followed == FFollowed.end())
                return; // signed out or stopped meanwhile
            followed->second.Asking = false;
            const qint64 now = Clock();
            // With NextMs 12000 ms ahead, next is 12000; after an error it becomes max(12000,
            // RetryMs 30000) = 30000; an expired NextMs gives PollMinimumMs.
            qint64 next = Status.NextMs > now ? Status.NextMs - now : PollMinimumMs;
            if (!Status.Error.isEmpty())
                next = std::max<qint64>(next, RetryMs);
            // The clamp keeps the pause between PollMinimumMs and one hour, and the int cast
            // within range.
            followed->second.Timer->start(
                int(std::clamp<qint64>(next, PollMinimumMs, std::max(PollMinimumMs, 3600 * 1000))));
            Apply(Status);
        },
        true);
}

void TLiveLocations::Apply(const TCharacterStatus& Status)
{
    TFollowed& followed = FFollowed[Status.CharacterId];
    TCharacterStatus merged = Status;
    // On an error every known field is kept, online state included; an offline answer keeps the
    // place but reports Online false.
    if (!Status.Error.isEmpty() || !Status.Online) {
        // What was known stays shown: an offline character stays where it
        // was last seen.
        merged.SystemId = followed.Last.SystemId;
        merged.StationId = followed.Last.StationId;
        merged.StructureId = followed.Last.StructureId;
        merged.ShipTypeId = followed.Last.ShipTypeId;
        merged.ShipName = followed.Last.ShipName;
        if (!Status.Error.isEmpty())
            merged.Online = followed.Last.Online;
    }
    // moved needs a known system that differs from the last one, so a web answer repeating an old
    // place leaves a newer move from the log standing.
    const bool moved = merged.SystemId != 0 && merged.SystemId != followed.Last.SystemId;
    followed.Last = merged;
    followed.Known = true;
    const TEsiCharacter* character = FAccount.FindCharacter(QString::number(Status.CharacterId));
    const TSystem* system = FUniverse.FoundSystem(int32_t(merged.SystemId));
    if (character && system) {
        TCharacterLocations& locations = FUniverse.CharacterLocations();
        TCharacterLocation* entry = locations.ByName(character->Name);
        // A move seen by the web, or a character the log never placed.
        if (moved || !entry)
            locations.Set(character->Name, system->Name, entry && entry->Hidden);
    }
    // Emitted after every answer, whether or not anything changed.
    emit StatusChanged(Status.CharacterId);
}
