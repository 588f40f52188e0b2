#pragma once
// The actions of the map options: one per row of MapOptionActions(), made
// once, shared by the menus and the tool bar.  Once bound to a galaxy's
// options, triggering an action sets its option, and every change of an
// option (from any window) shows in the actions' checked states.
#include "map/mapoptions.h"

#include <QHash>
#include <QList>
#include <QObject>

class QAction;
class QActionGroup;
class QMenu;
class QToolBar;

class TMapOptionActions : public QObject {
    Q_OBJECT
public:
    // The actions are children of Owner (the window whose short cuts they are).
    explicit TMapOptionActions(QObject* Owner);

    // Null when Name is not an option action.
    QAction* Action(const QString& Name) const { return ByName.value(Name, nullptr); }
    const QList<QAction*>& Actions() const { return All; }

    // Appends the actions placed in Menu ("Map", "Route"), a separator
    // between sections.
    void AddToMenu(QMenu* Target, const char* Menu) const;
    // Appends the tool bar actions of Sections (tens of ToolPlace), a
    // separator between sections.
    void AddToToolBar(QToolBar* Target, int FirstSection, int LastSection) const;

    // Sets Options from the checked states, then follows and sets them.
    // Null unbinds.
    void Bind(TMapOptions* Options);
    // The checked states of Options' values.
    void Show(const TMapOptions& Options);

private:
    struct TBound {
        QAction* Action;
        const TMapOptionAction* Row;
    };
    void Triggered(const TBound& Item, bool Checked);
    void AddPlaced(QWidget* Target, int (*Place)(const TMapOptionAction&), int First, int Last,
                   const char* Menu) const;

    QList<QAction*> All;
    QList<TBound> Items;
    QHash<QString, QAction*> ByName;
    TMapOptions* Bound = nullptr;
};
