/*
 * Builds the "Report an Implant Reward" dialog and turns its entries into a TImplantReport. Each
 * time the dialog is shown, FormShow fills in the corporation's name and an alphabetical list of
 * the galaxy's implant types. The two radio buttons choose between a known implant (kind 1, sent
 * by ID) and an unknown one (kind 2, sent by free-text name). Submit builds the report through
 * Report and, when there is one, opens the address from ImplantReportURL through OpenWebPage; the
 * dialog then closes either way.
 */
#include "forms/online/implantreport.h"

#include "forms/online/online.h"
#include "library/functions.h"
#include "map/galaxy.h"
#include "net/weblinks.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

TreportImplantForm::TreportImplantForm(const TWebSettings& Web, QWidget* Parent)
    : QDialog(Parent), Web(Web)
{
    setObjectName(QStringLiteral("reportImplantForm"));
    setWindowTitle(QStringLiteral("Report an Implant Reward"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    edCorporation = new QLineEdit(this);
    edCorporation->setObjectName(QStringLiteral("edCorporation"));
    edCorporation->setReadOnly(true);
    top->addWidget(new QLabel(QStringLiteral("Corporation"), this), 0, 0);
    top->addWidget(edCorporation, 0, 1);
    spinAgent = new QSpinBox(this);
    spinAgent->setObjectName(QStringLiteral("spinAgent"));
    // The spin box keeps the agent level between 1 and 5, so Report's AgentLevel always falls in
    // that range.
    spinAgent->setRange(1, 5);
    top->addWidget(new QLabel(QStringLiteral("Agent Level"), this), 1, 0);
    top->addWidget(spinAgent, 1, 1, Qt::AlignLeft);
    layout->addLayout(top);

    auto* known = new QGroupBox(this);
    auto* knownGrid = new QGridLayout(known);
    rbAttr = new QRadioButton(QStringLiteral("Known Implants:"), known);
    rbAttr->setObjectName(QStringLiteral("rbAttr"));
    rbAttr->setChecked(true);
    cbAttrImp = new QComboBox(known);
    cbAttrImp->setObjectName(QStringLiteral("cbAttrImp"));
    cbAttrImp->setMinimumContentsLength(28);
    // The placeholder is visible while the current index is -1, which is where FormShow leaves the
    // box after filling it.
    cbAttrImp->setPlaceholderText(QStringLiteral("choose an implant"));
    edBonusKnown = new QLineEdit(known);
    edBonusKnown->setObjectName(QStringLiteral("edBonusKnown"));
    knownGrid->addWidget(rbAttr, 0, 0, 1, 3);
    knownGrid->addWidget(new QLabel(QStringLiteral("Name"), known), 1, 0);
    knownGrid->addWidget(cbAttrImp, 1, 1, 1, 2);
    knownGrid->addWidget(new QLabel(QStringLiteral("Bonus"), known), 2, 0);
    knownGrid->addWidget(edBonusKnown, 2, 1);
    knownGrid->addWidget(new QLabel(QStringLiteral("(optional)"), known), 2, 2);
    layout->addWidget(known);

    auto* other = new QGroupBox(this);
    auto* otherGrid = new QGridLayout(other);
    rbOther = new QRadioButton(QStringLiteral("Unknown"), other);
    rbOther->setObjectName(QStringLiteral("rbOther"));
    edOtherName = new QLineEdit(other);
    edOtherName->setObjectName(QStringLiteral("edOtherName"));
    edBonus = new QLineEdit(other);
    edBonus->setObjectName(QStringLiteral("edBonus"));
    otherGrid->addWidget(rbOther, 0, 0, 1, 3);
    otherGrid->addWidget(new QLabel(QStringLiteral("Name"), other), 1, 0);
    otherGrid->addWidget(edOtherName, 1, 1, 1, 2);
    otherGrid->addWidget(new QLabel(QStringLiteral("Bonus"), other), 2, 0);
    otherGrid->addWidget(edBonus, 2, 1);
    otherGrid->addWidget(new QLabel(QStringLiteral("example: Agility 2%"), other), 2, 2);
    layout->addWidget(other);

    // The two radio buttons sit in different boxes: one group keeps them
    // exclusive.
    auto* kind = new QButtonGroup(this);
    kind->addButton(rbAttr);
    kind->addButton(rbOther);

    auto* buttons = new QDialogButtonBox(this);
    BitBtn1 = buttons->addButton(QStringLiteral("Submit"), QDialogButtonBox::AcceptRole);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = buttons->addButton(QDialogButtonBox::Cancel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    layout->addWidget(buttons);
    // The dialog takes the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Choosing an implant or typing in either group checks that group's radio button, so the
    // report kind follows what the user last edited. activated and textEdited fire only on user
    // actions, so FormShow's own filling does not switch the kind. Using the radio buttons as
    // receivers ties these connections to their lifetime.
    connect(cbAttrImp, &QComboBox::activated, rbAttr, [this] { rbAttr->setChecked(true); });
    connect(edBonusKnown, &QLineEdit::textEdited, rbAttr, [this] { rbAttr->setChecked(true); });
    connect(edOtherName, &QLineEdit::textEdited, rbOther, [this] { rbOther->setChecked(true); });
    connect(edBonus, &QLineEdit::textEdited, rbOther, [this] { rbOther->setChecked(true); });
    connect(BitBtn1, &QPushButton::clicked, this, &TreportImplantForm::BitBtn1Click);
    // Cancel closes the dialog without building a report.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TreportImplantForm::showEvent(QShowEvent* Event)
{
    // FormShow runs before the base show, so the fields are already filled when the window
    // appears, and they are refilled on every showing.
    FormShow();
    QDialog::showEvent(Event);
}

void TreportImplantForm::FormShow()
{
    // Without a corporation the name field is blank. Without a galaxy the combo box stays empty,
    // so a known-implant report cannot be made.
    edCorporation->setText(Corporation ? Corporation->Name : QString());
    cbAttrImp->clear();
    if (!Galaxy)
        return;
    QList<const TImplantType*> types;
    // Collects the type pointers, then sorts them by name ignoring case; the stable sort keeps
    // equal names in universe order. For example, "beta" and "Alpha" end up as "Alpha", "beta".
    for (const auto& line : Galaxy->Universe().ImplantTypes)
        types << line.Object;
    std::stable_sort(types.begin(), types.end(), [](const TImplantType* a, const TImplantType* b) {
        return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
    });
    for (const TImplantType* type : types)
        cbAttrImp->addItem(type->Name, QVariant::fromValue(quintptr(type)));
    // No implant is preselected, so the user has to pick one.
    cbAttrImp->setCurrentIndex(-1);
}

bool TreportImplantForm::Report(TImplantReport& Out) const
{
    if (!Corporation)
        return false;
    // Out is reset first so fields belonging to the other kind do not carry over; on a false
    // return, Out may be partly filled.
    Out = TImplantReport();
    Out.CorporationID = Corporation->CorporationID;
    Out.AgentLevel = spinAgent->value();
    Out.Check = MachineID();
    if (rbAttr->isChecked()) {
        const auto* type =
            reinterpret_cast<const TImplantType*>(cbAttrImp->currentData().value<quintptr>());
        // An index of -1 means nothing is chosen; an item with no data converts to 0, which gives
        // a null pointer.
        if (cbAttrImp->currentIndex() < 0 || !type)
            return false;
        // Kind 1 identifies the implant by ID; kind 2 below sends the typed name. In both cases
        // the bonus may be empty.
        Out.Type = 1;
        Out.ImplantID = type->ImplantID;
        Out.Bonus = edBonusKnown->text();
    } else {
        Out.Type = 2;
        Out.Name = edOtherName->text();
        Out.Bonus = edBonus->text();
    }
    return true;
}

void TreportImplantForm::BitBtn1Click()
{
    TImplantReport report;
    // accept runs even when Report fails, so Submit with no implant chosen simply closes the
    // dialog and opens nothing.
    if (Report(report))
        OpenWebPage(ImplantReportURL(Web.MakerSite, report), QStringLiteral("implant reports"));
    accept();
}
