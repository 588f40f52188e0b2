/*
 * Lists, for each region, a central system chosen by FindCentralSystems with a market filter and a
 * formula; selecting a region fills the jump list and bar chart from JumpDistribution. Context
 * menus on both lists emit signals asking the main window to zoom the map, add a waypoint or run
 * the closest-systems analysis. Recalculation runs through a TRegionCentralJob that SetGalaxy
 * creates for each model, reporting through Progress and Finished. When a run completes and the
 * user agrees, the result is saved to DataPath and the galaxy reloads it. The cancel flag
 * CancelNoticeDue links the Cancel click to the notice shown when the run has stopped.
 */
#include "forms/analysis/regioncentral.h"

#include "forms/common/messagedialog.h"
#include "forms/settings/theme.h"
#include "library/compare.h"
#include "map/galaxy.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QTime>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// Shown by btnRecalculateClick; only a Yes starts a run.
const char* const RecalculateQuestion =
    "Please note: this is very time-consuming. Recalculating is only required when the main map "
    "data has changed, or you have updated the system exclusions. Do you want to continue?";

QString Elapsed(qint64 Ms)
{
    // Adds the milliseconds to midnight and formats the time of day, so 3,723,000 ms gives
    // "01:02:03"; QTime wraps around after 24 hours.
    return QTime(0, 0).addMSecs(int(Ms)).toString(QStringLiteral("hh:mm:ss"));
}

// Empties Chart: its series are deleted by the chart; removed axes come
// back to the caller, who deletes them.
void ClearChart(QChart& Chart)
{
    Chart.removeAllSeries();
    // The axes are removed and deleted here, so each ShowJumpDistribution starts from a chart with
    // no series and no axes and adds its own pair without leftovers.
    for (QAbstractAxis* axis : Chart.axes()) {
        Chart.removeAxis(axis);
        delete axis;
    }
}

} // namespace

