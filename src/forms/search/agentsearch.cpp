/*
 * Builds the agent search window's criteria grid, search bar, two result lists and their context
 * menus, then turns the control values into a TAgentCriteria, a search statement and listed rows.
 * SetGalaxy wires the model's load notifications so that DropRecords empties every list and
 * drop-down before the records go away, and FillAgentCriteria refills them and then runs Reset. A
 * search runs Criteria, then AgentStatement, then ::SearchAgents, then NewRow, inside a
 * TSearchGuard that clears the list first and writes the status text last. Each row stores its
 * agent and jump count, which selection, menus and column sorting read back. Refilling a list also
 * resets its sort state.
 */
#include "forms/search/agentsearch.h"

#include "db/connection.h"
#include "forms/common/messagedialog.h"
#include "forms/map/mapform.h"
#include "forms/search/searchcommon.h"
#include "library/functions.h"
#include "map/galaxy.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// Columns of the "My Agents" list; it has no "Jumps" column, because its rows are built with
// NoReference instead of a distance.
const QStringList MyColumns = {
    QStringLiteral("Name"), QStringLiteral("Corporation"), QStringLiteral("Division"),
    QStringLiteral("Lvl"),  QStringLiteral("Q."),          QStringLiteral("System"),
    QStringLiteral("Sec"),  QStringLiteral("Req St"),      QStringLiteral("Notes")};

// The columns a search widens to show whole names.
const QStringList WholeColumns = {QStringLiteral("Name"), QStringLiteral("Corporation"),
                                  QStringLiteral("System")};

// Makes a single-selection report list that asks for a custom context menu. Right-aligned columns
// are found by caption, so "Jumps" and "Req St" are right-aligned only where Captions holds them;
// for MyColumns that is only "Req St", at index 7.
QTreeWidget* NewList(QWidget* Parent, const char* Name, const QStringList& Captions,
                     const QList<int>& Widths)
{
    auto* list = new QTreeWidget(Parent);
    list->setObjectName(QLatin1String(Name));
    list->setProperty("tag", 1); // column widths kept in layout.cfg
    QList<int> right;
    // indexOf gives -1 for a caption the list lacks, so that caption is skipped rather than
    // aligning column -1.
    for (const char* caption : {"Jumps", "Req St"})
        if (const qsizetype i = Captions.indexOf(QLatin1String(caption)); i >= 0)
            right << int(i);
    SetUpReportList(list, Captions, Widths, right);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

} // namespace

// Reset runs after CreateControls because it touches every control made there; the drop-downs stay
// empty until SetGalaxy fills them.
TSearchAgentForm::TSearchAgentForm(QWidget* Parent) : QWidget(Parent, Qt::Tool)
{
    setObjectName(QStringLiteral("SearchAgentForm"));
    setWindowTitle(QStringLiteral("Search Agent"));
    resize(900, 600);
    CreateControls();
    Reset();
}

