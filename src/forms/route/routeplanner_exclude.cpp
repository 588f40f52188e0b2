// Systems excluded from routes: the exclude list, the exclusion dialog and
// the systemBlocks table of custom.db.
#include "forms/route/routeplanner.h"

#include "db/userstore.h"
#include "forms/route/exclusions.h"
#include "library/functions.h"
#include "map/galaxy.h"

#include <QHash>
#include <QTreeWidget>
#include <algorithm>

namespace {

// Columns of the exclude list. A line's system or region pointer is kept on colSystem: under
// Qt::UserRole for a system and under RegionRole for a region.
enum TExcludeColumn { colSystem, colType, colReason };

// A line for a whole region carries the region here (and no system).
constexpr int RegionRole = Qt::UserRole + 1;

// Only BlockedThreshold reads as "block"; any other threshold reads as "avoid". AskExclusion maps
// the text back the same way, so the two must change together.
QString TypeText(int32_t Threshold)
{
    return Threshold == BlockedThreshold ? QStringLiteral("block") : QStringLiteral("avoid");
}

} // namespace

// Prefills the dialog from the first exclude line that Matches accepts, or with avoid and no
// reason when none does. Threshold and Reason are written only on OK; an unset RunExcludeDialog
// counts as a cancel.
bool TRouteForm::AskExclusion(const QString& Name, const QString& Title,
                              const std::function<bool(const QTreeWidgetItem*)>& Matches,
                              int32_t& Threshold, QString& Reason)
{
    TExcludeForm form(this);
    if (!Title.isEmpty())
        form.setWindowTitle(Title);
    TExcludeForm::TExcludeType type = TExcludeForm::etAvoid;
    QString reason;
    for (int i = 0; i < excludeList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = excludeList->topLevelItem(i);
        if (Matches(row)) {
            reason = row->text(colReason);
            type = row->text(colType) == QLatin1String("avoid") ? TExcludeForm::etAvoid
                                                                : TExcludeForm::etBlock;
            break;
        }
    }
    form.Prepare(Name, type, reason);
    if (!RunExcludeDialog || !RunExcludeDialog(form))
        return false;
    Threshold = form.Type() == TExcludeForm::etAvoid ? AvoidedThreshold : BlockedThreshold;
    Reason = form.Reason();
    return true;
}

// A std::exception from Write is reported and returns false before any recompute, so a refused
// change never recomputes the route.
bool TRouteForm::WriteExclusions(const std::function<void()>& Write, bool Recompute)
{
    try {
        Write();
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
        return false;
    }
    if (Recompute)
        Recalculate(false);
    return true;
}

// Recalculates whether the dialog was accepted or cancelled, or the store refused the change.
// StoreExclusion passes Recompute false, so this is the only recomputation.
void TRouteForm::ExcludeSystem(TSystem* System)
{
    if (!System)
        return;
    int32_t threshold = 1;
    QString reason;
    if (AskExclusion(
            System->Name, QString(),
            [&](const QTreeWidgetItem* Row) { return RowSystem(Row) == System; }, threshold,
            reason))
        StoreExclusion(System, threshold, reason);
    Recalculate(false);
}

bool TRouteForm::StoreExclusion(TSystem* System, int32_t Threshold, const QString& Reason)
{
    return WriteExclusions([&] { Galaxy->Router().StoreExclusion(System, Threshold, Reason); },
                           false);
}

// Null is ignored, and the route is recomputed only when the router accepts the removal.
void TRouteForm::RemoveExclusion(TSystem* System)
{
    if (System)
        WriteExclusions([&] { Galaxy->Router().RemoveExclusion(System); }, true);
}

void TRouteForm::ReloadExclusions()
{
    try {
        Galaxy->Router().ReloadExclusions(); // the list follows (FillExclusionList)
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what())); // the list stays as it was
    }
}

