#pragma once
// "specify EVE client folders": the game client folders to follow, the
// characters to show on the map, and how far back the first scan looks.
#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class TCharacterTracker;
class TGalaxy;

// The controls of TEVEPathForm, for the window itself, its tests and the
// main window's key map; read through TEVEPathForm::Controls().
struct TEVEPathFormControls {
    QListWidget* pathList;
    QPushButton* BitBtn2; // "Add"
    QPushButton* btnAddFolder;
    QPushButton* BitBtn3; // "Delete"
    QListWidget* lbIgnore;
    QSpinBox* spinDays;
    QLabel* lblFound;
    QLabel* lblHelp;          // what a right folder holds, and the folders found
    QListWidget* foundList;   // the log folders found on this machine
    QPushButton* btnUseFound; // adds the chosen found folder
};

class TEVEPathForm : public QDialog, private TEVEPathFormControls {
    Q_OBJECT
public:
    const TEVEPathFormControls& Controls() const { return *this; }
    TEVEPathForm(TCharacterTracker* Tracker, TGalaxy* Galaxy, QWidget* Parent = nullptr);

    // Fills the lists from the tracker and the character list.
    void FormShow();
    // Adds the folder of a chosen client program, or a folder itself;
    // false when the list already holds it (letter case ignored) or when no
    // game logs are found there (lblFound says what a right folder holds).
    bool AddFolder(const QString& Folder);
    // Where the pickers open: the game log folders found below Home, else
    // the nearest existing folder on the way to Home/Documents/EVE.
    void SetHome(const QString& Home);
    QStringList FoundFolders() const { return Found; }
    QString StartFolder() const;
    // What OK does: the tracker takes the folders, hidden characters and
    // days, and restarts its monitors.
    void Apply();

    // The pickers, replaceable for tests; an empty answer adds nothing.
    std::function<QString()> ChooseClientFile;
    std::function<QString()> ChooseFolder;

    void BitBtn2Click();
    void btnAddFolderClick();
    void BitBtn3Click();
    // Adds the found folder of foundList's current row.
    void btnUseFoundClick();

private:
    void lbIgnoreClickCheck(QListWidgetItem* Item);
    // Ticks the characters the map shows.
    void ShowHidden();
    void ShowWhereLogsAre();
    TCharacterTracker* Tracker;
    TGalaxy* Galaxy;
    QString HomeFolder;
    QStringList Found;
};