// Grid layout: columns 0 and 1 hold the six labelled text criteria, column 2 holds the two "<"
// buttons, column 3 is a 16-pixel gap, and columns 4 to 6 hold label, operator and value. The
// search bar takes row 5 across columns 4 to 6. All signal wiring follows the layout.
void TSearchAgentForm::CreateControls()
{
    const TSearchBar bar = NewSearchBar(this);
    // The bar's controls are copied into the inherited control fields so that Controls() exposes
    // them. The buttons stay local because they are only connected here.
    rbAND = bar.And;
    rbOR = bar.Or;
    cbCloseTo = bar.CloseTo;
    lbCloseTo = bar.CloseToName;
    QPushButton* search = bar.Search;
    QPushButton* reset = bar.Reset;
    QToolButton* regionHere = bar.RegionHere;
    QToolButton* constHere = bar.ConstHere;
    QHBoxLayout* actions = bar.Layout;
    auto* criteria = new QGridLayout;
    criteria->setHorizontalSpacing(6);
    criteria->setVerticalSpacing(3);
    auto label = [this](const QString& Text) { return new QLabel(Text, this); };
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
    edName->setPlaceholderText(QStringLiteral("part of the agent's name"));
    cbFaction = combo("cbFaction");
    cbCorporation = combo("cbCorporation");
    cbDivision = combo("cbDivision");
    cbRegion = combo("cbRegion");
    cbConstellation = combo("cbConstellation");
    cbImplant = combo("cbImplant");

    const QString left[] = {"Name",     "Faction", "Corporation",
                            "Division", "Region",  "Constellation"};
    QWidget* leftBoxes[] = {edName,     cbFaction, cbCorporation,
                            cbDivision, cbRegion,  cbConstellation};
    // Region and Constellation must stay at indices 4 and 5, because the "<" buttons are placed on
    // rows 4 and 5 beside them.
    for (int i = 0; i < 6; ++i) {
        criteria->addWidget(label(left[i]), i, 0);
        criteria->addWidget(leftBoxes[i], i, 1);
    }
    criteria->addWidget(regionHere, 4, 2);
    criteria->addWidget(constHere, 5, 2);

    opLevel = NewOperatorBox(this, "opLevel");
    opSec = NewOperatorBox(this, "opSec");
    opQuality = NewOperatorBox(this, "opQuality");
    opRS = NewOperatorBox(this, "opRS");
    auto spin = [this](const char* Name) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(Name));
        // The full int range means the spin box never clamps a typed value; the matching operator
        // box decides whether the value counts at all.
        box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return box;
    };
    spinLevel = spin("spinLevel");
    spinQuality = spin("spinQuality");
    cbSec = NewSecurityBox(this, "cbSec");
    edRS = new QLineEdit(this);
    edRS->setObjectName(QStringLiteral("edRS"));
    // Starts at "0" so that choosing a standing operator without typing still parses.
    edRS->setText(QStringLiteral("0"));
    const QString right[] = {"Level", "Security", "Quality", "Req. Standing"};
    QWidget* ops[] = {opLevel, opSec, opQuality, opRS};
    QWidget* values[] = {spinLevel, cbSec, spinQuality, edRS};
    criteria->setColumnMinimumWidth(3, 16);
    for (int i = 0; i < 4; ++i) {
        criteria->addWidget(label(right[i]), i, 4);
        criteria->addWidget(ops[i], i, 5);
        criteria->addWidget(values[i], i, 6);
    }
    criteria->addWidget(label(QStringLiteral("gives implant")), 4, 4);
    // The implant box spans the operator and value columns (5 and 6), since this criterion has no
    // operator.
    criteria->addWidget(cbImplant, 4, 5, 1, 2);
    criteria->setColumnStretch(1, 1);
    criteria->setColumnStretch(6, 1);

    criteria->addLayout(actions, 5, 4, 1, 3);

    ImplantLink = new QLabel(
        QStringLiteral("<a href=\"#\">Please help us improve the implant database! click here "
                       "for info</a>"),
        this);
    ImplantLink->setObjectName(QStringLiteral("ImplantLink"));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    AgentList =
        NewList(this, "AgentList", AgentColumns, {120, 100, 100, 100, 32, 32, 55, 70, 32, 50});
    // Nine widths, one for each of the nine MyColumns.
    MyList = NewList(this, "MyList", MyColumns, {120, 100, 100, 32, 32, 70, 32, 50, 150});
    PageControl->addTab(AgentList, QStringLiteral("Search Results"));
    PageControl->addTab(MyList, QStringLiteral("My Agents"));
    resultPanel = NewStatusPanel(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(criteria);
    layout->addWidget(ImplantLink);
    layout->addWidget(PageControl, 1);
    layout->addWidget(resultPanel);

    // CreateMenu appends to AgentItems and MyItems in the order start, finish, waypoint, select,
    // corporation, faction, add. AgentMenuPopup relies on the first four.
    AgentMenu = CreateMenu(AgentList, AgentItems);
    MyMenu = CreateMenu(MyList, MyItems);

    // A lambda drops clicked's checked argument and SearchAgents' bool result.
    connect(search, &QPushButton::clicked, this, [this] { SearchAgents(); });
    connect(edName, &QLineEdit::returnPressed, this, [this] { SearchAgents(); });
    connect(reset, &QPushButton::clicked, this, &TSearchAgentForm::Reset);
    BindReferencePlace(this, bar, cbRegion, cbConstellation);
    connect(ImplantLink, &QLabel::linkActivated, this, [this] { Q_EMIT ImplantInfoRequested(); });
    connect(edName, &QLineEdit::textChanged, this, &TSearchAgentForm::PaintCriteria);
    // Only the operator boxes are listed, not spinLevel, spinQuality, cbSec or edRS, so a numeric
    // criterion is highlighted through its operator alone.
    for (QComboBox* box : {cbFaction, cbCorporation, cbDivision, cbRegion, cbConstellation,
                           cbImplant, opLevel, opSec, opQuality, opRS})
        connect(box, &QComboBox::currentIndexChanged, this, &TSearchAgentForm::PaintCriteria);
    for (QTreeWidget* list : {AgentList, MyList}) {
        connect(list->header(), &QHeaderView::sectionClicked, this,
                [this, list](int Column) { ListColumnClick(list, Column); });
        // clear() removes the selection too; SelectedAgent then gives null and nothing is emitted.
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list] {
            if (TAgent* agent = SelectedAgent(list))
                Q_EMIT ShowAgentRequested(agent);
        });
    }
    // AgentMenuPopup must run before popup so that the route and map items are shown or hidden and
    // retitled for the current row. The My Agents menu skips this step and keeps its generic
    // titles.
    connect(AgentList, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        AgentMenuPopup();
        AgentMenu->popup(AgentList->viewport()->mapToGlobal(At));
    });
    connect(MyList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { MyMenu->popup(MyList->viewport()->mapToGlobal(At)); });
    // The My Agents list is reloaded every time its tab is chosen.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl->currentWidget() == MyList)
            FillMyAgents();
    });
}

