#pragma once
// The "exclude system" dialog: how a system is kept out of routes (avoided
// or blocked) and why.  It only gathers the answer; the route planner
// stores it.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TExcludeForm : public QDialog {
    Q_OBJECT
public:
    explicit TExcludeForm(QWidget* Parent = nullptr);

    enum TExcludeType { etAvoid = 0, etBlock = 1 }; // the items of edType, in order

    QLineEdit* edSystem;      // "name", read-only
    QComboBox* edType;        // "type": "avoid", "block"
    QLineEdit* edDescription; // "reason"
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Fills the dialog for System's name with the given type and reason.
    void Prepare(const QString& SystemName, TExcludeType Type, const QString& Reason);
    TExcludeType Type() const;
    QString Reason() const;
};
