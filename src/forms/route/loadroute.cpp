/*
 * Shows the saved routes of a user store as a three-column list and turns the chosen row into an
 * in-memory route; the same form also writes and deletes saved routes in that store. FillRouteList
 * reads the store, builds one TRoute per row, and tags each row with a pointer to its route;
 * Routes owns those routes. SelectedRoute and RowRoute read that pointer back. OK and double-click
 * accept only when a row is selected, and UpdateButtons enables OK and Delete only while a
 * selection exists.
 */
#include "forms/route/loadroute.h"

#include "db/userstore.h"
#include "forms/common/messagedialog.h"
#include "library/functions.h"
#include "map/galaxy.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column indices of routeList; colDescription also carries the row's TRoute pointer under
// Qt::UserRole.
enum TColumn { colDescription, colStart, colFinish };

} // namespace

TLoadRouteForm::TLoadRouteForm(TGalaxy* Galaxy, TUserStore* Store, QWidget* Parent)
    : QDialog(Parent), Galaxy(Galaxy), Store(Store)
{
    setObjectName(QStringLiteral("LoadRouteForm"));
    setWindowTitle(QStringLiteral("Load route"));

    routeList = new QTreeWidget(this);
    routeList->setObjectName(QStringLiteral("routeList"));
    routeList->setRootIsDecorated(false);
    routeList->setUniformRowHeights(true);
    routeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    routeList->setSelectionMode(QAbstractItemView::SingleSelection);
    routeList->setHeaderLabels(
        {QStringLiteral("description"), QStringLiteral("start"), QStringLiteral("finish")});
    routeList->setColumnWidth(colDescription, 200);
    routeList->setColumnWidth(colStart, 70);
    routeList->setColumnWidth(colFinish, 70);
    routeList->setMinimumSize(360, 200);

    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    connect(btnDelete, &QPushButton::clicked, this, &TLoadRouteForm::btnDeleteClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The check repeats what UpdateButtons already enforces by disabling OK, so accept is never
    // reached with nothing selected.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (SelectedRoute())
            accept();
    });
    connect(routeList, &QTreeWidget::itemSelectionChanged, this, &TLoadRouteForm::UpdateButtons);
    // A double-click accepts like OK, but only when the selected row carries a route pointer.
    connect(routeList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedRoute())
            accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(routeList);
    layout->addLayout(buttons);
    // Nothing is selected yet, so OK and Delete start disabled.
    UpdateButtons();
}

TLoadRouteForm::~TLoadRouteForm() = default;

void TLoadRouteForm::FillRouteList()
{
    // Read first: a file that cannot be read leaves the list as it was.
    std::vector<TUserRoute> stored = Store->Routes();
    // Repaints are paused while the rows are rebuilt and resumed at the end.
    routeList->setUpdatesEnabled(false);
    routeList->clear();
    // Old rows are removed before the routes they point at are freed, and any pointer returned
    // earlier by SelectedRoute is dangling from here on.
    Routes.clear();
    for (const TUserRoute& row : stored) {
        auto route = std::make_unique<TRoute>();
        route->ID = row.ID;
        route->Description = row.Description;
        route->EntityID = row.EntityID;
        auto* item = new QTreeWidgetItem(
            routeList, {route->Description, QStringLiteral("none"), QStringLiteral("none")});
        // The row keeps the route's address as an integer; it stays valid because moving the
        // unique_ptr into Routes keeps the same heap object.
        item->setData(colDescription, Qt::UserRole, quintptr(route.get()));
        for (const TUserRouteStop& stop : row.Stops) {
            // Stops whose SystemID is below FirstSystemID, or that the universe cannot find, are
            // skipped, so a row may show "none" and hold fewer stops than were stored.
            TSystem* system = stop.SystemID >= FirstSystemID
                                  ? Galaxy->Universe().SystemByID(stop.SystemID)
                                  : nullptr;
            if (!system)
                continue;
            route->Add(system->Name, TRouteSystem{system, uint8_t(stop.Kind), false});
            // If several stops share a kind, the last one sets the column text.
            if (stop.Kind == rkStart)
                item->setText(colStart, system->Name);
            else if (stop.Kind == rkFinish)
                item->setText(colFinish, system->Name);
        }
        Routes.push_back(std::move(route));
    }
    routeList->setUpdatesEnabled(true);
    UpdateButtons();
}

void TLoadRouteForm::SaveRoute(TRoute& Route)
{
    std::vector<TUserRouteStop> stops;
    // Each stop is saved as its system's ID and kind, in plan order.
    for (int i = 0; i < Route.Count(); ++i)
        stops.push_back({Route.Stop(i).System->SystemID, int(Route.Stop(i).Kind)});
    // Route.ID takes the ID the store returns; if SaveRoute throws, Route.ID keeps its old value.
    Route.ID = Store->SaveRoute(Route.Description, stops);
}

void TLoadRouteForm::DeleteRoute(const TRoute& Route)
{
    Store->DeleteRoute(Route.ID);
}

const TRoute* TLoadRouteForm::RowRoute(const QTreeWidgetItem* Item) const
{
    return Item ? reinterpret_cast<const TRoute*>(
                      Item->data(colDescription, Qt::UserRole).value<quintptr>())
                : nullptr;
}

const TRoute* TLoadRouteForm::SelectedRoute() const
{
    const QList<QTreeWidgetItem*> selected = routeList->selectedItems();
    // Selection is single, so the first selected item is the only one.
    return selected.isEmpty() ? nullptr : RowRoute(selected.first());
}

void TLoadRouteForm::btnDeleteClick()
{
    const TRoute* route = SelectedRoute();
    if (!route)
        return;
    // Any answer other than Yes leaves the route in place.
    if (AskDialog(QStringLiteral("do you want to permanently delete this route?"), dbYes | dbNo) !=
        TDialogResult::Yes)
        return;
    // The store is changed first; if it throws, the message is shown and both the row and its
    // route stay.
    try {
        DeleteRoute(*route);
    } catch (const std::exception& e) {
        InfoDialog(QString::fromUtf8(e.what()));
        return;
    }
    // The row goes before its TRoute is freed, so no row is left pointing at freed memory.
    delete routeList->selectedItems().first();
    // Matches by address, removing exactly the TRoute the deleted row pointed to.
    std::erase_if(Routes, [route](const std::unique_ptr<TRoute>& r) { return r.get() == route; });
    UpdateButtons();
}

void TLoadRouteForm::UpdateButtons()
{
    const bool selected = !routeList->selectedItems().isEmpty();
    btnOK->setEnabled(selected);
    btnDelete->setEnabled(selected);
}
