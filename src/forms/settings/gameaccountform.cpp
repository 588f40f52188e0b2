/*
 * Dialog for the game account. It edits the sign-in settings (client id, callback port, sign-in
 * and API addresses) and lists the account's characters, with their live location when a
 * TLiveLocations is given. ShowSettings copies FAccount's settings into the controls, and
 * ApplySettings validates them and writes them back. SignIn always applies first, then starts the
 * sign-in in the browser through OpenBrowser. The account's CharactersChanged, SignedIn and
 * SignInFailed signals refill the list and set the status line, and the Cancel Sign-In button
 * stays enabled only between a started sign-in and its outcome. Sign Out follows the list
 * selection.
 */
#include "forms/settings/gameaccountform.h"

#include "app/livelocations.h"
#include "library/functions.h"
#include "model/universe.h"
#include "net/gameaccount.h"
#include "net/tokenstore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

TGameAccountForm::TGameAccountForm(TGameAccount& Account, QWidget* Parent)
    : QDialog(Parent), OpenBrowser([](const QString& URL) { return OpenURL(URL); }),
      FAccount(Account)
{
    setObjectName(QStringLiteral("GameAccountForm"));
    setWindowTitle(QStringLiteral("Game Account"));
    edClientId = new QLineEdit(this);
    edClientId->setObjectName(QStringLiteral("edClientId"));
    edClientId->setPlaceholderText(QStringLiteral("the client id of your registered application"));
    edCallbackPort = new QSpinBox(this);
    edCallbackPort->setObjectName(QStringLiteral("edCallbackPort"));
    // Ports below 1024 cannot be chosen.
    edCallbackPort->setRange(1024, 65535);
    edSsoBase = new QLineEdit(this);
    edSsoBase->setObjectName(QStringLiteral("edSsoBase"));
    edEsiBase = new QLineEdit(this);
    edEsiBase->setObjectName(QStringLiteral("edEsiBase"));
    lblCallback = new QLabel(this);
    lblCallback->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblCallback->setTextFormat(Qt::PlainText);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Client ID:"), edClientId);
    form->addRow(QStringLiteral("Callback port:"), edCallbackPort);
    form->addRow(QStringLiteral("Callback address:"), lblCallback);
    form->addRow(QStringLiteral("Sign-in address:"), edSsoBase);
    form->addRow(QStringLiteral("API address:"), edEsiBase);

    characterList = new QTreeWidget(this);
    characterList->setObjectName(QStringLiteral("characterList"));
    characterList->setRootIsDecorated(false);
    characterList->setHeaderLabels({QStringLiteral("Character"), QStringLiteral("System"),
                                    QStringLiteral("Docked"), QStringLiteral("Ship"),
                                    QStringLiteral("Online")});
    characterList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    btnApply = new QPushButton(QStringLiteral("&Apply"), this);
    btnSignIn = new QPushButton(QStringLiteral("&Sign In"), this);
    btnSignIn->setObjectName(QStringLiteral("btnSignIn"));
    btnCancelSignIn = new QPushButton(QStringLiteral("&Cancel Sign-In"), this);
    btnSignOut = new QPushButton(QStringLiteral("Sign &Out"), this);
    btnSignOut->setObjectName(QStringLiteral("btnSignOut"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnApply, btnSignIn, btnCancelSignIn, btnSignOut})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(characterList, 1);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);
    resize(640, 420);

    // This keeps the callback address shown in step with the port while it is edited, before
    // Apply.
    connect(edCallbackPort, &QSpinBox::valueChanged, this, [this](int Port) {
        lblCallback->setText(QStringLiteral("http://127.0.0.1:%1/callback").arg(Port));
    });
    connect(btnApply, &QPushButton::clicked, this, [this] {
        if (ApplySettings())
            SetStatus(QStringLiteral("Settings stored."));
    });
    connect(btnSignIn, &QPushButton::clicked, this, &TGameAccountForm::SignIn);
    // Cancel only asks the account to stop waiting; this line does not check whether a sign-in is
    // running.
    connect(btnCancelSignIn, &QPushButton::clicked, this, [this] {
        FAccount.CancelSignIn();
        btnCancelSignIn->setEnabled(false);
        SetStatus(QStringLiteral("Sign-in cancelled."));
    });
    connect(btnSignOut, &QPushButton::clicked, this, &TGameAccountForm::SignOut);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(characterList, &QTreeWidget::itemSelectionChanged, this,
            [this] { btnSignOut->setEnabled(!characterList->selectedItems().isEmpty()); });
    connect(&FAccount, &TGameAccount::CharactersChanged, this, &TGameAccountForm::FillCharacters);
    connect(&FAccount, &TGameAccount::SignedIn, this,
            [this](const TEsiCharacter& Character, const QString& Warning) {
                btnCancelSignIn->setEnabled(false);
                // A warning that comes with a successful sign-in is appended to the message and
                // shown in the problem colour.
                SetStatus(Warning.isEmpty()
                              ? QStringLiteral("Signed in: %1.").arg(Character.Name)
                              : QStringLiteral("Signed in: %1. %2").arg(Character.Name, Warning),
                          !Warning.isEmpty());
            });
    connect(&FAccount, &TGameAccount::SignInFailed, this, [this](const QString& Message) {
        btnCancelSignIn->setEnabled(false);
        SetStatus(Message, true);
    });
    // Nothing is running and nothing is selected yet. Later, sign-in results and selection changes
    // enable these buttons.
    btnCancelSignIn->setEnabled(false);
    btnSignOut->setEnabled(false);
    ShowSettings();
    // FLive is still null at this point, so only the names and ids are filled. SetLive fills in
    // the rest.
    FillCharacters();
}

