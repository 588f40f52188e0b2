// Systems excluded from routes: the exclude list, the exclusion dialog and
// the systemBlocks table of custom.db.
#include "forms/routePlanner.h"

#include "db/userstore.h"
#include "forms/Exclude.h"
#include "library/functions.h"
#include "map/uGalaxy.h"

#include <QHash>
#include <QTreeWidget>

namespace {

// Column order of an exclude list row. ReloadExclusions builds rows in this order, and
// ExcludeSystem reads the type and reason back by these indexes.
enum TExcludeColumn { colSystem, colType, colReason };

} // namespace

// The dialog is filled from the system's existing row, if it has one; any type text other than
// "avoid" counts as block. A system not yet listed starts as avoid with an empty reason. The route
// is recalculated even when the dialog is cancelled.
void TRouteForm::ExcludeSystem(TSystem* System)
{
    if (!System)
        return;
    TExcludeForm form(this);
    TExcludeForm::TExcludeType type = TExcludeForm::etAvoid;
    QString reason;
    for (int i = 0; i < excludeList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = excludeList->topLevelItem(i);
        if (RowSystem(row) == System) {
            reason = row->text(colReason);
            type = row->text(colType) == QLatin1String("avoid") ? TExcludeForm::etAvoid
                                                                : TExcludeForm::etBlock;
            break;
        }
    }
    form.Prepare(System->Name, type, reason);
    if (RunExcludeDialog && RunExcludeDialog(form))
        StoreExclusion(System,
                       form.Type() == TExcludeForm::etAvoid ? AvoidedThreshold : BlockedThreshold,
                       form.Reason());
    Recalculate(false);
}

// On a store error nothing is reloaded and false is returned, so the list and the thresholds stay
// as they were.
bool TRouteForm::StoreExclusion(TSystem* System, int32_t Threshold, const QString& Reason)
{
    try {
        Store->StoreExclusion(System->SystemID, Threshold, Reason);
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
        return false;
    }
    ReloadExclusions();
    return true;
}

void TRouteForm::RemoveExclusion(TSystem* System)
{
    if (!System)
        return;
    try {
        Store->RemoveExclusion(System->SystemID);
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
        return;
    }
    ReloadExclusions();
    Recalculate(false);
}

// Thresholds are reloaded into the galaxy first, because the list is built from each system's
// Threshold and not from the stored rows. Any system above 1 is listed. Only BlockedThreshold
// shows as "block"; any other value shows as "avoid". A system with no stored row gets an empty
// reason. Each row keeps its TSystem pointer in Qt::UserRole for RowSystem.
void TRouteForm::ReloadExclusions()
{
    std::vector<TUserExclusion> stored;
    try {
        Galaxy->LoadThresholds();
        stored = Store->Exclusions();
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what())); // the list stays as it was
        return;
    }
    QHash<int32_t, QString> reasons;
    for (const TUserExclusion& row : stored)
        reasons.insert(row.SystemID, row.Reason);
    excludeList->setUpdatesEnabled(false);
    excludeList->clear();
    QList<QTreeWidgetItem*> rows;
    for (const auto& line : Galaxy->Systems) {
        TSystem* system = line.Object;
        if (system->Threshold() <= 1)
            continue;
        auto* row =
            new QTreeWidgetItem({system->Name,
                                 system->Threshold() == BlockedThreshold ? QStringLiteral("block")
                                                                         : QStringLiteral("avoid"),
                                 reasons.value(system->SystemID)});
        row->setData(colSystem, Qt::UserRole, quintptr(system));
        rows << row;
    }
    excludeList->addTopLevelItems(rows);
    excludeList->setUpdatesEnabled(true);
    if (OnExclusionsChanged)
        OnExclusionsChanged();
}
