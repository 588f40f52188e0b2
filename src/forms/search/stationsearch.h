#pragma once
// The "Search Station" window: stations found by name, corporation, region,
// constellation and security (one statement on map.db) and by the services
// they offer (always AND), listed with their jumps from a reference system,
// and the "My Stations" list of annotated and grouped stations.  Rows go to
// the station inspector.  Main thread only.
#include "forms/common/reportlist.h"
#include "forms/search/searchcommon.h"
#include "model/recordsearch.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TGalaxy;
class TStation;
class TSystem;

// The controls of TStationSearchForm, for the window itself, its tests and the
// main window's key map; read through TStationSearchForm::Controls().
struct TStationSearchFormControls {
    QLabel* lbCloseTo;
    QLineEdit* edName;
    QComboBox *cbCorporation, *cbRegion, *cbConstellation, *opSec, *cbSec, *cbCloseTo;
    QListWidget* facilityList;
    QRadioButton *rbAND, *rbOR;
    QTabWidget* PageControl;
    QTreeWidget* StationList;
    QTreeWidget* MyList;
    QLabel* resultPanel;
};

class TStationSearchForm : public QWidget,
                           public TReferencePlace,
                           private TStationSearchFormControls {
    Q_OBJECT
public:
    const TStationSearchFormControls& Controls() const { return *this; }
    explicit TStationSearchForm(QWidget* Parent = nullptr);

    void SetGalaxy(TGalaxy* Galaxy);

    void FillStationCriteria();
    void Reset();
    bool SearchStations();
    // "My Stations"; a custom.db that cannot be read is reported.
    void FillMyStations();
    // A station's groups or note changed: "My Stations" shows them anew
    // when it is the page on screen (it is filled again when shown).
    void StationsEdited();
    TStationCriteria Criteria() const;

    void PaintCriteria();
    void StationListColumnClick(int Column);

Q_SIGNALS:
    void ShowStationRequested(TStation* Station); // the station inspector

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TReportSort Sort;
    void CreateControls();
    // Empties every list and drop-down that points at universe records.
    void DropRecords();

    TGalaxy* Galaxy = nullptr;
};
