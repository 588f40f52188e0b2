#include "net/gamecalls.h"

#include "net/gameaccount.h"

#include <QJsonObject>

#include <algorithm>
#include <memory>

namespace {

// Takes one answer into Status through Read; the earliest expiry is kept.
void Take(TCharacterStatus& Status, const TEsiAnswer& Answer,
          const std::function<void(const QJsonObject&)>& Read)
{
    if (Answer.Ok)
        Read(Answer.Json.object());
    else if (Status.Error.isEmpty())
        Status.Error = Answer.Error;
    if (Answer.ExpiresMs > 0)
        Status.NextMs =
            Status.NextMs == 0 ? Answer.ExpiresMs : std::min(Status.NextMs, Answer.ExpiresMs);
}

void FetchWhereabouts(TEsiClient& Esi, const QString& Base, const QByteArray& Token,
                      std::shared_ptr<TCharacterStatus> Status,
                      std::function<void(const TCharacterStatus&)> Done)
{
    auto pending = std::make_shared<int>(2);
    const auto finish = [Status, pending, Done] {
        if (--*pending == 0)
            Done(*Status);
    };
    Esi.Get(Base + "/location/", Token, [Status, finish](const TEsiAnswer& A) {
        Take(*Status, A, [&](const QJsonObject& J) {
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
    Account.AccessToken(CharacterId, [&Account, CharacterId, Done,
                                      OnlineOnly](const QByteArray& Token, const QString& Error) {
        auto status = std::make_shared<TCharacterStatus>();
        status->CharacterId = CharacterId;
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
                    if (!A.Ok || (OnlineOnly && !status->Online))
                        Done(*status);
                    else
                        FetchWhereabouts(esi, base, Token, status, Done);
                });
    });
}

TWaypointSender::TWaypointSender(TGameAccount& Account, qint64 CharacterId,
                                 const QList<qint64>& Systems, QObject* Parent)
    : QObject(Parent), FAccount(Account), FCharacterId(CharacterId), FSystems(Systems)
{}

void TWaypointSender::Start()
{
    FSent = 0;
    SendNext();
}

void TWaypointSender::SendNext()
{
    if (FCancelled) {
        emit Finished(FSent,
                      tr("Stopped after %1 of %2 destinations.").arg(FSent).arg(FSystems.size()));
        return;
    }
    if (FSent >= FSystems.size()) {
        emit Finished(FSent, QString());
        return;
    }
    FAccount.AccessToken(FCharacterId, [this](const QByteArray& Token, const QString& Error) {
        if (Token.isEmpty()) {
            emit Finished(FSent, Error);
            return;
        }
        const QString path =
            QStringLiteral("/ui/autopilot/waypoint/?add_to_beginning=false&clear_other_waypoints=%1"
                           "&destination_id=%2")
                .arg(FSent == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(FSystems[FSent]);
        FAccount.Esi().Post(path, Token, [this](const TEsiAnswer& Answer) {
            if (!Answer.Ok) {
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
