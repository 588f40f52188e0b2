// The main window's game account: the secret store and the account, the
// "Settings ▸ Game Account" window, the characters followed live once the
// universe is loaded, and the route planner's "Send Route to Autopilot"
// (leg by leg for a route taking jump bridges or wormholes).
#include "app/livelocations.h"
#include "forms/common/messagedialog.h"
#include "forms/jumps/jumpplanner.h"
#include "forms/main/mainform.h"
#include "forms/route/autopilotsend.h"
#include "forms/settings/gameaccountform.h"
#include "map/galaxy.h"
#include "model/characterlocations.h"
#include "model/routeplanner.h"
#include "model/universe.h"
#include "model/wormholes.h"
#include "net/gameaccount.h"
#include "net/tokenstore.h"

#include <QDateTime>
#include <QInputDialog>
#include <QMenu>
#include <QProgressDialog>

#include <algorithm>

// The token store is made before the account, and the account before its form. The jump planner
// must already exist to receive the account. The menu entry is appended after a separator only
// when a Settings menu is found.
void TMainForm::CreateGameAccount()
{
    TokenStore = new TTokenStore(true, this);
    GameAccount = new TGameAccount(ConfigPath, *TokenStore, this);
    GameAccountForm = new TGameAccountForm(*GameAccount, this);
    // The jump planner's "From Character" reads the fatigue of these characters.
    if (JumpPlannerForm)
        JumpPlannerForm->SetGameAccount(GameAccount);
    // Made without NewAction, so it has no icon, category or hint. Triggering it only shows,
    // raises and activates the form.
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
    // Runs at most once: after LiveLocations is set, later calls return at once. It also does
    // nothing until a galaxy exists.
    if (!Galaxy || LiveLocations)
        return;
    LiveLocations = new TLiveLocations(*GameAccount, Galaxy->Universe(), this);
    GameAccountForm->SetLive(LiveLocations, &Galaxy->Universe());
    LiveLocations->SetActive(true);
}

namespace {

// "1. Jita → Ikuchi, 4 jumps; then the jump bridge at Ikuchi".
QStringList LegLines(const TAutopilotLegs& Legs, const QDateTime& Now)
{
    QStringList lines;
    // Leg numbers shown to the user start at 1, while the dialog works with indices starting at 0.
    for (size_t k = 0; k < Legs.Legs.size(); ++k) {
        const TAutopilotLeg& leg = Legs.Legs[k];
        // Takes the first and last system of the leg, so each leg is expected to hold at least one
        // system. Example: a leg of 5 systems reads "Jita → Ikuchi, 4 jumps", and only a count of
        // exactly 1 gets the singular "jump".
        QString line =
            QStringLiteral("%1. %2 \u2192 %3, %4 %5")
                .arg(k + 1)
                .arg(leg.Systems.front()->Name, leg.Systems.back()->Name)
                .arg(leg.Jumps())
                .arg(leg.Jumps() == 1 ? QStringLiteral("jump") : QStringLiteral("jumps"));
        QStringList hops;
        for (const TTravelHop& hop : leg.Then)
            hops << HopInstruction(hop, Now);
        if (!hops.isEmpty())
            line += QStringLiteral("; then ") + hops.join(QStringLiteral(", then "));
        lines << line;
    }
    return lines;
}

} // namespace

