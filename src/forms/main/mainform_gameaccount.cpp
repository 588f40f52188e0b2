// The main window's game account: the secret store and the account, the
// "Settings ▸ Game Account" window, the characters followed live once the
// universe is loaded, and the route planner's "Send Route to Autopilot".
#include "app/livelocations.h"
#include "forms/common/messagedialog.h"
#include "forms/main/mainform.h"
#include "forms/settings/gameaccountform.h"
#include "map/galaxy.h"
#include "model/routeplanner.h"
#include "net/gameaccount.h"
#include "net/tokenstore.h"

#include <QInputDialog>
#include <QMenu>
#include <QProgressDialog>

void TMainForm::CreateGameAccount()
{
    TokenStore = new TTokenStore(true, this);
    GameAccount = new TGameAccount(ConfigPath, *TokenStore, this);
    GameAccountForm = new TGameAccountForm(*GameAccount, this);
    auto* action = new QAction(QStringLiteral("Game Account..."), this);
    action->setObjectName(QStringLiteral("acGameAccount"));
    connect(action, &QAction::triggered, this, [this] {
        GameAccountForm->show();
        GameAccountForm->raise();
        GameAccountForm->activateWindow();
    });
    if (QMenu* settings = MenuByCaption(QStringLiteral("Settings"))) {
        settings->addSeparator();
        settings->addAction(action);
    }
}

void TMainForm::StartGameAccount()
{
    if (!Galaxy || LiveLocations)
        return;
    LiveLocations = new TLiveLocations(*GameAccount, Galaxy->Universe(), this);
    GameAccountForm->SetLive(LiveLocations, &Galaxy->Universe());
    LiveLocations->SetActive(true);
}

void TMainForm::SendRouteToAutopilot()
{
    const QList<TEsiCharacter>& characters = GameAccount->Characters();
    if (characters.isEmpty()) {
        InfoDialog(QStringLiteral("No character is signed in: use Settings ▸ Game Account to "
                                  "sign in first."));
        return;
    }
    const QList<qint64> destinations =
        Galaxy ? AutopilotDestinations(Galaxy->Planner().Route()) : QList<qint64>();
    if (destinations.isEmpty()) {
        InfoDialog(QStringLiteral("There is no route to send: plan one first."));
        return;
    }
    TEsiCharacter character = characters.first();
    if (characters.size() > 1) {
        QStringList names;
        for (const TEsiCharacter& c : characters)
            names << c.Name;
        bool ok = false;
        const QString name =
            QInputDialog::getItem(this, QStringLiteral("Send Route to Autopilot"),
                                  QStringLiteral("Character:"), names, 0, false, &ok);
        if (!ok)
            return;
        character = *GameAccount->FindCharacter(name);
    }
    auto* sender = new TWaypointSender(*GameAccount, character.Id, destinations, this);
    auto* progress = new QProgressDialog(
        QStringLiteral("Sending the route to %1's autopilot...").arg(character.Name),
        QStringLiteral("Stop"), 0, int(destinations.size()), this);
    progress->setWindowTitle(QStringLiteral("Send Route to Autopilot"));
    progress->setMinimumDuration(0);
    progress->setValue(0);
    connect(progress, &QProgressDialog::canceled, sender, &TWaypointSender::Cancel);
    connect(sender, &TWaypointSender::Progress, progress, &QProgressDialog::setValue);
    connect(
        sender, &TWaypointSender::Finished, this,
        [this, sender, progress, name = character.Name](int Sent, const QString& Error) {
            progress->deleteLater();
            sender->deleteLater();
            if (Error.isEmpty())
                SetStatusText(
                    1, QStringLiteral("%1 destinations sent to %2's autopilot").arg(Sent).arg(name),
                    true);
            else
                WarningDialog(QStringLiteral("The route was not sent completely (%1 "
                                             "destinations set): %2")
                                  .arg(Sent)
                                  .arg(Error));
        });
    sender->Start();
}
