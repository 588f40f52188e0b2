// The wormhole connections window and its edit dialog.
#include "forms/route/wormholes.h"

#include "db/userstore.h"
#include "model/bridges.h"
#include "model/universe.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Edits one connection. The two system fields complete case-insensitively over every system name
// of the universe, and the signatures and type are capped at 20 characters. FNow is the one clock
// the dialog uses: Show turns a stored expiry into hours with it, and Link turns hours back into
// an expiry.
TWormholeEditDialog::TWormholeEditDialog(TUniverse& Universe, const QDateTime& Now, QWidget* Parent)
    : QDialog(Parent), FUniverse(Universe), FNow(Now)
{
    setObjectName(QStringLiteral("WormholeEditDialog"));
    setWindowTitle(QStringLiteral("Wormhole Connection"));
    QStringList names;
    for (const auto& line : Universe.Systems)
        names << line.Object->Name;
    auto systemEdit = [&](const char* Name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(Name));
        auto* completer = new QCompleter(names, edit);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        edit->setCompleter(completer);
        return edit;
    };
    auto textEdit = [this](const char* Name, const char* Hint) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(Name));
        edit->setPlaceholderText(QString::fromLatin1(Hint));
        edit->setMaxLength(20);
        return edit;
    };
    edFrom = systemEdit("edFrom");
    edFrom->setText(QStringLiteral("Thera"));
    edFromSignature = textEdit("edFromSignature", "ABC-123");
    edTo = systemEdit("edTo");
    edToSignature = textEdit("edToSignature", "XYZ-789");
    edType = textEdit("edType", "Q063");
    cbSize = new QComboBox(this);
    cbSize->setObjectName(QStringLiteral("cbSize"));
    // Item i is TShipSize(i), which Show and Link rely on when they convert between the index and
    // the size.
    for (int i = 0; i < ShipSizeCount; ++i)
        cbSize->addItem(ShipSizeName(TShipSize(i)));
    cbSize->setCurrentIndex(int(TShipSize::Large));
    edHours = new QDoubleSpinBox(this);
    edHours->setObjectName(QStringLiteral("edHours"));
    // From 0.1 to 48 hours at one decimal, 16 by default; Show keeps the default for a link
    // without a valid expiry.
    edHours->setRange(0.1, 48);
    edHours->setDecimals(1);
    edHours->setValue(16);
    edHours->setSuffix(QStringLiteral(" h"));
    lbProblem = new QLabel(this);
    lbProblem->setObjectName(QStringLiteral("lbProblem"));
    lbProblem->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("from system"), edFrom);
    form->addRow(QStringLiteral("its signature"), edFromSignature);
    form->addRow(QStringLiteral("to system"), edTo);
    form->addRow(QStringLiteral("its signature"), edToSignature);
    form->addRow(QStringLiteral("wormhole type"), edType);
    form->addRow(QStringLiteral("largest ship"), cbSize);
    form->addRow(QStringLiteral("time left"), edHours);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOk = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lbProblem);
    layout->addWidget(buttons);
    // Check re-runs whenever any of these four fields changes; the type, size and hours never make
    // Link fail.
    for (QLineEdit* edit : {edFrom, edTo, edFromSignature, edToSignature})
        connect(edit, &QLineEdit::textChanged, this, &TWormholeEditDialog::Check);
    setMinimumWidth(360);
    // Run once here so OK starts disabled while the destination is still empty.
    Check();
}

// Loads a connection into the fields. Link hands EditedID back, so EditLink updates a stored
// connection and adds one whose ID is 0. An expiry already past shows as 0.1 h; 90 minutes left
// shows as 1.5.
void TWormholeEditDialog::Show(const TWormholeLink& Link)
{
    EditedID = Link.ID;
    // A new connection (ID 0) counts as typed, as does one already typed.
    EditedTyped = Link.Typed || Link.ID == 0;
    edFrom->setText(Link.From ? Link.From->Name : QString());
    edTo->setText(Link.To ? Link.To->Name : QString());
    edFromSignature->setText(Link.FromSignature);
    edToSignature->setText(Link.ToSignature);
    edType->setText(Link.Type);
    cbSize->setCurrentIndex(int(Link.MaxShipSize));
    if (Link.ExpiresAt.isValid())
        edHours->setValue(std::max(0.1, FNow.secsTo(Link.ExpiresAt) / 3600.0));
    // A new connection from Thera: the other end is what is left to type.
    (Link.From && !Link.To ? edTo : edFrom)->setFocus();
    Check();
}

