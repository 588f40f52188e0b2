/*
 * Builds the name prompt and the group manager window, and carries out their edits against the
 * user store. LoadSystemGroups or LoadStationGroups sets which kind of group is listed. Each
 * button handler asks through the replaceable AskName, AskColor and Confirm functions, then stores
 * a copy of the row with SaveGroup or DeleteGroup. Each successful store sets the changed flag and
 * rebuilds the list from the store. Rebuilding frees every row object, so handlers work on copies
 * rather than on the row they read. Store errors arrive as exceptions and are shown in an
 * information dialog.
 */
#include "forms/settings/groups.h"

#include "db/userstore.h"
#include "forms/common/messagedialog.h"
#include "forms/common/reportlist.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TGroupNameDialog::TGroupNameDialog(const QString& Title, const QString& Prompt,
                                   const QString& Initial,
                                   std::function<QString(const QString&)> NameProblem,
                                   QWidget* Parent)
    : QDialog(Parent), Problem(std::move(NameProblem))
{
    setObjectName(QStringLiteral("GroupNameDialog"));
    setWindowTitle(Title);
    edName = new QLineEdit(Initial, this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMinimumWidth(280);
    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    lblHint->setTextFormat(Qt::PlainText); // it quotes the typed name
    // Dimmed like placeholder text, so the reason reads as a hint rather than as input.
    lblHint->setForegroundRole(QPalette::PlaceholderText);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Prompt, this));
    layout->addWidget(edName);
    layout->addWidget(lblHint);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edName, &QLineEdit::textChanged, this, &TGroupNameDialog::Check);
    // Run once before the dialog is shown, so OK already matches the initial text and not only
    // text typed later.
    Check();
}

QString TGroupNameDialog::Name() const
{
    // The text exactly as typed; it is not trimmed here.
    return edName->text();
}

