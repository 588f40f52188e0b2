/*
 * Fetches what a navigation tool needs for a signed-in character. A status takes one access token,
 * then an online call, then, unless it stops there, location and ship in parallel; every answer is
 * folded into one shared TCharacterStatus by Take, which keeps the first error and the earliest
 * expiry. Jump fatigue is one call whose body ReadJumpFatigue parses into UTC times.
 * TWaypointSender sets one autopilot waypoint per system in order, asking for a token before each
 * and going on only after the previous POST succeeded.
 */
#include "net/gamecalls.h"

#include "net/gameaccount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>

namespace {

// Takes one answer into Status through Read; the earliest expiry is kept.
void Take(TCharacterStatus& Status, const TEsiAnswer& Answer,
          const std::function<void(const QJsonObject&)>& Read)
{
    // Only the first error is kept; later failures still count for the expiry.
    if (Answer.Ok)
        Read(Answer.Json.object());
    else if (Status.Error.isEmpty())
        Status.Error = Answer.Error;
    // Example: NextMs 0, answers expiring at 5000 then 3000, gives 5000 and then 3000.
    if (Answer.ExpiresMs > 0)
        Status.NextMs =
            Status.NextMs == 0 ? Answer.ExpiresMs : std::min(Status.NextMs, Answer.ExpiresMs);
}

void FetchWhereabouts(TEsiClient& Esi, const QString& Base, const QByteArray& Token,
                      std::shared_ptr<TCharacterStatus> Status,
                      std::function<void(const TCharacterStatus&)> Done)
{
    // Two answers are awaited; whichever comes last calls Done, once.
    auto pending = std::make_shared<int>(2);
    const auto finish = [Status, pending, Done] {
        if (--*pending == 0)
            Done(*Status);
    };
    Esi.Get(Base + "/location/", Token, [Status, finish](const TEsiAnswer& A) {
        Take(*Status, A, [&](const QJsonObject& J) {
            // A missing key reads as 0, which the status takes as not docked there.
            Status->SystemId = J.value("solar_system_id").toInteger();
            Status->StationId = J.value("station_id").toInteger();
            Status->StructureId = J.value("structure_id").toInteger();
        });
        finish();
    });
    Esi.Get(Base + "/ship/", Token, [Status, finish](const TEsiAnswer& A) {
        Take(*Status, A, [&](const QJsonObject& J) {
            Status->ShipTypeId = J.value("ship_type_id").toInteger();
            Status->ShipName = J.value("ship_name").toString().left(100);
        });
        finish();
    });
}

} // namespace

void FetchCharacterStatus(TGameAccount& Account, qint64 CharacterId,
                          std::function<void(const TCharacterStatus&)> Done, bool OnlineOnly)
{
    // Account is captured by reference, so it must outlive the call.
    Account.AccessToken(CharacterId, [&Account, CharacterId, Done,
                                      OnlineOnly](const QByteArray& Token, const QString& Error) {
        auto status = std::make_shared<TCharacterStatus>();
        status->CharacterId = CharacterId;
        // Without a token the status carries only the id and the error.
        if (Token.isEmpty()) {
            status->Error = Error;
            Done(*status);
            return;
        }
        const QString base = QStringLiteral("/characters/%1").arg(CharacterId);
        TEsiClient& esi = Account.Esi();
        esi.Get(base + "/online/", Token,
                [&esi, base, Token, status, Done, OnlineOnly](const TEsiAnswer& A) {
                    Take(*status, A, [&](const QJsonObject& J) {
                        status->Online = J.value("online").toBool();
                    });
                    // A failed online call ends the run, as does an offline character when
                    // OnlineOnly is set.
                    if (!A.Ok || (OnlineOnly && !status->Online))
                        Done(*status);
                    else
                        FetchWhereabouts(esi, base, Token, status, Done);
                });
    });
}

double TJumpFatigue::MinutesAt(const QDateTime& Now) const
{
    // Example: Expires 90 seconds after Now gives 1.5; a past or invalid Expires gives 0.
    return Expires.isValid() ? std::max<qint64>(0, Now.msecsTo(Expires)) / 60000.0 : 0;
}

