/*
 * A tool window that finds stations by name, corporation, region, constellation, security and
 * checked facilities, and lists them with their jump counts, beside a second tab of the user's
 * annotated stations. SetGalaxy hooks the form to a model: its loads run DropRecords, then
 * FillStationCriteria, which fills the drop-downs and facility list with pointers into that
 * universe. Criteria gathers the controls into a TStationCriteria, which SearchStations turns into
 * a statement and runs, filling StationList. Selecting a row in either list emits
 * ShowStationRequested. Header clicks sort StationList through Sort, and each new search resets
 * Sort.
 */
#include "forms/search/stationsearch.h"

#include "forms/common/messagedialog.h"
#include "forms/search/searchcommon.h"
#include "library/functions.h"
#include "map/galaxy.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TStationSearchForm::TStationSearchForm(QWidget* Parent) : QWidget(Parent, Qt::Tool)
{
    setObjectName(QStringLiteral("StationSearchForm"));
    setWindowTitle(QStringLiteral("Search Station"));
    resize(760, 560);
    // Reset reads and writes the controls, so it has to run after CreateControls has built them.
    CreateControls();
    Reset();
}

void TStationSearchForm::CreateControls()
{
    // The shared bar supplies the AND/OR buttons, the close-to box, search and reset, and the two
    // "here" buttons; only the ones the form reads later are kept as members.
    const TSearchBar bar = NewSearchBar(this);
    rbAND = bar.And;
    rbOR = bar.Or;
    cbCloseTo = bar.CloseTo;
    lbCloseTo = bar.CloseToName;
    QPushButton* search = bar.Search;
    QPushButton* reset = bar.Reset;
    QToolButton* regionHere = bar.RegionHere;
    QToolButton* constHere = bar.ConstHere;
    QHBoxLayout* actions = bar.Layout;
    // Every criterion drop-down gets the same name, width and list length from this helper.
    auto combo = [this](const char* Name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(Name));
        box->setMinimumWidth(200);
        box->setMaxVisibleItems(24);
        return box;
    };
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setClearButtonEnabled(true);
    edName->setPlaceholderText(QStringLiteral("part of the station's name"));
    cbCorporation = combo("cbCorporation");
    cbRegion = combo("cbRegion");
    cbConstellation = combo("cbConstellation");
    opSec = NewOperatorBox(this, "opSec");
    cbSec = NewSecurityBox(this, "cbSec");

    auto* criteria = new QGridLayout;
    criteria->setVerticalSpacing(3);
    // There are five caption rows but only four boxes in column 1; the security row holds the
    // operator and the value in columns 1 and 2 instead, so the loop bounds must match these
    // arrays.
    const QString captions[] = {"name", "corporation", "region", "constellation", "security"};
    QWidget* boxes[] = {edName, cbCorporation, cbRegion, cbConstellation};
    for (int i = 0; i < 5; ++i)
        criteria->addWidget(new QLabel(captions[i], this), i, 0);
    for (int i = 0; i < 4; ++i)
        criteria->addWidget(boxes[i], i, 1, 1, 2);
    // The "here" buttons sit in column 3, on the region row (2) and the constellation row (3).
    criteria->addWidget(regionHere, 2, 3);
    criteria->addWidget(constHere, 3, 3);
    criteria->addWidget(opSec, 4, 1);
    criteria->addWidget(cbSec, 4, 2);
    criteria->setColumnStretch(1, 1);
    criteria->setColumnStretch(2, 1);

    // The search bar's buttons take row 5 across all four columns.
    criteria->addLayout(actions, 5, 0, 1, 4);

    facilityList = new QListWidget(this);
    facilityList->setObjectName(QStringLiteral("facilityList"));
    auto* services = new QVBoxLayout;
    services->addWidget(new QLabel(QStringLiteral("facilities (always AND)"), this));
    services->addWidget(facilityList, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(criteria, 3);
    top->addLayout(services, 2);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    StationList = new QTreeWidget(this);
    StationList->setObjectName(QStringLiteral("StationList"));
    StationList->setProperty("tag", 1);
    SetUpReportList(StationList, StationColumns, {250, 80, 80, 55, 150, 32}, {3});
    StationList->setSelectionMode(QAbstractItemView::SingleSelection);
    MyList = new QTreeWidget(this);
    MyList->setObjectName(QStringLiteral("MyList"));
    MyList->setProperty("tag", 1);
    SetUpReportList(MyList,
                    {QStringLiteral("System"), QStringLiteral("Name"), QStringLiteral("Groups"),
                     QStringLiteral("Notes")},
                    {150, 120, 150, 250}, {});
    // Only StationList gets a sort handler for header clicks, so MyList's headers are left
    // unclickable.
    MyList->header()->setSectionsClickable(false);
    MyList->setSelectionMode(QAbstractItemView::SingleSelection);
    PageControl->addTab(StationList, QStringLiteral("Search Results"));
    PageControl->addTab(MyList, QStringLiteral("My Stations"));
    resultPanel = NewStatusPanel(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(PageControl, 1);
    layout->addWidget(resultPanel);

    // The lambda drops both the clicked flag and the bool that SearchStations returns.
    connect(search, &QPushButton::clicked, this, [this] { SearchStations(); });
    connect(edName, &QLineEdit::returnPressed, this, [this] { SearchStations(); });
    connect(reset, &QPushButton::clicked, this, &TStationSearchForm::Reset);
    BindReferencePlace(this, bar, cbRegion, cbConstellation);
    // Each change to a criterion repaints the marks on the criteria in use.
    connect(edName, &QLineEdit::textChanged, this, &TStationSearchForm::PaintCriteria);
    for (QComboBox* box : {cbCorporation, cbRegion, cbConstellation})
        connect(box, &QComboBox::currentIndexChanged, this, &TStationSearchForm::PaintCriteria);
    // itemChanged fires on every check toggle. The code that fills or resets the list blocks it,
    // so a bulk change never repaints once per item.
    connect(facilityList, &QListWidget::itemChanged, this, &TStationSearchForm::PaintCriteria);
    connect(StationList->header(), &QHeaderView::sectionClicked, this,
            &TStationSearchForm::StationListColumnClick);
    // In both lists, a selection sends the row's station to the inspector. An empty selection, or
    // a row without a station, emits nothing.
    for (QTreeWidget* list : {StationList, MyList}) {
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list] {
            const QList<QTreeWidgetItem*> rows = list->selectedItems();
            if (TStation* s = rows.isEmpty() ? nullptr : RowObject<TStation>(rows.first()))
                Q_EMIT ShowStationRequested(s);
        });
    }
    // My Stations is read only when its tab becomes current, not on each search.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl->currentWidget() == MyList)
            FillMyStations();
    });
}