// Builds one context menu bound to List. Each action looks up the selected agent when it is
// triggered, not when the menu is built, so one menu serves every row. The order of appends to
// Items is relied on elsewhere.
QMenu* TSearchAgentForm::CreateMenu(QTreeWidget* List, QList<QAction*>& Items)
{
    auto* menu = new QMenu(this);
    // Turns a planner member pointer into an action. The action does nothing when no row is
    // selected, when the agent has no system, or when no planner was set.
    auto route = [this, List](void (TRoutePlannerPort::*Call)(TSystem*)) {
        return [this, List, Call] {
            TAgent* agent = SelectedAgent(List);
            if (agent && agent->System && RoutePlanner)
                (RoutePlanner->*Call)(agent->System);
        };
    };
    Items << menu->addAction(QStringLiteral("Set system as start"), this,
                             route(&TRoutePlannerPort::SetStart));
    Items << menu->addAction(QStringLiteral("Set system as finish"), this,
                             route(&TRoutePlannerPort::SetFinish));
    Items << menu->addAction(QStringLiteral("Add system as waypoint"), this,
                             route(&TRoutePlannerPort::AddWaypoint));
    menu->addSeparator();
    Items << menu->addAction(QStringLiteral("Select system on map"), this, [this, List] {
        TAgent* agent = SelectedAgent(List);
        if (agent && agent->System && Galaxy) {
            Galaxy->Input().SelectSystem(agent->System);
            Galaxy->View().ZoomToSystem(agent->System);
        }
    });
    menu->addSeparator();
    QMenu* browse = menu->addMenu(QStringLiteral("Browse To"));
    Items << browse->addAction(QStringLiteral("Corporation Information"), this, [this, List] {
        if (TAgent* agent = SelectedAgent(List))
            Q_EMIT CorporationPageRequested(agent->Corporation);
    });
    Items << browse->addAction(QStringLiteral("Faction Information"), this, [this, List] {
        if (TAgent* agent = SelectedAgent(List))
            Q_EMIT FactionPageRequested(agent->GetFaction());
    });
    menu->addSeparator();
    // The "Add to My Agents" action is kept in a local so that aboutToShow can enable it; it is
    // appended to Items last.
    QAction* mine = menu->addAction(QStringLiteral("Add to My Agents"), this, [this, List] {
        if (TAgent* agent = SelectedAgent(List))
            Q_EMIT AddMyAgentRequested(agent);
    });
    // Re-evaluated on every opening. The action is enabled only for a selected agent not already
    // marked MyAgent, and only while something is connected to AddMyAgentRequested.
    connect(menu, &QMenu::aboutToShow, this, [this, List, mine] {
        const TAgent* agent = SelectedAgent(List);
        mine->setEnabled(
            agent && !agent->MyAgent &&
            isSignalConnected(QMetaMethod::fromSignal(&TSearchAgentForm::AddMyAgentRequested)));
    });
    Items << mine;
    return menu;
}

