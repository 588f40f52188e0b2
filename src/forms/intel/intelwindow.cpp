/*
 * Lists the reports of the galaxy's intel board in a table, with the board's last entry in the
 * first row. The whole table is rebuilt whenever the board's reports or options change or the
 * galaxy's characters change. Every item stores its entry's index in the board under Qt::UserRole.
 * UpdateAges uses that index to re-time the age column every five seconds without a rebuild, and
 * RowActivated uses it to emit ShowSystemRequested for the entry's first system. The age timer
 * runs only while the form is shown.
 */
#include "forms/intel/intelwindow.h"

#include "map/galaxy.h"
#include "model/characterlocations.h"
#include "model/intelboard.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The order must match the header labels in the constructor and the texts array in Refresh.
enum TColumn { AgeColumn, TimeColumn, ReporterColumn, SystemsColumn, JumpsColumn, TextColumn };
// How far the jumps column looks from each character.
constexpr int JumpsShown = 15;

// Values are truncated, never rounded: 0.5 gives "30 s", 90.7 gives "90 min", 150 gives "2 h".
// Minutes run up to "119 min" before hours take over.
QString AgeText(double Minutes)
{
    if (Minutes < 1)
        return QStringLiteral("%1 s").arg(int(Minutes * 60));
    if (Minutes < 120)
        return QStringLiteral("%1 min").arg(int(Minutes));
    return QStringLiteral("%1 h").arg(int(Minutes / 60));
}

} // namespace

TIntelForm::TIntelForm(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("IntelForm"));
    setWindowTitle(QStringLiteral("Intel"));
    ReportList = new QTableWidget(0, 6, this);
    ReportList->setObjectName(QStringLiteral("ReportList"));
    ReportList->setHorizontalHeaderLabels({QStringLiteral("age"), QStringLiteral("time"),
                                           QStringLiteral("reporter"), QStringLiteral("systems"),
                                           QStringLiteral("jumps"), QStringLiteral("text")});
    ReportList->verticalHeader()->hide();
    ReportList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ReportList->setSelectionMode(QAbstractItemView::SingleSelection);
    ReportList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ReportList->setWordWrap(false);
    ReportList->horizontalHeader()->setStretchLastSection(true);
    // Rows are one line of text plus 4 pixels.
    ReportList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("Summary"));
    // Plain text, so a channel name is never read as markup.
    Summary->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ReportList);
    layout->addWidget(Summary);
    AgeClock = new QTimer(this);
    // Every 5000 ms, but only while shown: showEvent starts the timer and hideEvent stops it.
    AgeClock->setInterval(5000);
    connect(AgeClock, &QTimer::timeout, this, &TIntelForm::UpdateAges);
    // A double-click and activation by keyboard both lead to RowActivated. The column is ignored
    // because the index is always read from column 0.
    connect(ReportList, &QTableWidget::cellDoubleClicked, this,
            [this](int Row, int) { RowActivated(Row); });
    connect(ReportList, &QTableWidget::cellActivated, this,
            [this](int Row, int) { RowActivated(Row); });
    resize(720, 320);
    // With no galaxy yet, this leaves an empty table and "no universe loaded".
    Refresh();
}

void TIntelForm::SetGalaxy(TGalaxy* NewGalaxy)
{
    // Every connection from the old board to this form is dropped, so that board's changes no
    // longer rebuild the table.
    if (Galaxy)
        disconnect(&Galaxy->Intel(), nullptr, this, nullptr);
    Galaxy = NewGalaxy;
    if (Galaxy) {
        connect(&Galaxy->Intel(), &TIntelBoard::ReportsChanged, this, &TIntelForm::Refresh);
        connect(&Galaxy->Intel(), &TIntelBoard::OptionsChanged, this, &TIntelForm::Refresh);
        connect(Galaxy, &TGalaxy::CharactersChanged, this, &TIntelForm::Refresh);
    }
    Refresh();
}