void TGameAccountForm::SetLive(TLiveLocations* Live, const TUniverse* Universe)
{
    FLive = Live;
    FUniverse = Universe;
    // UniqueConnection keeps repeated SetLive calls with the same object from refreshing the list
    // several times per status change.
    if (FLive)
        connect(FLive, &TLiveLocations::StatusChanged, this, &TGameAccountForm::FillCharacters,
                Qt::UniqueConnection);
    FillCharacters();
}

void TGameAccountForm::ShowSettings()
{
    const TEsiSettings& s = FAccount.Settings();
    edClientId->setText(s.ClientId);
    // setValue fires the port lambda. The next line then replaces that text with the account's own
    // CallbackURL.
    edCallbackPort->setValue(s.CallbackPort);
    lblCallback->setText(s.CallbackURL());
    edSsoBase->setText(s.SsoBase);
    edEsiBase->setText(s.EsiBase);
}

bool TGameAccountForm::ApplySettings()
{
    // The copy starts from the stored settings, so any field the form does not show keeps its
    // value.
    TEsiSettings s = FAccount.Settings();
    s.ClientId = edClientId->text().trimmed();
    s.CallbackPort = edCallbackPort->value();
    const auto address = [](QLineEdit* Edit, const QString& Default) {
        const QString text = Edit->text().trimmed();
        return text.isEmpty() ? Default : text;
    };
    // A blank address box falls back to the address of a default-constructed TEsiSettings.
    const TEsiSettings defaults;
    s.SsoBase = address(edSsoBase, defaults.SsoBase);
    s.EsiBase = address(edEsiBase, defaults.EsiBase);
    // Both addresses are checked before anything is stored, so a bad address leaves the account's
    // settings unchanged.
    for (const QString& a : {s.SsoBase, s.EsiBase})
        if (!IsWebAddress(a)) {
            SetStatus(QStringLiteral("Not an http or https address: %1").arg(a), true);
            return false;
        }
    QString error;
    if (!FAccount.SetSettings(s, &error)) {
        SetStatus(QStringLiteral("corvane.cfg could not be written: %1").arg(error), true);
        return false;
    }
    // The form is shown again so the user sees the trimmed or defaulted values that were actually
    // stored.
    ShowSettings();
    return true;
}

void TGameAccountForm::SignIn()
{
    // Signing in always uses the values shown in the form, and it stops when they are rejected.
    if (!ApplySettings())
        return;
    QString error;
    const QString url = FAccount.BeginSignIn(&error);
    // An empty address means BeginSignIn failed, and its error text is shown as a problem.
    if (url.isEmpty()) {
        SetStatus(error, true);
        return;
    }
    btnCancelSignIn->setEnabled(true);
    const bool opened = OpenBrowser(url);
    // When no browser opens, the address is shown instead. The status label can be selected, so
    // the address can be copied.
    SetStatus(opened ? QStringLiteral("Sign in on the page the browser shows; Corvane waits for "
                                      "its answer on %1.")
                           .arg(FAccount.Settings().CallbackURL())
                     : QStringLiteral("No browser could be opened. Open this address to sign "
                                      "in:\n%1")
                           .arg(url));
}

void TGameAccountForm::SignOut()
{
    const QList<QTreeWidgetItem*> selected = characterList->selectedItems();
    if (selected.isEmpty())
        return;
    // The character's id is the one FillCharacters stored under Qt::UserRole. Only the first
    // selected row is used.
    const qint64 id = selected.first()->data(0, Qt::UserRole).toLongLong();
    const QString name = selected.first()->text(0);
    // The button is disabled to prevent a second request. A later selection change or refill of
    // the list enables it again.
    btnSignOut->setEnabled(false);
    FAccount.SignOut(id, [this, name] { SetStatus(QStringLiteral("Signed out: %1.").arg(name)); });
}

void TGameAccountForm::FillCharacters()
{
    // The list is rebuilt from scratch, so the current character's id is remembered here and
    // restored below. 0 stands for no row.
    const qint64 selected = characterList->currentItem()
                                ? characterList->currentItem()->data(0, Qt::UserRole).toLongLong()
                                : 0;
    characterList->clear();
    for (const TEsiCharacter& c : FAccount.Characters()) {
        auto* item = new QTreeWidgetItem(characterList);
        item->setText(0, c.Name);
        item->setData(0, Qt::UserRole, c.Id);
        const TCharacterStatus* status = FLive ? FLive->Status(c.Id) : nullptr;
        // With no live status, or no universe to look up the system, only the name column is
        // filled.
        if (status && FUniverse) {
            // The system id is narrowed to int32_t for FoundSystem. An unknown id leaves the
            // System column empty.
            const TSystem* system = FUniverse->FoundSystem(int32_t(status->SystemId));
            item->setText(1, system ? system->Name : QString());
            item->setText(2, DockedName(*FUniverse, *status));
            item->setText(3, status->ShipName);
            item->setText(4, status->Online ? QStringLiteral("yes") : QStringLiteral("no"));
            if (!status->Error.isEmpty())
                item->setToolTip(0, status->Error);
        }
        if (c.Id == selected)
            characterList->setCurrentItem(item);
    }
    // This matches the button to the restored selection, since clearing the list removed it.
    btnSignOut->setEnabled(!characterList->selectedItems().isEmpty());
}

void TGameAccountForm::SetStatus(const QString& Text, bool Problem)
{
    lblStatus->setText(Text);
    // An empty style sheet returns the label to its normal colour after a problem has been shown.
    lblStatus->setStyleSheet(Problem ? QStringLiteral("color: #c0392b") : QString());
}
