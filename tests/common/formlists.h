#pragma once
// Stand-ins and readers shared by the widget tests: a route planner that
// records what it is asked, and the texts of a report list's column.
#include "forms/map/mapform.h"
#include "map/galaxy.h"

#include <QStringList>
#include <QTreeWidget>

class TRecordingPlanner : public TRoutePlannerPort {
public:
    void SetStart(TSystem* s) override { Calls << "start " + s->Name; }
    void SetFinish(TSystem* s) override { Calls << "finish " + s->Name; }
    void AddWaypoint(TSystem* s) override { Calls << "waypoint " + s->Name; }
    void ExcludeSystem(TSystem* s) override { Calls << "exclude " + s->Name; }
    void RemoveExclusion(TSystem* s) override { Calls << "include " + s->Name; }
    void ExcludeRegion(TRegion* r) override { Calls << "exclude region " + r->Name; }
    QStringList Calls;
};

// The texts of Column, top to bottom.
inline QStringList ColumnTexts(const QTreeWidget* List, int Column)
{
    QStringList texts;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        texts << List->topLevelItem(i)->text(Column);
    return texts;
}

// The texts of Column that do not fit its width (shown cut short).
inline QStringList CutTexts(const QTreeWidget* List, int Column)
{
    QStringList cut;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        if (List->sizeHintForIndex(List->model()->index(i, Column)).width() >
            List->columnWidth(Column))
            cut << List->topLevelItem(i)->text(Column);
    return cut;
}