TRegionCentralForm::TRegionCentralForm(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("RegionCentralForm"));
    setWindowTitle(QStringLiteral("Region Central Systems"));
    resize(900, 600);

    // This box filters the candidates for central systems; cbOnlyMarkets further down filters only
    // the jump list and chart of the selected region.
    cbMarketsOnly = new QCheckBox(QStringLiteral("markets only"), this);
    cbMarketsOnly->setObjectName(QStringLiteral("cbMarketsOnly"));
    cbMarketsOnly->setChecked(true);
    cbMarketsOnly->setToolTip(QStringLiteral("choose central systems among systems with a market"));
    lblFormula = new QLabel(QStringLiteral("formula"), this);
    cbFormula = new QComboBox(this);
    cbFormula->setObjectName(QStringLiteral("cbFormula"));
    // Formula() maps the combo index to a formula by position, so these captions must stay in the
    // order Linear, Progressive, Lower30, Lower80.
    cbFormula->addItems(CentralFormulaCaptions());
    cbFormula->setCurrentIndex(0);
    cbFormula->setToolTip(
        QStringLiteral("linear: average jumps; progressive: far systems weigh more; lower 30% / "
                       "80%: only the nearest share of the systems counts"));
    lblFormula->setBuddy(cbFormula);
    btnRecalculate = new QPushButton(QStringLiteral("Recalculate"), this);
    btnRecalculate->setObjectName(QStringLiteral("btnRecalculate"));
    btnRecalculate->setToolTip(
        QStringLiteral("measure the jump counts inside every region again (with the current "
                       "exclusions and security preference)"));
    auto thinBar = [this](const char* Name) {
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QString::fromLatin1(Name));
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        // A 0..0 range makes a busy indicator; RunRecalculation and ShowProgress later set real
        // ranges, and the bars stay hidden until ShowRunning(true).
        bar->setRange(0, 0);
        bar->hide();
        return bar;
    };
    pbRegions = thinBar("pbRegions");
    pbSystems = thinBar("pbSystems");
    lblRegion = new QLabel(QStringLiteral("region: 0/0"), this);
    lblRegion->setObjectName(QStringLiteral("lblRegion"));
    lblRegion->hide();
    lblCalculated = new QLabel(QStringLiteral("calculated: 0"), this);
    lblCalculated->setObjectName(QStringLiteral("lblCalculated"));
    lblCalculated->hide();
    pnlTime = new QLabel(QStringLiteral("00:00:00"), this);
    pnlTime->setObjectName(QStringLiteral("pnlTime"));
    pnlTime->setFrameShape(QFrame::StyledPanel);
    pnlTime->setFrameShadow(QFrame::Sunken);
    pnlTime->setAlignment(Qt::AlignCenter);
    // Wide enough for "00:00:00" plus some room for the sunken frame, so the timer does not resize
    // while it runs.
    pnlTime->setMinimumWidth(pnlTime->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) +
                             12);

    regionList = new QTreeWidget(this);
    regionList->setObjectName(QStringLiteral("regionList"));
    // Columns 2 and 3 (Avg. and Total) are the numeric ones, right-aligned by index in
    // ShowCentralSystems.
    SetUpReportList(regionList,
                    {QStringLiteral("Region"), QStringLiteral("Central System"),
                     QStringLiteral("Avg."), QStringLiteral("Total")},
                    {150, 150, 50, 50}, {2, 3});
    regionList->setSelectionMode(QAbstractItemView::SingleSelection);
    regionList->setContextMenuPolicy(Qt::CustomContextMenu);

    lblJumpCount = new QLabel(QStringLiteral("Jump Count from Central"), this);
    lblJumpCount->setObjectName(QStringLiteral("lblJumpCount"));
    QFont bold = lblJumpCount->font();
    bold.setBold(true);
    lblJumpCount->setFont(bold);
    cbOnlyMarkets = new QCheckBox(QStringLiteral("only show markets"), this);
    cbOnlyMarkets->setObjectName(QStringLiteral("cbOnlyMarkets"));
    jumpList = new QTreeWidget(this);
    jumpList->setObjectName(QStringLiteral("jumpList"));
    SetUpReportList(jumpList, {QStringLiteral("Jump To"), QStringLiteral("Jumps")}, {150, 50}, {1});
    jumpList->setSelectionMode(QAbstractItemView::SingleSelection);
    jumpList->setContextMenuPolicy(Qt::CustomContextMenu);

    // The chart has no parent here; the QChartView built from it below takes ownership of it.
    chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    FollowPalette(this, [this](QWidget*) {
        // The theme follows the palette; the roundness is set again afterwards so the background
        // stays square after the theme changes.
        chart->setTheme(DarkPalette() ? QChart::ChartThemeDark : QChart::ChartThemeLight);
        chart->setBackgroundRoundness(0);
    });
    chartView = new QChartView(chart, this);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setRenderHint(QPainter::Antialiasing, false);
    chartView->setMinimumHeight(160);

    // Top: the choices and the recalculation with its progress.
    auto* options = new QHBoxLayout;
    options->addWidget(cbMarketsOnly);
    options->addSpacing(12);
    options->addWidget(lblFormula);
    options->addWidget(cbFormula);
    options->addStretch(1);
    options->addWidget(lblRegion);
    options->addWidget(lblCalculated);
    options->addWidget(pnlTime);
    options->addWidget(btnRecalculate);
    auto* bars = new QVBoxLayout;
    bars->setSpacing(2);
    bars->addWidget(pbRegions);
    bars->addWidget(pbSystems);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* rightTop = new QHBoxLayout;
    rightTop->addWidget(lblJumpCount, 1);
    rightTop->addWidget(cbOnlyMarkets);
    rightLayout->addLayout(rightTop);
    auto* rightSplit = new QSplitter(Qt::Vertical, right);
    rightSplit->setObjectName(QStringLiteral("rightSplit"));
    rightSplit->addWidget(jumpList);
    rightSplit->addWidget(chartView);
    rightSplit->setStretchFactor(0, 1);
    rightSplit->setStretchFactor(1, 1);
    rightLayout->addWidget(rightSplit, 1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("mainSplit"));
    split->addWidget(regionList);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false); // the list keeps room for every column

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(bars);
    layout->addWidget(split, 1);

    regionMenu = new QMenu(this);
    // The menu actions act on whatever row is selected when they fire, not on the row under the
    // click.
    regionMenu->addAction(QStringLiteral("Select System on Map"), this,
                          &TRegionCentralForm::regionSelectOnMapClick);
    regionMenu->addAction(QStringLiteral("Add System to Route Planner"), this,
                          &TRegionCentralForm::regionAddToRouteClick);
    regionMenu->addAction(QStringLiteral("analyze this system in CIRS"), this,
                          &TRegionCentralForm::regionAnalyzeClick);
    jumpMenu = new QMenu(this);
    jumpMenu->addAction(QStringLiteral("Select System on Map"), this,
                        &TRegionCentralForm::jumpSelectOnMapClick);
    jumpMenu->addAction(QStringLiteral("Add System to Route Planner"), this,
                        &TRegionCentralForm::jumpAddToRouteClick);

    // clicked and activated fire only on user interaction, so setting these controls from code
    // does not recompute the list.
    connect(cbMarketsOnly, &QCheckBox::clicked, this, &TRegionCentralForm::ShowCentralSystems);
    connect(cbFormula, &QComboBox::activated, this, &TRegionCentralForm::ShowCentralSystems);
    connect(btnRecalculate, &QPushButton::clicked, this, &TRegionCentralForm::btnRecalculateClick);
    connect(cbOnlyMarkets, &QCheckBox::clicked, this, &TRegionCentralForm::cbOnlyMarketsClick);
    connect(regionList, &QTreeWidget::itemSelectionChanged, this,
            &TRegionCentralForm::regionListSelect);
    connect(jumpList, &QTreeWidget::itemSelectionChanged, this,
            &TRegionCentralForm::jumpListSelect);
    connect(regionList->header(), &QHeaderView::sectionClicked, this,
            &TRegionCentralForm::regionListColumnClick);
    connect(jumpList->header(), &QHeaderView::sectionClicked, this,
            &TRegionCentralForm::jumpListColumnClick);
    connect(regionList, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        // The menu appears only when a region is selected, so a right-click with nothing selected
        // shows nothing.
        if (SelectedCentral())
            regionMenu->popup(regionList->viewport()->mapToGlobal(At));
    });
    connect(jumpList, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        if (SelectedJumpSystem())
            jumpMenu->popup(jumpList->viewport()->mapToGlobal(At));
    });

    // Centred on the screen the first time it is shown.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // A replaceable callback; RecalculationFinished calls it only when it is set, and a Yes answer
    // makes the new file the one loaded.
    AskUseNewData = [](const QString& Path) {
        return AskDialog(QStringLiteral("the new region central data has been written to %1. use "
                                        "it now and at every start?")
                             .arg(Path)) == TDialogResult::Yes;
    };
}

