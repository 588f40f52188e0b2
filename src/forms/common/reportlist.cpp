/*
 * Helpers for QTreeWidget report lists. SetUpReportList configures the columns, behaviour and a
 * themed palette. SortReportList reorders the top-level rows with a caller's comparator, then
 * restores the selection and the header's sort indicator. FitColumns widens columns named by
 * caption. Columns are located by header text through ReportColumn, which returns the first
 * matching column.
 */
#include "forms/common/reportlist.h"

#include "forms/settings/theme.h"

#include <QHeaderView>

#include <algorithm>

int ReportColumn(const QTreeWidget* List, const QString& Caption)
{
    const QTreeWidgetItem* header = List->headerItem();
    for (int i = 0; i < header->columnCount(); ++i)
        if (header->text(i) == Caption)
            return i;
    return -1;
}

void SortReportList(
    QTreeWidget* List, const TReportSort& Sort,
    const std::function<int(const QTreeWidgetItem*, const QTreeWidgetItem*)>& Compare)
{
    // Signals are blocked so handlers do not react to the temporarily emptied list and the
    // reselection.
    const QSignalBlocker quiet(List);
    const QList<QTreeWidgetItem*> selected = List->selectedItems();
    QTreeWidgetItem* current = List->currentItem();
    // Taking the rows out loses the selection, which is why the selected and current items were
    // recorded beforehand.
    QList<QTreeWidgetItem*> rows = List->invisibleRootItem()->takeChildren();
    const int sign = Sort.SortAscending ? 1 : -1;
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         // The sign flips the comparator: in descending order Compare = 1 becomes
                         // -1, so a goes first. The stable sort keeps equal rows in order in both
                         // directions.
                         return sign * Compare(a, b) < 0;
                     });
    List->addTopLevelItems(rows);
    if (current)
        List->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    const int column = ReportColumn(List, Sort.SortColumn);
    // An unknown caption leaves the sort indicator as it was.
    if (column >= 0) {
        List->header()->setSortIndicatorShown(true);
        List->header()->setSortIndicator(column, Sort.SortAscending ? Qt::AscendingOrder
                                                                    : Qt::DescendingOrder);
    }
}

void FitColumns(QTreeWidget* List, const QStringList& Columns, int MaxWidth)
{
    for (const QString& caption : Columns) {
        const int column = ReportColumn(List, caption);
        if (column < 0)
            continue;
        const int content =
            qMax(List->header()->sectionSizeHint(column),
                 static_cast<const QAbstractItemView*>(List)->sizeHintForColumn(column));
        if (content > List->columnWidth(column))
            List->setColumnWidth(column, qMin(content, qMax(MaxWidth, List->columnWidth(column))));
    }
}

void SetUpReportList(QTreeWidget* List, const QStringList& Captions, const QList<int>& Widths,
                     const QList<int>& RightAligned)
{
    List->setColumnCount(int(Captions.size()));
    List->setHeaderLabels(Captions);
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setAllColumnsShowFocus(true);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->header()->setSectionsClickable(true);
    List->header()->setStretchLastSection(true);
    // Zero or negative widths keep the default width.
    for (int i = 0; i < Widths.size(); ++i)
        if (Widths[i] > 0)
            List->setColumnWidth(i, Widths[i]);
    for (int column : RightAligned)
        List->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    FollowPalette(List, [](QWidget* W) {
        QPalette p = W->palette();
        p.setColor(QPalette::Base, ListBase());
        p.setColor(QPalette::AlternateBase, ListAlternateBase());
        W->setPalette(p);
    });
}
