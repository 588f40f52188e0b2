/*
 * Shows the galaxy's map colour table as a two-column list: a caption from the colour name, and a
 * swatch that TColorCellDelegate paints from the live table. The list is rebuilt each time the
 * dialog is shown. Double-clicking a row asks PickColor for a new colour, and the Default button
 * resets the whole table after asking the user. Both paths end in ColorsChanged, which saves the
 * table, applies it to the map and repaints the swatches. The delegate reads the galaxy through a
 * lambda, so a later SetGalaxy also reaches the painting.
 */
#include "forms/settings/colorswindow.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "forms/common/messagedialog.h"
#include "library/errors.h"
#include "map/galaxy.h"
#include "model/colors.h"

namespace {

// What each colour of the table is for, as the list shows it; a key the
// table gained elsewhere shows as it is.
QString ColorCaption(const QString& Key)
{
    // The names are compared without regard to case, so a key like "route" in the file still gets
    // its caption, while an unknown key is shown unchanged.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("Galaxy"), QStringLiteral("Map background")},
        {QStringLiteral("Route"), QStringLiteral("Route")},
        {QStringLiteral("RouteName"), QStringLiteral("Names on the route")},
        {QStringLiteral("System"), QStringLiteral("Systems")},
        {QStringLiteral("RegionJump"), QStringLiteral("Jumps between regions")},
        {QStringLiteral("ConstJump"), QStringLiteral("Jumps between constellations")},
        {QStringLiteral("SysJump"), QStringLiteral("Jumps in a constellation")},
        {QStringLiteral("Legend1"), QStringLiteral("Route figures: captions")},
        {QStringLiteral("Legend2"), QStringLiteral("Route figures: values")},
        {QStringLiteral("Block"), QStringLiteral("Blocked systems")},
        {QStringLiteral("Avoid"), QStringLiteral("Avoided systems")},
        {QStringLiteral("MouseOver"), QStringLiteral("System under the mouse")},
        {QStringLiteral("Character"), QStringLiteral("Characters")},
        {QStringLiteral("CharacterText"), QStringLiteral("Character names")},
    };
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        if (it.key().compare(Key, Qt::CaseInsensitive) == 0)
            return it.value();
    return Key;
}

// Paints the "Color" cell in the colour of its row's key.
class TColorCellDelegate : public QStyledItemDelegate {
public:
    TColorCellDelegate(std::function<TGalaxy*()> Galaxy, QObject* Parent)
        : QStyledItemDelegate(Parent), Galaxy(std::move(Galaxy))
    {}
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override
    {
        TGalaxy* galaxy = Galaxy();
        // Only the "Color" column gets a swatch. Without a galaxy, it is painted as a plain empty
        // cell.
        if (Index.column() != 1 || !galaxy) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        // Selection and background as any cell, then a framed swatch: a
        // white colour stays visible on a white list, black on a dark one.
        QStyledItemDelegate::paint(Painter, Option, Index);
        // The colour's key is stored on the row's Name cell, not on the colour cell itself.
        const QString key =
            Index.siblingAtColumn(0).data(TSystemColorForm::ColorKeyRole).toString();
        // The swatch is inset so the row's selection highlight still shows around it.
        const QRect swatch = Option.rect.adjusted(3, 2, -4, -3);
        Painter->save();
        Painter->fillRect(swatch, ToQColor(galaxy->Universe().Palette().Colors().GetColor(key)));
        Painter->setPen(Option.palette.color(QPalette::Text));
        Painter->drawRect(swatch);
        Painter->restore();
    }

private:
    std::function<TGalaxy*()> Galaxy;
};

} // namespace

TSystemColorForm::TSystemColorForm(TGalaxy* GalaxyModel, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      Galaxy(GalaxyModel)
{
    setObjectName("SystemColorForm");
    setWindowTitle("System colors");
    setFixedSize(340, 400);

    ColorList = new QTreeWidget(this);
    ColorList->setObjectName("ColorList");
    ColorList->setColumnCount(2);
    ColorList->setHeaderLabels({"Name", "Color"});
    ColorList->setRootIsDecorated(false);
    ColorList->setSelectionMode(QAbstractItemView::SingleSelection);
    ColorList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ColorList->setColumnWidth(0, 190);
    ColorList->header()->setStretchLastSection(true);
    // The lambda reads Galaxy at paint time, so SetGalaxy takes effect without creating a new
    // delegate.
    ColorList->setItemDelegate(new TColorCellDelegate([this] { return Galaxy; }, ColorList));
    connect(ColorList, &QTreeWidget::itemDoubleClicked, this, [this] { ColorListDblClick(); });

    Label1 = new QLabel("double click name to change", this);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    btnDefault = new QPushButton("Default", this);
    btnDefault->setObjectName("btnDefault");
    connect(btnDefault, &QPushButton::clicked, this, &TSystemColorForm::btnDefaultClick);
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ColorList);
    layout->addWidget(Label1);
    layout->addLayout(buttons);

    // This is set last, and tests may overwrite it after construction.
    PickColor = ColorDialogPicker(this);
}

void TSystemColorForm::showEvent(QShowEvent* Event)
{
    // The list is rebuilt before the dialog appears, so it shows the colour names as they are at
    // that moment.
    FormShow();
    QDialog::showEvent(Event);
}

void TSystemColorForm::FormShow()
{
    ColorList->clear();
    if (!Galaxy)
        return;
    for (const QString& key : Galaxy->Universe().Palette().Colors().ColorNames()) {
        auto* row = new QTreeWidgetItem(ColorList, {ColorCaption(key), QString()});
        row->setData(0, ColorKeyRole, key);
        row->setToolTip(0, key); // the name in colors.cfg
    }
}

void TSystemColorForm::ColorListDblClick()
{
    QTreeWidgetItem* row = ColorList->currentItem();
    // The current item must also be selected, so a double-click without a selection does nothing.
    // A null picker does nothing either.
    if (!row || !row->isSelected() || !Galaxy || !PickColor)
        return;
    const QString key = row->data(0, ColorKeyRole).toString();
    const std::optional<QColor> chosen =
        PickColor(ToQColor(Galaxy->Universe().Palette().Colors().GetColor(key)));
    // Cancelling the picker leaves the table and the map unchanged.
    if (!chosen)
        return;
    Galaxy->Universe().Palette().Colors().SetColor(key, FromQColor(*chosen));
    ColorsChanged();
}

void TSystemColorForm::btnDefaultClick()
{
    if (!Galaxy)
        return;
    if (AskDialog("do you want to revert to the default colors?", dbYes | dbNo) !=
        TDialogResult::Yes)
        return;
    Galaxy->Universe().Palette().Colors().ResetToDefaults();
    ColorsChanged();
}

// Both callers return when Galaxy is null, so it is always set here.
void TSystemColorForm::ColorsChanged()
{
    // The map takes the new colours even when the file cannot be written;
    // the user is told the change will not survive a restart.
    try {
        Galaxy->Universe().Palette().Colors().SaveColors();
    } catch (const ECorvaneError& e) {
        const QString text =
            QString("unable to save the colors: %1").arg(QString::fromStdString(e.what()));
        Galaxy->ReportError(text);
    }
    Galaxy->ApplyColors();
    // The swatches are painted from the table, not stored in the items, so a repaint is enough to
    // show the new colours.
    ColorList->viewport()->update();
}
