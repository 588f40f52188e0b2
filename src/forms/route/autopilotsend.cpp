/*
 * Builds the dialog that sends one leg of a multi-leg route to the autopilot: a character combo,
 * the list of legs, a label saying why a leg is preselected, and Send and Cancel buttons. The
 * caller's TCurrentLeg callback chooses the leg to preselect. PickLeg runs it once at the end of
 * construction and again each time the character changes, clamping its answer into the list. The
 * Send button or a double-click on a leg accepts the dialog, and the caller then reads Character()
 * and Leg().
 */
#include "forms/route/autopilotsend.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TAutopilotSendForm::TAutopilotSendForm(const QStringList& Characters, const QStringList& Legs,
                                       TCurrentLeg CurrentLeg, QWidget* Parent)
    : QDialog(Parent), FCurrentLeg(std::move(CurrentLeg))
{
    setObjectName(QStringLiteral("AutopilotSendForm"));
    setWindowTitle(QStringLiteral("Send Route to Autopilot"));
    cbCharacter = new QComboBox(this);
    cbCharacter->setObjectName(QStringLiteral("cbCharacter"));
    cbCharacter->addItems(Characters);
    // With one character or none there is nothing to choose, so the combo is disabled.
    cbCharacter->setEnabled(Characters.size() > 1);
    auto* intro = new QLabel(
        QStringLiteral("The autopilot flies gates only: this route goes to it one leg at a time. "
                       "Send the leg to fly now; at its end take the jump bridge or wormhole, "
                       "then send the next leg."),
        this);
    intro->setWordWrap(true);
    legList = new QListWidget(this);
    legList->setObjectName(QStringLiteral("legList"));
    legList->addItems(Legs);
    legList->setSelectionMode(QAbstractItemView::SingleSelection);
    lblWhere = new QLabel(this);
    lblWhere->setObjectName(QStringLiteral("lblWhere"));
    lblWhere->setWordWrap(true);
    lblWhere->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(this);
    btnSend = buttons->addButton(QStringLiteral("&Send Leg"), QDialogButtonBox::AcceptRole);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(legList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // Send is enabled only while some row is current, and is disabled when currentRow drops to -1.
    connect(legList, &QListWidget::currentRowChanged, this,
            [this](int Row) { btnSend->setEnabled(Row >= 0); });
    // The items were added before this connection, so filling the combo does not call PickLeg; the
    // explicit call at the end of the constructor covers the first character.
    connect(cbCharacter, &QComboBox::currentIndexChanged, this, &TAutopilotSendForm::PickLeg);

    auto* form = new QFormLayout;
    auto* characterLabel = new QLabel(QStringLiteral("&Character:"), this);
    characterLabel->setBuddy(cbCharacter);
    form->addRow(characterLabel, cbCharacter);
    auto* legsLabel = new QLabel(QStringLiteral("&Legs:"), this);
    legsLabel->setBuddy(legList);
    auto* column = new QVBoxLayout(this);
    column->addWidget(intro);
    column->addLayout(form);
    column->addWidget(legsLabel);
    column->addWidget(legList, 1);
    column->addWidget(lblWhere);
    column->addWidget(buttons);
    resize(560, 340);
    // Preselects the leg for the character shown first and sets lblWhere.
    PickLeg();
}

void TAutopilotSendForm::PickLeg()
{
    QString why;
    // Without a callback the first leg is picked and the explanation stays empty.
    const int leg = FCurrentLeg ? FCurrentLeg(Character(), why) : 0;
    // Keeps the callback's answer inside the list. With 5 legs, an answer of 7 selects row 4 and
    // an answer of -1 selects row 0.
    legList->setCurrentRow(std::clamp(leg, 0, legList->count() - 1));
    lblWhere->setText(why);
    // Focus goes to the leg list each time, so the keyboard acts on the leg rather than the combo.
    legList->setFocus();
}

int TAutopilotSendForm::Character() const
{
    return cbCharacter->currentIndex();
}

int TAutopilotSendForm::Leg() const
{
    return legList->currentRow();
}
