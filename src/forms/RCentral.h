#pragma once
// The "Region Central Systems" window: the most central system of every
// region (from the histograms read at start-up), the jump counts from a
// chosen central system as a list and a bar chart, and the recalculation
// that measures the histograms again and writes regionCentral.xml.
// Main thread only; the recalculation runs on it between window messages.
#include "forms/reportlist.h"
#include "model/regioncentral.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

#include <atomic>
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

class TRegionCentralForm : public QWidget {
    Q_OBJECT
public:
    explicit TRegionCentralForm(QWidget* Parent = nullptr);
    ~TRegionCentralForm() override;

    void SetGalaxy(TGalaxy* Model) { Galaxy = Model; }

    // --- hooks the main window sets (each may stay empty) ---
    std::function<void(TSystem*)> OnShowSystem;   // the system inspector shows it
    std::function<void(TSystem*)> OnZoomToSystem; // the map zooms to it
    std::function<void(TSystem*)> OnAddWaypoint;  // the route planner adds it
    std::function<void(TSystem*)> OnAnalyzeInCIRS;
    // A finished recalculation wrote OutputPath; true when the player
    // wants the new figures now (they are then copied to DataPath and read).
    std::function<bool(const QString& OutputPath)> AskUseNewData;
    // The histograms were read again from DataPath (Error empty) or not.
    std::function<void(const QString& Error, const QStringList& Notes)> OnDataReloaded;
    std::function<void()> OnRecalculateEnded;

    // Where a recalculation writes (the program folder's regionCentral.xml)
    // and where start-up reads (data/regionCentral.xml).
    QString OutputPath;
    QString DataPath;

    void ShowCentralSystems();
    void ShowJumpDistribution(TSystem* Central);
    void Recalculate();
    bool Recalculating() const { return Running; }
    // Cancels a running recalculation without asking (the program closes).
    void CancelQuietly() { Cancelled = true; }
    TCentralFormula Formula() const;

    // --- controls ---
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
    TReportSort RegionSort, JumpSort;
    std::atomic<bool> Cancelled{false};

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

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void RunRecalculation();
    void ShowProgress(const TRecalcProgress& Progress, bool Force);
    void ShowElapsed();
    void UseNewData(const QByteArray& Text);
    void SortRegions();
    void SortJumps();
    TSystem* SelectedCentral() const;
    TSystem* SelectedJumpSystem() const;

    TGalaxy* Galaxy = nullptr;
    bool Running = false;
    // The cancel button was pressed: the notice follows once the run has
    // ended, not from inside it (a message opened while the run is paused
    // in the middle of a step is never painted).
    bool CancelNoticeDue = false;
    QElapsedTimer Clock, LastShown;
};