// Checks in order that both names are given, both are known, and they differ. When both names are
// unknown, the message names the from system. With from Thera and an unknown to Foo, it reads "no
// system is called Foo". On success Problem is cleared.
std::optional<TWormholeLink> TWormholeEditDialog::Link(QString& Problem) const
{
    const auto lookup = SystemNameLookup(FUniverse);
    const QString fromName = edFrom->text().trimmed();
    const QString toName = edTo->text().trimmed();
    TSystem* from = lookup(fromName);
    TSystem* to = lookup(toName);
    if (fromName.isEmpty() || toName.isEmpty()) {
        Problem = QStringLiteral("name both systems");
        return std::nullopt;
    }
    if (!from || !to) {
        Problem = QStringLiteral("no system is called %1").arg(from ? toName : fromName);
        return std::nullopt;
    }
    if (from == to) {
        Problem = QStringLiteral("a connection needs two different systems");
        return std::nullopt;
    }
    TWormholeLink link;
    link.ID = EditedID;
    link.From = from;
    link.To = to;
    link.FromSignature = edFromSignature->text().trimmed();
    link.ToSignature = edToSignature->text().trimmed();
    link.Type = edType->text().trimmed();
    // An index of -1, with nothing selected, becomes 0; one past the end becomes the last size.
    link.MaxShipSize = TShipSize(std::clamp(cbSize->currentIndex(), 0, ShipSizeCount - 1));
    // 1.5 hours gives 5400 seconds after FNow; any fraction of a second is truncated.
    link.ExpiresAt = FNow.addSecs(qint64(edHours->value() * 3600));
    link.Typed = true; // an edited connection is the user's from now on
    Problem.clear();
    return link;
}

// OK is enabled only when Link succeeds, and the label shows its problem or becomes empty.
void TWormholeEditDialog::Check()
{
    QString problem;
    const bool ok = Link(problem).has_value();
    btnOk->setEnabled(ok);
    lbProblem->setText(problem);
}

