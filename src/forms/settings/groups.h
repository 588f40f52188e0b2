#pragma once
// "Manage groups": creates, renames, recolours and deletes the user's system
// groups or station groups in custom.db.  Every change is stored at once
// (one transaction each; a deletion takes the memberships with it) and the
// list is read back; the model sees the changes when the window closes.
// A name that is empty or taken, or a write custom.db refuses, is reported
// and changes nothing.  Main thread only.
#include "forms/settings/colorpicker.h"
#include "library/colortypes.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TUserStore;

// Asks for a group's name.  OK stays disabled, with the reason beside it,
// while Problem finds fault with the text (empty, blank, taken).
// The controls of TGroupNameDialog, for the window itself, its tests and the
// main window's key map; read through TGroupNameDialog::Controls().
struct TGroupNameDialogControls {
    QLineEdit* edName;
    QLabel* lblHint;
    QDialogButtonBox* Buttons;
};

class TGroupNameDialog : public QDialog, private TGroupNameDialogControls {
    Q_OBJECT
public:
    const TGroupNameDialogControls& Controls() const { return *this; }
    TGroupNameDialog(const QString& Title, const QString& Prompt, const QString& Initial,
                     std::function<QString(const QString& Name)> Problem,
                     QWidget* Parent = nullptr);
    QString Name() const;

private:
    void Check();
    std::function<QString(const QString&)> Problem;
};

// One row of the list.
struct TObj {
    int Kind = 0; // 0 system group, 1 station group
    QString Name;
    int32_t ID = -1; // -1 while not stored
    TColor Color = 0;
};

// The controls of TmanageGroupsForm, for the window itself, its tests and the
// main window's key map; read through TmanageGroupsForm::Controls().
struct TmanageGroupsFormControls {
    QTreeWidget* list;
    QPushButton *BitBtn2, *BitBtn3, *btnSetColor, *BitBtn4, *btnClose;
};

class TmanageGroupsForm : public QDialog, private TmanageGroupsFormControls {
    Q_OBJECT
public:
    const TmanageGroupsFormControls& Controls() const { return *this; }
    explicit TmanageGroupsForm(QWidget* Parent = nullptr);

    // The store the groups live in (not owned).
    void SetStore(TUserStore* Store) { UserStore = Store; }
    // How the window asks; tests replace them.  AskName refuses a name
    // while Problem finds fault with it.
    using TNameProblem = std::function<QString(const QString& Name)>;
    std::function<std::optional<QString>(const QString& Title, const QString& Prompt,
                                         const QString& Initial, const TNameProblem& Problem)>
        AskName;
    TColorPicker AskColor;
    std::function<bool(const QString& Question)> Confirm;

    void LoadSystemGroups();
    void LoadStationGroups();
    // Stores Row (a new group when its ID is -1); false after telling the
    // user why not.
    bool SaveGroup(TObj& Row);
    bool DeleteGroup(const TObj& Row);
    // Whether anything was stored since the window was filled.
    bool Changed() const { return FChanged; }

    void BitBtn2Click(); // New
    void BitBtn3Click(); // Edit
    void btnSetColorClick();
    void BitBtn4Click(); // Delete

private:
    std::vector<std::unique_ptr<TObj>> Rows; // one per list row, in order
    int Mode = 0;                            // the kind shown
    void Reload();
    TObj* SelectedRow() const;
    // Asks for the name of the group ID (-1 for a new one); empty when
    // cancelled or refused (the user is told why).
    std::optional<QString> AskGroupName(const QString& Title, int32_t ID, const QString& Initial);
    QString NameProblem(int32_t ID, const QString& Name);
    void Fail(const std::exception& Error);
    TUserStore* UserStore = nullptr;
    bool FChanged = false;
};
