// Sorting the inspector's agent and station lists by a clicked column.
#include "forms/inspectors/systeminspector.h"

#include "map/galaxy.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Returns 1, -1 or 0 instead of X - Y, which could overflow for values far apart.
int CompareNumbers(int X, int Y)
{
    return X > Y ? 1 : (X < Y ? -1 : 0);
}

// Columns are looked up by header caption, not index; -1 when no caption matches, as for the empty
// SortColumn before any click.
int ColumnOf(const QTreeWidget* List, const QString& Caption)
{
    const QTreeWidgetItem* header = List->headerItem();
    for (int i = 0; i < header->columnCount(); ++i)
        if (header->text(i) == Caption)
            return i;
    return -1;
}

} // namespace

// Example: sorted by "Name", a click on "Lvl" sets PrevColumn "Name" and sorts Lvl ascending; a
// second click on "Lvl" only flips to descending.
void TSorter::ColumnClick(const QString& Column)
{
    if (Column != SortColumn) {
        PrevColumn = SortColumn;
        SortColumn = Column;
        Ascending = true;
    } else {
        Ascending = !Ascending;
    }
}

int TSystemProps::AgentListCompare(const QTreeWidgetItem* Item1, const QTreeWidgetItem* Item2) const
{
    const QString& column = AgentSorter.SortColumn;
    int result = 0;
    // These two columns are compared by the numbers of the rows' agent records, not by cell text;
    // any other caption uses the matching column's text, and an unknown caption gives 0.
    if (column == QLatin1String("Lvl") || column == QLatin1String("Q.")) {
        const TAgent* a = RowRecord<TAgent>(Item1);
        const TAgent* b = RowRecord<TAgent>(Item2);
        result = column == QLatin1String("Lvl") ? CompareNumbers(a->Level, b->Level)
                                                : CompareNumbers(a->Quality, b->Quality);
    } else if (const int i = ColumnOf(AgentList, column); i >= 0) {
        result = CompareListTexts(Item1->text(i), Item2->text(i));
    }
    // Negating for descending keeps equal rows at 0, so they stay where they were.
    return AgentSorter.Ascending ? result : -result;
}

int TSystemProps::StationListCompare(const QTreeWidgetItem* Item1,
                                     const QTreeWidgetItem* Item2) const
{
    const int i = ColumnOf(StationList, StationSorter.SortColumn);
    const int result = i >= 0 ? CompareListTexts(Item1->text(i), Item2->text(i)) : 0;
    return StationSorter.Ascending ? result : -result;
}

void TSystemProps::AgentListColumnClick(int Column)
{
    AgentSorter.ColumnClick(AgentList->headerItem()->text(Column));
    SortList(AgentList, AgentSorter, &TSystemProps::AgentListCompare);
}

void TSystemProps::StationListColumnClick(int Column)
{
    StationSorter.ColumnClick(StationList->headerItem()->text(Column));
    SortList(StationList, StationSorter, &TSystemProps::StationListCompare);
}

void TSystemProps::SortList(QTreeWidget* List, const TSorter& Sorter,
                            int (TSystemProps::*Compare)(const QTreeWidgetItem*,
                                                         const QTreeWidgetItem*) const)
{
    // Filling is set so handlers that check it ignore the selection changes caused by taking rows
    // out and putting them back; the old value is restored, not false, so a call made during a
    // fill leaves it set.
    const bool filling = Filling;
    Filling = true;
    QTreeWidgetItem* selected = List->selectedItems().value(0);
    // Rows are sorted outside the widget and added back, so the order comes from the Compare
    // member rather than the widget's own sorting; only the first selected row is restored.
    QList<QTreeWidgetItem*> rows = List->invisibleRootItem()->takeChildren();
    // A stable sort keeps rows that compare equal in their previous order, so the column sorted
    // before acts as a secondary key.
    std::stable_sort(rows.begin(), rows.end(),
                     [this, Compare](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         return (this->*Compare)(a, b) < 0;
                     });
    List->addTopLevelItems(rows);
    if (selected) {
        List->setCurrentItem(selected);
        selected->setSelected(true);
    }
    // The header indicator is updated only when the sort caption is found in the header.
    const int column = ColumnOf(List, Sorter.SortColumn);
    if (column >= 0) {
        List->header()->setSortIndicatorShown(true);
        List->header()->setSortIndicator(column, Sorter.Ascending ? Qt::AscendingOrder
                                                                  : Qt::DescendingOrder);
    }
    Filling = filling;
}
