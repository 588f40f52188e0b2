/*
 * A dialog that lists the routes kept in the custom database, loads the chosen one and deletes
 * routes; it also writes new routes there. FillRouteList reads every routes row into a TRoute
 * owned by Routes and makes one tree row for each, holding that route's address. A second pass
 * then reads each route's systems in idx order to fill its stops and its start and finish columns.
 * SaveRoute and DeleteRoute each change the routes and routeSystems tables together inside one
 * transaction. OK and a double click accept only while a row is selected, and SelectedRoute reads
 * that row back.
 */
#include "forms/loadRoute.h"

#include "db/connection.h"
#include "forms/mydialog.h"
#include "library/functions.h"
#include "map/uGalaxy.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column numbers serve as indexes into each row's texts; colDescription also holds the route's
// address under Qt::UserRole.
enum TColumn { colDescription, colStart, colFinish };

} // namespace

TLoadRouteForm::TLoadRouteForm(TGalaxy* Galaxy, TDbConnection* Custom, QWidget* Parent)
    : QDialog(Parent), Galaxy(Galaxy), Custom(Custom)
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
    // With nothing selected the click does nothing, so the dialog is never accepted without a
    // route.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (SelectedRoute())
            accept();
    });
    connect(routeList, &QTreeWidget::itemSelectionChanged, this, &TLoadRouteForm::UpdateButtons);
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
    UpdateButtons();
}

TLoadRouteForm::~TLoadRouteForm() = default;

void TLoadRouteForm::FillRouteList()
{
    // Painting is off while the rows are rebuilt and turned back on at the end.
    routeList->setUpdatesEnabled(false);
    routeList->clear();
    // Routes owns what the old rows pointed at, so it is emptied only after those rows are gone.
    Routes.clear();

    TQuery q(*Custom, QStringLiteral("select ID, description, entityID from routes"));
    q.Open();
    while (q.Next()) {
        auto route = std::make_unique<TRoute>();
        route->ID = q.Int(0);
        route->Description = q.Text(1);
        route->EntityID = q.Int(2);
        auto* item = new QTreeWidgetItem(
            routeList, {route->Description, QStringLiteral("none"), QStringLiteral("none")});
        // The row keeps the TRoute's address; unique_ptr keeps that address fixed while Routes
        // grows, so RowRoute stays valid as long as the route is in Routes.
        item->setData(colDescription, Qt::UserRole, quintptr(route.get()));
        Routes.push_back(std::move(route));
    }

    // Row n and Routes[n] were added together, and nothing removes either in between, so an index
    // finds both.
    for (int row = 0; row < routeList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = routeList->topLevelItem(row);
        TRoute& route = *Routes[size_t(row)];
        q.SetSql(QStringLiteral(
            "select systemID, RouteType  from routeSystems where routeID = ? order by idx"));
        q.Bind(route.ID);
        q.Open();
        while (q.Next()) {
            const int32_t id = q.Int(0);
            // Ids below FirstSystemID, and ids the galaxy does not know, are skipped; the route
            // then loads with fewer stops, and a missing start or finish leaves "none" in its
            // column.
            TSystem* system = id >= FirstSystemID ? Galaxy->SystemByID(id) : nullptr;
            if (!system)
                continue;
            const int kind = q.Int(1);
            route.Add(system->Name, TRouteSystem{system, uint8_t(kind), false});
            if (kind == rkStart)
                item->setText(colStart, system->Name);
            else if (kind == rkFinish)
                item->setText(colFinish, system->Name);
        }
    }
    routeList->setUpdatesEnabled(true);
    UpdateButtons();
}

void TLoadRouteForm::SaveRoute(TRoute& Route)
{
    Custom->InTransaction([&] {
        TQuery q(*Custom, QStringLiteral("select max(ID) from routes"));
        q.Open();
        // The new ID is one more than the largest, e.g. IDs 3 and 7 give 8.
        const int32_t id = (q.Next() ? q.Int(0) : 0) + 1; // an empty table reads as 0
        q.SetSql(QStringLiteral("insert into routes (ID, entityID, description) values (?, ?, ?)"));
        QString description = QuoteForSql(Route.Description);
        if (description.isNull())
            description = QStringLiteral(""); // a null text would be bound as NULL
        q.Bind(id).Bind(0).Bind(description);
        q.Execute();
        for (int i = 0; i < Route.Count(); ++i) {
            q.SetSql(QStringLiteral("insert into routeSystems (routeID, systemID, idx, RouteType) "
                                    "values (?, ?, ?, ?)"));
            // Each stop is written with its position i as idx, which FillRouteList orders by, and
            // with its kind as an integer.
            q.Bind(id).Bind(Route.Stop(i).System->SystemID).Bind(i).Bind(int(Route.Stop(i).Kind));
            q.Execute();
        }
        // The route takes its new ID, so a later DeleteRoute on it finds these rows.
        Route.ID = id;
    });
}

void TLoadRouteForm::DeleteRoute(const TRoute& Route)
{
    Custom->InTransaction([&] {
        // The stops go first and the route row second, both inside one transaction.
        TQuery q(*Custom, QStringLiteral("delete from routeSystems where routeID = ?"));
        q.Bind(Route.ID);
        q.Execute();
        q.SetSql(QStringLiteral("delete from routes where ID = ?"));
        q.Bind(Route.ID);
        q.Execute();
    });
}

const TRoute* TLoadRouteForm::RowRoute(const QTreeWidgetItem* Item) const
{
    // Casts the stored quintptr back to the TRoute that FillRouteList put there; a null item gives
    // null.
    return Item ? reinterpret_cast<const TRoute*>(
                      Item->data(colDescription, Qt::UserRole).value<quintptr>())
                : nullptr;
}

const TRoute* TLoadRouteForm::SelectedRoute() const
{
    const QList<QTreeWidgetItem*> selected = routeList->selectedItems();
    return selected.isEmpty() ? nullptr : RowRoute(selected.first());
}

void TLoadRouteForm::btnDeleteClick()
{
    const TRoute* route = SelectedRoute();
    if (!route)
        return;
    if (AskDialog(QStringLiteral("do you want to permanently delete this route?"), dbYes | dbNo) !=
        TDialogResult::Yes)
        return;
    DeleteRoute(*route);
    // Removing the item takes the row out of the tree; the erase below then frees the route, so
    // route must not be used after it.
    delete routeList->selectedItems().first();
    std::erase_if(Routes, [route](const std::unique_ptr<TRoute>& r) { return r.get() == route; });
    UpdateButtons();
}

void TLoadRouteForm::UpdateButtons()
{
    const bool selected = !routeList->selectedItems().isEmpty();
    btnOK->setEnabled(selected);
    btnDelete->setEnabled(selected);
}
