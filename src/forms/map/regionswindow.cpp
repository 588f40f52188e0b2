/*
 * Shows a tool window that lists every region of the bound galaxy by name, with a check box for
 * its visibility. Check box changes and the Hide All, Show All and Invert buttons all go through
 * TGalaxy::ShowRegions. The galaxy's RegionsShown signal comes back through ShowVisibility, and
 * the Filling flag keeps those programmatic check changes from being read back as clicks. Pressing
 * a selected row highlights its region on the map until the mouse moves or is released. A double
 * click or "change color" opens a colour picker and stores the choice through the galaxy, and a
 * right click offers region exclusion when a listener exists.
 */
#include "forms/map/regionswindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "db/userstore.h"
#include "forms/settings/theme.h"
#include "library/errors.h"
#include "map/galaxy.h"

namespace {

// The list's own background ($00FFF7EC as a map colour).
// Rows are filled with the region's colour (when "use colors" is on) or the
// list background; a selected row keeps the selection colours.
class TRegionRowDelegate : public QStyledItemDelegate {
public:
    TRegionRowDelegate(TShowRegionForm* Form, QObject* Parent)
        : QStyledItemDelegate(Parent), Form(Form)
    {}

protected:
    // This runs for every row paint, so toggling cbUseColors needs only a viewport repaint, as
    // cbUseColorsClick does.
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        const TRegion* region = Form->RowRegion(Index.row());
        const bool useColors = Form->Controls().cbUseColors->isChecked() && region;
        Option->backgroundBrush = QBrush(useColors ? ToQColor(region->Color) : ListBase());
        if (useColors) {
            // Names stay readable on dark region colours.
            const QColor c = ToQColor(region->Color);
            // Example: a region colour of lightness 60 gets white text, and one of 200 gets black.
            Option->palette.setColor(QPalette::Text, c.lightness() < 110 ? Qt::white : Qt::black);
        }
    }

private:
    TShowRegionForm* Form;
};

// Clears Busy however the colour change ends.
struct TBusyGuard {
    bool& Flag;
    // Sets the flag on construction and clears it on every return path of the enclosing function.
    explicit TBusyGuard(bool& f) : Flag(f) { Flag = true; }
    ~TBusyGuard() { Flag = false; }
};

} // namespace

TCheckListbox::TCheckListbox(QWidget* Parent) : QListWidget(Parent)
{
    FollowPalette(this, [](QWidget* W) {
        QPalette p = W->palette();
        p.setColor(QPalette::Base, ListBase());
        W->setPalette(p);
    });
    setUniformItemSizes(true);
}

void TCheckListbox::mousePressEvent(QMouseEvent* Event)
{
    // The base handler runs first, so the current item and selection already reflect this press
    // when MousePressed is emitted.
    QListWidget::mousePressEvent(Event);
    Q_EMIT MousePressed();
}

void TCheckListbox::mouseMoveEvent(QMouseEvent* Event)
{
    QListWidget::mouseMoveEvent(Event);
    Q_EMIT MouseMoved();
}

void TCheckListbox::mouseReleaseEvent(QMouseEvent* Event)
{
    QListWidget::mouseReleaseEvent(Event);
    Q_EMIT MouseReleased();
}

