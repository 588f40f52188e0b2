#pragma once
// Pieces the agent and station search windows share: the criterion
// drop-downs with "any" first, the operator and security boxes, the
// "relative to" box, the highlight of active criteria, and the guard that
// restores the result list whatever a search does.  Main thread only.
#include "model/recordsearch.h"

#include <QComboBox>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class TGalaxy;
class TSystem;
struct TSearchBar;

// The colour of an active criterion: 16768725, RGB 213, 220, 255.
void PaintCriterion(QWidget* Control, bool Active);

// A drop-down list of Items (text, record) sorted by text, "any" inserted
// as item 0 (no record).
void FillCriterionBox(QComboBox* Box, QList<QPair<QString, void*>> Items);
template <class T>
T* CriterionRecord(const QComboBox* Box)
{
    return static_cast<T*>(Box->currentData().value<void*>());
}
// Chooses the item carrying Record; false when none does.
bool ChooseRecord(QComboBox* Box, const void* Record);

// "any", "equals", "greater than", "less than".
QComboBox* NewOperatorBox(QWidget* Parent, const char* Name);
TCompareOp OperatorOf(const QComboBox* Box);
// "1.0", "0.9" ... "0.0", "1.0" chosen.
QComboBox* NewSecurityBox(QWidget* Parent, const char* Name);

// "relative to": "n/a", "selected system", then every tracked character
// with its location attached; item 0 chosen.
void FillCloseTo(QComboBox* Box, const TGalaxy* Galaxy);
// The reference system of the box: none for "n/a", Selected for
// "selected system", the character's system (none while unknown).
TSystem* CloseToSystem(const QComboBox* Box, TSystem* Selected);
// The system the "<" buttons take their region or constellation from: the
// "relative to" system, or the selected system while that is "n/a".
TSystem* PlaceSystem(const QComboBox* Box, TSystem* Selected);
// Beside "relative to": the name of the system it stands for, or why there
// is none.
void ShowCloseToName(QLabel* Label, const QComboBox* Box, TSystem* Selected);

// The "relative to" choice of a search window: the system selected on the
// map that the main window hands over, the box and the name beside it, and
// the two "<" buttons that choose its region or constellation.  The agent
// and station search windows inherit it.
class TReferencePlace {
public:
    // The system selected on the map ("selected system"); the main window
    // keeps it current.  Shows the reference name anew.
    void SetSelectedSystem(TSystem* System);
    // The system "relative to" stands for (see CloseToSystem).
    TSystem* ReferenceSystem() const;
    // Shows beside "relative to" the system it stands for; call when the
    // selection on the map changed.
    void ShowReferenceName();

protected:
    // The controls, once made: Bar's box, name and "<" buttons (connected
    // here, Context owning the connections), and the boxes the buttons set.
    void BindReferencePlace(QObject* Context, const TSearchBar& Bar, QComboBox* Region,
                            QComboBox* Constellation);
    // The "<" buttons: the reference system's region or constellation
    // becomes the criterion.
    void ChooseReferencePlace(bool Region);

private:
    QComboBox* CloseToBox = nullptr;
    QLabel* CloseToName = nullptr;
    QComboBox* RegionBox = nullptr;
    QComboBox* ConstellationBox = nullptr;
    TSystem* SelectedSystem = nullptr;
};

// Keeps a search window's lists in step with New's universe: Drop runs when
// a load starts (the records the lists point at are about to be freed),
// Refill once the load has completed.  Old's hand-overs to Window end.
void FollowUniverseLoads(QObject* Window, TGalaxy* Old, TGalaxy* New,
                         const std::function<void()>& Drop, const std::function<void()>& Refill);

// The hourglass and a list that does not repaint while a search fills it;
// both restored, and Done run, however the search ends.
class TSearchGuard {
public:
    TSearchGuard(QTreeWidget* List, std::function<void()> Done);
    ~TSearchGuard();
    TSearchGuard(const TSearchGuard&) = delete;
    TSearchGuard& operator=(const TSearchGuard&) = delete;

private:
    QTreeWidget* List;
    std::function<void()> Done;
};

// The row under the criteria: the connective, "relative to", "Search" and
// "Reset", with the two "<" buttons (region, constellation) to place.
struct TSearchBar {
    QRadioButton* And;
    QRadioButton* Or;
    QComboBox* CloseTo;
    QLabel* CloseToName; // the system "relative to" stands for
    QPushButton* Search;
    QPushButton* Reset;
    QToolButton* RegionHere;
    QToolButton* ConstHere;
    QHBoxLayout* Layout;
};
TSearchBar NewSearchBar(QWidget* Parent);

// A note shown on one line of a list.
QString OneLine(QString Text);

// The status panel under the lists ("no results" at start).
QLabel* NewStatusPanel(QWidget* Parent);
