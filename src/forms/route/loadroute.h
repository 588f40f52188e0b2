#pragma once
// The "Load route" dialog: the saved routes of custom.db, to pick one for
// the route planner or delete one.  It also writes new saved routes, so
// every statement on the routes and routeSystems tables lives here.
#include "model/route.h"

#include <QDialog>

#include <memory>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TUserStore;
class TGalaxy;

// The controls of TLoadRouteForm, for the window itself, its tests and the
// main window's key map; read through TLoadRouteForm::Controls().
struct TLoadRouteFormControls {
    QTreeWidget* routeList; // "description", "start", "finish"
    QPushButton* btnDelete;
    QPushButton* btnCancel;
    QPushButton* btnOK;
};

class TLoadRouteForm : public QDialog, private TLoadRouteFormControls {
    Q_OBJECT
public:
    const TLoadRouteFormControls& Controls() const { return *this; }
    // Galaxy looks the stored systems up; Store is custom.db.  Neither is owned.
    TLoadRouteForm(TGalaxy* Galaxy, TUserStore* Store, QWidget* Parent = nullptr);
    ~TLoadRouteForm() override;

    // Reads every saved route into the list (rows in the database's order).
    // Stops naming a system the universe does not have are left out.
    // Raises EUserStoreError when custom.db cannot be read.
    void FillRouteList();
    // Stores Route as a new saved route with the next free ID (1 for the
    // first) and sets Route.ID to it; the route and its systems are written
    // in one transaction.  Raises EUserStoreError when the database refuses.
    void SaveRoute(TRoute& Route);
    // Removes the saved route with Route.ID and its systems (one transaction).
    void DeleteRoute(const TRoute& Route);

    // The route of the selected row, or null; owned by the dialog and valid
    // until the list is filled again.
    const TRoute* SelectedRoute() const;
    const TRoute* RowRoute(const QTreeWidgetItem* Item) const;

    // "Delete": asks "do you want to permanently delete this route?"
    // (through the message dialog) and deletes the selected route on Yes;
    // a refused deletion is told to the user and the row stays.
    void btnDeleteClick();

private:
    void UpdateButtons();
    TGalaxy* Galaxy;
    TUserStore* Store;
    std::vector<std::unique_ptr<TRoute>> Routes; // one per row
};
