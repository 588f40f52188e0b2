#pragma once
// "Report an Implant Reward": tells the maker which implant a corporation's
// agent gave out, by opening the report address in the browser.  The program
// itself sends nothing.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TCorporation;
class TGalaxy;
struct TImplantReport;
struct TWebSettings;

// The controls of TreportImplantForm, for the window itself, its tests and the
// main window's key map; read through TreportImplantForm::Controls().
struct TreportImplantFormControls {
    QLineEdit* edCorporation;
    QRadioButton* rbAttr;
    QComboBox* cbAttrImp;
    QLineEdit* edBonusKnown;
    QRadioButton* rbOther;
    QLineEdit* edOtherName;
    QLineEdit* edBonus;
    QSpinBox* spinAgent;
    QPushButton* BitBtn1; // Submit
    QPushButton* BitBtn2; // Cancel
};

class TreportImplantForm : public QDialog, private TreportImplantFormControls {
    Q_OBJECT
public:
    const TreportImplantFormControls& Controls() const { return *this; }
    // Web: MakerSite is the report site.  Both must outlive the dialog.
    TreportImplantForm(const TWebSettings& Web, QWidget* Parent = nullptr);

    void SetGalaxy(TGalaxy* Galaxy) { this->Galaxy = Galaxy; }
    // The corporation the report is about; given before the dialog is shown.
    void SetCorporation(const TCorporation* Corporation) { this->Corporation = Corporation; }
    const TCorporation* ReportedCorporation() const { return Corporation; }

    // Fills the corporation's name and the implant types (done when shown).
    void FormShow();
    // The report the dialog would send now; false when there is none (no
    // corporation, or "Known Implants:" without an implant chosen).
    bool Report(TImplantReport& Out) const;

    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    const TWebSettings& Web;
    TGalaxy* Galaxy = nullptr;
    const TCorporation* Corporation = nullptr;
};