// FollowUniverseLoads must see the previous Galaxy before it is overwritten, because it
// disconnects that model's hand-overs. Passing the same model rewires nothing, but the records are
// still dropped and refilled.
void TSearchAgentForm::SetGalaxy(TGalaxy* Model)
{
    FollowUniverseLoads(
        this, Galaxy, Model, [this] { DropRecords(); }, [this] { FillAgentCriteria(); });
    Galaxy = Model;
    // Dropping before refilling means no list or box keeps pointers into the model being replaced.
    DropRecords();
    if (Galaxy)
        FillAgentCriteria();
}

// An empty item list leaves each criterion box with "any" alone, and a null galaxy leaves
// "relative to" with "n/a" and "selected system".
void TSearchAgentForm::DropRecords()
{
    AgentList->clear();
    MyList->clear();
    resultPanel->setText(QStringLiteral("no results"));
    for (QComboBox* box :
         {cbFaction, cbCorporation, cbDivision, cbRegion, cbConstellation, cbImplant})
        FillCriterionBox(box, {});
    FillCloseTo(cbCloseTo, nullptr);
}

// Each box stores its record as void*, which Criteria casts back with CriterionRecord, so every
// box must hold records of the type Criteria expects for it.
void TSearchAgentForm::FillAgentCriteria()
{
    if (!Galaxy)
        return;
    auto items = [](const auto& List, auto Text) {
        QList<QPair<QString, void*>> out;
        for (const auto& line : List)
            out.append({Text(line), static_cast<void*>(line.Object)});
        return out;
    };
    auto name = [](const auto& line) { return line.Object->Name; };
    FillCriterionBox(cbFaction, items(Galaxy->Universe().Factions, name));
    FillCriterionBox(cbRegion, items(Galaxy->Universe().Regions, name));
    FillCriterionBox(cbConstellation, items(Galaxy->Universe().Constellations, name));
    FillCriterionBox(cbCorporation, items(Galaxy->Universe().Corporations, [](const auto& line) {
                         // A corporation whose CorporationID is -1 is shown by its list line's
                         // Text instead of its record Name.
                         return line.Object->CorporationID == -1 ? line.Text : line.Object->Name;
                     }));
    FillCriterionBox(cbDivision, items(Galaxy->Universe().Divisions, name));
    QList<QPair<QString, void*>> implants;
    // Only implant types with an OfferCount above zero are offered.
    for (const auto& line : Galaxy->Universe().ImplantTypes)
        if (line.Object->OfferCount > 0)
            implants.append({line.Object->Name, static_cast<void*>(line.Object)});
    FillCriterionBox(cbImplant, implants);
    FillCloseTo(cbCloseTo, Galaxy);
    // Reset afterwards brings the highlights back in line with item 0 of every box.
    Reset();
}

// spinLevel, spinQuality, cbSec, edRS and the AND/OR choice keep their values; they only matter
// once an operator other than "any" is chosen.
void TSearchAgentForm::Reset()
{
    edName->clear();
    for (QComboBox* box : {cbFaction, cbCorporation, cbDivision, cbRegion, cbConstellation, opLevel,
                           opQuality, opSec, opRS, cbCloseTo, cbImplant})
        box->setCurrentIndex(0);
    // Called explicitly because setCurrentIndex(0) emits nothing when a box is already at 0, so
    // the highlights could otherwise stay stale.
    PaintCriteria();
}

