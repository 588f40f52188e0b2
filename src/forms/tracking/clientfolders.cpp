/*
 * Edits three tracker settings: the client folders it follows, which characters the map shows, and
 * how many days the scan looks back. The constructor builds the widgets and the two file pickers,
 * then SetHome searches the home folder for log folders and FormShow loads the tracker's and the
 * galaxy's current state. Every way of adding a folder (client program, folder picker, found list)
 * goes through AddFolder. AddFolder rejects blanks, duplicates ignoring case, and folders without
 * game logs. Tick changes in lbIgnore go to Galaxy at once. Apply copies everything into the
 * tracker only on OK and restarts its monitors.
 */
#include "forms/tracking/clientfolders.h"

#include "map/galaxy.h"
#include "tracking/charactertracker.h"
#include "tracking/logfolders.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

// Tracker and Galaxy are dereferenced without checks throughout, so both must be non-null.
TEVEPathForm::TEVEPathForm(TCharacterTracker* tracker, TGalaxy* galaxy, QWidget* parent)
    : QDialog(parent), Tracker(tracker), Galaxy(galaxy)
{
    setObjectName(QStringLiteral("EVEPathForm"));
    setWindowTitle(QStringLiteral("specify EVE client folders"));
    setSizeGripEnabled(false);

    pathList = new QListWidget(this);
    pathList->setObjectName(QStringLiteral("pathList"));
    BitBtn2 = new QPushButton(QStringLiteral("Add"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("add the folder of a game client program"));
    btnAddFolder = new QPushButton(QStringLiteral("Add Folder"), this);
    btnAddFolder->setObjectName(QStringLiteral("btnAddFolder"));
    btnAddFolder->setToolTip(
        QStringLiteral("add a game log folder, or a folder that holds logs/Gamelogs"));
    BitBtn3 = new QPushButton(QStringLiteral("Delete"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    lblFound = new QLabel(this);
    lblFound->setObjectName(QStringLiteral("lblFound"));
    lblFound->setWordWrap(true);
    lblFound->setTextFormat(Qt::PlainText); // it quotes folder names
    lblHelp = new QLabel(this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setWordWrap(true);
    lblHelp->setTextFormat(Qt::PlainText);
    lblHelp->setForegroundRole(QPalette::PlaceholderText);
    foundList = new QListWidget(this);
    foundList->setObjectName(QStringLiteral("foundList"));
    foundList->setToolTip(QStringLiteral("log folders found on this machine; double-click to add"));
    btnUseFound = new QPushButton(QStringLiteral("Add Found"), this);
    btnUseFound->setObjectName(QStringLiteral("btnUseFound"));
    btnUseFound->setToolTip(QStringLiteral("follow the logs of the chosen found folder"));
    lbIgnore = new QListWidget(this);
    lbIgnore->setObjectName(QStringLiteral("lbIgnore"));
    spinDays = new QSpinBox(this);
    spinDays->setObjectName(QStringLiteral("spinDays"));
    // Days from 0 to 3650; the value is passed to the tracker unchanged.
    spinDays->setRange(0, 3650);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* pathButtons = new QHBoxLayout;
    pathButtons->addWidget(BitBtn2);
    pathButtons->addWidget(btnAddFolder);
    pathButtons->addWidget(BitBtn3);
    pathButtons->addStretch();
    auto* days = new QHBoxLayout;
    days->addWidget(new QLabel(QStringLiteral("limit scan to last"), this));
    days->addWidget(spinDays);
    days->addWidget(new QLabel(QStringLiteral("days"), this));
    days->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Path(s) of EVE client(s)"), this));
    layout->addWidget(pathList);
    layout->addLayout(pathButtons);
    layout->addWidget(lblFound);
    layout->addWidget(lblHelp);
    auto* found = new QHBoxLayout;
    found->addWidget(foundList, 1);
    found->addWidget(btnUseFound, 0, Qt::AlignTop);
    layout->addWidget(new QLabel(QStringLiteral("Log folders found on this machine"), this));
    layout->addLayout(found);
    layout->addWidget(new QLabel(QStringLiteral("Show these characters"), this));
    layout->addWidget(lbIgnore);
    layout->addLayout(days);
    layout->addWidget(buttons);
    resize(520, 560);

    // The pickers open where the logs are on this machine, with every
    // folder found beside the file system's own places.
    auto picker = [this](const QString& Caption) {
        // Each chooser owns its dialog through unique_ptr, so it is destroyed when the chooser
        // returns; StartFolder and Found are read at that moment, so a later SetHome changes where
        // the pickers open.
        auto dialog = std::make_unique<QFileDialog>(this, Caption, StartFolder());
        QList<QUrl> places = dialog->sidebarUrls();
        for (const QString& folder : Found)
            places << QUrl::fromLocalFile(folder);
        dialog->setSidebarUrls(places);
        return dialog;
    };
    // Returns the chosen file path, or an empty string on cancel; value(0) also gives an empty
    // string when nothing was selected.
    ChooseClientFile = [this, picker] {
        const auto dialog = picker(QStringLiteral("EVE client"));
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters({QStringLiteral("EVE client (eve.exe exefile.exe)"),
                                QStringLiteral("applications (*.exe)"),
                                QStringLiteral("all files (*)")});
        return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    };
    ChooseFolder = [this, picker] {
        const auto dialog = picker(QStringLiteral("game log folder"));
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    };
    connect(BitBtn2, &QPushButton::clicked, this, &TEVEPathForm::BitBtn2Click);
    connect(btnAddFolder, &QPushButton::clicked, this, &TEVEPathForm::btnAddFolderClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TEVEPathForm::BitBtn3Click);
    connect(btnUseFound, &QPushButton::clicked, this, &TEVEPathForm::btnUseFoundClick);
    // A double-click first makes the row current, so the handler adds the double-clicked folder.
    connect(foundList, &QListWidget::itemDoubleClicked, this, &TEVEPathForm::btnUseFoundClick);
    // lblFound follows the selected client row.
    connect(pathList, &QListWidget::currentRowChanged, this, &TEVEPathForm::ShowWhereLogsAre);
    // itemChanged fires for programmatic setCheckState too; FormShow and ShowHidden block
    // lbIgnore's signals while they set ticks, so only the user's clicks reach Galaxy.
    connect(lbIgnore, &QListWidget::itemChanged, this, &TEVEPathForm::lbIgnoreClickCheck);
    // A character hidden or shown elsewhere (the tracker's hidden list).
    connect(Galaxy, &TGalaxy::CharactersChanged, this, &TEVEPathForm::ShowHidden);
    // Apply runs before accept, so the tracker holds the new settings by the time exec returns.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // SetHome needs lblHelp, foundList and btnUseFound, so it must run after they are created; it
    // may be called again later with another home.
    SetHome(QDir::homePath());
    FormShow();
}

void TEVEPathForm::SetHome(const QString& Home)
{
    HomeFolder = Home;
    // Found drives the start folder, the sidebar and the help text; foundList is filled separately
    // from FindLogFolders.
    Found = TCharacterTracker::FoundGamelogsFolders(Home);
    QString help = QStringLiteral(
        "A right folder holds the game's log files (Gamelogs): Documents/EVE/logs/Gamelogs, "
        "also inside a Wine or Proton prefix, or a client folder with logs/Gamelogs or "
        "capture/gamelogs below it.");
    if (!Found.isEmpty()) {
        QStringList shown;
        for (const QString& folder : Found)
            shown << QDir::toNativeSeparators(folder);
        help += QStringLiteral("\nFound on this machine: %1").arg(shown.join(QStringLiteral(", ")));
    }
    lblHelp->setText(help);
    foundList->clear();
    for (const TLogFolder& folder : FindLogFolders(Home)) {
        if (folder.Gamelogs.isEmpty())
            continue;
        auto* item = new QListWidgetItem(
            QStringLiteral("%1: %2").arg(folder.Kind, QDir::toNativeSeparators(folder.Path)),
            foundList);
        // The row shows the kind and the folder, but the stored data is its Gamelogs folder, which
        // is what btnUseFoundClick adds.
        item->setData(Qt::UserRole, folder.Gamelogs);
        item->setToolTip(QStringLiteral("game logs: %1\nchat logs: %2")
                             .arg(QDir::toNativeSeparators(folder.Gamelogs),
                                  folder.Chatlogs.isEmpty()
                                      ? QStringLiteral("none")
                                      : QDir::toNativeSeparators(folder.Chatlogs)));
    }
    // On an empty list there is no row 0, so nothing becomes current and Add Found is disabled.
    foundList->setCurrentRow(0);
    btnUseFound->setEnabled(foundList->count() > 0);
}

QString TEVEPathForm::StartFolder() const
{
    // Example: with Home "/home/a", no Found folders and no Documents/EVE but an existing
    // Documents, the loop climbs once and returns "/home/a/Documents". The loop stops at Home
    // itself, whose length is not greater; if even Home is missing, QDir::homePath() is used.
    if (!Found.isEmpty())
        return Found.first();
    QString folder = QDir(HomeFolder).filePath(QStringLiteral("Documents/EVE"));
    while (!QFileInfo(folder).isDir() && folder.size() > HomeFolder.size())
        folder = QFileInfo(folder).absolutePath();
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void TEVEPathForm::FormShow()
{
    pathList->clear();
    pathList->addItems(Tracker->ClientFolders);
    spinDays->setValue(Tracker->ScanLimitDays);
    // Setting ticks here must not count as user changes, which would hide or show characters.
    const QSignalBlocker block(lbIgnore);
    lbIgnore->clear();
    for (const auto& line : Galaxy->Universe().CharacterLocations()) {
        auto* item = new QListWidgetItem(line.Object->Name, lbIgnore);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Ticked means shown; unticked means the character is hidden.
        item->setCheckState(line.Object->Hidden ? Qt::Unchecked : Qt::Checked);
    }
    ShowWhereLogsAre();
}

bool TEVEPathForm::AddFolder(const QString& Folder)
{
    // A blank or whitespace-only answer is rejected without touching lblFound.
    if (Folder.trimmed().isEmpty())
        return false;
    // The folder is compared and stored in the form WithSeparator returns, and duplicates are
    // found ignoring letter case.
    const QString folder = TCharacterTracker::WithSeparator(Folder);
    for (int i = 0; i < pathList->count(); ++i)
        if (pathList->item(i)->text().compare(folder, Qt::CaseInsensitive) == 0)
            return false;
    // A Gamelogs folder of a client not played yet is empty, and right.
    const bool gamelogs = QFileInfo(folder.chopped(1))
                              .fileName()
                              .compare(QLatin1String("Gamelogs"), Qt::CaseInsensitive) == 0;
    // A folder whose last name, after dropping its final character, is Gamelogs is accepted even
    // when empty. Any other folder is accepted only if GamelogsFolder returns a folder for it.
    if (!gamelogs && TCharacterTracker::GamelogsFolder(folder).isEmpty()) {
        lblFound->setText(QStringLiteral("no game logs in %1: not added. Choose the Gamelogs "
                                         "folder, or a folder with logs/Gamelogs below it.")
                              .arg(QDir::toNativeSeparators(folder)));
        // On refusal the list stays as it was and lblFound keeps the reason.
        return false;
    }
    pathList->addItem(folder);
    // Making the new row current triggers ShowWhereLogsAre, which replaces any earlier message in
    // lblFound with where the logs are read from.
    pathList->setCurrentRow(pathList->count() - 1);
    return true;
}

void TEVEPathForm::BitBtn2Click()
{
    const QString file = ChooseClientFile ? ChooseClientFile() : QString();
    // The client program's own folder is added, not the file.
    if (!file.isEmpty())
        AddFolder(QFileInfo(file).absolutePath());
}

void TEVEPathForm::btnAddFolderClick()
{
    const QString folder = ChooseFolder ? ChooseFolder() : QString();
    if (!folder.isEmpty())
        AddFolder(folder);
}

void TEVEPathForm::BitBtn3Click()
{
    // With no current row this deletes nothing; the label is then refreshed for whichever row is
    // current afterwards, or cleared.
    delete pathList->currentItem();
    ShowWhereLogsAre();
}

void TEVEPathForm::btnUseFoundClick()
{
    if (const QListWidgetItem* item = foundList->currentItem())
        AddFolder(item->data(Qt::UserRole).toString());
}

void TEVEPathForm::lbIgnoreClickCheck(QListWidgetItem* Item)
{
    // Takes effect at once, even if the dialog is cancelled; the character's
    // next location event sets it again from the hidden list.
    if (Item)
        Galaxy->SetCharacterHidden(Galaxy->Universe().CharacterLocations().ByName(Item->text()),
                                   Item->checkState() != Qt::Checked);
}

// Runs on Galaxy's CharactersChanged. It updates only rows whose name still resolves, adds and
// removes no rows, and leaves unresolved rows with their tick.
void TEVEPathForm::ShowHidden()
{
    const QSignalBlocker block(lbIgnore);
    for (int i = 0; i < lbIgnore->count(); ++i)
        if (const TCharacterLocation* location =
                Galaxy->Universe().CharacterLocations().ByName(lbIgnore->item(i)->text()))
            lbIgnore->item(i)->setCheckState(location->Hidden ? Qt::Unchecked : Qt::Checked);
}

void TEVEPathForm::ShowWhereLogsAre()
{
    const QListWidgetItem* item = pathList->currentItem();
    if (!item) {
        lblFound->clear();
        return;
    }
    const QString logs = TCharacterTracker::GamelogsFolder(item->text());
    lblFound->setText(
        logs.isEmpty()
            ? QStringLiteral("no game logs found below this folder")
            : QStringLiteral("game logs are read from %1").arg(QDir::toNativeSeparators(logs)));
}

void TEVEPathForm::Apply()
{
    // Folders are copied in list order. IgnoredCharacters is rebuilt from Galaxy's Hidden flags,
    // not from lbIgnore, so characters hidden elsewhere are included. StartMonitors runs last, so
    // the monitors start with all three new settings.
    Tracker->ClientFolders.clear();
    for (int i = 0; i < pathList->count(); ++i)
        Tracker->ClientFolders << pathList->item(i)->text();
    Tracker->IgnoredCharacters.clear();
    for (const auto& line : Galaxy->Universe().CharacterLocations())
        if (line.Object->Hidden)
            Tracker->IgnoredCharacters << line.Object->Name;
    Tracker->ScanLimitDays = spinDays->value();
    Tracker->StartMonitors();
}
