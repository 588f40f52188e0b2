#pragma once
// The region window: which regions the 2D map shows, their colours, and
// where a region lies (held down on its row, the map outlines it).
#include "forms/settings/colorpicker.h"

#include <QListWidget>
#include <QWidget>
#include <functional>

class QCheckBox;
class QPushButton;
class TGalaxy;
class TRegion;

// A check list whose rows and empty area share one light background, and
// which reports presses, moves and releases after its own handling (so the
// pressed row is already selected).
class TCheckListbox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListbox(QWidget* Parent = nullptr);

Q_SIGNALS:
    void MousePressed();
    void MouseMoved();
    void MouseReleased();

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
};

// The controls of TShowRegionForm, for the window itself, its tests and the
// main window's key map; read through TShowRegionForm::Controls().
struct TShowRegionFormControls {
    QPushButton* BitBtn1; // "Hide All"
    QPushButton* BitBtn2; // "Show All"
    QPushButton* BitBtn3; // "Invert"
    QPushButton* BitBtn4; // "change color"
    QCheckBox* cbUseColors;
    TCheckListbox* regionList;
};

class TShowRegionForm : public QWidget, private TShowRegionFormControls {
    Q_OBJECT
public:
    const TShowRegionFormControls& Controls() const { return *this; }
    explicit TShowRegionForm(TGalaxy* Galaxy = nullptr, QWidget* Parent = nullptr);
    // Follows Galaxy's region visibility, whoever changes it.
    void SetGalaxy(TGalaxy* Galaxy);

    // The colour picker; tests replace it.
    TColorPicker PickColor;

    // The region held down on its row (outlined on the map); null when none.
    TRegion* Pressed() const { return PressedRegion; }
    // A colour change is running (its picker is open): presses are ignored.
    bool IsBusy() const { return Busy; }

    void FillRegionList();
    // The check marks as the regions stand now.
    void ShowVisibility();
    void SetAllVisible(bool Flag);
    void InvertVisible();
    void ChangeRegionColor();
    TRegion* RowRegion(int Row) const;

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void cbUseColorsClick();
    void regionListClickCheck();
    void regionListDblClick();
    void regionListMouseDown();
    void regionListMouseMove();
    void regionListMouseUp();

Q_SIGNALS:
    // "Exclude from routes..." on a region's row; without a receiver the
    // item is hidden.
    void ExcludeRegionRequested(TRegion* Region);

private:
    bool Busy = false;
    TRegion* PressedRegion = nullptr;
    TGalaxy* Galaxy = nullptr;
    bool Filling = false;
};