void TGroupNameDialog::Check()
{
    // Without a Problem function every text is accepted and OK stays enabled; otherwise an empty
    // answer means the name is fine.
    const QString problem = Problem ? Problem(edName->text()) : QString();
    lblHint->setText(problem);
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

TmanageGroupsForm::TmanageGroupsForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("manageGroupsForm"));
    setWindowTitle(QStringLiteral("Manage groups"));
    resize(420, 360);
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("list"));
    SetUpReportList(list, {QStringLiteral("ID"), QStringLiteral("Name")}, {40, 200}, {0});
    list->header()->setSectionsClickable(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Buttons without auto-default, so in this dialog Enter does not press whichever button has
    // focus.
    auto button = [this](const char* Name, const QString& Caption) {
        auto* b = new QPushButton(Caption, this);
        b->setObjectName(QLatin1String(Name));
        b->setAutoDefault(false);
        return b;
    };
    BitBtn2 = button("BitBtn2", QStringLiteral("New"));
    BitBtn3 = button("BitBtn3", QStringLiteral("Edit"));
    btnSetColor = button("btnSetColor", QStringLiteral("Set Color"));
    BitBtn4 = button("BitBtn4", QStringLiteral("Delete"));
    btnClose = button("btnClose", QStringLiteral("Close"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {BitBtn2, BitBtn3, btnSetColor, BitBtn4})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(list, 1);
    top->addLayout(buttons);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // The default prompt is a modal name dialog with the same problem check; it gives nullopt when
    // the user cancels.
    AskName = [this](const QString& Title, const QString& Prompt, const QString& Initial,
                     const TNameProblem& Problem) -> std::optional<QString> {
        TGroupNameDialog ask(Title, Prompt, Initial, Problem, this);
        if (ask.exec() != QDialog::Accepted)
            return std::nullopt;
        return ask.Name();
    };
    AskColor = ColorDialogPicker(this);
    Confirm = [](const QString& Question) {
        return AskDialog(Question, dbYes | dbNo) == TDialogResult::Yes;
    };

    connect(BitBtn2, &QPushButton::clicked, this, &TmanageGroupsForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TmanageGroupsForm::BitBtn3Click);
    connect(btnSetColor, &QPushButton::clicked, this, &TmanageGroupsForm::btnSetColorClick);
    connect(BitBtn4, &QPushButton::clicked, this, &TmanageGroupsForm::BitBtn4Click);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // A double-click edits the name, the same as the Edit button.
    connect(list, &QTreeWidget::itemDoubleClicked, this, &TmanageGroupsForm::BitBtn3Click);
}

void TmanageGroupsForm::LoadSystemGroups()
{
    // Mode picks the store table that Reload, NameProblem and new rows use. The changed flag
    // restarts, so Changed reports only what was stored since this filling.
    Mode = 0;
    FChanged = false;
    btnSetColor->setEnabled(false);
    setWindowTitle(QStringLiteral("Manage Groups: Systems"));
    list->setColumnWidth(1, 200);
    Reload();
}

void TmanageGroupsForm::LoadStationGroups()
{
    Mode = 1;
    FChanged = false;
    // Only station groups have colours, so Set Color works in this mode alone.
    btnSetColor->setEnabled(true);
    setWindowTitle(QStringLiteral("Manage Groups: Stations"));
    list->setColumnWidth(1, 250);
    Reload();
}

void TmanageGroupsForm::Reload()
{
    // The selected ID is read before clearing, because clearing the rows frees the object
    // SelectedRow points to. The same group is selected again after reading back, if it still
    // exists.
    const int32_t selected = SelectedRow() ? SelectedRow()->ID : -1;
    // Items go before the rows they point to, so no item is left holding a freed row.
    list->clear();
    Rows.clear();
    // Without a store the list stays empty.
    if (!UserStore)
        return;
    try {
        if (Mode == 0) {
            for (const TUserGroup& g : UserStore->Groups())
                Rows.push_back(std::make_unique<TObj>(TObj{0, g.Name, g.ID, 0}));
        } else {
            for (const TUserOfficeGroup& g : UserStore->OfficeGroups())
                Rows.push_back(std::make_unique<TObj>(TObj{1, g.Name, g.ID, g.Color}));
        }
    } catch (const std::exception& e) {
        // Rows read before the failure are still listed below.
        Fail(e);
    }
    const QColor background = list->palette().color(QPalette::Base);
    for (const auto& row : Rows) {
        auto* item = new QTreeWidgetItem(list, QStringList{QString::number(row->ID), row->Name});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        SetRowObject(item, row.get());
        // Station groups show their colour behind the ID; system groups get the view's plain base
        // colour.
        item->setBackground(0, Mode == 1 ? ToQColor(row->Color) : background);
        if (row->ID == selected)
            list->setCurrentItem(item);
    }
}

TObj* TmanageGroupsForm::SelectedRow() const
{
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    // Selection is single, so the first selected item is the only one; null when nothing is
    // selected.
    return rows.isEmpty() ? nullptr : RowObject<TObj>(rows.first());
}

QString TmanageGroupsForm::NameProblem(int32_t ID, const QString& Name)
{
    if (!UserStore)
        return QString();
    try {
        return UserStore->GroupNameProblem(Mode == 1, ID, Name);
    } catch (const std::exception&) {
        return QString(); // unreadable now: storing it will say so
    }
}

std::optional<QString> TmanageGroupsForm::AskGroupName(const QString& Title, int32_t ID,
                                                       const QString& Initial)
{
    // ID is bound into the check, so every call, here and in the dialog, passes the same group to
    // GroupNameProblem; -1 stands for one not yet stored.
    const TNameProblem problem = [this, ID](const QString& Name) { return NameProblem(ID, Name); };
    const std::optional<QString> name =
        AskName(Title, QStringLiteral("group name"), Initial, problem);
    if (!name)
        return std::nullopt;
    // Checked again before anything else is asked: a refused name never
    // costs the colour chosen after it.
    if (const QString refused = problem(*name); !refused.isEmpty()) {
        // The reason is shown in a dialog, since a replaced AskName may return a name its Problem
        // refuses.
        InfoDialog(refused);
        return std::nullopt;
    }
    return name;
}

void TmanageGroupsForm::Fail(const std::exception& Error)
{
    // The exception text is taken as UTF-8.
    InfoDialog(QString::fromUtf8(Error.what()));
}

bool TmanageGroupsForm::SaveGroup(TObj& Row)
{
    if (!UserStore)
        return false;
    try {
        // Kind, not the current Mode, picks the table.
        if (Row.Kind == 1) {
            // A new group gets the ID the store assigns, written back into Row for the caller.
            if (Row.ID < 0)
                Row.ID = UserStore->AddOfficeGroup(Row.Name, Row.Color);
            else
                UserStore->UpdateOfficeGroup(Row.ID, Row.Name, Row.Color);
        } else {
            if (Row.ID < 0)
                Row.ID = UserStore->AddGroup(Row.Name);
            else
                UserStore->RenameGroup(Row.ID, Row.Name);
        }
    } catch (const std::exception& e) {
        Fail(e);
        Reload(); // the list shows what is stored
        return false;
    }
    // Only a stored change marks the window changed.
    FChanged = true;
    Reload();
    return true;
}

bool TmanageGroupsForm::DeleteGroup(const TObj& Row)
{
    if (!UserStore)
        return false;
    try {
        if (Row.Kind == 1)
            UserStore->DeleteOfficeGroup(Row.ID);
        else
            UserStore->DeleteGroup(Row.ID);
    } catch (const std::exception& e) {
        // The list is not read back here, so it still shows the group.
        Fail(e);
        return false;
    }
    FChanged = true;
    Reload();
    return true;
}

void TmanageGroupsForm::BitBtn2Click()
{
    const std::optional<QString> name = AskGroupName(QStringLiteral("New group"), -1, QString());
    if (!name)
        return;
    // Kind follows the mode shown, and ID -1 makes SaveGroup add the group rather than update one.
    TObj row{Mode, *name, -1, 0};
    if (Mode == 1) {
        // Station groups also need a colour, asked only after the name passed; white is offered
        // first.
        const std::optional<QColor> colour = AskColor(QColor(Qt::white));
        if (!colour)
            return; // cancelled: nothing stored
        row.Color = FromQColor(*colour);
    }
    SaveGroup(row);
}

void TmanageGroupsForm::BitBtn3Click()
{
    TObj* row = SelectedRow();
    if (!row)
        return;
    const std::optional<QString> name =
        AskGroupName(QStringLiteral("Edit name"), row->ID, row->Name);
    if (!name)
        return;
    // A copy, because SaveGroup reloads the list and frees the row object; the copy keeps the
    // group's colour and ID.
    TObj changed = *row;
    changed.Name = *name;
    SaveGroup(changed);
}

void TmanageGroupsForm::btnSetColorClick()
{
    TObj* row = SelectedRow();
    if (!row || Mode != 1)
        return;
    // The group's colour among the picker's custom colours, each time.
    static int next = 0;
    // The counter cycles through the picker's custom slots: with Qt's 16 slots, the seventeenth
    // call overwrites slot 0 again. It is static, so every window of this class shares it.
    QColorDialog::setCustomColor(next, ToQColor(row->Color));
    next = (next + 1) % QColorDialog::customCount();
    const std::optional<QColor> colour = AskColor(ToQColor(row->Color));
    if (!colour)
        return;
    // Copied for the same reason as in Edit: SaveGroup reloads and frees row.
    TObj changed = *row;
    changed.Color = FromQColor(*colour);
    SaveGroup(changed);
}

void TmanageGroupsForm::BitBtn4Click()
{
    TObj* row = SelectedRow();
    if (!row)
        return;
    // The question names the group, so the user sees which one goes.
    if (!Confirm(QStringLiteral("do you want to delete group ") + row->Name + QStringLiteral("?")))
        return;
    // Copied before deleting, since DeleteGroup reloads the list and frees the selected row.
    const TObj doomed = *row;
    DeleteGroup(doomed);
}
