/*
 * Builds the "Implant Management" window, which shows the galaxy's implant offers, that is, which
 * corporation gives out which implant type. There are two views: a tree under one "implants" root
 * with a node per corporation and its offers below it, and a two-column list of offers that sorts
 * by header clicks. Every item stores a pointer to its corporation or offer in its data, written
 * by Carry and read by Carried, so SelectedCorporation and SelectedOffer work from whichever view
 * is shown. One button opens the report dialog for the selected corporation; the other, after a
 * Yes, opens a removal report (kind 3) for the selected offer in the browser.
 */
#include "forms/online/implants.h"

#include "forms/common/messagedialog.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/online/implantreport.h"
#include "forms/online/online.h"
#include "library/functions.h"
#include "map/galaxy.h"
#include "net/weblinks.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A tree node or list row carries a corporation or an offer.
constexpr int CorporationRole = Qt::UserRole;
// The two roles are distinct, so reading a node under the role it does not carry gives null.
// Corporation nodes carry CorporationRole; offer rows and offer nodes carry OfferRole.
constexpr int OfferRole = Qt::UserRole + 1;

// Returns the pointer stored in column 0 under Role, cast to T. A null item, or a role with no
// data (an invalid QVariant converts to a null pointer), gives null. The caller must pick the T
// that matches the role.
template <class T>
const T* Carried(const QTreeWidgetItem* Item, int Role)
{
    return Item ? static_cast<const T*>(Item->data(0, Role).value<const void*>()) : nullptr;
}

// Stores the pointer without taking ownership, so the object must outlive the item.
void Carry(QTreeWidgetItem* Item, int Role, const void* Object)
{
    Item->setData(0, Role, QVariant::fromValue(Object));
}

