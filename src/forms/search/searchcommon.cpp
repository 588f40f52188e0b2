/*
 * Shared helpers for the search windows. Criterion boxes hold record pointers as void* item data
 * with "any" at index 0; CriterionRecord reads them back and ChooseRecord finds them. The
 * "relative to" box uses index 0 for "n/a", 1 for "selected system" and 2 onward for character
 * locations, and CloseToSystem, PlaceSystem and ShowCloseToName read it through those indices.
 * TReferencePlace keeps pointers to the boxes that BindReferencePlace hands it, so binding must
 * come before its other members are used. TSearchGuard restores the list and the cursor when it
 * goes out of scope, and FollowUniverseLoads moves load hand-overs from one model to another.
 */
#include "forms/search/searchcommon.h"

#include "forms/settings/theme.h"
#include "map/galaxy.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

// Both Base and Button are set, since edit fields and drop-downs paint from different roles.
// Inactive colours come from the application palette, not the control's own, so an earlier
// highlight is fully undone.
void PaintCriterion(QWidget* Control, bool Active)
{
    // Only the box itself: a drop-down's list and a check list's items keep
    // the window's colours.
    QPalette p = Control->palette();
    const QPalette normal = QGuiApplication::palette();
    const QColor colour = Active ? CriterionColor() : normal.color(QPalette::Base);
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, Active ? CriterionColor() : normal.color(QPalette::Button));
    Control->setPalette(p);
    Control->setAutoFillBackground(Active);
    Control->setProperty("criterionActive", Active);
}

