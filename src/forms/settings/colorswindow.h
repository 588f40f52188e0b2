#pragma once
// The colours window: lists the map colour table and changes single
// colours or returns to the defaults.
#include "forms/settings/colorpicker.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TGalaxy;

// The controls of TSystemColorForm, for the window itself, its tests and the
// main window's key map; read through TSystemColorForm::Controls().
struct TSystemColorFormControls {
    QTreeWidget* ColorList;
    QLabel* Label1; // "double click name to change"
    QPushButton* btnDefault;
    QPushButton* btnClose;
};

class TSystemColorForm : public QDialog, private TSystemColorFormControls {
    Q_OBJECT
public:
    const TSystemColorFormControls& Controls() const { return *this; }
    explicit TSystemColorForm(TGalaxy* Galaxy = nullptr, QWidget* Parent = nullptr);
    void SetGalaxy(TGalaxy* Galaxy) { this->Galaxy = Galaxy; }

    // Columns "Name" (what the colour is for; its key in colors.cfg under
    // ColorKeyRole) and "Color".
    static constexpr int ColorKeyRole = Qt::UserRole;

    // The colour picker; tests replace it.
    TColorPicker PickColor;

    // One row per colour name, in table order.
    void FormShow();
    // Changes the colour of the selected row.
    void ColorListDblClick();
    // Asks, then returns every colour to its default.
    void btnDefaultClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // Saves the table, applies it to the map and repaints the list.
    void ColorsChanged();
    TGalaxy* Galaxy;
};
