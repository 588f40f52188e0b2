#pragma once
// "Implant Management": which corporations give out which implants, as a
// tree (every corporation, its offers below it) or a list (the offers only),
// and the two reports the user can send about them.
#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCorporation;
class TGalaxy;
class TImplant;
class TreportImplantForm;
struct TWebSettings;

// The controls of TimplantUpdateForm, for the window itself, its tests and the
// main window's key map; read through TimplantUpdateForm::Controls().
struct TimplantUpdateFormControls {
    QLabel* lblNoOffers;
    QTreeWidget* tree;
    QTreeWidget* list;
    QToolButton* SpeedButton1; // show as list
    QToolButton* SpeedButton2; // show as tree
    QPushButton* BitBtn2;      // "This corporation gave me an implant"
    QPushButton* BitBtn3;      // "I doubt it that they give out these"
    QPushButton* btnOK;
};

class TimplantUpdateForm : public QDialog, private TimplantUpdateFormControls {
    Q_OBJECT
public:
    const TimplantUpdateFormControls& Controls() const { return *this; }
    // Web: MakerSite is the report site.  Report: the report dialog, shown
    // for the chosen corporation.  Both must outlive this window.
    TimplantUpdateForm(const TWebSettings& Web, TreportImplantForm* Report,
                       QWidget* Parent = nullptr);

    void SetGalaxy(TGalaxy* Galaxy) { this->Galaxy = Galaxy; }
    // Refills the tree and the list from the universe (done when shown).
    void FormShow();
    // Sorts the list by a column: ascending, or flipped when it is the
    // column sorted last.
    void listColumnClick(int Column);

    // The corporation a new offer would be reported for, and the offer a
    // doubt would be about, from the selection in the view shown; null when
    // the selection gives none.
    const TCorporation* SelectedCorporation() const;
    const TImplant* SelectedOffer() const;

    void SpeedButtonClick();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void SortList();

    const TWebSettings& Web;
    TreportImplantForm* ReportForm;
    TGalaxy* Galaxy = nullptr;
    int SortColumn = -1;
    bool SortDescending = false;
};