TShowRegionForm::TShowRegionForm(TGalaxy* GalaxyModel, QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName("ShowRegionForm");
    setProperty("tag", 1);
    setWindowTitle("Hide / Show regions");
    resize(202, 380);

    auto button = [this](const char* Name, const QString& Caption,
                         void (TShowRegionForm::*Click)()) {
        auto* b = new QPushButton(Caption, this);
        b->setObjectName(Name);
        connect(b, &QPushButton::clicked, this, Click);
        return b;
    };
    BitBtn1 = button("BitBtn1", "Hide All", &TShowRegionForm::BitBtn1Click);
    BitBtn2 = button("BitBtn2", "Show All", &TShowRegionForm::BitBtn2Click);
    BitBtn3 = button("BitBtn3", "Invert", &TShowRegionForm::BitBtn3Click);
    BitBtn4 = button("BitBtn4", "change color", &TShowRegionForm::BitBtn4Click);
    cbUseColors = new QCheckBox("use colors", this);
    cbUseColors->setObjectName("cbUseColors");
    connect(cbUseColors, &QCheckBox::clicked, this, &TShowRegionForm::cbUseColorsClick);

    regionList = new TCheckListbox(this);
    regionList->setObjectName("regionList");
    regionList->setItemDelegate(new TRegionRowDelegate(this, regionList));
    connect(regionList, &TCheckListbox::MousePressed, this, &TShowRegionForm::regionListMouseDown);
    connect(regionList, &TCheckListbox::MouseMoved, this, &TShowRegionForm::regionListMouseMove);
    connect(regionList, &TCheckListbox::MouseReleased, this, &TShowRegionForm::regionListMouseUp);
    regionList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(regionList, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        QListWidgetItem* item = regionList->itemAt(At);
        TRegion* region = item ? RowRegion(regionList->row(item)) : nullptr;
        // With no region under the cursor, or nothing connected to the signal, no menu is shown at
        // all.
        if (!region ||
            !isSignalConnected(QMetaMethod::fromSignal(&TShowRegionForm::ExcludeRegionRequested)))
            return;
        QMenu menu(this);
        // The action emits the signal with the row's region; exec blocks until the menu closes.
        menu.addAction(QStringLiteral("exclude %1 from routes...").arg(region->Name), this,
                       [this, region] { Q_EMIT ExcludeRegionRequested(region); });
        menu.exec(regionList->viewport()->mapToGlobal(At));
    });
    connect(regionList, &QListWidget::itemChanged, this, [this] {
        // Filling is set while the list is built or refreshed from the galaxy, so only check
        // changes made by the user call ShowRegions.
        if (!Filling)
            regionListClickCheck();
    });
    connect(regionList, &QListWidget::itemDoubleClicked, this,
            &TShowRegionForm::regionListDblClick);

    auto* strip = new QGridLayout;
    strip->setSpacing(2);
    strip->addWidget(BitBtn1, 0, 0);
    strip->addWidget(BitBtn2, 0, 1);
    strip->addWidget(BitBtn3, 0, 2);
    strip->addWidget(cbUseColors, 1, 0, 1, 2);
    strip->addWidget(BitBtn4, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(strip);
    layout->addWidget(regionList);

    PickColor = ColorDialogPicker(this);
    SetGalaxy(GalaxyModel);
}

TRegion* TShowRegionForm::RowRegion(int Row) const
{
    const QListWidgetItem* item = regionList->item(Row);
    // Each item holds a raw TRegion pointer as a void* in Qt::UserRole, set in FillRegionList; a
    // row out of range gives null.
    return item ? static_cast<TRegion*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TShowRegionForm::SetGalaxy(TGalaxy* Source)
{
    if (Galaxy)
        disconnect(Galaxy, nullptr, this, nullptr);
    Galaxy = Source;
    if (Galaxy) {
        // RegionsShown refreshes the check boxes in place; only FillRegionList rebuilds the list.
        connect(Galaxy, &TGalaxy::RegionsShown, this, &TShowRegionForm::ShowVisibility);
        // The colour swatches of the rows.
        connect(Galaxy, &TGalaxy::RegionChanged, regionList->viewport(),
                qOverload<>(&QWidget::update));
    }
}

void TShowRegionForm::ShowVisibility()
{
    // Without Filling, each setCheckState would emit itemChanged and call regionListClickCheck,
    // writing the same states back row by row.
    Filling = true;
    for (int i = 0; i < regionList->count(); ++i)
        if (const TRegion* region = RowRegion(i))
            regionList->item(i)->setCheckState(region->Visible ? Qt::Checked : Qt::Unchecked);
    Filling = false;
}

void TShowRegionForm::FillRegionList()
{
    Filling = true;
    regionList->clear();
    // The old items are gone, so any pressed region taken from them is forgotten.
    PressedRegion = nullptr;
    if (Galaxy) {
        std::vector<TRegion*> regions;
        for (const auto& line : Galaxy->Universe().Regions)
            regions.push_back(line.Object);
        // The sort is stable and ignores case: "alpha" sorts before "Beta", and equal names keep
        // the universe's order.
        std::stable_sort(regions.begin(), regions.end(), [](const TRegion* a, const TRegion* b) {
            return QString::compare(a->Name, b->Name, Qt::CaseInsensitive) < 0;
        });
        // Rows are at least 13 pixels high even with a small font.
        const int rowHeight = std::max(13, regionList->fontMetrics().height());
        for (TRegion* region : regions) {
            auto* item = new QListWidgetItem(region->Name, regionList);
            item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(region)));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(region->Visible ? Qt::Checked : Qt::Unchecked);
            item->setSizeHint(QSize(0, rowHeight));
        }
    }
    Filling = false;
}

