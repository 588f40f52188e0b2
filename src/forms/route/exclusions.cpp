/*
 * Builds a fixed-size dialog with a read-only system name, an avoid/block choice and a free-text
 * reason, and converts between that form and an exclusion. A caller fills it with Prepare, runs
 * it, and on acceptance reads Type and Reason back. The name field is only ever written by
 * Prepare; nothing reads it back.
 */
#include "forms/route/exclusions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TExcludeForm::TExcludeForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ExcludeForm"));
    setWindowTitle(QStringLiteral("exclude system"));

    edSystem = new QLineEdit(this);
    edSystem->setObjectName(QStringLiteral("edSystem"));
    edSystem->setReadOnly(true);
    edType = new QComboBox(this);
    edType->setObjectName(QStringLiteral("edType"));
    // The item order must match TExcludeType, because Prepare uses the enum value as the combo
    // index and Type compares the index with etBlock.
    edType->addItems({QStringLiteral("avoid"), QStringLiteral("block")});
    edDescription = new QLineEdit(this);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edDescription->setMinimumWidth(220);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("name"), edSystem);
    fields->addRow(QStringLiteral("type"), edType);
    fields->addRow(QStringLiteral("reason"), edDescription);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnOK->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed-size dialog
}

void TExcludeForm::Prepare(const QString& SystemName, TExcludeType Type, const QString& Reason)
{
    edSystem->setText(SystemName);
    edType->setCurrentIndex(Type);
    edDescription->setText(Reason);
    // Focus lands on the reason so typing starts there, since the name field is read-only.
    edDescription->setFocus();
}

TExcludeForm::TExcludeType TExcludeForm::Type() const
{
    // Any index other than etBlock, including -1 when the combo has no current item, reads as
    // etAvoid.
    return edType->currentIndex() == etBlock ? etBlock : etAvoid;
}

QString TExcludeForm::Reason() const
{
    return edDescription->text();
}