TRegionCentralForm::~TRegionCentralForm()
{
    // Stops a running job and waits for it, so it has finished before Job and the widgets it
    // reports to are destroyed.
    CancelQuietly();
}

void TRegionCentralForm::showEvent(QShowEvent* Event)
{
    // While a run is going the list stays empty with painting off; RecalculationFinished refreshes
    // it once the run ends.
    if (!Event->spontaneous() && !Recalculating())
        ShowCentralSystems();
    QWidget::showEvent(Event);
}

TCentralFormula TRegionCentralForm::Formula() const
{
    // Any other index, including -1 on an empty combo, falls back to Linear.
    switch (cbFormula->currentIndex()) {
    case 1: return TCentralFormula::Progressive;
    case 2: return TCentralFormula::Lower30;
    case 3: return TCentralFormula::Lower80;
    default: return TCentralFormula::Linear;
    }
}

void TRegionCentralForm::ShowCentralSystems()
{
    {
        // The jump list and chart belong to the previous selection, which goes away with the
        // rebuilt region list.
        const QSignalBlocker quiet(jumpList);
        jumpList->clear();
    }
    ClearChart(*chart);
    lblJumpCount->setText(QStringLiteral("Jump Count from Central"));
    // The region list's signals stay blocked for the rest of the method, so clear() and
    // addTopLevelItems never run regionListSelect.
    const QSignalBlocker quiet(regionList);
    regionList->setUpdatesEnabled(false);
    regionList->clear();
    if (Galaxy) {
        QList<QTreeWidgetItem*> rows;
        for (const TCentralSystem& c :
             FindCentralSystems(Galaxy->Universe(), cbMarketsOnly->isChecked(), Formula())) {
            auto* row = new QTreeWidgetItem(QStringList{c.Region->Name, c.System->Name,
                                                        QString::number(double(c.Average), 'f', 1),
                                                        QString::number(c.Total)});
            row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            SetRowObject(row, c.System);
            // Raw average and total kept as sort keys, since the average cell shows only one
            // decimal.
            row->setData(0, RowKeyRole, double(c.Average));
            row->setData(0, RowKey2Role, c.Total);
            rows << row;
        }
        regionList->addTopLevelItems(rows);
        // Re-sorting keeps the column the user chose across rebuilds.
        if (!RegionSort.SortColumn.isEmpty())
            SortRegions();
        // Every column whole, with no scroll bar hiding the last one.
        int width = 0;
        for (int c = 0; c < regionList->columnCount(); ++c) {
            regionList->resizeColumnToContents(c);
            width += regionList->columnWidth(c);
        }
        // The minimum width is the summed content widths plus a vertical scroll bar and both frame
        // edges; since the splitter cannot collapse its children, the list never gets narrower
        // than that.
        regionList->setMinimumWidth(width + regionList->verticalScrollBar()->sizeHint().width() +
                                    2 * regionList->frameWidth());
    }
    regionList->setUpdatesEnabled(true);
}

