/*
 * Builds one checkable QAction per row of MapOptionActions() and keeps those actions in step with
 * a TMapOptions object. Rows without a Group are on/off switches. Rows that share a Group name
 * join one exclusive QActionGroup, and each such row stands for one value of its option. After
 * Bind, a user's trigger writes the option through Triggered, and the options' Changed signal
 * rechecks every action through Show. AddToMenu and AddToToolBar place the same actions by their
 * MenuPlace or ToolPlace numbers, whose tens digit is the section.
 */
#include "forms/map/mapactions.h"

#include "forms/common/icons.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>

#include <algorithm>
#include <cstring>

namespace {

// A row with no group toggles its option between 0 and 1; a grouped row selects its own Value.
bool IsSwitch(const TMapOptionAction& Row)
{
    return Row.Group == nullptr;
}

int MenuPlace(const TMapOptionAction& Row)
{
    return Row.MenuPlace;
}

int ToolPlace(const TMapOptionAction& Row)
{
    return Row.ToolPlace;
}

} // namespace

TMapOptionActions::TMapOptionActions(QObject* Owner) : QObject(Owner)
{
    // Rows naming the same group string meet in this hash and share one QActionGroup, which Owner
    // owns.
    QHash<QString, QActionGroup*> groups;
    for (const TMapOptionAction& row : MapOptionActions()) {
        auto* a = new QAction(QString::fromUtf8(row.Caption), Owner);
        a->setObjectName(QString::fromLatin1(row.Action));
        a->setProperty("category", QString::fromLatin1(row.Category));
        a->setCheckable(true);
        const int initial = MapOptionInfo(row.Option).Default;
        // Example: an option with default 2 and rows of Value 1, 2 and 3 starts with only the
        // Value 2 row checked; a switch starts checked for any nonzero default.
        a->setChecked(IsSwitch(row) ? initial != 0 : initial == row.Value);
        if (*row.Hint) {
            a->setToolTip(QString::fromUtf8(row.Hint));
            a->setStatusTip(QString::fromUtf8(row.Hint));
        }
        a->setIcon(ActionIcon(a->objectName()));
        // A menu shows an icon in place of the check mark: the mark wins.
        a->setIconVisibleInMenu(false);
        if (row.Group) {
            QActionGroup*& group = groups[QString::fromLatin1(row.Group)];
            if (!group) {
                group = new QActionGroup(Owner);
                group->setObjectName(QString::fromLatin1(row.Group));
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
            }
            group->addAction(a);
        }
        All << a;
        ByName.insert(a->objectName(), a);
        Items << TBound{a, &row};
    }
    // triggered, not toggled: loading the settings changes checked states
    // without setting an option.
    for (const TBound& item : std::as_const(Items))
        connect(item.Action, &QAction::triggered, this,
                [this, item](bool Checked) { Triggered(item, Checked); });
}

void TMapOptionActions::Triggered(const TBound& Item, bool Checked)
{
    // Before Bind, or after binding null, a trigger only changes the checked state.
    if (Bound)
        Bound->Set(Item.Row->Option, IsSwitch(*Item.Row) ? int(Checked) : Item.Row->Value);
}

void TMapOptionActions::Bind(TMapOptions* Options)
{
    // Only connections from the old options to this object are dropped, so the Changed handler of
    // an earlier binding stops calling Show.
    if (Bound)
        disconnect(Bound, nullptr, this, nullptr);
    Bound = Options;
    if (!Options)
        return;
    // Here the actions win over the options' own values. Unchecked grouped rows are skipped, so
    // each group writes only its checked row's value, and a group with no checked row leaves its
    // option untouched.
    for (const TBound& item : std::as_const(Items)) {
        if (IsSwitch(*item.Row))
            Options->Set(item.Row->Option, item.Action->isChecked());
        else if (item.Action->isChecked())
            Options->Set(item.Row->Option, item.Row->Value);
    }
    connect(Options, &TMapOptions::Changed, this, [this] { Show(*Bound); });
}

void TMapOptionActions::Show(const TMapOptions& Options)
{
    for (const TBound& item : std::as_const(Items)) {
        const int value = Options.Value(item.Row->Option);
        item.Action->setChecked(IsSwitch(*item.Row) ? value != 0 : value == item.Row->Value);
    }
}

void TMapOptionActions::AddPlaced(QWidget* Target, int (*Place)(const TMapOptionAction&), int First,
                                  int Last, const char* Menu) const
{
    QList<TBound> placed;
    for (const TBound& item : Items) {
        const int place = Place(*item.Row);
        // The section is place / 10. With First 1 and Last 9, a place of 23 falls in section 2 and
        // is kept; a place of 0 marks a row absent from this target.
        if (place / 10 < First || place / 10 > Last || place == 0)
            continue;
        // When a Menu name is given, rows whose Menu is null or different are left out; the tool
        // bar passes null and so keeps rows of every menu.
        if (Menu && (!item.Row->Menu || std::strcmp(item.Row->Menu, Menu) != 0))
            continue;
        placed << item;
    }
    // The sort is stable, so rows with equal places keep their table order.
    std::stable_sort(placed.begin(), placed.end(), [Place](const TBound& a, const TBound& b) {
        return Place(*a.Row) < Place(*b.Row);
    });
    int section = -1;
    for (const TBound& item : placed) {
        const int s = Place(*item.Row) / 10;
        // Example: places 12, 15 and 23 give 12, 15, a separator, then 23; no separator goes
        // before the first item.
        if (section >= 0 && s != section) {
            if (auto* menu = qobject_cast<QMenu*>(Target))
                menu->addSeparator();
            else if (auto* bar = qobject_cast<QToolBar*>(Target))
                bar->addSeparator();
        }
        section = s;
        Target->addAction(item.Action);
    }
}

void TMapOptionActions::AddToMenu(QMenu* Target, const char* Menu) const
{
    AddPlaced(Target, &MenuPlace, 1, 9, Menu);
}

void TMapOptionActions::AddToToolBar(QToolBar* Target, int FirstSection, int LastSection) const
{
    AddPlaced(Target, &ToolPlace, FirstSection, LastSection, nullptr);
}