// Both tables are read before the list is touched, so a failed read leaves the old lines. Systems
// come in the universe's order, and stored rows for systems or regions the universe lacks are not
// shown. A threshold of 1 or less is skipped: 0 or -5 becomes 1 through std::max and drops out,
// while 10 shows as avoid.
void TRouteForm::FillExclusionList()
{
    std::vector<TUserExclusion> stored;
    std::vector<TUserRegionExclusion> storedRegions;
    try {
        stored = Store->Exclusions();
        storedRegions = Store->RegionExclusions();
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what())); // the list stays as it was
        return;
    }
    // These are pointers into stored, which lives until the function returns. With duplicate
    // SystemIDs, QHash::insert keeps the last row.
    QHash<int32_t, const TUserExclusion*> own;
    for (const TUserExclusion& row : stored)
        own.insert(row.SystemID, &row);
    // Repaints are held off while the list is rebuilt and are turned back on at the end.
    excludeList->setUpdatesEnabled(false);
    excludeList->clear();
    QList<QTreeWidgetItem*> rows;
    // The systems excluded on their own; those of an excluded region are
    // the region's line.
    for (const auto& line : Galaxy->Universe().Systems) {
        TSystem* system = line.Object;
        const TUserExclusion* row = own.value(system->SystemID, nullptr);
        if (!row || std::max(row->Threshold, 1) <= 1)
            continue;
        auto* item = new QTreeWidgetItem({system->Name, TypeText(row->Threshold), row->Reason});
        item->setData(colSystem, Qt::UserRole, quintptr(system));
        rows << item;
    }
    for (const TUserRegionExclusion& row : storedRegions) {
        TRegion* region = Galaxy->Universe().RegionByID(row.RegionID);
        if (!region || std::max(row.Threshold, 1) <= 1)
            continue;
        auto* item = new QTreeWidgetItem(
            {QStringLiteral("%1 (region)").arg(region->Name), TypeText(row.Threshold), row.Reason});
        item->setData(colSystem, RegionRole, quintptr(region));
        QFont italic = item->font(colSystem);
        italic.setItalic(true);
        item->setFont(colSystem, italic);
        rows << item;
    }
    excludeList->addTopLevelItems(rows);
    // A name wider than its column (a region's line, say) widens the column;
    // a column the user made wider stays so.
    const int chosenWidth = excludeList->columnWidth(colSystem);
    excludeList->resizeColumnToContents(colSystem);
    if (excludeList->columnWidth(colSystem) < chosenWidth)
        excludeList->setColumnWidth(colSystem, chosenWidth);
    excludeList->setUpdatesEnabled(true);
}

// Null for a null item and for a system line, whose RegionRole data is an invalid QVariant that
// converts to 0.
TRegion* TRouteForm::RowRegion(const QTreeWidgetItem* Item) const
{
    return Item ? reinterpret_cast<TRegion*>(Item->data(colSystem, RegionRole).value<quintptr>())
                : nullptr;
}

// Same steps as ExcludeSystem, with the dialog titled for a region and the matching done on the
// region's line.
void TRouteForm::ExcludeRegion(TRegion* Region)
{
    if (!Region)
        return;
    int32_t threshold = 1;
    QString reason;
    if (AskExclusion(
            Region->Name, QStringLiteral("exclude region"),
            [&](const QTreeWidgetItem* Row) { return RowRegion(Row) == Region; }, threshold,
            reason))
        StoreRegionExclusion(Region, threshold, reason);
    Recalculate(false);
}

bool TRouteForm::StoreRegionExclusion(TRegion* Region, int32_t Threshold, const QString& Reason)
{
    return WriteExclusions(
        [&] { Galaxy->Router().StoreRegionExclusion(Region, Threshold, Reason); }, false);
}

// As RemoveExclusion, for a region's line.
void TRouteForm::RemoveRegionExclusion(TRegion* Region)
{
    if (Region)
        WriteExclusions([&] { Galaxy->Router().RemoveRegionExclusion(Region); }, true);
}