// Plain text keeps names and messages from being read as markup; Bold is used for the heading
// paragraph.
QLabel* Paragraph(const QString& Text, QWidget* Parent, bool Bold = false)
{
    auto* label = new QLabel(Text, Parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (Bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

} // namespace

TimplantUpdateForm::TimplantUpdateForm(const TWebSettings& Web, TreportImplantForm* Report,
                                       QWidget* Parent)
    : QDialog(Parent), Web(Web), ReportForm(Report)
{
    setObjectName(QStringLiteral("implantUpdateForm"));
    setWindowTitle(QStringLiteral("Implant Management"));
    setModal(true);
    setMinimumWidth(640);
    resize(660, 560);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("Panel1"));
    header->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // A QFrame paints its background only with auto-fill on; here it uses the palette's Base
    // colour.
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Base);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->addWidget(Paragraph(QStringLiteral("In order to keep the implant database as "
                                                     "up-to-date as possible, we need your help!"),
                                      header, true));
    headerLayout->addWidget(Paragraph(
        QStringLiteral("If you know of an implant that is given out by a corporation, which is not "
                       "yet in the list below, please inform us by submitting this at our Implant "
                       "Management page."),
        header));
    headerLayout->addWidget(Paragraph(
        QStringLiteral("By doing this, you will help others, but will also ultimately help "
                       "yourself! With the data we gather, new updates of the implant database "
                       "will be made available, which you then will be able to import into the "
                       "Corvane again."),
        header));
    layout->addWidget(header);

    // FormShow shows this label only when there is no galaxy or no offer with both a corporation
    // and an implant type.
    lblNoOffers = Paragraph(
        QStringLiteral("No implant offers are known yet: choose the corporation whose agent gave "
                       "you an implant and report it."),
        this, true);
    lblNoOffers->setObjectName(QStringLiteral("lblNoOffers"));
    lblNoOffers->hide();
    layout->addWidget(lblNoOffers);

    auto* views = new QHBoxLayout;
    // Makes a checkable tool button that calls SpeedButtonClick; the exclusive group below keeps
    // exactly one of the pair checked.
    auto toolButton = [this](const char* Name, const QString& Hint, QStyle::StandardPixmap Icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(Name));
        b->setToolTip(Hint);
        b->setStatusTip(Hint);
        b->setIcon(style()->standardIcon(Icon));
        b->setCheckable(true);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, &TimplantUpdateForm::SpeedButtonClick);
        return b;
    };
    SpeedButton1 = toolButton("SpeedButton1", QStringLiteral("show implants as list"),
                              QStyle::SP_FileDialogDetailedView);
    SpeedButton2 = toolButton("SpeedButton2", QStringLiteral("show implants as tree"),
                              QStyle::SP_FileDialogListView);
    auto* pair = new QButtonGroup(this);
    pair->setExclusive(true);
    pair->addButton(SpeedButton1);
    pair->addButton(SpeedButton2);
    // The tree is the view shown at first, so the list is hidden further down to match.
    SpeedButton2->setChecked(true);
    views->addWidget(SpeedButton1);
    views->addWidget(SpeedButton2);
    views->addStretch(1);
    layout->addLayout(views);

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHeaderHidden(true);
    layout->addWidget(tree, 1);

    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("list"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Corporation"), QStringLiteral("Implant")});
    list->setColumnWidth(0, 300);
    list->setColumnWidth(1, 300);
    // Header clicks go to listColumnClick, which sorts by hand through SortList; the widget's own
    // sorting is never turned on.
    list->header()->setSectionsClickable(true);
    connect(list->header(), &QHeaderView::sectionClicked, this,
            &TimplantUpdateForm::listColumnClick);
    list->hide();
    layout->addWidget(list, 1);

    auto* buttons = new QHBoxLayout;
    BitBtn2 = new QPushButton(QStringLiteral("This corporation gave me an implant"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("I doubt it that they give out these"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    connect(BitBtn2, &QPushButton::clicked, this, &TimplantUpdateForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TimplantUpdateForm::BitBtn3Click);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TimplantUpdateForm::showEvent(QShowEvent* Event)
{
    FormShow();
    QDialog::showEvent(Event);
}

void TimplantUpdateForm::FormShow()
{
    // Both views are rebuilt from scratch on each showing, and the sort state is reset because the
    // new rows arrive in universe order.
    tree->clear();
    list->clear();
    SortColumn = -1;
    list->header()->setSortIndicatorShown(false);
    // The root node is always created, even without a galaxy.
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("implants")});
    if (!Galaxy) {
        lblNoOffers->show();
        return;
    }
    // A corporation gets no node when it is named "unknown" or when its ID already has a node, so
    // the first corporation with a given ID wins.
    QHash<int32_t, QTreeWidgetItem*> nodes; // by corporation ID, below the root
    for (const auto& line : Galaxy->Universe().Corporations) {
        const TCorporation* corporation = line.Object;
        if (corporation->Name == QLatin1String("unknown") ||
            nodes.contains(corporation->CorporationID))
            continue;
        auto* node = new QTreeWidgetItem(root, {corporation->Name});
        Carry(node, CorporationRole, corporation);
        nodes.insert(corporation->CorporationID, node);
    }
    int offers = 0;
    QList<QTreeWidgetItem*> rows;
    for (const auto& line : Galaxy->Universe().Implants) {
        const TImplant* offer = line.Object;
        // Offers with no corporation or no implant type are skipped and not counted.
        if (!offer->Corporation || !offer->ImplantType)
            continue;
        ++offers;
        // Each offer appears twice. As a list row it is built without a parent and added to the
        // list in a single call at the end. As a tree node it goes under its corporation's node
        // or, when that corporation has no node (named "unknown", for example), at the top level
        // beside the root.
        auto* row = new QTreeWidgetItem({offer->Corporation->Name, offer->ImplantType->Name});
        Carry(row, OfferRole, offer);
        rows << row;
        QTreeWidgetItem* parent = nodes.value(offer->Corporation->CorporationID);
        auto* node = parent ? new QTreeWidgetItem(parent, {offer->ImplantType->Name})
                            : new QTreeWidgetItem(tree, {offer->ImplantType->Name});
        Carry(node, OfferRole, offer);
    }
    list->addTopLevelItems(rows);
    root->setExpanded(true);
    // When there are corporations but no offers, the tree shows only corporations and this label
    // explains why.
    lblNoOffers->setVisible(offers == 0);
}

void TimplantUpdateForm::SpeedButtonClick()
{
    // A checked SpeedButton1 means list view; because the group is exclusive, exactly one view is
    // visible.
    const bool asList = SpeedButton1->isChecked();
    list->setVisible(asList);
    tree->setVisible(!asList);
}

void TimplantUpdateForm::listColumnClick(int Column)
{
    // Clicking the same column flips the order, and a new column starts ascending. For example,
    // clicking 0 sorts ascending, clicking 0 again sorts descending, and clicking 1 sorts column 1
    // ascending.
    SortDescending = Column == SortColumn ? !SortDescending : false;
    SortColumn = Column;
    SortList();
}

void TimplantUpdateForm::SortList()
{
    // takeChildren detaches the rows so they can be sorted as a plain list and put back. The
    // stable sort keeps equal texts in their previous order, and a negative CompareListTexts
    // result places a before b when ascending.
    QList<QTreeWidgetItem*> rows = list->invisibleRootItem()->takeChildren();
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         const int c = CompareListTexts(a->text(SortColumn), b->text(SortColumn));
                         return SortDescending ? c > 0 : c < 0;
                     });
    list->addTopLevelItems(rows);
    // The indicator appears only after the first sort; FormShow hides it again.
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(SortColumn,
                                     SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

const TCorporation* TimplantUpdateForm::SelectedCorporation() const
{
    // The list holds only offer rows, so the corporation comes from the row's offer. In the tree,
    // a corporation node gives itself, an offer node gives its corporation, and the root gives
    // null.
    if (SpeedButton1->isChecked()) {
        const TImplant* offer = Carried<TImplant>(list->currentItem(), OfferRole);
        return offer ? offer->Corporation : nullptr;
    }
    const QTreeWidgetItem* node = tree->currentItem();
    if (const auto* corporation = Carried<TCorporation>(node, CorporationRole))
        return corporation;
    const TImplant* offer = Carried<TImplant>(node, OfferRole);
    return offer ? offer->Corporation : nullptr;
}

const TImplant* TimplantUpdateForm::SelectedOffer() const
{
    // The root and corporation nodes carry no offer, so with one of them selected this returns
    // null and BitBtn3 does nothing.
    return Carried<TImplant>(SpeedButton1->isChecked() ? list->currentItem() : tree->currentItem(),
                             OfferRole);
}

void TimplantUpdateForm::BitBtn2Click()
{
    const TCorporation* corporation = SelectedCorporation();
    // The report dialog runs modally for the chosen corporation; nothing happens without a
    // selection or without a report dialog.
    if (!corporation || !ReportForm)
        return;
    ReportForm->SetCorporation(corporation);
    ReportForm->exec();
}

void TimplantUpdateForm::BitBtn3Click()
{
    const TImplant* offer = SelectedOffer();
    if (!offer || !offer->Corporation || !offer->ImplantType)
        return;
    if (AskDialog(QStringLiteral("Do you want to advise to have this implant removed from the "
                                 "database?")) != TDialogResult::Yes)
        return;
    TImplantReport report;
    // Kind 3 is the removal advice, alongside kinds 1 and 2 from the report dialog; it reuses the
    // same address builder.
    report.Type = 3;
    report.CorporationID = offer->Corporation->CorporationID;
    report.ImplantID = offer->ImplantType->ImplantID;
    report.Check = MachineID();
    OpenWebPage(ImplantReportURL(Web.MakerSite, report), QStringLiteral("implant reports"));
}
