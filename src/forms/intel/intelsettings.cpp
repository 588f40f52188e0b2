/*
 * Builds a dialog that shows a TIntelOptions in its controls and reads it back. The constructor
 * fills each control from Options and from the universe's regions and characters, and keeps a copy
 * of Options in Start. Options() starts from that copy and overwrites every field a control holds,
 * so a field with no control passes through unchanged. The two ring colours are not held by
 * widgets: they live in RingColor and ClearColor, the colour buttons change them through
 * ChooseColor, and ShowColor repaints each button's swatch.
 */
#include "forms/intel/intelsettings.h"

#include "model/characterlocations.h"
#include "model/universe.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// Start keeps the options as given, for the fields no control edits. The two colours are copied
// apart because the colour buttons edit them in place, not through a widget.
TIntelSettingsForm::TIntelSettingsForm(const TIntelOptions& Options, const TUniverse& Universe,
                                       QWidget* Parent)
    : QDialog(Parent), Start(Options), RingColor(Options.RingColor), ClearColor(Options.ClearColor)
{
    setObjectName(QStringLiteral("IntelSettingsForm"));
    setWindowTitle(QStringLiteral("Intel"));

    // One channel a line; Options() splits the text back with SplitList.
    edChannels = new QPlainTextEdit(Options.Channels.join(u'\n'), this);
    edChannels->setObjectName(QStringLiteral("edChannels"));
    edChannels->setToolTip(
        QStringLiteral("one channel a line, as the chat log files name it (Delve.Intel for "
                       "Delve.Intel_20261217_093000_123.txt)"));
    edChannels->setTabChangesFocus(true);
    lbRegions = new QListWidget(this);
    lbRegions->setObjectName(QStringLiteral("lbRegions"));
    lbRegions->setToolTip(QStringLiteral("the regions the channels cover; none: every region"));
    QStringList regions;
    // Region names are gathered and then sorted without regard to case, so the list reads
    // alphabetically whatever order Universe.Regions holds; e.g. "delve" sorts before "Fountain".
    for (const auto& line : Universe.Regions)
        regions << line.Object->Name;
    std::sort(regions.begin(), regions.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    for (const QString& region : regions) {
        auto* item = new QListWidgetItem(region, lbRegions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The match is case-insensitive, so a saved "DELVE" still ticks the item "Delve". A saved
        // region the universe lacks gets no item and is dropped by Options().
        item->setCheckState(Options.Regions.contains(region, Qt::CaseInsensitive) ? Qt::Checked
                                                                                  : Qt::Unchecked);
    }
    // Shown joined with ", "; Options() splits the text back with SplitList.
    edClearWords = new QLineEdit(Options.ClearWords.join(QStringLiteral(", ")), this);
    edClearWords->setObjectName(QStringLiteral("edClearWords"));
    spinRingMinutes = new QSpinBox(this);
    spinRingMinutes->setObjectName(QStringLiteral("spinRingMinutes"));
    // A saved value outside 1 to 120 is clamped by the spin box, and Options() returns the clamped
    // value.
    spinRingMinutes->setRange(1, 120);
    spinRingMinutes->setSuffix(QStringLiteral(" min"));
    spinRingMinutes->setValue(Options.RingMinutes);
    btnRingColor = new QPushButton(QStringLiteral("report"), this);
    btnRingColor->setObjectName(QStringLiteral("btnRingColor"));
    btnClearColor = new QPushButton(QStringLiteral("clear"), this);
    btnClearColor->setObjectName(QStringLiteral("btnClearColor"));
    spinAlertJumps = new QSpinBox(this);
    spinAlertJumps->setObjectName(QStringLiteral("spinAlertJumps"));
    spinAlertJumps->setRange(0, 5);
    // The special text replaces the minimum, so 0 reads "no alerts".
    spinAlertJumps->setSpecialValueText(QStringLiteral("no alerts"));
    spinAlertJumps->setSuffix(QStringLiteral(" jumps"));
    spinAlertJumps->setValue(Options.AlertJumps);
    tblCharacters = new QTableWidget(0, 2, this);
    tblCharacters->setObjectName(QStringLiteral("tblCharacters"));
    tblCharacters->setHorizontalHeaderLabels(
        {QStringLiteral("character"), QStringLiteral("alert within")});
    tblCharacters->verticalHeader()->hide();
    tblCharacters->horizontalHeader()->setStretchLastSection(true);
    // Three characters in view at least.
    tblCharacters->setMinimumHeight(4 * (fontMetrics().height() + 14));
    // Lists every character location of the universe, then each key of CharacterJumps that matches
    // none of them. A setting for a character no longer present therefore stays visible and is
    // written back. Keys are compared case-folded, as Options() stores them.
    QStringList names;
    for (const auto& line : Universe.CharacterLocations())
        names << line.Object->Name;
    for (auto it = Options.CharacterJumps.begin(); it != Options.CharacterJumps.end(); ++it) {
        bool known = false;
        for (const QString& name : names)
            known |= name.toCaseFolded() == it.key();
        if (!known)
            names << it.key();
    }
    tblCharacters->setRowCount(int(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        auto* name = new QTableWidgetItem(names[row]);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        tblCharacters->setItem(row, 0, name);
        auto* jumps = new QSpinBox(tblCharacters);
        // -1, the minimum, reads "default", and a character with no entry starts there. Options()
        // leaves out every row still at -1, so "default" means no entry in CharacterJumps.
        jumps->setRange(-1, 5);
        jumps->setSpecialValueText(QStringLiteral("default"));
        jumps->setSuffix(QStringLiteral(" jumps"));
        jumps->setValue(Options.CharacterJumps.value(names[row].toCaseFolded(), -1));
        tblCharacters->setCellWidget(row, 1, jumps);
    }
    cbSound = new QCheckBox(QStringLiteral("play a sound"), this);
    cbSound->setObjectName(QStringLiteral("cbSound"));
    cbSound->setChecked(Options.AlertSound);
    cbTray = new QCheckBox(QStringLiteral("desktop notification"), this);
    cbTray->setObjectName(QStringLiteral("cbTray"));
    cbTray->setChecked(Options.AlertTray);
    cbDecloak = new QCheckBox(QStringLiteral("alert when a character is decloaked"), this);
    cbDecloak->setObjectName(QStringLiteral("cbDecloak"));
    cbDecloak->setChecked(Options.AlertDecloak);
    cbCombat = new QCheckBox(QStringLiteral("alert on combat in a character's game log"), this);
    cbCombat->setObjectName(QStringLiteral("cbCombat"));
    cbCombat->setChecked(Options.AlertCombat);
    spinAvoidMinutes = new QSpinBox(this);
    spinAvoidMinutes->setObjectName(QStringLiteral("spinAvoidMinutes"));
    spinAvoidMinutes->setRange(0, 120);
    // 0, the minimum, reads "off".
    spinAvoidMinutes->setSpecialValueText(QStringLiteral("off"));
    spinAvoidMinutes->setSuffix(QStringLiteral(" min"));
    spinAvoidMinutes->setValue(Options.AvoidMinutes);
    spinAvoidMinutes->setToolTip(
        QStringLiteral("avoid systems reported in the last N minutes when planning routes"));

    // The channels and the region list sit side by side in one group.
    auto* read = new QGroupBox(QStringLiteral("Channels and regions"), this);
    auto* readLayout = new QHBoxLayout(read);
    auto* channels = new QVBoxLayout;
    channels->addWidget(new QLabel(QStringLiteral("intel channels"), read));
    channels->addWidget(edChannels);
    auto* regionBox = new QVBoxLayout;
    regionBox->addWidget(new QLabel(QStringLiteral("regions covered"), read));
    regionBox->addWidget(lbRegions);
    readLayout->addLayout(channels);
    readLayout->addLayout(regionBox);

    auto* show = new QGroupBox(QStringLiteral("Reports"), this);
    auto* showLayout = new QFormLayout(show);
    showLayout->addRow(QStringLiteral("words that say clear"), edClearWords);
    auto* colors = new QHBoxLayout;
    colors->addWidget(spinRingMinutes);
    colors->addWidget(btnRingColor);
    colors->addWidget(btnClearColor);
    colors->addStretch();
    showLayout->addRow(QStringLiteral("rings fade over"), colors);
    showLayout->addRow(QStringLiteral("avoid systems reported in the last"), spinAvoidMinutes);

    auto* alerts = new QGroupBox(QStringLiteral("Alerts"), this);
    auto* alertLayout = new QVBoxLayout(alerts);
    auto* jumps = new QFormLayout;
    jumps->addRow(QStringLiteral("reports within"), spinAlertJumps);
    alertLayout->addLayout(jumps);
    alertLayout->addWidget(tblCharacters);
    auto* ways = new QHBoxLayout;
    ways->addWidget(cbSound);
    ways->addWidget(cbTray);
    ways->addStretch();
    alertLayout->addLayout(ways);
    alertLayout->addWidget(cbDecloak);
    alertLayout->addWidget(cbCombat);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    // "Channels and regions" takes twice the spare height that "Alerts" takes. "Reports" and the
    // buttons keep their size hints.
    layout->addWidget(read, 2);
    layout->addWidget(show);
    layout->addWidget(alerts, 1);
    layout->addWidget(buttons);
    resize(560, 640);

    // The swatches are painted here so the buttons show the starting colours before any click.
    ShowColor(btnRingColor, RingColor);
    ShowColor(btnClearColor, ClearColor);
    // QColorDialog::getColor returns an invalid colour on cancel, which pick treats as no change.
    // Tests may replace ChooseColor after construction, because pick reads the member at each
    // click.
    ChooseColor = [this](const QColor& Current) {
        return QColorDialog::getColor(Current, this, QStringLiteral("ring colour"));
    };
    // Color refers to the member RingColor or ClearColor, not to a copy. With ChooseColor empty,
    // the answer is an invalid QColor and nothing changes.
    auto pick = [this](QPushButton* Button, TColor& Color) {
        const QColor chosen = ChooseColor ? ChooseColor(ToQColor(Color)) : QColor();
        if (chosen.isValid()) {
            Color = FromQColor(chosen);
            ShowColor(Button, Color);
        }
    };
    // pick is captured by copy; it holds only this, so the lambda stays valid as long as the
    // dialog.
    connect(btnRingColor, &QPushButton::clicked, this,
            [=, this] { pick(btnRingColor, RingColor); });
    connect(btnClearColor, &QPushButton::clicked, this,
            [=, this] { pick(btnClearColor, ClearColor); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// A 14 by 14 pixmap filled with the colour becomes the button's icon. The caption stays as it is.
void TIntelSettingsForm::ShowColor(QPushButton* Button, TColor Color)
{
    QPixmap swatch(14, 14);
    swatch.fill(ToQColor(Color));
    Button->setIcon(QIcon(swatch));
}

// Regions and CharacterJumps are cleared and then rebuilt only from the checked items and the rows
// not at "default". The saved map therefore holds exactly what the table shows. Every other field
// is overwritten from its control.
TIntelOptions TIntelSettingsForm::Options() const
{
    TIntelOptions o = Start;
    o.Channels = SplitList(edChannels->toPlainText());
    o.Regions.clear();
    for (int i = 0; i < lbRegions->count(); ++i)
        if (lbRegions->item(i)->checkState() == Qt::Checked)
            o.Regions << lbRegions->item(i)->text();
    o.ClearWords = SplitList(edClearWords->text());
    o.RingMinutes = spinRingMinutes->value();
    o.RingColor = RingColor;
    o.ClearColor = ClearColor;
    o.AlertJumps = spinAlertJumps->value();
    o.CharacterJumps.clear();
    for (int row = 0; row < tblCharacters->rowCount(); ++row) {
        // The cast guards a row whose cell holds no spin box; such a row adds no entry.
        const auto* spin = qobject_cast<const QSpinBox*>(tblCharacters->cellWidget(row, 1));
        if (spin && spin->value() >= 0)
            o.CharacterJumps.insert(tblCharacters->item(row, 0)->text().toCaseFolded(),
                                    spin->value());
    }
    o.AlertSound = cbSound->isChecked();
    o.AlertTray = cbTray->isChecked();
    o.AlertDecloak = cbDecloak->isChecked();
    o.AlertCombat = cbCombat->isChecked();
    o.AvoidMinutes = spinAvoidMinutes->value();
    return o;
}
