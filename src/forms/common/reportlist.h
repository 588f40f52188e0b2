#pragma once
// Report lists whose rows carry a record and number keys, sorted by the
// last clicked column: the analysis windows share this.
#include <QString>
#include <QTreeWidget>

#include <functional>

// The sort state of one list: the caption of the last clicked column and
// the direction.  A new column sorts ascending, the same one again reverses.
struct TReportSort {
    QString SortColumn;
    bool SortAscending = true;
    void Click(const QString& Caption)
    {
        SortAscending = Caption == SortColumn ? !SortAscending : true;
        SortColumn = Caption;
    }
};

// Row data: the record in column 0's user role, number keys beside it.
inline constexpr int RowRecordRole = Qt::UserRole;
inline constexpr int RowKeyRole = Qt::UserRole + 1;
inline constexpr int RowKey2Role = Qt::UserRole + 2;

template <class T>
T* RowObject(const QTreeWidgetItem* Item)
{
    return Item ? static_cast<T*>(Item->data(0, RowRecordRole).value<void*>()) : nullptr;
}

inline void SetRowObject(QTreeWidgetItem* Item, void* Object)
{
    Item->setData(0, RowRecordRole, QVariant::fromValue(Object));
}

// Index of the column with Caption, -1 when none.
int ReportColumn(const QTreeWidget* List, const QString& Caption);

// Sorts the rows by Compare (row 1 against row 2, -1/0/1), negated when
// descending; equal rows keep their order.  The selection stays and the
// header shows the order.
void SortReportList(
    QTreeWidget* List, const TReportSort& Sort,
    const std::function<int(const QTreeWidgetItem*, const QTreeWidgetItem*)>& Compare);

// A report list as the analysis windows show it: whole rows, read-only,
// no tree decoration, pale background, headers that sort on click.
void SetUpReportList(QTreeWidget* List, const QStringList& Captions, const QList<int>& Widths,
                     const QList<int>& RightAligned);

// Widens each of Columns (by caption; absent ones are skipped) to show its
// caption and its texts whole, up to MaxWidth pixels; never narrows one.
void FitColumns(QTreeWidget* List, const QStringList& Columns, int MaxWidth = 360);