void TSearchAgentForm::PaintCriteria()
{
    // A criterion is active when it has text, or when a box is past index 0 ("any").
    PaintCriterion(edName, !edName->text().isEmpty());
    for (QComboBox* box : {cbFaction, cbCorporation, cbDivision, cbRegion, cbConstellation,
                           cbImplant, opLevel, opSec, opQuality, opRS})
        PaintCriterion(box, box->currentIndex() > 0);
}

// The "relative to" box is rebuilt on every show, which resets it to "n/a". FillCloseTo blocks the
// box's signals, so the name beside it is refreshed by an explicit call.
void TSearchAgentForm::showEvent(QShowEvent* Event)
{
    FillCloseTo(cbCloseTo, Galaxy);
    FillMyAgents();
    ShowReferenceName();
    QWidget::showEvent(Event);
}

// A record criterion is set only when its box holds a record; "any" carries no data, so
// CriterionRecord returns null and the field keeps its default.
std::optional<TAgentCriteria> TSearchAgentForm::Criteria()
{
    TAgentCriteria c;
    c.Name = edName->text();
    if (auto* f = CriterionRecord<TFaction>(cbFaction))
        c.FactionID = f->FactionID;
    if (auto* corp = CriterionRecord<TCorporation>(cbCorporation))
        c.CorporationID = corp->CorporationID;
    if (auto* d = CriterionRecord<TDivision>(cbDivision))
        c.DivisionID = d->DivisionID;
    if (auto* r = CriterionRecord<TRegion>(cbRegion))
        c.RegionID = r->RegionID;
    if (auto* k = CriterionRecord<TConstellation>(cbConstellation))
        c.ConstellationID = k->ConstellationID;
    if (auto* i = CriterionRecord<TImplantType>(cbImplant))
        c.ImplantID = i->ImplantID;
    c.LevelOp = OperatorOf(opLevel);
    c.Level = spinLevel->value();
    c.SecurityOp = OperatorOf(opSec);
    // Security is read from the chosen text, for example "0.5".
    c.Security = ParseDecimal(cbSec->currentText());
    c.QualityOp = OperatorOf(opQuality);
    c.Quality = spinQuality->value();
    c.StandingOp = OperatorOf(opRS);
    // The standing text is parsed only when its operator is not "any", so an unreadable value is
    // ignored otherwise.
    if (c.StandingOp != TCompareOp::Any) {
        QString text = edRS->text();
        const std::optional<double> standing = ParseStanding(text);
        // ParseStanding may rewrite text. The edit is updated only when it did, and the error
        // message then quotes the adjusted text.
        if (text != edRS->text())
            edRS->setText(text);
        if (!standing) {
            InfoDialog(QStringLiteral("invalid numerical value: %1").arg(edRS->text()));
            return std::nullopt;
        }
        c.Standing = *standing;
    }
    c.Or = rbOR->isChecked();
    return c;
}

