#pragma once
// The message dialog with an optional web link, and its shortcuts.
//
// ShowMessageDialog builds a TDialogForm, runs it modally and returns the
// button pressed.  The modal run can be replaced (SetDialogRunner) so that
// code which asks questions can be exercised without a blocking window.
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QFrame;

// The Buttons bit set of the message dialog.
enum TDialogButtons : int { dbYes = 1, dbNo = 2, dbOK = 4 };

// The button that closed the dialog; Cancel when it was closed otherwise.
enum class TDialogResult { OK, Yes, No, Cancel };

// The controls of TDialogForm, for the window itself, its tests and the
// main window's key map; read through TDialogForm::Controls().
struct TDialogFormControls {
    QFrame* Panel1;
    QLabel* Image1;
    QLabel* hdrlabel;
    QLabel* linkLabel;
    QPushButton* btnYes;
    QPushButton* btnOK;
    QPushButton* btnNo;
};

class TDialogForm : public QDialog, private TDialogFormControls {
    Q_OBJECT
public:
    const TDialogFormControls& Controls() const { return *this; }
    explicit TDialogForm(QWidget* Parent = nullptr);

    // Fills the dialog as ShowMessageDialog does, without running it:
    // the link label is shown only for a non-empty Link and reads
    // LinkCaption, or Link itself when there is no caption.
    void Prepare(const QString& Text, int Buttons, const QString& Link, bool StayOnTop,
                 const QString& LinkCaption);

    // Shows the warning sign instead of the information sign: for a failure
    // the user has to act on (something not saved).
    void SetWarning();
    bool IsWarning() const { return Warning; }

    // The button pressed so far (Cancel until one is).
    TDialogResult Result() const { return Pressed; }
    // The kept link address.
    const QString& LinkAddress() const { return Link; }

    void btnYesClick();
    void btnOKClick();
    void btnNoClick();
    // Opens the kept address (http/https only) in the browser.
    void linkLabelClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void Press(TDialogResult Button);
    void FitText();
    QString Link;
    TDialogResult Pressed = TDialogResult::Cancel;
    bool Warning = false;
};

// Runs a prepared dialog and returns the button pressed.  The default
// shows it modally; tests install one that picks a button.  An empty
// function restores the default.
using TDialogRunner = std::function<TDialogResult(TDialogForm&)>;
void SetDialogRunner(TDialogRunner Runner);

// Whether a dialog must stay on top to be seen: a visible window stays on
// top of the others (the floating windows, the analysis windows) and would
// otherwise cover it, leaving the program waiting for an answer no one can
// see.
bool DialogMustStayOnTop();

// Buttons: bit set of TDialogButtons.  Returns the button pressed.
TDialogResult ShowMessageDialog(const QString& Text, int Buttons, const QString& Link = QString(),
                                bool StayOnTop = false, const QString& LinkCaption = QString());
TDialogResult MessageDialog(const QString& Text, int Buttons, const QString& Link = QString(),
                            const QString& LinkCaption = QString());
TDialogResult AskDialog(const QString& Text, int Buttons = dbYes | dbNo);
TDialogResult InfoDialog(const QString& Text);
// An OK dialog with the warning sign: something failed and was not done.
TDialogResult WarningDialog(const QString& Text);