void TRegionCentralForm::ShowJumpDistribution(TSystem* Central)
{
    // The blocker covers the whole method, so the clear() here does not re-enter jumpListSelect.
    const QSignalBlocker quiet(jumpList);
    jumpList->setUpdatesEnabled(false);
    jumpList->clear();
    ClearChart(*chart);
    // With no model or no central system, the list and chart stay empty, and painting has to be
    // re-enabled before this early return.
    if (!Galaxy || !Central) {
        jumpList->setUpdatesEnabled(true);
        return;
    }
    lblJumpCount->setText(QStringLiteral("Jump Count from Central (%1)").arg(Central->Name));
    // Whether the list and chart cover only market systems is read from the checkbox on every
    // call.
    const TJumpDistribution d =
        JumpDistribution(Galaxy->Router(), Central, cbOnlyMarkets->isChecked());
    QList<QTreeWidgetItem*> rows;
    for (const TJumpDistribution::TRow& r : d.Rows) {
        auto* row = new QTreeWidgetItem(QStringList{r.System->Name, QString::number(r.Jumps)});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        SetRowObject(row, r.System);
        rows << row;
    }
    jumpList->addTopLevelItems(rows);
    if (!JumpSort.SortColumn.isEmpty())
        SortJumps();
    jumpList->setUpdatesEnabled(true);

    auto* set = new QBarSet(QString());
    set->setColor(Qt::red);
    set->setBorderColor(Qt::red);
    QStringList categories;
    int highest = 0;
    // Bar j is the entry of d.Systems at j, labelled with the jump count j; the loop starts at one
    // jump, so entry 0 is not charted.
    for (qsizetype j = 1; j < d.Systems.size(); ++j) {
        *set << d.Systems[j];
        categories << QString::number(j);
        highest = std::max(highest, int(d.Systems[j]));
    }
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(false);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(QStringLiteral("jumps"));
    QFont small = x->labelsFont();
    small.setPointSize(std::max(6, small.pointSize() - 2));
    x->setLabelsFont(small);
    // Whole numbers of systems on the value axis, at most six steps.
    const int step = std::max(1, (highest + 4) / 5);
    const int top = (std::max(1, highest) + step - 1) / step * step;
    auto* y = new QValueAxis;
    y->setRange(0, top);
    y->setTickCount(top / step + 1);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setLabelsFont(small);
    y->setTitleText(QStringLiteral("systems"));
    // The series was added to the chart above; both axes must be on the chart too before
    // attachAxis can bind them.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

// Reads back the bar heights; an empty chart gives an empty list, and the cast relies on
// ShowJumpDistribution being the only place that adds a series.
QList<qreal> TRegionCentralForm::ChartValues() const
{
    QList<qreal> values;
    const QList<QAbstractSeries*> series = chart->series();
    if (series.isEmpty())
        return values;
    const auto* bars = static_cast<QBarSeries*>(series.first());
    if (bars->barSets().isEmpty())
        return values;
    const QBarSet* set = bars->barSets().first();
    for (int i = 0; i < set->count(); ++i)
        values << set->at(i);
    return values;
}

TSystem* TRegionCentralForm::SelectedCentral() const
{
    const QList<QTreeWidgetItem*> selected = regionList->selectedItems();
    // Single selection, so the first selected row is the only one; null when none is selected.
    return selected.isEmpty() ? nullptr : RowObject<TSystem>(selected.first());
}

TSystem* TRegionCentralForm::SelectedJumpSystem() const
{
    const QList<QTreeWidgetItem*> selected = jumpList->selectedItems();
    return selected.isEmpty() ? nullptr : RowObject<TSystem>(selected.first());
}

void TRegionCentralForm::regionListSelect()
{
    TSystem* central = SelectedCentral();
    if (!central)
        return;
    // The distribution is filled before the signal, so whatever the main window does next sees the
    // new list.
    ShowJumpDistribution(central);
    Q_EMIT ShowSystemRequested(central);
}

void TRegionCentralForm::jumpListSelect()
{
    if (TSystem* s = SelectedJumpSystem())
        Q_EMIT ShowSystemRequested(s);
}

void TRegionCentralForm::cbOnlyMarketsClick()
{
    // Recomputes only when a region is selected; otherwise the checkbox takes effect on the next
    // selection.
    if (TSystem* central = SelectedCentral())
        ShowJumpDistribution(central);
}

void TRegionCentralForm::regionListColumnClick(int Column)
{
    // The sort state is keyed by header text, which SortRegions matches against.
    RegionSort.Click(regionList->headerItem()->text(Column));
    SortRegions();
}

void TRegionCentralForm::jumpListColumnClick(int Column)
{
    JumpSort.Click(jumpList->headerItem()->text(Column));
    SortJumps();
}

void TRegionCentralForm::SortRegions()
{
    const QString& column = RegionSort.SortColumn;
    // Avg. and Total compare the stored numbers; any other header that names a column compares
    // text, and an unknown name leaves the order as it is.
    int key = -1;
    if (column == QLatin1String("Avg."))
        key = RowKeyRole;
    else if (column == QLatin1String("Total"))
        key = RowKey2Role;
    const int text = ReportColumn(regionList, column);
    if (key < 0 && text < 0)
        return;
    SortReportList(
        regionList, RegionSort, [key, text](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
            // A numeric key takes precedence; text comparison applies only when key stays -1.
            if (key >= 0)
                return CompareNumbers(a->data(0, key).toDouble(), b->data(0, key).toDouble());
            return CompareNames(a->text(text), b->text(text));
        });
}

void TRegionCentralForm::SortJumps()
{
    // Only the two headers are sortable; Jumps compares the CentralJumps value of each row's
    // system, and Jump To compares the names.
    const bool jumps = JumpSort.SortColumn == QLatin1String("Jumps");
    if (!jumps && JumpSort.SortColumn != QLatin1String("Jump To"))
        return;
    SortReportList(jumpList, JumpSort, [jumps](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        if (jumps)
            return CompareNumbers(RowObject<TSystem>(a)->CentralJumps,
                                  RowObject<TSystem>(b)->CentralJumps);
        return CompareNames(a->text(0), b->text(0));
    });
}

void TRegionCentralForm::regionSelectOnMapClick()
{
    if (TSystem* s = SelectedCentral())
        Q_EMIT ZoomToSystemRequested(s);
}

void TRegionCentralForm::regionAddToRouteClick()
{
    if (TSystem* s = SelectedCentral())
        Q_EMIT AddWaypointRequested(s);
}

void TRegionCentralForm::regionAnalyzeClick()
{
    if (TSystem* s = SelectedCentral())
        Q_EMIT AnalyzeInCIRSRequested(s);
}

void TRegionCentralForm::jumpSelectOnMapClick()
{
    if (TSystem* s = SelectedJumpSystem())
        Q_EMIT ZoomToSystemRequested(s);
}

void TRegionCentralForm::jumpAddToRouteClick()
{
    if (TSystem* s = SelectedJumpSystem())
        Q_EMIT AddWaypointRequested(s);
}

void TRegionCentralForm::btnRecalculateClick()
{
    if (Recalculating()) {
        // The notice follows once the run has stopped, not before.
        Job->Cancel();
        CancelNoticeDue = true;
        btnRecalculate->setEnabled(false); // until the run has stopped
        return;
    }
    if (!Galaxy)
        return;
    // Nothing is cleared or started unless the user answers Yes.
    if (AskDialog(QString::fromLatin1(RecalculateQuestion)) != TDialogResult::Yes)
        return;
    RunRecalculation();
}

void TRegionCentralForm::CancelQuietly()
{
    // Job is null while no model is set, and then there is nothing to stop.
    if (Job) {
        Job->Cancel();
        Job->Wait();
    }
}

void TRegionCentralForm::ShowElapsed()
{
    pnlTime->setText(Elapsed(Clock.elapsed()));
}

void TRegionCentralForm::ShowProgress(const TRecalcProgress& p)
{
    pbRegions->setValue(p.Region);
    pbSystems->setMaximum(p.SystemCount);
    pbSystems->setValue(p.System);
    // Region is zero-based, so Region 0 of 60 reads "region: 1/60".
    lblRegion->setText(QStringLiteral("region: %1/%2").arg(p.Region + 1).arg(p.RegionCount));
    lblCalculated->setText(
        QStringLiteral("calculating: %1 of %2 (%3)").arg(p.System).arg(p.SystemCount).arg(p.Pairs));
    ShowElapsed();
}

void TRegionCentralForm::ShowRunning(bool Running)
{
    btnRecalculate->setText(Running ? QStringLiteral("Cancel") : QStringLiteral("Recalculate"));
    // Painting of the region list stays off for the whole run and comes back on when it ends.
    regionList->setUpdatesEnabled(!Running);
    for (QWidget* w : {static_cast<QWidget*>(pbRegions), static_cast<QWidget*>(pbSystems),
                       static_cast<QWidget*>(lblRegion), static_cast<QWidget*>(lblCalculated)})
        w->setVisible(Running);
}

void TRegionCentralForm::RunRecalculation()
{
    // Clears a cancel flag that an earlier run may have left, so this run's end reports correctly.
    CancelNoticeDue = false;
    Clock.start();
    {
        const QSignalBlocker quiet(regionList);
        regionList->clear();
    }
    {
        const QSignalBlocker quiet(jumpList);
        jumpList->clear();
    }
    ClearChart(*chart);
    // Galaxy and Job are set, since btnRecalculateClick returns without a model and SetGalaxy
    // creates Job together with the model.
    pbRegions->setRange(0, Galaxy->Universe().Regions.Count());
    pbRegions->setValue(0);
    pbSystems->setRange(0, 0);
    // When Start refuses, the controls stay idle and the cleared lists stay empty.
    if (!Job->Start(OutputPath))
        return;
    ShowRunning(true);
}

void TRegionCentralForm::RecalculationFinished(bool Complete, const QString& Error)
{
    ShowElapsed();
    ShowRunning(false);
    btnRecalculate->setEnabled(true);
    // The flag is read and reset before any dialog runs, so a new run started later begins clean.
    const bool cancelled = CancelNoticeDue;
    CancelNoticeDue = false;
    if (cancelled)
        InfoDialog(QStringLiteral("Action cancelled, results will be ignored"));
    else if (!Error.isEmpty())
        InfoDialog(QStringLiteral("regionCentral.xml not written: %1").arg(Error));
    else if (Complete && !DataPath.isEmpty() && AskUseNewData && AskUseNewData(OutputPath))
        UseNewData(Job->Result()->FileText());
    Q_EMIT RecalculationEnded();
    if (isVisible())
        ShowCentralSystems();
}

void TRegionCentralForm::SetGalaxy(TGalaxy* Model)
{
    if (Model == Galaxy)
        return;
    // A running measurement belongs to the old model's router.
    Job.reset();
    // Resets the controls to idle, since the dropped job will report nothing more.
    ShowRunning(false);
    Galaxy = Model;
    if (!Galaxy)
        return;
    // Each model gets its own job on its own router, with its signals connected afresh.
    Job = std::make_unique<TRegionCentralJob>(Galaxy->Router());
    connect(Job.get(), &TRegionCentralJob::Progress, this, &TRegionCentralForm::ShowProgress);
    connect(Job.get(), &TRegionCentralJob::Finished, this,
            &TRegionCentralForm::RecalculationFinished);
}

void TRegionCentralForm::UseNewData(const QByteArray& Text)
{
    QString error;
    // Creates the target folder first; QSaveFile writes to a temporary file and replaces DataPath
    // only on commit, so a failed write leaves the old file intact.
    QDir().mkpath(QFileInfo(DataPath).absolutePath());
    QSaveFile file(DataPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(Text) < 0 || !file.commit()) {
        error = QStringLiteral("%1 not written: %2").arg(DataPath, file.errorString());
        // A write failure reports only the error, with no notes, and skips the reload.
        Q_EMIT DataReloaded(error, {});
        return;
    }
    QStringList notes;
    // The reload fills error and notes, and both are passed on unchanged in the signal.
    Galaxy->ReloadRegionCentral(DataPath, &error, &notes);
    Q_EMIT DataReloaded(error, notes);
}
