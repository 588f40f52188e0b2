#pragma once
// Follows the signed-in characters through the game's web API and puts them
// among the character locations, as the log reader does: a character's
// entry changes when the web reports a new place, so whichever of log and
// web saw the latest move wins.  Each character is asked again when its
// answers expire (at least every PollMinimumMs); an offline character is
// only asked whether it came online.  Main thread.
#include "net/gamecalls.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

class TGameAccount;
class TUniverse;

// Where the character is docked: the station's name, "station N" for one
// the universe does not know, "structure N", or empty in space.
QString DockedName(const TUniverse& Universe, const TCharacterStatus& Status);

// The autopilot destinations of a route: every system after its start, in
// order, a system repeated right after itself only once.
class TRoute;
QList<qint64> AutopilotDestinations(const TRoute& Route);

// What goes to a character's autopilot for a route.  A route through gates
// only goes whole, as one leg.  A route taking jump bridges or wormholes
// goes one leg at a time (the autopilot would fly around a hop by gates):
// the leg's systems after its first, or after the character's system when
// it is on the leg already (those behind it would turn it back).
struct TAutopilotSend {
    int Leg = 0; // 0-based
    int LegCount = 0;
    QString From, To; // the leg's ends
    QList<qint64> Destinations;
    // What to do at the leg's end: "take the jump bridge at Ikuchi, then
    // send leg 2"; empty at the end of the route.
    QString Then;
    // What to do first when the leg starts with a hop the character has
    // not taken yet: "take the jump bridge at Ikuchi"; else empty.
    QString First;
    QString Error; // why nothing can be sent; the rest is then empty
    // "leg 1 of 3 sent: Jita → Ikuchi; take the jump bridge at Ikuchi, then
    // send leg 2".
    QString Message() const;
};

// Leg: 0-based, or -1 for the leg the character at Where (null: not known)
// is flying (CurrentAutopilotLeg).  Error names a Leg out of range (as
// 1-based) and a route with nothing to send.
struct TAutopilotLegs;
class TSystem;
TAutopilotSend AutopilotSend(const TAutopilotLegs& Legs, const TRoute& Path, const TSystem* Where,
                             int Leg, const QDateTime& Now);

class TLiveLocations : public QObject {
    Q_OBJECT
public:
    // The shortest pause between two polls of a character, and the pause
    // after a failure; tests shorten them.
    int PollMinimumMs = 5000;
    int RetryMs = 30000;

    TLiveLocations(TGameAccount& Account, TUniverse& Universe, QObject* Parent = nullptr);

    // Starts or stops following every signed-in character.
    void SetActive(bool Active);
    bool Active() const { return FActive; }

    // The latest answer for a character; null before the first.
    const TCharacterStatus* Status(qint64 CharacterId) const;

    // Milliseconds since the epoch; tests replace it.
    std::function<qint64()> Clock;

Q_SIGNALS:
    void StatusChanged(qint64 CharacterId);

private:
    void Synchronise(); // a timer for every signed-in character, none for others
    void Poll(qint64 CharacterId);
    void Apply(const TCharacterStatus& Status);

    TGameAccount& FAccount;
    TUniverse& FUniverse;
    bool FActive = false;
    struct TFollowed {
        std::unique_ptr<QTimer> Timer;
        TCharacterStatus Last;
        bool Known = false;
        bool Asking = false;
    };
    std::map<qint64, TFollowed> FFollowed;
};
