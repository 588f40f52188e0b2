#pragma once
// The region window: which regions the 2D map shows, their colours, and
// where a region lies (held down on its row, the map outlines it).
#include "forms/colorpick.h"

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

class TShowRegionForm : public QWidget {
    Q_OBJECT
public:
    explicit TShowRegionForm(TGalaxy* Galaxy = nullptr, QWidget* Parent = nullptr);
    // Follows Galaxy's region visibility, whoever changes it.
    void SetGalaxy(TGalaxy* Galaxy);

    QPushButton* BitBtn1; // "Hide All"
    QPushButton* BitBtn2; // "Show All"
    QPushButton* BitBtn3; // "Invert"
    QPushButton* BitBtn4; // "change color"
    QCheckBox* cbUseColors;
    TCheckListbox* regionList;

    // The colour picker; tests replace it.
    TColorPicker PickColor;

    bool Busy = false;
    TRegion* PressedRegion = nullptr;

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
    TGalaxy* Galaxy = nullptr;
    bool Filling = false;
};