void TShowRegionForm::regionListClickCheck()
{
    if (!Galaxy)
        return;
    QHash<const TRegion*, bool> checked;
    for (int i = 0; i < regionList->count(); ++i)
        if (const TRegion* region = RowRegion(i))
            checked.insert(region, regionList->item(i)->checkState() == Qt::Checked);
    // Regions without a row keep their current Visible value as the default.
    Galaxy->ShowRegions([&](const TRegion* r) { return checked.value(r, r->Visible); });
}

void TShowRegionForm::SetAllVisible(bool Flag)
{
    if (Galaxy)
        Galaxy->ShowRegions([Flag](const TRegion*) { return Flag; });
}

void TShowRegionForm::InvertVisible()
{
    if (Galaxy)
        Galaxy->ShowRegions([](const TRegion* r) { return !r->Visible; });
}

void TShowRegionForm::BitBtn1Click()
{
    SetAllVisible(false);
}

void TShowRegionForm::BitBtn2Click()
{
    SetAllVisible(true);
}

void TShowRegionForm::BitBtn3Click()
{
    InvertVisible();
}

void TShowRegionForm::BitBtn4Click()
{
    ChangeRegionColor();
}

void TShowRegionForm::regionListDblClick()
{
    ChangeRegionColor();
}

void TShowRegionForm::cbUseColorsClick()
{
    regionList->viewport()->update();
}

void TShowRegionForm::regionListMouseDown()
{
    QListWidgetItem* item = regionList->currentItem();
    // Presses are ignored while a colour change runs, and only a selected current row starts a
    // highlight.
    if (Busy || !item || !item->isSelected())
        return;
    PressedRegion = RowRegion(regionList->row(item));
    if (PressedRegion && Galaxy)
        Galaxy->SetRegionHighlighted(PressedRegion, true);
}

void TShowRegionForm::regionListMouseMove()
{
    if (!Galaxy)
        return;
    // Any movement over the list clears the highlight of every listed region, not only the pressed
    // one.
    for (int i = 0; i < regionList->count(); ++i)
        if (TRegion* region = RowRegion(i))
            Galaxy->SetRegionHighlighted(region, false);
}

void TShowRegionForm::regionListMouseUp()
{
    if (PressedRegion && Galaxy)
        Galaxy->SetRegionHighlighted(PressedRegion, false);
}

void TShowRegionForm::ChangeRegionColor()
{
    TBusyGuard busy(Busy);
    if (!Galaxy)
        return;
    if (PressedRegion)
        Galaxy->SetRegionHighlighted(PressedRegion, false);
    QListWidgetItem* item = regionList->currentItem();
    // A missing picker, or no selected current row, ends the change here.
    if (!item || !item->isSelected() || !PickColor)
        return;
    TRegion* region = RowRegion(regionList->row(item));
    if (!region)
        return;
    Galaxy->SetRegionHighlighted(region, false);
    const std::optional<QColor> chosen = PickColor(ToQColor(region->Color));
    // When the picker gives no colour, the region keeps its colour and nothing is stored.
    if (!chosen)
        return;
    QString error;
    // The map keeps the colour for this run; only the file could not take it.
    if (!Galaxy->SetRegionColor(region, FromQColor(*chosen), &error))
        Galaxy->ReportError(QString("unable to save the color of %1: %2").arg(region->Name, error));
}
