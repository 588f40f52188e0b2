#pragma once
// The "Wormhole Connections" window: the connections kept in custom.db,
// fetched or typed, listed with their time left; a connection is added,
// edited or deleted by hand.  Every change is stored at once; Edited then
// lets the routes and the map take it up.  Main thread only.
#include "model/wormholes.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TUniverse;
class TUserStore;

// One connection's fields, as typed: the ends by name, the rest as text.
class TWormholeEditDialog : public QDialog {
    Q_OBJECT
public:
    TWormholeEditDialog(TUniverse& Universe, const QDateTime& Now, QWidget* Parent = nullptr);
    // Fills the fields from Link.
    void Show(const TWormholeLink& Link);
    // The connection the fields give, or none with Problem naming the value
    // at fault ("no system is called Jitaa").
    std::optional<TWormholeLink> Link(QString& Problem) const;

    QLineEdit *edFrom, *edFromSignature, *edTo, *edToSignature, *edType;
    QComboBox* cbSize;
    QDoubleSpinBox* edHours; // hours left
    QLabel* lbProblem;
    QPushButton* btnOk;

private:
    void Check();
    TUniverse& FUniverse;
    QDateTime FNow;
    qint64 EditedID = 0;
    bool EditedTyped = true;
};

class TWormholesForm : public QDialog {
    Q_OBJECT
public:
    // Universe and Store are not owned and outlive the window.
    TWormholesForm(TUniverse& Universe, TUserStore& Store, QWidget* Parent = nullptr);

    // Reads the stored connections into the list; false (said in lbResult)
    // when custom.db cannot be read.
    bool Refresh();
    const std::vector<TWormholeLink>& Listed() const { return FListed; }

    // Runs the edit dialog on Link (a new one when its ID is 0) and stores
    // what it gives; true when something was stored.
    bool EditLink(const TWormholeLink& Link);
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();

    // The clock; tests fix it.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); };
    // Runs the edit dialog modally; tests fill and accept it instead.
    std::function<int(TWormholeEditDialog&)> RunEditor;

    QTreeWidget* connectionList;
    QPushButton *btnAdd, *btnEdit, *btnDelete, *btnClose;
    QLabel* lbResult;

Q_SIGNALS:
    void Edited(); // the stored connections changed

private:
    TUniverse& FUniverse;
    TUserStore& Store;
    std::vector<TWormholeLink> FListed;
};