TJumpFatigue ReadJumpFatigue(const QJsonDocument& Answer)
{
    TJumpFatigue out;
    if (!Answer.isObject()) {
        out.Error = QStringLiteral("The game's web API answered something other than the "
                                   "character's fatigue.");
        return out;
    }
    const QJsonObject json = Answer.object();
    // Each key is paired with the member it fills, so one loop reads all three times.
    const struct {
        const char* Key;
        QDateTime TJumpFatigue::*Field;
    } times[] = {{"jump_fatigue_expire_date", &TJumpFatigue::Expires},
                 {"last_jump_date", &TJumpFatigue::LastJump},
                 {"last_update_date", &TJumpFatigue::LastUpdate}};
    // Times go into a separate value, so an error returns none of them.
    TJumpFatigue read;
    for (const auto& time : times) {
        const QJsonValue value = json.value(QLatin1String(time.Key));
        // A missing or null time leaves its field invalid, meaning none.
        if (value.isUndefined() || value.isNull())
            continue;
        QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        // A time without a zone is taken as UTC.
        if (parsed.isValid() && parsed.timeSpec() == Qt::LocalTime)
            parsed.setTimeSpec(Qt::UTC); // a time without a zone is the API's: UTC
        // A non-string gives an empty string to parse, which is invalid, so both cases land here.
        if (!value.isString() || !parsed.isValid()) {
            // The bad value is shown as compact JSON: wrapped in an array, since a document cannot
            // hold a bare value, then the brackets are cut off and it is capped at 60 characters;
            // 5 shows as 5, "x" as "x" with quotes.
            out.Error =
                QStringLiteral("The game's web API gave %1 as %2, not a time.")
                    .arg(QLatin1String(time.Key),
                         QString::fromUtf8(
                             QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
                             .mid(1)
                             .chopped(1)
                             .left(60));
            return out;
        }
        read.*time.Field = parsed.toUTC();
    }
    return read;
}

void FetchJumpFatigue(TGameAccount& Account, qint64 CharacterId,
                      std::function<void(const TJumpFatigue&)> Done)
{
    Account.AccessToken(
        CharacterId, [&Account, CharacterId, Done](const QByteArray& Token, const QString& Error) {
            if (Token.isEmpty()) {
                TJumpFatigue failed;
                failed.Error = Error;
                Done(failed);
                return;
            }
            Account.Esi().Get(QStringLiteral("/characters/%1/fatigue/").arg(CharacterId), Token,
                              [Done](const TEsiAnswer& A) {
                                  // A failed call gives an empty fatigue with only the error.
                                  if (!A.Ok) {
                                      TJumpFatigue failed;
                                      failed.Error = A.Error;
                                      Done(failed);
                                      return;
                                  }
                                  Done(ReadJumpFatigue(A.Json));
                              });
        });
}

TWaypointSender::TWaypointSender(TGameAccount& Account, qint64 CharacterId,
                                 const QList<qint64>& Systems, QObject* Parent)
    : QObject(Parent), FAccount(Account), FCharacterId(CharacterId), FSystems(Systems)
{}

void TWaypointSender::Start()
{
    // The count is reset but FCancelled is not, so a cancelled sender stops again at once.
    FSent = 0;
    SendNext();
}

void TWaypointSender::SendNext()
{
    // Cancel is only seen between calls; a POST under way still completes.
    if (FCancelled) {
        emit Finished(FSent,
                      tr("Stopped after %1 of %2 destinations.").arg(FSent).arg(FSystems.size()));
        return;
    }
    if (FSent >= FSystems.size()) {
        emit Finished(FSent, QString());
        return;
    }
    // A token is asked for before each waypoint; it comes from memory unless it is near expiry.
    FAccount.AccessToken(FCharacterId, [this](const QByteArray& Token, const QString& Error) {
        if (Token.isEmpty()) {
            emit Finished(FSent, Error);
            return;
        }
        // Only the first destination clears the older waypoints; e.g. systems A, B send A with
        // clear true, then B with clear false.
        const QString path =
            QStringLiteral("/ui/autopilot/waypoint/?add_to_beginning=false&clear_other_waypoints=%1"
                           "&destination_id=%2")
                .arg(FSent == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(FSystems[FSent]);
        FAccount.Esi().Post(path, Token, [this](const TEsiAnswer& Answer) {
            if (!Answer.Ok) {
                // FSent was not advanced, so the failed destination is numbered FSent + 1.
                emit Finished(FSent, tr("Destination %1 of %2 was not set: %3")
                                         .arg(FSent + 1)
                                         .arg(FSystems.size())
                                         .arg(Answer.Error));
                return;
            }
            ++FSent;
            emit Progress(FSent, int(FSystems.size()));
            SendNext();
        });
    });
}
