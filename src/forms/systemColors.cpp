/*
 * Shows the named colours of Galaxy's colour set in a two-column list and lets the user change or
 * reset them. FormShow refills the names each time the dialog is shown. TColorCellDelegate paints
 * each Color cell by looking up its row's name at paint time, so the cells hold no colour data. A
 * double-click runs the picker and stores the chosen colour; Default resets every colour after the
 * user confirms. Both paths end in ColorsChanged, which saves the colours, applies them to the map
 * and repaints the list.
 */
#include "forms/systemColors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "forms/mydialog.h"
#include "library/errors.h"
#include "map/uGalaxy.h"
#include "model/colors.h"

namespace {

// Paints the "Color" cell in the colour of its row's key.
class TColorCellDelegate : public QStyledItemDelegate {
public:
    // Galaxy is passed in as a getter, not a pointer, so each paint sees the form's current
    // Galaxy.
    TColorCellDelegate(std::function<TGalaxy*()> Galaxy, QObject* Parent)
        : QStyledItemDelegate(Parent), Galaxy(std::move(Galaxy))
    {}
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override
    {
        TGalaxy* galaxy = Galaxy();
        // Name cells, and any state without a galaxy or colour set, fall back to normal painting;
        // Color cells otherwise hold empty text.
        if (Index.column() != 1 || !galaxy || !galaxy->Colors) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        // The key comes from column 0 of the same row, so a changed colour shows after a viewport
        // repaint without the items being touched.
        const QString key = Index.siblingAtColumn(0).data().toString();
        Painter->fillRect(Option.rect, ToQColor(galaxy->Colors->GetColor(key)));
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
    setFixedSize(300, 400);

    ColorList = new QTreeWidget(this);
    ColorList->setObjectName("ColorList");
    ColorList->setColumnCount(2);
    ColorList->setHeaderLabels({"Name", "Color"});
    ColorList->setRootIsDecorated(false);
    ColorList->setSelectionMode(QAbstractItemView::SingleSelection);
    ColorList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ColorList->setColumnWidth(0, 150);
    ColorList->header()->setStretchLastSection(true);
    // The delegate is owned by ColorList and reads Galaxy through the form.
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

    // The default picker; ColorListDblClick does nothing while PickColor is empty.
    PickColor = ColorDialogPicker(this);
}

void TSystemColorForm::showEvent(QShowEvent* Event)
{
    // Refilled before the base show handling, so the list is current each time the dialog opens.
    FormShow();
    QDialog::showEvent(Event);
}

void TSystemColorForm::FormShow()
{
    ColorList->clear();
    if (!Galaxy || !Galaxy->Colors)
        return;
    for (const QString& key : Galaxy->Colors->ColorNames())
        new QTreeWidgetItem(ColorList, {key, QString()});
}

void TSystemColorForm::ColorListDblClick()
{
    QTreeWidgetItem* row = ColorList->currentItem();
    // Acts only on a current row that is also selected.
    if (!row || !row->isSelected() || !Galaxy || !Galaxy->Colors || !PickColor)
        return;
    const QString key = row->text(0);
    // The picker starts from the stored colour; an empty answer means cancel and leaves the colour
    // unchanged.
    const std::optional<QColor> chosen = PickColor(ToQColor(Galaxy->Colors->GetColor(key)));
    if (!chosen)
        return;
    Galaxy->Colors->SetColor(key, FromQColor(*chosen));
    ColorsChanged();
}

void TSystemColorForm::btnDefaultClick()
{
    if (!Galaxy || !Galaxy->Colors)
        return;
    // Anything but Yes, including closing the question box, keeps the colours as they are.
    if (AskDialog("do you want to revert to the default colors?", dbYes | dbNo) !=
        TDialogResult::Yes)
        return;
    Galaxy->Colors->ResetToDefaults();
    ColorsChanged();
}

void TSystemColorForm::ColorsChanged()
{
    // The map takes the new colours even when the file cannot be written;
    // the user is told the change will not survive a restart.
    try {
        // Only ECorvaneError is caught here; the message gets the error text appended.
        Galaxy->Colors->SaveColors();
    } catch (const ECorvaneError& e) {
        const QString text =
            QString("unable to save the colors: %1").arg(QString::fromStdString(e.what()));
        Galaxy->ReportError(text);
    }
    // Applied after the save attempt, whether it succeeded or not.
    Galaxy->ApplyColors();
    ColorList->viewport()->update();
}
