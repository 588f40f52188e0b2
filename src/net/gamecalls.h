#pragma once
// The calls a navigation tool makes for a signed-in character: where it is
// (system, station or structure, online, ship), its jump fatigue, and
// sending a route to the in-game autopilot.  Main thread.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QJsonDocument;
class TGameAccount;

struct TCharacterStatus {
    qint64 CharacterId = 0;
    qint64 SystemId = 0;
    qint64 StationId = 0;   // 0: not docked in a station
    qint64 StructureId = 0; // 0: not docked in a structure
    bool Online = false;
    qint64 ShipTypeId = 0;
    QString ShipName;
    QString Error;     // empty when every call answered
    qint64 NextMs = 0; // when the answers may change (the earliest expiry)
};

// Online state, location and ship of the character, one call each (or a
// kept answer), all with one access token.  OnlineOnly: when the character
// is offline, its location and ship are not asked for (they do not change).
void FetchCharacterStatus(TGameAccount& Account, qint64 CharacterId,
                          std::function<void(const TCharacterStatus&)> Done,
                          bool OnlineOnly = false);

// The character's jump fatigue as the API tells it: when it ends, the last
// jump, when the API last worked it out.  A time the answer leaves out is
// invalid (no fatigue: nothing ends).
struct TJumpFatigue {
    QDateTime Expires, LastJump, LastUpdate; // UTC
    QString Error;                           // empty when it was read
    // Fatigue left at Now, in minutes: never below zero.
    double MinutesAt(const QDateTime& Now) const;
};

// Reads Answer, the body of GET /characters/{id}/fatigue/: an object whose
// "jump_fatigue_expire_date", "last_jump_date" and "last_update_date", when
// present, are ISO 8601 times.  Anything else sets Error, naming what is
// wrong, and no time.
TJumpFatigue ReadJumpFatigue(const QJsonDocument& Answer);

// The character's jump fatigue, one call (or a kept answer).
void FetchJumpFatigue(TGameAccount& Account, qint64 CharacterId,
                      std::function<void(const TJumpFatigue&)> Done);

// Sends the systems as autopilot destinations of the character, in order:
// the first clears the waypoints set before, the others are added after it.
// One call each, never repeated; the first failure ends the run.
class TWaypointSender : public QObject {
    Q_OBJECT
public:
    TWaypointSender(TGameAccount& Account, qint64 CharacterId, const QList<qint64>& Systems,
                    QObject* Parent = nullptr);
    void Start();
    void Cancel() { FCancelled = true; }

Q_SIGNALS:
    void Progress(int Sent, int Total);
    // Error empty: every destination was set.
    void Finished(int Sent, const QString& Error);

private:
    void SendNext();

    TGameAccount& FAccount;
    qint64 FCharacterId;
    QList<qint64> FSystems;
    int FSent = 0;
    bool FCancelled = false;
};
