#include "net/gamecalls.h"

#include "net/gameaccount.h"

#include <QJsonObject>

#include <algorithm>
#include <memory>

void FetchCharacterStatus(TGameAccount& Account, qint64 CharacterId,
                          std::function<void(const TCharacterStatus&)> Done)
{
    Account.AccessToken(CharacterId, [&Account, CharacterId, Done](const QByteArray& Token,
                                                                   const QString& Error) {
        auto status = std::make_shared<TCharacterStatus>();
        status->CharacterId = CharacterId;
        if (Token.isEmpty()) {
            status->Error = Error;
            Done(*status);
            return;
        }
        auto pending = std::make_shared<int>(3);
        const QString base = QStringLiteral("/characters/%1").arg(CharacterId);
        const auto take = [status, pending, Done](const TEsiAnswer& Answer, auto Read) {
            if (Answer.Ok)
                Read(Answer.Json.object());
            else if (status->Error.isEmpty())
                status->Error = Answer.Error;
            if (Answer.ExpiresMs > 0)
                status->NextMs = status->NextMs == 0 ? Answer.ExpiresMs
                                                     : std::min(status->NextMs, Answer.ExpiresMs);
            if (--*pending == 0)
                Done(*status);
        };
        TEsiClient& esi = Account.Esi();
        esi.Get(base + "/location/", Token, [status, take](const TEsiAnswer& A) {
            take(A, [status](const QJsonObject& J) {
                status->SystemId = J.value("solar_system_id").toInteger();
                status->StationId = J.value("station_id").toInteger();
                status->StructureId = J.value("structure_id").toInteger();
            });
        });
        esi.Get(base + "/online/", Token, [status, take](const TEsiAnswer& A) {
            take(A,
                 [status](const QJsonObject& J) { status->Online = J.value("online").toBool(); });
        });
        esi.Get(base + "/ship/", Token, [status, take](const TEsiAnswer& A) {
            take(A, [status](const QJsonObject& J) {
                status->ShipTypeId = J.value("ship_type_id").toInteger();
                status->ShipName = J.value("ship_name").toString().left(100);
            });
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