// Builds one cell per caption: Notes comes from the agent's note flattened to one line, and every
// other cell from AgentCell. The agent and the jump count are stored on the item so that sorting
// and menus can use them without parsing cell text.
QTreeWidgetItem* TSearchAgentForm::NewRow(const TAgentRow& Row, const QStringList& Captions)
{
    auto* item = new QTreeWidgetItem;
    for (int i = 0; i < Captions.size(); ++i) {
        const QString& caption = Captions[i];
        item->setText(i, caption == QLatin1String("Notes") ? OneLine(Row.Agent->Note)
                                                           : AgentCell(Row, caption));
        if (caption == QLatin1String("Lvl") || caption == QLatin1String("Q."))
            item->setTextAlignment(i, Qt::AlignCenter);
        else if (caption == QLatin1String("Jumps") || caption == QLatin1String("Req St"))
            item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
    SetRowObject(item, Row.Agent);
    item->setData(0, RowKeyRole, Row.Jumps);
    return item;
}

// The guard is built first: it clears AgentList and holds its repaints, and its destructor runs on
// every return below. The status panel therefore always ends up written, with "invalid numerical
// value" when Criteria failed and a count otherwise, for example 0 after a failure or 3 after
// three rows.
bool TSearchAgentForm::SearchAgents()
{
    int added = 0;
    bool invalid = false;
    // Captures by reference because the lambda runs in the guard's destructor, after added or
    // invalid has been set.
    TSearchGuard guard(AgentList, [&] {
        resultPanel->setText(
            invalid ? QStringLiteral("invalid numerical value")
                    : SearchReturned(added, QStringLiteral("agent"), QStringLiteral("agents")));
    });
    if (!Galaxy)
        return false;
    const std::optional<TAgentCriteria> criteria = Criteria();
    if (!criteria) {
        invalid = true;
        return false;
    }
    const std::optional<TSearchStatement> statement = AgentStatement(*criteria);
    if (!statement) {
        InfoDialog(QStringLiteral("no search criteria selected"));
        return false;
    }
    std::vector<TAgentRow> rows;
    // A search that throws a std::exception is reported, and the list stays empty.
    try {
        rows = ::SearchAgents(Galaxy->Universe(), Galaxy->Router(), *statement, ReferenceSystem());
    } catch (const std::exception& e) {
        InfoDialog(QStringLiteral("the search failed: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const TAgentRow& row : rows)
        items << NewRow(row, AgentColumns);
    AgentList->addTopLevelItems(items);
    FitColumns(AgentList, WholeColumns);
    added = int(items.size());
    // The rows arrive in search order, so the sort indicator is hidden and AgentSort is cleared,
    // and the next header click starts afresh.
    AgentList->header()->setSortIndicatorShown(false);
    AgentSort = {};
    // Setting the current widget to AgentList does not reload My Agents, since that tab handler
    // only acts for MyList.
    PageControl->setCurrentWidget(AgentList);
    return true;
}

// The list is cleared before the Galaxy check so that stale rows never remain. The count
// overwrites the shared status panel, replacing any search result text.
void TSearchAgentForm::FillMyAgents()
{
    MyList->clear();
    if (!Galaxy)
        return;
    QList<QTreeWidgetItem*> items;
    for (TAgent* agent : MyAgents(Galaxy->Universe()))
        items << NewRow({agent, NoReference}, MyColumns);
    MyList->addTopLevelItems(items);
    FitColumns(MyList, WholeColumns);
    MyList->header()->setSortIndicatorShown(false);
    MySort = {};
    resultPanel->setText(
        SearchReturned(items.size(), QStringLiteral("agent"), QStringLiteral("agents")));
}

// Each list keeps its own sort state. The comparator reads each row's agent and stored jump count
// back from the item rather than its cell text.
void TSearchAgentForm::ListColumnClick(QTreeWidget* List, int Column)
{
    TReportSort& sort = List == AgentList ? AgentSort : MySort;
    const QString caption = List->headerItem()->text(Column);
    sort.Click(caption);
    SortReportList(List, sort, [&caption](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return CompareAgentRows({RowObject<TAgent>(a), a->data(0, RowKeyRole).toInt()},
                                {RowObject<TAgent>(b), b->data(0, RowKeyRole).toInt()}, caption);
    });
}

// The list allows a single selection, so the first selected item is the only one.
TAgent* TSearchAgentForm::SelectedAgent(const QTreeWidget* List) const
{
    const QList<QTreeWidgetItem*> selected = List->selectedItems();
    return selected.isEmpty() ? nullptr : RowObject<TAgent>(selected.first());
}

// Hides the first four AgentItems (start, finish, waypoint, select on map) when no agent is
// selected or the agent has no system; otherwise retitles them with the system's name. This
// depends on the append order in CreateMenu.
void TSearchAgentForm::AgentMenuPopup()
{
    const TAgent* agent = SelectedAgent(AgentList);
    const bool shown = agent && agent->System;
    for (int i = 0; i < 4; ++i)
        AgentItems[i]->setVisible(shown);
    if (!shown)
        return;
    const QString name = agent->System->Name;
    AgentItems[0]->setText(QStringLiteral("set %1 as route start").arg(name));
    AgentItems[1]->setText(QStringLiteral("set %1 as route finish").arg(name));
    AgentItems[2]->setText(QStringLiteral("add %1 as route waypoint").arg(name));
    AgentItems[3]->setText(QStringLiteral("select %1 on map").arg(name));
}
