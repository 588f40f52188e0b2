/*
 * Builds the window that, from a chosen start, lists the nearest station system in every other
 * region and turns the selected rows into a round trip. The start combo box and the Entries list
 * are kept index for index. FillStartList rebuilds both whenever the program shows the window, and
 * AnalyzeSystem appends one entry after that rebuild. A search asks FindClosestStations on the
 * galaxy's router and fills stationList with one row per station, each carrying its station and
 * its numeric sort keys. Column clicks go through Sort and ApplySort, and PlanRound emits a start,
 * waypoints, finish route built from the selected rows.
 */
#include "forms/analysis/closestsystems.h"

#include "forms/common/messagedialog.h"
#include "library/compare.h"
#include "map/galaxy.h"
#include "model/closest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Column indexes in the same order as the header texts given to SetUpReportList in the
// constructor; SearchFrom aligns the Jumps and Sec cells by these indexes.
enum TColumn { colRegion, colSystem, colJumps, colSec, colStation };

// The hourglass while a search runs, however it ends.
struct TBusyCursor {
    // Each construction pushes one override cursor and each destruction pops it, so the wait
    // cursor goes away on every way out of SearchFrom, including an exception thrown by the
    // search.
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

TCIRSform::TCIRSform(QWidget* Parent) : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CIRSform"));
    setWindowTitle(QStringLiteral("Closest Inter-Region Systems"));
    resize(620, 440);

