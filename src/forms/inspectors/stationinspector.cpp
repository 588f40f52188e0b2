/*
 * Implements the station inspector and the distance list it shares with the agent inspector.
 * ShowStation saves the comment of the station being left, then Fill rebuilds the property,
 * service, agent, distance and group lists with Filling set, so the list and editor signals these
 * changes raise are not taken as user edits. Comment edits collect as text in Unsaved and reach
 * the model through SaveStation, on a change of station and on close, or through ShutDown. Group
 * checks are stored at once by cbOfficeGroupClickCheck and are put back in the list when the model
 * throws. After ShutDown sets Closing, ShowStation and Refresh do nothing.
 */
#include "forms/inspectors/stationinspector.h"

#include "db/userstore.h"
#include "forms/common/clipboard.h"
#include "forms/common/notesbox.h"
#include "forms/common/reportlist.h"
#include "library/compare.h"
#include "map/galaxy.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget* SmallList(QWidget* Parent, const char* Name, const QStringList& Captions,
                       const QList<int>& Widths, const QList<int>& Right = {})
{
    // A fixed, single-selection report list whose header sections cannot be clicked.
    auto* list = new QTreeWidget(Parent);
    list->setObjectName(QLatin1String(Name));
    list->setProperty("tag", 1);
    SetUpReportList(list, Captions, Widths, Right);
    list->header()->setSectionsClickable(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

void AddProperty(QTreeWidget* List, const QString& Name, const QString& Value)
{
    // The row is created with the tree as its parent, so the tree owns it and clear() deletes it.
    new QTreeWidgetItem(List, QStringList{Name, Value});
}

void CopySelectedValue(const QTreeWidget* List, TGalaxy* Galaxy)
{
    // Copies column 1, the value, of the first selected row; with no selection nothing is copied.
    const QList<QTreeWidgetItem*> rows = List->selectedItems();
    if (!rows.isEmpty())
        CopyToClipboard(rows.first()->text(1), Galaxy);
}

} // namespace

void FillDistanceList(QTreeWidget* List, TGalaxy* Galaxy, TSystem* Target)
{
    // The list is emptied even when no model is set, so a stale distance never stays shown.
    List->clear();
    if (!Galaxy)
        return;
    for (const auto& line : Galaxy->Universe().CharacterLocations()) {
        const TCharacterLocation* c = line.Object;
        if (!c)
            continue;
        // Jumps stay -1 when either the character's system or Target is unknown.
        int32_t jumps = -1;
        if (c->System && Target) {
            if (c->System == Target) {
                jumps = 0;
            } else {
                // The router's length less one is shown, so a length of 3 gives 2 jumps; a
                // negative length, meaning no route, gives -1.
                const int32_t length = Galaxy->Router().RouteLength(c->System, Target);
                jumps = length < 0 ? -1 : length - 1;
            }
        }
        // Everything after the first '=' of the location text: "a=b=c" gives "b=c", and a text
        // without '=' gives an empty string.
        const QString recorded = line.Text.section(QLatin1Char('='), 1);
        auto* row =
            new QTreeWidgetItem(List, QStringList{c->Name, recorded, QString::number(jumps)});
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

TStationPropsForm::TStationPropsForm(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("StationPropsForm"));
    setWindowTitle(QStringLiteral("Station Inspector"));
    resize(420, 300);
    // The props list gets the context menu that copies a value.
    props =
        SmallList(this, "props", {QStringLiteral("Property"), QStringLiteral("Value")}, {80, 200});
    props->setContextMenuPolicy(Qt::CustomContextMenu);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    facs = SmallList(this, "facs", {QStringLiteral("facilities")}, {200});
    agentList =
        SmallList(this, "agentList",
                  {QStringLiteral("Name"), QStringLiteral("Level"), QStringLiteral("Quality")},
                  {160, 50, 50});
    distList = SmallList(this, "distList",
                         {QStringLiteral("To"), QStringLiteral("System"), QStringLiteral("Jumps")},
                         {120, 100, 50}, {2});
    cbOfficeGroup = new QListWidget(this);
    cbOfficeGroup->setObjectName(QStringLiteral("cbOfficeGroup"));
    memoOfficeComment = new QPlainTextEdit(this);
    memoOfficeComment->setObjectName(QStringLiteral("memoOfficeComment"));
    MakeNotesBox(memoOfficeComment);
    memoOfficeComment->setPlaceholderText(QStringLiteral("comment on this station"));
    auto* groups = new QWidget(this);
    auto* groupsLayout = new QVBoxLayout(groups);
    groupsLayout->setContentsMargins(4, 4, 4, 4);
    groupsLayout->addWidget(new QLabel(QStringLiteral("group"), groups));
    groupsLayout->addWidget(cbOfficeGroup, 1);
    groupsLayout->addWidget(new QLabel(QStringLiteral("comment"), groups));
    groupsLayout->addWidget(memoOfficeComment, 1);
    PageControl->addTab(facs, QStringLiteral("Facilities"));
    PageControl->addTab(agentList, QStringLiteral("Agents"));
    PageControl->addTab(distList, QStringLiteral("Distance"));
    PageControl->addTab(groups, QStringLiteral("Groups and notes"));
    // The groups and comment page is in front when the window opens.
    PageControl->setCurrentWidget(groups);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(props, 2);
    layout->addWidget(PageControl, 3);

    PopupMenu1 = new QMenu(this);
    CopyValuetoClipboard1 = PopupMenu1->addAction(QStringLiteral("Copy Value to Clipboard"), this,
                                                  &TStationPropsForm::CopyValuetoClipboard1Click);
    connect(props, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { PopupMenu1->popup(props->viewport()->mapToGlobal(At)); });
    // itemChanged also fires for Fill's own setCheckState calls; Filling keeps those from being
    // stored as a user's group change.
    connect(cbOfficeGroup, &QListWidget::itemChanged, this, [this] {
        if (!Filling)
            cbOfficeGroupClickCheck();
    });
    connect(agentList, &QTreeWidget::itemSelectionChanged, this,
            &TStationPropsForm::agentListSelectItem);
    // Only the text is kept here, keyed by station; it reaches the model in SaveStation or
    // ShutDown.
    connect(memoOfficeComment, &QPlainTextEdit::textChanged, this, [this] {
        if (!Filling && CurrentStation)
            Unsaved[CurrentStation] = memoOfficeComment->toPlainText();
    });
}

void TStationPropsForm::SetGalaxy(TGalaxy* Model)
{
    if (!Model) {
        // The blocker stops clearing the comment box from being recorded as an empty comment in
        // Unsaved. CurrentStation is then dropped without a save.
        const QSignalBlocker quiet(memoOfficeComment);
        props->clear();
        facs->clear();
        agentList->clear();
        distList->clear();
        cbOfficeGroup->clear();
        memoOfficeComment->clear();
        CurrentStation = nullptr;
    }
    Galaxy = Model;
}

void TStationPropsForm::Report(const QString& What, const std::exception& Error)
{
    // Joins What and the exception text with ": ". The result goes to the model's error report, or
    // to qWarning when no model is set.
    const QString text = QStringLiteral("%1: %2").arg(What, QString::fromUtf8(Error.what()));
    if (Galaxy)
        Galaxy->ReportError(text);
    else
        qWarning("%s", qPrintable(text));
}

void TStationPropsForm::ShowStation(TStation* Station, bool KeepSystem)
{
    // After ShutDown, or without a model, nothing is saved or shown.
    if (Closing || !Galaxy)
        return;
    // Saves only when leaving the station; showing the same station again does not store its
    // comment.
    if (CurrentStation && CurrentStation != Station)
        SaveStation();
    if (!Station) {
        // The comment and CurrentStation stay for the next save.
        props->clear();
        facs->clear();
        agentList->clear();
        distList->clear();
        // No list signal reaches cbOfficeGroupClickCheck while the group items are removed.
        const QSignalBlocker quiet(cbOfficeGroup);
        cbOfficeGroup->clear();
        return;
    }
    // The station shown already: nothing changes, unless closing the window
    // emptied its lists.
    if (Station == CurrentStation && props->topLevelItemCount() > 0)
        return;
    // same is true when the station is shown again after closeEvent emptied the lists. Fill then
    // skips rereading the comment, so the text still in the box is kept.
    const bool same = Station == CurrentStation;
    CurrentStation = Station;
    Fill(Station, !same);
    if (!KeepSystem && Station->System)
        Q_EMIT ShowSystemRequested(Station->System);
}

void TStationPropsForm::Refresh()
{
    // Refills without rereading the comment, so an unsaved edit in the box survives a rename of
    // groups.
    if (CurrentStation && Galaxy && !Closing)
        Fill(CurrentStation, false);
}

void TStationPropsForm::Fill(TStation* Station, bool ReadComment)
{
    // Filling stays set across the whole refill, so neither the group list nor the comment box
    // records the programmatic changes.
    Filling = true;
    props->clear();
    facs->clear();
    agentList->clear();
    AddProperty(props, QStringLiteral("name"), Station->Name);
    AddProperty(props, QStringLiteral("corporation"), Station->GetCorporationName());
    // The service names come as one newline-separated text; empty lines are skipped and each name
    // is trimmed, so "Repair\n\nMarket " gives two rows, "Repair" and "Market".
    for (const QString& service : Galaxy->Universe()
                                      .OperationServiceNames(Station->Operation)
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        new QTreeWidgetItem(facs, QStringList{service.trimmed()});
    for (TAgent* agent : Station->Agents) {
        auto* row =
            new QTreeWidgetItem(agentList, QStringList{agent->Name, QString::number(agent->Level),
                                                       QString::number(agent->Quality)});
        // The agent pointer rides on the row, so agentListSelectItem can read it back.
        SetRowObject(row, agent);
    }
    FillDistanceList(distList, Galaxy, Station->System);
    cbOfficeGroup->clear();
    for (const auto& line : Galaxy->Universe().OfficeGroups) {
        auto* item = new QListWidgetItem(line.Object->Name, cbOfficeGroup);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Station->OfficeGroups.contains(line.Object) ? Qt::Checked
                                                                        : Qt::Unchecked);
        // The group pointer is stored on the item for cbOfficeGroupClickCheck and its rollback.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(line.Object)));
    }
    if (ReadComment) {
        QString comment;
        // A kept edit wins over the stored note, so the user's text is not replaced by the old
        // comment.
        if (const auto kept = Unsaved.constFind(Station); kept != Unsaved.cend()) {
            comment = *kept; // a save failed: the edit is still the user's text
        } else {
            try {
                comment = Station->GetNote();
            } catch (const std::exception& e) {
                // A failed read is reported and leaves the comment box empty.
                Report(QStringLiteral("unable to read the comment of %1").arg(Station->Name), e);
            }
        }
        memoOfficeComment->setPlainText(comment);
    }
    Filling = false;
}

void TStationPropsForm::SaveStation()
{
    TStation* station = CurrentStation;
    // Only the station shown is saved here, and only when it was edited; other stations' kept
    // edits wait for ShutDown.
    if (!station || !Unsaved.contains(station) || !Galaxy)
        return;
    try {
        Galaxy->SetStationNote(station, Unsaved.value(station));
        // The entry is removed only on success; a throw keeps the text for the next try.
        Unsaved.remove(station);
    } catch (const std::exception& e) {
        Report(QStringLiteral("unable to save the comment of station %1").arg(station->Name), e);
    }
}

void TStationPropsForm::cbOfficeGroupClickCheck()
{
    TStation* station = CurrentStation;
    if (!station || !Galaxy)
        return;
    // Copies the groups as they are before the change, so the checks can be restored if storing
    // fails.
    const QList<TOfficeGroup*> before = station->OfficeGroups;
    QList<TOfficeGroup*> groups;
    // Collects the pointers of every checked item, in list order.
    for (int i = 0; i < cbOfficeGroup->count(); ++i)
        if (cbOfficeGroup->item(i)->checkState() == Qt::Checked)
            groups << static_cast<TOfficeGroup*>(
                cbOfficeGroup->item(i)->data(Qt::UserRole).value<void*>());
    try {
        Galaxy->SetStationGroups(station, groups);
    } catch (const std::exception& e) {
        // Stored as before: the window and the model show what the file holds.
        Filling = true;
        for (int i = 0; i < cbOfficeGroup->count(); ++i) {
            const auto* group = static_cast<TOfficeGroup*>(
                cbOfficeGroup->item(i)->data(Qt::UserRole).value<void*>());
            cbOfficeGroup->item(i)->setCheckState(before.contains(group) ? Qt::Checked
                                                                         : Qt::Unchecked);
        }
        Filling = false;
        Report(QStringLiteral("unable to save the groups of station %1").arg(station->Name), e);
        return;
    }
    // Emitted only when the model accepted the groups.
    Q_EMIT GroupsChanged();
}

void TStationPropsForm::agentListSelectItem()
{
    const QList<QTreeWidgetItem*> rows = agentList->selectedItems();
    // Emits for the first selected row, and only when it carries an agent; an empty selection
    // emits nothing.
    if (TAgent* agent = rows.isEmpty() ? nullptr : RowObject<TAgent>(rows.first()))
        Q_EMIT ShowAgentRequested(agent);
}

void TStationPropsForm::CopyValuetoClipboard1Click()
{
    CopySelectedValue(props, Galaxy);
}

void TStationPropsForm::closeEvent(QCloseEvent* Event)
{
    // Closing saves the comment and empties the lists; the station stays
    // current for the next save.
    SaveStation();
    // KeepSystem is true, so closing the window sends no system request.
    ShowStation(nullptr, true);
    QWidget::closeEvent(Event);
}

void TStationPropsForm::ShutDown()
{
    // The shown station first, then every station whose earlier save failed. keys() is a copy, so
    // removing entries inside the loop is allowed.
    SaveStation();
    if (!Galaxy)
        return;
    for (TStation* station : Unsaved.keys()) {
        try {
            // A failure is reported and the text stays in Unsaved.
            Galaxy->SetStationNote(station, Unsaved.value(station));
            Unsaved.remove(station);
        } catch (const std::exception& e) {
            Report(QStringLiteral("unable to save the comment of station %1").arg(station->Name),
                   e);
        }
    }
    Closing = true;
}