void TStationSearchForm::SetGalaxy(TGalaxy* Model)
{
    // FollowUniverseLoads gets the previous and the new model before Galaxy is replaced, together
    // with the callbacks that drop and refill records on each load.
    FollowUniverseLoads(
        this, Galaxy, Model, [this] { DropRecords(); }, [this] { FillStationCriteria(); });
    Galaxy = Model;
    // Dropping first clears rows and choices that point into the previous universe, also when
    // Model is null.
    DropRecords();
    if (Galaxy)
        FillStationCriteria();
}

void TStationSearchForm::DropRecords()
{
    StationList->clear();
    MyList->clear();
    resultPanel->setText(QStringLiteral("no results"));
    // Index 0 of each box is the "no criterion" entry, as PaintCriteria and Reset treat it.
    // Filling with an empty list leaves nothing else to choose.
    for (QComboBox* box : {cbRegion, cbConstellation, cbCorporation})
        FillCriterionBox(box, {});
    // The blocker keeps clear() from sending itemChanged to PaintCriteria.
    const QSignalBlocker quiet(facilityList);
    facilityList->clear();
    FillCloseTo(cbCloseTo, nullptr);
}

void TStationSearchForm::FillStationCriteria()
{
    if (!Galaxy)
        return;
    QList<QPair<QString, void*>> regions, constellations, corporations;
    for (const auto& line : Galaxy->Universe().Regions)
        regions.append({line.Object->Name, line.Object});
    for (const auto& line : Galaxy->Universe().Constellations)
        constellations.append({line.Object->Name, line.Object});
    // A corporation whose CorporationID is -1 is listed under the line's Text, not under its Name.
    for (const auto& line : Galaxy->Universe().Corporations)
        corporations.append(
            {line.Object->CorporationID == -1 ? line.Text : line.Object->Name, line.Object});
    FillCriterionBox(cbRegion, regions);
    FillCriterionBox(cbConstellation, constellations);
    FillCriterionBox(cbCorporation, corporations);
    const QSignalBlocker quiet(facilityList);
    facilityList->clear();
    for (const auto& line : Galaxy->Universe().Facilities) {
        auto* item = new QListWidgetItem(line.Object->Name, facilityList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The facility record is kept as a void* under Qt::UserRole. Criteria casts it back to
        // TFacility* to read its ServiceID.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(line.Object)));
    }
    FillCloseTo(cbCloseTo, Galaxy);
    // The newly filled boxes and facilities start out at "no criterion" and unchecked.
    Reset();
}

void TStationSearchForm::Reset()
{
    edName->clear();
    // The operator box goes back to its first entry along with the three record boxes. Clearing
    // edName also triggers PaintCriteria through textChanged.
    for (QComboBox* box : {cbRegion, cbConstellation, cbCorporation, opSec})
        box->setCurrentIndex(0);
    {
        // The scope ends the blocker before PaintCriteria runs, so the marks are painted once
        // rather than once per unchecked item.
        const QSignalBlocker quiet(facilityList);
        for (int i = 0; i < facilityList->count(); ++i)
            facilityList->item(i)->setCheckState(Qt::Unchecked);
    }
    PaintCriteria();
}

void TStationSearchForm::PaintCriteria()
{
    // The security controls are never marked; only name, the three record boxes and the facilities
    // are.
    PaintCriterion(edName, !edName->text().isEmpty());
    for (QComboBox* box : {cbCorporation, cbRegion, cbConstellation})
        PaintCriterion(box, box->currentIndex() > 0);
    bool anyService = false;
    // This tells whether any facility is checked, which decides the mark on the whole facility
    // list.
    for (int i = 0; i < facilityList->count(); ++i)
        anyService = anyService || facilityList->item(i)->checkState() == Qt::Checked;
    PaintCriterion(facilityList, anyService);
}

void TStationSearchForm::showEvent(QShowEvent* Event)
{
    // Each time the window is shown, the close-to list, My Stations (if it is the current page)
    // and the reference name are refreshed, since records may have changed while it was hidden.
    FillCloseTo(cbCloseTo, Galaxy);
    if (PageControl->currentWidget() == MyList)
        FillMyStations();
    ShowReferenceName();
    QWidget::showEvent(Event);
}

TStationCriteria TStationSearchForm::Criteria() const
{
    // Boxes left on "no criterion" leave their IDs at the defaults of TStationCriteria.
    TStationCriteria c;
    c.Name = edName->text();
    if (auto* corp = CriterionRecord<TCorporation>(cbCorporation))
        c.CorporationID = corp->CorporationID;
    if (auto* r = CriterionRecord<TRegion>(cbRegion))
        c.RegionID = r->RegionID;
    if (auto* k = CriterionRecord<TConstellation>(cbConstellation))
        c.ConstellationID = k->ConstellationID;
    c.SecurityOp = OperatorOf(opSec);
    // The security value is read from the box's text, not from an item index.
    c.Security = ParseDecimal(cbSec->currentText());
    for (int i = 0; i < facilityList->count(); ++i) {
        const QListWidgetItem* item = facilityList->item(i);
        if (item->checkState() == Qt::Checked)
            c.ServiceIDs
                << static_cast<TFacility*>(item->data(Qt::UserRole).value<void*>())->ServiceID;
    }
    // AND/OR applies to the other criteria only; the checked facilities are passed separately as
    // ServiceIDs.
    c.Or = rbOR->isChecked();
    return c;
}

bool TStationSearchForm::SearchStations()
{
    int added = 0;
    // The status callback reads added by reference, so it sees its final value: 0 on each early
    // return, and the row count once the rows have been added.
    TSearchGuard guard(StationList, [&] {
        resultPanel->setText(
            SearchReturned(added, QStringLiteral("station"), QStringLiteral("stations")));
    });
    if (!Galaxy)
        return false;
    const TStationCriteria criteria = Criteria();
    // An empty optional means no criterion is selected, which is reported to the user rather than
    // run.
    const std::optional<TSearchStatement> statement = StationStatement(criteria);
    if (!statement) {
        InfoDialog(QStringLiteral("no search criteria selected"));
        return false;
    }
    std::vector<TStationRow> rows;
    try {
        // The global qualifier picks the free search function over this member of the same name.
        // Any std::exception it throws is shown, and no rows are added.
        rows = ::SearchStations(Galaxy->Universe(), Galaxy->Router(), *statement,
                                criteria.ServiceIDs, ReferenceSystem());
    } catch (const std::exception& e) {
        InfoDialog(QStringLiteral("the search failed: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const TStationRow& row : rows) {
        auto* item = new QTreeWidgetItem;
        // There is one cell per StationColumns entry, so the columns and the cell text stay in
        // step.
        for (int i = 0; i < StationColumns.size(); ++i)
            item->setText(i, StationCell(row, StationColumns[i]));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        SetRowObject(item, row.Station);
        // The jump count is stored as a number on column 0, so sorting compares jumps without
        // parsing the cell text.
        item->setData(0, RowKeyRole, row.Jumps);
        items << item;
    }
    StationList->addTopLevelItems(items);
    FitColumns(StationList, {QStringLiteral("Name"), QStringLiteral("Region"),
                             QStringLiteral("System"), QStringLiteral("Corporation")});
    added = int(items.size());
    // New rows arrive in the search's own order, so the sort indicator is hidden and Sort is
    // reset; the next header click starts from a fresh state.
    StationList->header()->setSortIndicatorShown(false);
    Sort = {};
    PageControl->setCurrentWidget(StationList);
    return true;
}

void TStationSearchForm::FillMyStations()
{
    // The list is cleared before the null check, so a form without a galaxy shows an empty list.
    MyList->clear();
    if (!Galaxy)
        return;
    std::vector<TMyStationRow> rows;
    try {
        rows = MyStations(Galaxy->Universe());
    } catch (const std::exception& e) {
        InfoDialog(QStringLiteral("unable to read the station notes: %1")
                       .arg(QString::fromUtf8(e.what())));
    }
    QList<QTreeWidgetItem*> items;
    for (const TMyStationRow& row : rows) {
        // A station without a system gets an empty System cell.
        auto* item = new QTreeWidgetItem(
            QStringList{row.Station->System ? row.Station->System->Name : QString(),
                        row.Station->Name, row.Groups, OneLine(row.Note)});
        SetRowObject(item, row.Station);
        items << item;
    }
    MyList->addTopLevelItems(items);
    // The status panel is shared with Search Results, so this overwrites the search's count.
    resultPanel->setText(
        SearchReturned(items.size(), QStringLiteral("station"), QStringLiteral("stations")));
}

void TStationSearchForm::StationsEdited()
{
    // When the form is hidden or on another tab, nothing is read now; showEvent or the tab switch
    // fills the list later.
    if (isVisible() && PageControl->currentWidget() == MyList)
        FillMyStations();
}

void TStationSearchForm::StationListColumnClick(int Column)
{
    // Sort state is keyed by the header caption, not by the column index.
    const QString caption = StationList->headerItem()->text(Column);
    Sort.Click(caption);
    SortReportList(
        StationList, Sort, [&caption](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
            // Each row supplies its station and its stored jump count; CompareStationRows decides
            // the order for the clicked caption.
            return CompareStationRows({RowObject<TStation>(a), a->data(0, RowKeyRole).toInt()},
                                      {RowObject<TStation>(b), b->data(0, RowKeyRole).toInt()},
                                      caption);
        });
}
