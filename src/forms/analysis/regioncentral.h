#pragma once
// The "Region Central Systems" window: the most central system of every
// region (from the histograms read at start-up), the jump counts from a
// chosen central system as a list and a bar chart, and the recalculation
// that measures the histograms again and writes regionCentral.xml.
// The recalculation runs as a job on a thread of its own; the window shows
// its progress and offers its figures when it is done.
#include "forms/common/reportlist.h"
#include "model/regioncentral.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QBarSet;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class TGalaxy;
class TSystem;

// The controls of TRegionCentralForm, for the window itself, its tests and the
// main window's key map; read through TRegionCentralForm::Controls().
struct TRegionCentralFormControls {
    QCheckBox* cbMarketsOnly;
    QLabel* lblFormula;
    QComboBox* cbFormula;
    QPushButton* btnRecalculate;
    QProgressBar* pbRegions;
    QProgressBar* pbSystems;
    QLabel* lblRegion;
    QLabel* lblCalculated;
    QLabel* pnlTime;
    QTreeWidget* regionList;
    QLabel* lblJumpCount;
    QCheckBox* cbOnlyMarkets;
    QTreeWidget* jumpList;
    QChartView* chartView;
    QChart* chart;
    QMenu* regionMenu;
    QMenu* jumpMenu;
};

class TRegionCentralForm : public QWidget, private TRegionCentralFormControls {
    Q_OBJECT
public:
    const TRegionCentralFormControls& Controls() const { return *this; }
    explicit TRegionCentralForm(QWidget* Parent = nullptr);
    ~TRegionCentralForm() override;

    // Cancels a running recalculation of the previous model and waits for it.
    void SetGalaxy(TGalaxy* Model);

    // A finished recalculation wrote OutputPath; true when the player
    // wants the new figures now (they are then copied to DataPath and read).
    // A message box; tests replace it.
    std::function<bool(const QString& OutputPath)> AskUseNewData;

    // Where a recalculation writes (the program folder's regionCentral.xml)
    // and where start-up reads (data/regionCentral.xml).
    void SetDataFiles(const QString& Output, const QString& Data)
    {
        OutputPath = Output;
        DataPath = Data;
    }
    const QString& OutputFile() const { return OutputPath; }
    const QString& DataFile() const { return DataPath; }

    void ShowCentralSystems();
    void ShowJumpDistribution(TSystem* Central);
    bool Recalculating() const { return Job && Job->Running(); }
    // Cancels a running recalculation without asking and waits until it
    // has stopped (the program closes).
    void CancelQuietly();
    // The running or last recalculation; null without a model.
    TRegionCentralJob* Recalculation() const { return Job.get(); }
    TCentralFormula Formula() const;

    // The chart's bars, left to right (jump counts 1, 2, ...).
    QList<qreal> ChartValues() const;

    void btnRecalculateClick();
    void regionListSelect();
    void jumpListSelect();
    void cbOnlyMarketsClick();
    void regionListColumnClick(int Column);
    void jumpListColumnClick(int Column);
    void regionSelectOnMapClick();
    void regionAddToRouteClick();
    void regionAnalyzeClick();
    void jumpSelectOnMapClick();
    void jumpAddToRouteClick();

Q_SIGNALS:
    void ShowSystemRequested(TSystem* System);    // the system inspector shows it
    void ZoomToSystemRequested(TSystem* System);  // the map zooms to it
    void AddWaypointRequested(TSystem* System);   // the route planner adds it
    void AnalyzeInCIRSRequested(TSystem* System); // the inter-region window starts from it
    // The histograms were read again from DataPath (Error empty) or not.
    void DataReloaded(const QString& Error, const QStringList& Notes);
    // A recalculation ended, finished or not, and the window shows the
    // figures in use again.
    void RecalculationEnded();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QString OutputPath;
    QString DataPath;
    TReportSort RegionSort, JumpSort;
    void RunRecalculation();
    void RecalculationFinished(bool Complete, const QString& Error);
    void ShowProgress(const TRecalcProgress& Progress);
    void ShowRunning(bool Running);
    void ShowElapsed();
    void UseNewData(const QByteArray& Text);
    void SortRegions();
    void SortJumps();
    TSystem* SelectedCentral() const;
    TSystem* SelectedJumpSystem() const;

    TGalaxy* Galaxy = nullptr;
    std::unique_ptr<TRegionCentralJob> Job;
    QElapsedTimer Clock;
    // The cancel button was pressed: the notice follows once the run has
    // stopped.
    bool CancelNoticeDue = false;
};