// The checks run in order: a signed-in character first, then a route of at least two entries. A
// route with jump bridges or wormholes opens a dialog to choose the character and the leg.
// Otherwise, several characters give a simple pick by name, and a single character is used with
// leg 0.
void TMainForm::SendRouteToAutopilot()
{
    const QList<TEsiCharacter>& characters = GameAccount->Characters();
    if (characters.isEmpty()) {
        InfoDialog(QStringLiteral("No character is signed in: use Settings ▸ Game Account to "
                                  "sign in first."));
        return;
    }
    if (!Galaxy || Galaxy->Planner().Route().Count() < 2) {
        InfoDialog(QStringLiteral("There is no route to send: plan one first."));
        return;
    }
    const TRoute& route = Galaxy->Planner().Route();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The split uses the router's current bridges and wormholes, so the legs match the edges the
    // route was planned with.
    const TAutopilotLegs legs = SplitAutopilotLegs(Galaxy->Router(), route);
    // Where a character is, as the log or the web last told it.
    auto where = [this](const TEsiCharacter& C) -> const TSystem* {
        const TCharacterLocation* at = Galaxy->Universe().CharacterLocations().ByName(C.Name);
        // Null when no location is known for that character name.
        return at ? at->System : nullptr;
    };
    TEsiCharacter character = characters.first();
    int leg = 0;
    if (legs.HasHops() && !legs.Legs.empty()) {
        QStringList names;
        for (const TEsiCharacter& c : characters)
            names << c.Name;
        TAutopilotSendForm dialog(
            names, LegLines(legs, now),
            [&](int Index, QString& Why) {
                const TEsiCharacter& c = characters[Index];
                const TSystem* system = where(c);
                const int current = CurrentAutopilotLeg(legs, system);
                Why =
                    !system ? QStringLiteral("Where %1 is is not known: the first leg is chosen.")
                                  .arg(c.Name)
                    : !std::any_of(route.Entries.begin(), route.Entries.end(),
                                   [&](const TRoute::TEntry& E) { return E.Stop.System == system; })
                        ? QStringLiteral("%1 is in %2, off the route: the first leg is chosen.")
                              .arg(c.Name, system->Name)
                        : QStringLiteral("%1 is in %2: leg %3 is the one to fly.")
                              .arg(c.Name, system->Name)
                              .arg(current + 1);
                return current;
            },
            this);
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, DialogMustStayOnTop());
        // Cancelling the dialog, or a negative leg, ends the send with nothing sent.
        if (dialog.exec() != QDialog::Accepted || dialog.Leg() < 0)
            return;
        character = characters[dialog.Character()];
        leg = dialog.Leg();
    } else if (characters.size() > 1) {
        QStringList names;
        for (const TEsiCharacter& c : characters)
            names << c.Name;
        bool ok = false;
        const QString name =
            QInputDialog::getItem(this, QStringLiteral("Send Route to Autopilot"),
                                  QStringLiteral("Character:"), names, 0, false, &ok);
        if (!ok)
            return;
        // The name comes from the same character list, so the lookup is expected to find it.
        character = *GameAccount->FindCharacter(name);
    }
    // The chosen character's location and leg are passed in, so the destinations can start from
    // where that character is.
    const TAutopilotSend send = AutopilotSend(legs, route, where(character), leg, now);
    if (!send.Error.isEmpty()) {
        InfoDialog(QStringLiteral("Nothing was sent to %1's autopilot: %2.")
                       .arg(character.Name, send.Error));
        return;
    }
    SendToAutopilot(character, send, legs.HasHops());
}

void TMainForm::SendToAutopilot(const TEsiCharacter& Character, const TAutopilotSend& Send,
                                bool InLegs)
{
    // The sender and the progress dialog are both parented to the window and freed in Finished.
    // The progress range is the number of destinations, and the sender's Progress signal moves the
    // bar.
    auto* sender = new TWaypointSender(*GameAccount, Character.Id, Send.Destinations, this);
    auto* progress = new QProgressDialog(
        QStringLiteral("Sending the route to %1's autopilot...").arg(Character.Name),
        QStringLiteral("Stop"), 0, int(Send.Destinations.size()), this);
    progress->setWindowTitle(QStringLiteral("Send Route to Autopilot"));
    // A minimum duration of 0 shows the dialog at once instead of after Qt's usual delay.
    progress->setMinimumDuration(0);
    progress->setValue(0);
    connect(progress, &QProgressDialog::canceled, sender, &TWaypointSender::Cancel);
    connect(sender, &TWaypointSender::Progress, progress, &QProgressDialog::setValue);
    connect(
        sender, &TWaypointSender::Finished, this,
        [this, sender, progress, name = Character.Name, Send, InLegs](int Sent,
                                                                      const QString& Error) {
            // deleteLater, because Finished is emitted by the sender itself and the dialog is
            // still in use inside this call.
            progress->deleteLater();
            sender->deleteLater();
            if (!Error.isEmpty()) {
                WarningDialog(QStringLiteral("The route was not sent completely (%1 "
                                             "destinations set): %2")
                                  .arg(Sent)
                                  .arg(Error));
            } else if (InLegs) {
                // Routes sent in legs report Send's message in the status bar and in a dialog.
                // Plain routes only report the count in the status bar.
                const QString message = Send.Message();
                SetStatusText(1, QStringLiteral("%1's autopilot: %2").arg(name, message), true);
                InfoDialog(QStringLiteral("%1's autopilot: %2.").arg(name, message));
            } else {
                SetStatusText(
                    1, QStringLiteral("%1 destinations sent to %2's autopilot").arg(Sent).arg(name),
                    true);
            }
        });
    // Started only after all connections exist, so no Progress or Finished signal is missed.
    sender->Start();
}