// Lists the open connections and adds, edits or deletes them in the user store; every successful
// change refreshes the list and emits Edited. RunEditor runs the editor, by default modally with
// exec.
TWormholesForm::TWormholesForm(TUniverse& Universe, TUserStore& UserStore, QWidget* Parent)
    : QDialog(Parent), FUniverse(Universe), Store(UserStore)
{
    setObjectName(QStringLiteral("WormholesForm"));
    setWindowTitle(QStringLiteral("Wormhole Connections"));
    connectionList = new QTreeWidget(this);
    connectionList->setObjectName(QStringLiteral("connectionList"));
    connectionList->setHeaderLabels({QStringLiteral("from"), QStringLiteral("sig"),
                                     QStringLiteral("to"), QStringLiteral("sig"),
                                     QStringLiteral("type"), QStringLiteral("largest ship"),
                                     QStringLiteral("left"), QStringLiteral("source")});
    connectionList->setRootIsDecorated(false);
    connectionList->setColumnWidth(0, 90);
    connectionList->setColumnWidth(2, 90);
    btnAdd = new QPushButton(QStringLiteral("Add..."), this);
    btnEdit = new QPushButton(QStringLiteral("Edit..."), this);
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    lbResult = new QLabel(this);
    lbResult->setObjectName(QStringLiteral("lbResult"));
    lbResult->setWordWrap(true);
    connect(btnAdd, &QPushButton::clicked, this, &TWormholesForm::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TWormholesForm::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TWormholesForm::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // A double-click edits the current item, the same as the Edit button.
    connect(connectionList, &QTreeWidget::itemDoubleClicked, this, &TWormholesForm::btnEditClick);
    RunEditor = [](TWormholeEditDialog& Dialog) { return Dialog.exec(); };

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(connectionList, 1);
    layout->addWidget(lbResult);
    layout->addLayout(buttons);
    resize(640, 360);
}

// On a read failure the error is shown, and both the list and FListed stay as they were. Otherwise
// FListed holds the connections that UsableWormholes keeps at this moment for TShipSize::Small.
// Line i of the list is FListed[i], which Edit and Delete depend on.
bool TWormholesForm::Refresh()
{
    std::vector<TUserWormhole> rows;
    try {
        rows = Store.Wormholes();
    } catch (const std::exception& e) {
        lbResult->setText(QString::fromUtf8(e.what()));
        return false;
    }
    const QDateTime now = Now();
    FListed = UsableWormholes(ResolveWormholes(rows, FUniverse), now, TShipSize::Small);
    connectionList->clear();
    for (const TWormholeLink& link : FListed) {
        auto* item = new QTreeWidgetItem(connectionList);
        item->setText(0, link.From->Name);
        item->setText(1, link.FromSignature);
        item->setText(2, link.To->Name);
        item->setText(3, link.ToSignature);
        item->setText(4, link.Type);
        item->setText(5, ShipSizeName(link.MaxShipSize));
        item->setText(6, TimeLeft(link, now));
        item->setText(7, link.Typed ? QStringLiteral("typed") : QStringLiteral("fetched"));
    }
    // Sizing every column to its contents overrides the widths of 90 set in the constructor.
    for (int column = 0; column < connectionList->columnCount(); ++column)
        connectionList->resizeColumnToContents(column);
    lbResult->setText(FListed.empty()
                          ? QStringLiteral("no open connections: fetch them (Route \u25B8 Wormhole "
                                           "Shortcuts \u25B8 Fetch Now) or add one")
                          : QStringLiteral("%1 open connections").arg(FListed.size()));
    // With nothing listed, Edit and Delete are off.
    const bool any = !FListed.empty();
    btnEdit->setEnabled(any);
    btnDelete->setEnabled(any);
    return true;
}

// Returns true only after a store write. The link is read again after OK, since RunEditor's result
// alone does not show that the fields pass Link; a problem is shown and nothing is stored. A
// nonzero ID updates and zero adds. A store failure is shown without refreshing; on success
// Refresh's result is not checked before Edited is emitted.
bool TWormholesForm::EditLink(const TWormholeLink& Link)
{
    TWormholeEditDialog dialog(FUniverse, Now(), this);
    dialog.Show(Link);
    if (RunEditor(dialog) != QDialog::Accepted)
        return false;
    QString problem;
    const std::optional<TWormholeLink> edited = dialog.Link(problem);
    if (!edited) {
        lbResult->setText(problem);
        return false;
    }
    try {
        if (edited->ID)
            Store.UpdateWormhole(StoredWormhole(*edited));
        else
            Store.AddWormhole(StoredWormhole(*edited));
    } catch (const std::exception& e) {
        lbResult->setText(QString::fromUtf8(e.what()));
        return false;
    }
    Refresh();
    Q_EMIT Edited();
    return true;
}

// Starts from Thera's system as the from end. Show then puts the focus on the to field when that
// system is found and no to end is set.
void TWormholesForm::btnAddClick()
{
    TWormholeLink link;
    link.From = FUniverse.FoundSystem(TheraID);
    link.Typed = true;
    EditLink(link);
}

// No current item gives -1 and is ignored, as is a row past the end of FListed.
void TWormholesForm::btnEditClick()
{
    const int row = connectionList->indexOfTopLevelItem(connectionList->currentItem());
    if (row >= 0 && size_t(row) < FListed.size())
        EditLink(FListed[size_t(row)]);
}

// Deletes by the listed connection's ID without asking; a store failure is shown and the list is
// kept.
void TWormholesForm::btnDeleteClick()
{
    const int row = connectionList->indexOfTopLevelItem(connectionList->currentItem());
    if (row < 0 || size_t(row) >= FListed.size())
        return;
    try {
        Store.DeleteWormhole(FListed[size_t(row)].ID);
    } catch (const std::exception& e) {
        lbResult->setText(QString::fromUtf8(e.what()));
        return;
    }
    Refresh();
    Q_EMIT Edited();
}