void TIntelForm::Refresh()
{
    // Setting the row count to 0 deletes the old items before the new ones are made.
    ReportList->setRowCount(0);
    if (!Galaxy) {
        Summary->setText(QStringLiteral("no universe loaded"));
        return;
    }
    const TIntelBoard& board = Galaxy->Intel();
    const auto& entries = board.Entries();
    ReportList->setRowCount(int(entries.size()));
    QList<const TCharacterLocation*> characters;
    // Only characters with a system that are not hidden get a place in the jumps column.
    for (const auto& line : Galaxy->Universe().CharacterLocations())
        if (line.Object->System && !line.Object->Hidden)
            characters << line.Object;
    int row = 0;
    // The walk runs from the end of the board, so row 0 holds the last entry. The stored index is
    // size - 1 - row: with 10 entries, row 0 stores 9 and row 9 stores 0.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it, ++row) {
        const TIntelEntry& entry = *it;
        QStringList jumps;
        for (const TCharacterLocation* c : characters) {
            // A negative result means none of the entry's systems lies within JumpsShown jumps,
            // and the character is left out of that row.
            const int n = JumpsToNearest(c->System, entry.Systems, JumpsShown);
            if (n >= 0)
                jumps << QStringLiteral("%1: %2").arg(c->Name).arg(n);
        }
        const QString texts[] = {
            AgeText(board.AgeMinutes(entry)),
            entry.Report.Time.toString(QStringLiteral("HH:mm:ss")),
            entry.Report.Reporter,
            entry.Report.Systems.join(QStringLiteral(", ")) +
                (entry.Report.Clear ? QStringLiteral(" (clear)") : QString()),
            jumps.join(QStringLiteral(", ")),
            entry.Report.Text,
        };
        for (int column = 0; column < 6; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setData(Qt::UserRole, int(entries.size()) - 1 - row); // index in the board
            // A row that raised an alert is bold white on dark red. A clear report naming systems
            // is drawn in the clear ring colour, darkened so it reads on a light background.
            if (entry.Alerted) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setBackground(QColor(150, 30, 30));
                item->setForeground(Qt::white);
            } else if (entry.Report.Clear && !entry.Systems.isEmpty()) {
                item->setForeground(ToQColor(board.Options().ClearColor).darker(130));
            }
            ReportList->setItem(row, column, item);
        }
    }
    // The columns are sized to their content first. The age column then gets at least the width of
    // "120 min", because ages grow between rebuilds and UpdateAges does not resize.
    ReportList->resizeColumnsToContents();
    // Room for the longest age, which grows while the list stands.
    ReportList->setColumnWidth(
        AgeColumn, qMax(ReportList->columnWidth(AgeColumn),
                        fontMetrics().horizontalAdvance(QStringLiteral("120 min")) + 12));
    // The count is all entries on the board, followed by the channels they were read from.
    Summary->setText(board.Options().Channels.isEmpty()
                         ? QStringLiteral("no intel channels chosen: Settings > Intel")
                         : QStringLiteral("%1 reports from %2")
                               .arg(entries.size())
                               .arg(board.Options().Channels.join(QStringLiteral(", "))));
}

// Changes only the age texts. Each row's stored index is checked against the board's current size,
// so a missing item or a stale index is skipped rather than read out of range.
void TIntelForm::UpdateAges()
{
    if (!Galaxy)
        return;
    const auto& entries = Galaxy->Intel().Entries();
    for (int row = 0; row < ReportList->rowCount(); ++row) {
        QTableWidgetItem* item = ReportList->item(row, AgeColumn);
        const int index = item ? item->data(Qt::UserRole).toInt() : -1;
        if (index >= 0 && size_t(index) < entries.size())
            item->setText(AgeText(Galaxy->Intel().AgeMinutes(entries[size_t(index)])));
    }
}

// A row whose entry names no system emits nothing, and neither does a row that is missing or a
// form with no galaxy.
void TIntelForm::RowActivated(int Row)
{
    const QTableWidgetItem* item = ReportList->item(Row, 0);
    if (!Galaxy || !item)
        return;
    const auto& entries = Galaxy->Intel().Entries();
    const int index = item->data(Qt::UserRole).toInt();
    if (index >= 0 && size_t(index) < entries.size() && !entries[size_t(index)].Systems.isEmpty())
        Q_EMIT ShowSystemRequested(entries[size_t(index)].Systems.first());
}

void TIntelForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // The ages are brought up to date at once, because the timer did not run while the form was
    // hidden.
    UpdateAges();
    AgeClock->start();
}

void TIntelForm::hideEvent(QHideEvent* Event)
{
    AgeClock->stop();
    QWidget::hideEvent(Event);
}
