#pragma once
// The "exclude system" dialog: how a system is kept out of routes (avoided
// or blocked) and why.  It only gathers the answer; the route planner
// stores it.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The controls of TExcludeForm, for the window itself, its tests and the
// main window's key map; read through TExcludeForm::Controls().
struct TExcludeFormControls {
    QLineEdit* edSystem;      // "name", read-only
    QComboBox* edType;        // "type": "avoid", "block"
    QLineEdit* edDescription; // "reason"
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

class TExcludeForm : public QDialog, private TExcludeFormControls {
    Q_OBJECT
public:
    const TExcludeFormControls& Controls() const { return *this; }
    explicit TExcludeForm(QWidget* Parent = nullptr);

    enum TExcludeType { etAvoid = 0, etBlock = 1 }; // the items of edType, in order

    // Fills the dialog for System's name with the given type and reason.
    void Prepare(const QString& SystemName, TExcludeType Type, const QString& Reason);
    TExcludeType Type() const;
    QString Reason() const;
};
