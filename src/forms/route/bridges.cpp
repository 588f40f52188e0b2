// The jump bridge window.
#include "forms/route/bridges.h"

#include "db/userstore.h"
#include "forms/common/messagedialog.h"
#include "model/universe.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Only builds the controls and wires the buttons. The list stays empty until Refresh is called.
// Universe and Store are kept for Refresh, the import and the deletes.
TBridgesForm::TBridgesForm(TUniverse* UniverseModel, TUserStore* UserStore, QWidget* Parent)
    : QDialog(Parent), Universe(UniverseModel), Store(UserStore)
{
    setObjectName(QStringLiteral("BridgesForm"));
    setWindowTitle(QStringLiteral("Jump Bridges"));

    bridgeList = new QTreeWidget(this);
    bridgeList->setObjectName(QStringLiteral("bridgeList"));
    bridgeList->setHeaderLabels({QStringLiteral("from"), QStringLiteral("to"),
                                 QStringLiteral("way"), QStringLiteral("name")});
    bridgeList->setRootIsDecorated(false);
    // Several rows can be selected, and btnDeleteClick removes all of them.
    bridgeList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    bridgeList->setColumnWidth(0, 110);
    bridgeList->setColumnWidth(1, 110);
    bridgeList->setColumnWidth(2, 80);

    edPaste = new QPlainTextEdit(this);
    edPaste->setObjectName(QStringLiteral("edPaste"));
    edPaste->setPlaceholderText(QStringLiteral(
        "paste bridges here, one a line:\nFROM --> TO\nFROM <-> TO\nFROM \u00BB TO - NAME"));
    edPaste->setMaximumHeight(110);

    btnImport = new QPushButton(QStringLiteral("Import"), this);
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnClear = new QPushButton(QStringLiteral("Clear all"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    cbUseBridges = new QCheckBox(QStringLiteral("use jump bridges in routes"), this);
    lbResult = new QLabel(this);
    lbResult->setObjectName(QStringLiteral("lbResult"));
    lbResult->setWordWrap(true);
    // The error and summary text can be selected, so it can be copied out.
    lbResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(btnImport, &QPushButton::clicked, this, &TBridgesForm::btnImportClick);
    connect(btnDelete, &QPushButton::clicked, this, &TBridgesForm::btnDeleteClick);
    connect(btnClear, &QPushButton::clicked, this, &TBridgesForm::btnClearClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* pasteRow = new QHBoxLayout;
    pasteRow->addWidget(edPaste, 1);
    pasteRow->addWidget(btnImport, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClear);
    buttons->addStretch();
    buttons->addWidget(cbUseBridges);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bridgeList, 1);
    layout->addLayout(buttons);
    layout->addLayout(pasteRow);
    layout->addWidget(lbResult);
    resize(520, 420);
}

// If the store throws, the message goes to lbResult and both Listed and the tree keep their old
// contents.
bool TBridgesForm::Refresh()
{
    std::vector<TUserBridge> rows;
    try {
        rows = Store->Bridges();
    } catch (const std::exception& e) {
        lbResult->setText(QString::fromUtf8(e.what()));
        return false;
    }
    // The tree rows are built from Listed in the same order, so a top-level row index is also an
    // index into Listed; btnDeleteClick relies on this.
    Listed = ResolveBridges(rows, *Universe);
    bridgeList->clear();
    QList<QTreeWidgetItem*> items;
    for (const TJumpBridge& b : Listed)
        items << new QTreeWidgetItem(
            {b.From->Name, b.To->Name,
             b.TwoWay ? QStringLiteral("both ways") : QStringLiteral("one way"), b.Name});
    bridgeList->addTopLevelItems(items);
    // Clear all is disabled when no bridge is listed, and btnClearClick checks this again.
    btnClear->setEnabled(!Listed.empty());
    return true;
}

bool TBridgesForm::ImportText(const QString& Text)
{
    // System names are looked up in the universe, and the bridges already listed are passed to the
    // parser as well.
    const TBridgeText parsed = ParseBridgeText(Text, SystemNameLookup(*Universe), Listed);
    // A failed parse stores nothing. The message gathers every reason: refusals, unknown system
    // names and lines that could not be read.
    if (!parsed.Ok()) {
        // The first few of each, so that a pasted page of anything still
        // makes a message that fits the window.
        auto some = [](const QStringList& Items, const QString& Separator) {
            // With 14 unknown names, the first 10 are joined and " and 4 more" is added.
            constexpr qsizetype Shown = 10;
            QString text = Items.mid(0, Shown).join(Separator);
            if (Items.size() > Shown)
                text += QStringLiteral(" and %1 more").arg(Items.size() - Shown);
            return text;
        };
        QStringList why;
        if (!parsed.Refused.isEmpty())
            why << parsed.Refused;
        if (!parsed.UnknownNames.isEmpty())
            why << QStringLiteral("unknown systems: %1")
                       .arg(some(parsed.UnknownNames, QStringLiteral(", ")));
        if (!parsed.BadLines.isEmpty())
            why << QStringLiteral("lines not understood: %1")
                       .arg(some(parsed.BadLines, QStringLiteral("; ")));
        lbResult->setText(
            QStringLiteral("nothing imported; %1").arg(why.join(QStringLiteral("; "))));
        return false;
    }
    // Only new or updated bridges reach the store. When there are neither, the summary is still
    // shown but false is returned, so the pasted text stays in the box.
    const bool changes = !parsed.Bridges.empty() || !parsed.Updated.empty();
    if (changes) {
        try {
            // New and updated bridges go to the store in a single call.
            Store->AddBridges(StoredBridges(parsed.Bridges), StoredUpdates(parsed));
        } catch (const std::exception& e) {
            lbResult->setText(QString::fromUtf8(e.what()));
            return false;
        }
    }
    lbResult->setText(ImportSummary(parsed));
    if (!changes)
        return false;
    Changed();
    return true;
}

void TBridgesForm::btnImportClick()
{
    // The pasted text is cleared only after something was stored, so on a failure the user can
    // correct it.
    if (ImportText(edPaste->toPlainText()))
        edPaste->clear();
}

void TBridgesForm::btnDeleteClick()
{
    std::vector<TUserBridge> gone;
    // Each selected item is mapped back to Listed by its row. The bounds check skips any row that
    // has no entry in Listed.
    for (QTreeWidgetItem* item : bridgeList->selectedItems()) {
        const int row = bridgeList->indexOfTopLevelItem(item);
        if (row >= 0 && size_t(row) < Listed.size())
            gone.push_back(StoredBridges({Listed[size_t(row)]}).front());
    }
    if (gone.empty())
        return;
    // An exception stops the deletes that remain. Changed still runs, so the list reloads from the
    // store and shows which bridges are actually gone.
    try {
        for (const TUserBridge& b : gone)
            Store->DeleteBridge(b);
    } catch (const std::exception& e) {
        lbResult->setText(QString::fromUtf8(e.what()));
    }
    Changed();
}

void TBridgesForm::btnClearClick()
{
    // When nothing is listed, no question is asked; any answer other than Yes leaves the bridges
    // as they are.
    if (Listed.empty() ||
        AskDialog(QStringLiteral("do you want to delete every jump bridge?")) != TDialogResult::Yes)
        return;
    try {
        Store->ClearBridges();
    } catch (const std::exception& e) {
        lbResult->setText(QString::fromUtf8(e.what()));
    }
    // Runs even after a failure, so the list shows what the store really holds and the error text
    // stays in lbResult.
    Changed();
}

// Refresh runs before the signal, so Bridges() already returns the stored list when receivers
// handle BridgesChanged, unless the read failed.
void TBridgesForm::Changed()
{
    Refresh();
    Q_EMIT BridgesChanged();
}