// stable_sort keeps equal texts in their given order. Signals are blocked so that refilling does
// not fire index-change handlers, which means callers must repaint any highlight themselves.
void FillCriterionBox(QComboBox* Box, QList<QPair<QString, void*>> Items)
{
    std::stable_sort(Items.begin(), Items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const QSignalBlocker quiet(Box);
    Box->clear();
    Box->addItem(QStringLiteral("any"));
    for (const auto& [text, record] : Items)
        Box->addItem(text, QVariant::fromValue(record));
    Box->setCurrentIndex(0);
}

// Starts at 1 to skip "any" and compares pointers only. When nothing matches, the current choice
// is left unchanged.
bool ChooseRecord(QComboBox* Box, const void* Record)
{
    for (int i = 1; i < Box->count(); ++i) {
        if (Box->itemData(i).value<void*>() == Record) {
            Box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

QComboBox* NewOperatorBox(QWidget* Parent, const char* Name)
{
    auto* box = new QComboBox(Parent);
    box->setObjectName(QLatin1String(Name));
    box->addItems({QStringLiteral("any"), QStringLiteral("equals"), QStringLiteral("greater than"),
                   QStringLiteral("less than")});
    return box;
}

// The index mapping follows NewOperatorBox's item order; -1 (an empty box) and any other index
// give Any.
TCompareOp OperatorOf(const QComboBox* Box)
{
    switch (Box->currentIndex()) {
    case 1: return TCompareOp::Equals;
    case 2: return TCompareOp::Greater;
    case 3: return TCompareOp::Less;
    default: return TCompareOp::Any;
    }
}

QComboBox* NewSecurityBox(QWidget* Parent, const char* Name)
{
    auto* box = new QComboBox(Parent);
    box->setObjectName(QLatin1String(Name));
    // Counts tenths from 10 down to 0, giving eleven items "1.0" down to "0.0"; for example 7 /
    // 10.0 is formatted as "0.7".
    for (int tenths = 10; tenths >= 0; --tenths)
        box->addItem(QString::number(tenths / 10.0, 'f', 1));
    return box;
}

// Signals are blocked, so resetting to item 0 does not update the name label; callers refresh it
// themselves.
void FillCloseTo(QComboBox* Box, const TGalaxy* Galaxy)
{
    const QSignalBlocker quiet(Box);
    Box->clear();
    Box->addItem(QStringLiteral("n/a"));
    Box->addItem(QStringLiteral("selected system"));
    if (Galaxy)
        for (const auto& line : Galaxy->Universe().CharacterLocations())
            Box->addItem(line.Object->Name, QVariant::fromValue(static_cast<void*>(line.Object)));
    Box->setCurrentIndex(0);
}

// Disconnects every connection from Old to Window, not just these two. Window is the context
// object, so the new connections end when Window is destroyed.
void FollowUniverseLoads(QObject* Window, TGalaxy* Old, TGalaxy* New,
                         const std::function<void()>& Drop, const std::function<void()>& Refill)
{
    if (Old == New)
        return;
    if (Old)
        QObject::disconnect(Old, nullptr, Window, nullptr);
    if (!New)
        return;
    QObject::connect(New, &TGalaxy::LoadStarted, Window, Drop);
    QObject::connect(New, &TGalaxy::LoadCompleted, Window, Refill);
}

// For example, index -1 or 0 gives null, index 1 gives Selected (which may itself be null), and
// index 2 or above gives that character's System, or null while it is unknown.
TSystem* CloseToSystem(const QComboBox* Box, TSystem* Selected)
{
    const int index = Box->currentIndex();
    if (index <= 0)
        return nullptr;
    if (index == 1)
        return Selected;
    const auto* location = static_cast<TCharacterLocation*>(Box->currentData().value<void*>());
    return location ? location->System : nullptr;
}

// Differs from CloseToSystem only for "n/a", where it falls back to the selected system.
TSystem* PlaceSystem(const QComboBox* Box, TSystem* Selected)
{
    if (Box->currentIndex() <= 0)
        return Selected;
    return CloseToSystem(Box, Selected);
}

// "n/a" leaves the label empty.
void ShowCloseToName(QLabel* Label, const QComboBox* Box, TSystem* Selected)
{
    const int index = Box->currentIndex();
    QString text;
    if (const TSystem* s = CloseToSystem(Box, Selected))
        text = s->Name;
    else if (index == 1)
        text = QStringLiteral("(no system selected on the map)");
    else if (index > 1)
        text = QStringLiteral("(location unknown)");
    Label->setText(text);
}

// The list is cleared here, so a search always starts from empty; List must outlive the guard.
TSearchGuard::TSearchGuard(QTreeWidget* List, std::function<void()> Done)
    : List(List), Done(std::move(Done))
{
    List->setUpdatesEnabled(false);
    List->clear();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

// Updates and the cursor are restored before Done runs, so Done sees the list and cursor back to
// normal.
TSearchGuard::~TSearchGuard()
{
    List->setUpdatesEnabled(true);
    QGuiApplication::restoreOverrideCursor();
    if (Done)
        Done();
}

TSearchBar NewSearchBar(QWidget* Parent)
{
    TSearchBar bar;
    bar.And = new QRadioButton(QStringLiteral("AND"), Parent);
    bar.And->setObjectName(QStringLiteral("rbAND"));
    bar.And->setChecked(true);
    bar.Or = new QRadioButton(QStringLiteral("OR"), Parent);
    bar.Or->setObjectName(QStringLiteral("rbOR"));
    bar.CloseTo = new QComboBox(Parent);
    bar.CloseTo->setObjectName(QStringLiteral("cbCloseTo"));
    bar.CloseTo->setMinimumWidth(160);
    bar.CloseToName = new QLabel(Parent);
    bar.CloseToName->setObjectName(QStringLiteral("lbCloseTo"));
    bar.CloseToName->setTextFormat(Qt::PlainText);
    bar.Search = new QPushButton(QStringLiteral("Search"), Parent);
    bar.Search->setObjectName(QStringLiteral("btnSearch"));
    bar.Search->setDefault(true);
    bar.Reset = new QPushButton(QStringLiteral("Reset"), Parent);
    bar.Reset->setObjectName(QStringLiteral("btnReset"));
    bar.Layout = new QHBoxLayout;
    bar.Layout->addWidget(bar.And);
    bar.Layout->addWidget(bar.Or);
    bar.Layout->addSpacing(16);
    bar.Layout->addWidget(new QLabel(QStringLiteral("relative to"), Parent));
    bar.Layout->addWidget(bar.CloseTo);
    bar.Layout->addWidget(bar.CloseToName);
    bar.Layout->addStretch(1);
    bar.Layout->addWidget(bar.Search);
    bar.Layout->addWidget(bar.Reset);
    auto arrow = [Parent](const QString& Place) {
        auto* button = new QToolButton(Parent);
        button->setObjectName(QStringLiteral("btn") + Place + QStringLiteral("Here"));
        button->setText(QStringLiteral("<"));
        button->setToolTip(
            QStringLiteral("the %1 of the \"relative to\" system (of the selected system "
                           "while that is n/a)")
                .arg(Place));
        return button;
    };
    bar.RegionHere = arrow(QStringLiteral("region"));
    bar.ConstHere = arrow(QStringLiteral("constellation"));
    return bar;
}

// For example, "a\r\nb" becomes "a b".
QString OneLine(QString Text)
{
    Text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Text.remove(QLatin1Char('\r'));
    return Text;
}

QLabel* NewStatusPanel(QWidget* Parent)
{
    auto* panel = new QLabel(QStringLiteral("no results"), Parent);
    panel->setObjectName(QStringLiteral("resultPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

// Until this runs, the box pointers are null, so ReferenceSystem and ShowReferenceName must not be
// called before it. The lambdas capture this, and Context owns the connections.
void TReferencePlace::BindReferencePlace(QObject* Context, const TSearchBar& Bar, QComboBox* Region,
                                         QComboBox* Constellation)
{
    CloseToBox = Bar.CloseTo;
    CloseToName = Bar.CloseToName;
    RegionBox = Region;
    ConstellationBox = Constellation;
    QObject::connect(CloseToBox, &QComboBox::currentIndexChanged, Context,
                     [this] { ShowReferenceName(); });
    QObject::connect(Bar.RegionHere, &QToolButton::clicked, Context,
                     [this] { ChooseReferencePlace(true); });
    QObject::connect(Bar.ConstHere, &QToolButton::clicked, Context,
                     [this] { ChooseReferencePlace(false); });
}

TSystem* TReferencePlace::ReferenceSystem() const
{
    return CloseToSystem(CloseToBox, SelectedSystem);
}

void TReferencePlace::SetSelectedSystem(TSystem* System)
{
    SelectedSystem = System;
    ShowReferenceName();
}

void TReferencePlace::ShowReferenceName()
{
    ShowCloseToName(CloseToName, CloseToBox, SelectedSystem);
}

// Does nothing without a system, and ChooseRecord leaves the box unchanged when no item carries
// the region or constellation.
void TReferencePlace::ChooseReferencePlace(bool Region)
{
    const TSystem* s = PlaceSystem(CloseToBox, SelectedSystem);
    if (!s)
        return;
    if (Region)
        ChooseRecord(RegionBox, s->Region);
    else
        ChooseRecord(ConstellationBox, s->Constellation);
}