    lblCharacter = new QLabel(QStringLiteral("for character"), this);
    cbCharacter = new QComboBox(this);
    cbCharacter->setObjectName(QStringLiteral("cbCharacter"));
    cbCharacter->setMinimumContentsLength(18);
    cbCharacter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblCharacter->setBuddy(cbCharacter);
    cbMarket = new QCheckBox(QStringLiteral("with market"), this);
    cbMarket->setObjectName(QStringLiteral("cbMarket"));
    cbMarket->setChecked(true);
    btnSearch = new QPushButton(QStringLiteral("Search"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setDefault(true);
    btnPlanRoute = new QPushButton(QStringLiteral("Plan route"), this);
    btnPlanRoute->setObjectName(QStringLiteral("btnPlanRoute"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));

    stationList = new QTreeWidget(this);
    stationList->setObjectName(QStringLiteral("stationList"));
    // The header texts double as the names ApplySort matches ("Jumps", "Sec"), so renaming a
    // header also means changing the matching comparison there.
    SetUpReportList(stationList,
                    {QStringLiteral("Region"), QStringLiteral("System"), QStringLiteral("Jumps"),
                     QStringLiteral("Sec"), QStringLiteral("Station")},
                    {100, 100, 50, 40, 200}, {colJumps, colSec});
    // Several rows can be selected at once; PlanRound turns every selected row into a waypoint,
    // while stationListSelect shows just one station.
    stationList->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* top = new QHBoxLayout;
    top->addWidget(lblCharacter);
    top->addWidget(cbCharacter, 1);
    top->addWidget(cbMarket);
    top->addWidget(btnSearch);
    top->addWidget(btnPlanRoute);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(stationList, 1);
    layout->addLayout(bottom);

    connect(btnSearch, &QPushButton::clicked, this, &TCIRSform::btnSearchClick);
    connect(btnPlanRoute, &QPushButton::clicked, this, &TCIRSform::btnPlanRouteClick);
    // OK only hides the window; the entries survive until the next program-driven show rebuilds
    // them.
    connect(btnOK, &QPushButton::clicked, this, &QWidget::hide);
    connect(stationList, &QTreeWidget::itemSelectionChanged, this, &TCIRSform::stationListSelect);
    connect(stationList->header(), &QHeaderView::sectionClicked, this,
            &TCIRSform::stationListColumnClick);

    // Centred on the screen the first time it is shown.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TCIRSform::showEvent(QShowEvent* Event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; only a show requested by the program rebuilds the start list, so a restore keeps an
    // entry that AnalyzeSystem added.
    if (!Event->spontaneous())
        FillStartList();
    QWidget::showEvent(Event);
}

void TCIRSform::FillStartList()
{
    // Entries and the combo items must stay parallel, because SelectedEntry reads Entries at the
    // combo's current index.
    Entries.clear();
    cbCharacter->clear();
    // The first entry always stands for "selected system"; EntrySystem reads Selected at the
    // moment of use, not the value stored here, so a later SetSelectedSystem takes effect without
    // rebuilding the list.
    Entries << TStartEntry{TStartEntry::SelectedSystem, Selected, nullptr};
    cbCharacter->addItem(QStringLiteral("selected system"));
    if (Galaxy) {
        for (const auto& line : Galaxy->Universe().CharacterLocations()) {
            Entries << TStartEntry{TStartEntry::Character, nullptr, line.Object};
            // The combo shows only the text before the first '=' of each character location line.
            cbCharacter->addItem(line.Text.section(QLatin1Char('='), 0, 0));
        }
    }
    // "selected system" until the user picks another start.
    cbCharacter->setCurrentIndex(0);
}

TSystem* TCIRSform::EntrySystem(const TStartEntry& Entry) const
{
    // Resolves an entry at the time of use: a character's current system can be null, and
    // "selected system" follows whatever the main window last set.
    switch (Entry.Kind) {
    case TStartEntry::SelectedSystem: return Selected;
    case TStartEntry::Character: return Entry.CharacterValue->System;
    case TStartEntry::System: return Entry.SystemValue;
    }
    return nullptr;
}

const TCIRSform::TStartEntry* TCIRSform::SelectedEntry() const
{
    const int i = cbCharacter->currentIndex();
    // currentIndex is -1 on an empty combo, which gives null, as does an index past the end of
    // Entries.
    return i >= 0 && i < Entries.size() ? &Entries[i] : nullptr;
}

void TCIRSform::btnSearchClick()
{
    const TStartEntry* entry = SelectedEntry();
    if (!entry) {
        InfoDialog(QStringLiteral("no start system selected"));
        return;
    }
    TSystem* start = EntrySystem(*entry);
    // A null start gets a different message depending on the reason: nothing is selected on the
    // map, or the chosen character or system has no system.
    if (!start && entry->Kind == TStartEntry::SelectedSystem) {
        InfoDialog(QStringLiteral("there is no current system selected"));
        return;
    }
    if (!start) {
        InfoDialog(QStringLiteral("no start system selected"));
        return;
    }
    SearchFrom(start);
}

void TCIRSform::SearchFrom(TSystem* Start)
{
    if (!Galaxy || !Start)
        return;
    TBusyCursor busy;
    // Painting stays off from the clear until the rows and any sort are in place, and is switched
    // back on at the end.
    stationList->setUpdatesEnabled(false);
    {
        // Blocking the list's signals keeps clear() from firing itemSelectionChanged, which would
        // otherwise run stationListSelect during the rebuild.
        const QSignalBlocker quiet(stationList);
        stationList->clear();
    }
    const QList<TClosestStation> found =
        FindClosestStations(Galaxy->Router(), Start, cbMarket->isChecked());
    QList<QTreeWidgetItem*> rows;
    for (const TClosestStation& c : found) {
        auto* row = new QTreeWidgetItem(
            QStringList{c.Region->Name, c.System->Name, QString::number(c.Jumps),
                        FormatSecurity(c.System->Security), c.Station->Name});
        row->setTextAlignment(colJumps, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(colSec, Qt::AlignRight | Qt::AlignVCenter);
        // Each row carries its station for stationListSelect and PlanRound, plus the raw jump
        // count and security as sort keys, because the security cell holds formatted text.
        SetRowObject(row, c.Station);
        row->setData(0, RowKeyRole, c.Jumps);
        row->setData(0, RowKey2Role, c.System->Security);
        rows << row;
    }
    {
        const QSignalBlocker quiet(stationList);
        stationList->addTopLevelItems(rows);
    }
    // With no column chosen yet, the rows keep the order FindClosestStations returned.
    if (!Sort.SortColumn.isEmpty())
        ApplySort(); // the rows keep the order the player chose
    stationList->setUpdatesEnabled(true);
}

void TCIRSform::stationListSelect()
{
    if (stationList->topLevelItemCount() == 0)
        return;
    const QList<QTreeWidgetItem*> selected = stationList->selectedItems();
    QTreeWidgetItem* row = stationList->currentItem();
    // The current item can be unselected, for instance after a ctrl-click removes it; then the
    // first selected row is used, and QList::value gives null when nothing is selected.
    if (!row || !row->isSelected())
        row = selected.value(0);
    if (TStation* station = RowObject<TStation>(row))
        Q_EMIT ShowStationRequested(station);
}

void TCIRSform::stationListColumnClick(int Column)
{
    // The sort state is keyed by header text, the same names ApplySort tests.
    Sort.Click(stationList->headerItem()->text(Column));
    ApplySort();
}

void TCIRSform::ApplySort()
{
    const QString column = Sort.SortColumn;
    // Builds a comparison on the text of one column; the column index is captured by value.
    auto byText = [](int Column) {
        return [Column](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
            return CompareNames(a->text(Column), b->text(Column));
        };
    };
    std::function<int(const QTreeWidgetItem*, const QTreeWidgetItem*)> compare;
    // Jumps and Sec compare the numbers stored at fill time; any other known header compares its
    // cell text, and an unknown name leaves the order unchanged.
    if (column == QLatin1String("Jumps")) {
        compare = [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
            return CompareNumbers(a->data(0, RowKeyRole).toInt(), b->data(0, RowKeyRole).toInt());
        };
    } else if (column == QLatin1String("Sec")) {
        compare = [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
            return CompareNumbers(a->data(0, RowKey2Role).toDouble(),
                                  b->data(0, RowKey2Role).toDouble());
        };
    } else if (const int i = ReportColumn(stationList, column); i >= 0) {
        compare = byText(i);
    } else {
        return;
    }
    SortReportList(stationList, Sort, compare);
}

void TCIRSform::btnPlanRouteClick()
{
    // The route needs at least one waypoint; this check runs before PlanRound resolves the start.
    if (stationList->selectedItems().isEmpty()) {
        InfoDialog(QStringLiteral("please select at least one station"));
        return;
    }
    PlanRound();
}

void TCIRSform::PlanRound()
{
    const TStartEntry* entry = SelectedEntry();
    // The start is the one the search used: "selected system" as it is now.
    TSystem* start = entry ? EntrySystem(*entry) : nullptr;
    // A missing entry, or a non-character entry that resolves to no system, gets the generic
    // message; a character whose location has no system gets its own message below.
    if (!entry || (entry->Kind != TStartEntry::Character && !start)) {
        InfoDialog(QStringLiteral("no start system selected"));
        return;
    }
    if (!start) {
        InfoDialog(QStringLiteral("character has no system!?"));
        return;
    }
    TRoute plan;
    // The plan runs start, then each selected row in the list's current display order, then back
    // to start; selecting rows 1 and 3 of A, B, C gives start, A, C, finish.
    plan.Add(start->Name, TRouteSystem{start, rkStart, true});
    for (int i = 0; i < stationList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = stationList->topLevelItem(i);
        if (!row->isSelected())
            continue;
        // Every row SearchFrom adds carries a station, and the waypoint is that station's system.
        TSystem* s = RowObject<TStation>(row)->System;
        plan.Add(s->Name, TRouteSystem{s, rkWaypoint, false});
    }
    plan.Add(start->Name, TRouteSystem{start, rkFinish, true});
    Q_EMIT PlanRoundRequested(plan);
    InfoDialog(
        QStringLiteral("the raw route has been loaded into the planner; please use the route "
                       "optimizer to calculate the optimal route"));
}

void TCIRSform::AnalyzeSystem(TSystem* System)
{
    if (!System)
        return;
    // show() triggers the program-driven showEvent that rebuilds the start list, so the entry
    // below has to be appended after it or it would be wiped.
    if (!isVisible())
        show(); // rebuilds the start list
    // The entry and its combo item are added together so the two lists stay aligned, and the new
    // item becomes current.
    Entries << TStartEntry{TStartEntry::System, System, nullptr};
    cbCharacter->addItem(System->Name);
    cbCharacter->setCurrentIndex(cbCharacter->count() - 1);
    raise();
    // Painting now lets the window appear before the search, which blocks until it finishes.
    repaint();
    SearchFrom(System);
}
