// Systems excluded from routes: the exclude list, the exclusion dialog and
// the systemBlocks table of custom.db.
#include "forms/routePlanner.h"

#include "db/connection.h"
#include "forms/Exclude.h"
#include "library/functions.h"
#include "model/uGalaxy.h"

#include <QTreeWidget>

namespace {

enum TExcludeColumn { colSystem, colType, colReason };

} // namespace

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

void TRouteForm::StoreExclusion(TSystem* System, int32_t Threshold, const QString& Reason)
{
    TQuery q(*Custom, QStringLiteral("select count(1) from systemBlocks where systemID = ?"));
    q.Bind(System->SystemID);
    q.Open();
    const bool exists = q.Next() && q.Int(0) >= 1;
    QString reason = QuoteForSql(Reason);
    if (reason.isNull())
        reason = QStringLiteral(""); // a null text would be bound as NULL
    if (!exists) {
        q.SetSql(QStringLiteral(
            "insert into systemBlocks (systemID, tresHold, description) values (?, ?, ?)"));
        q.Bind(System->SystemID).Bind(Threshold).Bind(reason);
    } else {
        q.SetSql(
            QStringLiteral("update systemBlocks set tresHold=?, description=? where systemID=?"));
        q.Bind(Threshold).Bind(reason).Bind(System->SystemID);
    }
    q.Execute();
    ReloadExclusions();
}

void TRouteForm::RemoveExclusion(TSystem* System)
{
    if (!System)
        return;
    TQuery q(*Custom, QStringLiteral("delete from systemBlocks where systemID = ?"));
    q.Bind(System->SystemID);
    q.Execute();
    ReloadExclusions();
    Recalculate(false);
}

void TRouteForm::ReloadExclusions()
{
    Galaxy->LoadThresholds();
    excludeList->setUpdatesEnabled(false);
    excludeList->clear();
    QList<QTreeWidgetItem*> rows;
    for (const auto& line : Galaxy->Systems) {
        TSystem* system = line.Object;
        if (system->Threshold() <= 1)
            continue;
        TQuery q(*Custom,
                 QStringLiteral("select description from systemBlocks where systemID = ?"));
        q.Bind(system->SystemID);
        q.Open();
        const QString reason = q.Next() ? q.Text(0) : QString();
        auto* row =
            new QTreeWidgetItem({system->Name,
                                 system->Threshold() == BlockedThreshold ? QStringLiteral("block")
                                                                         : QStringLiteral("avoid"),
                                 reason});
        row->setData(colSystem, Qt::UserRole, quintptr(system));
        rows << row;
    }
    excludeList->addTopLevelItems(rows);
    excludeList->setUpdatesEnabled(true);
    if (OnExclusionsChanged)
        OnExclusionsChanged();
}
