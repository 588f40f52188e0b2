#pragma once
// The "Jump Bridges" window: the user's own connections between systems,
// listed, pasted in the forms players share, deleted one by one or all at
// once.  Every change is stored in custom.db at once; BridgesChanged then
// lets the routes and the map take it up.  Main thread only.
#include "model/bridges.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TUniverse;
class TUserStore;

// The controls of TBridgesForm, for the window itself, its tests and the
// main window's key map; read through TBridgesForm::Controls().
struct TBridgesFormControls {
    QTreeWidget* bridgeList; // "from", "to", "way", "name"
    QPlainTextEdit* edPaste;
    QPushButton *btnImport, *btnDelete, *btnClear, *btnClose;
    QCheckBox* cbUseBridges; // mirrors the main window's "Use Jump Bridges"
    QLabel* lbResult;
};

class TBridgesForm : public QDialog, private TBridgesFormControls {
    Q_OBJECT
public:
    const TBridgesFormControls& Controls() const { return *this; }
    // Universe and Store are not owned and outlive the window.
    TBridgesForm(TUniverse* Universe, TUserStore* Store, QWidget* Parent = nullptr);

    // Reads the stored bridges into the list; false (said in lbResult)
    // when custom.db cannot be read.
    bool Refresh();
    // Imports the bridges of Text: all of them, or none when a name is
    // unknown or a line is garbled (both listed in lbResult).  True when
    // something was stored.
    bool ImportText(const QString& Text);
    const std::vector<TJumpBridge>& Bridges() const { return Listed; }

    void btnImportClick();
    void btnDeleteClick();
    void btnClearClick(); // asks first

Q_SIGNALS:
    void BridgesChanged(); // the stored bridges changed

private:
    void Changed();
    TUniverse* Universe;
    TUserStore* Store;
    std::vector<TJumpBridge> Listed;
};
