#pragma once
// "Settings ▸ Game Account": the application's client id and callback port
// (and, for the curious, the sign-in and API addresses), the callback
// address to register, "Sign In" (opens the browser and waits for the
// answer), "Sign Out" of the selected character, and the signed-in
// characters with where the web API last saw them.  The settings are
// stored in [esi] of corvane.cfg when they are applied or a sign-in starts.
// Main thread only.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TGameAccount;
class TLiveLocations;
class TUniverse;

struct TGameAccountFormControls {
    QLineEdit* edClientId;
    QSpinBox* edCallbackPort;
    QLineEdit* edSsoBase;
    QLineEdit* edEsiBase;
    QLabel* lblCallback; // the address to register, selectable
    QTreeWidget* characterList;
    QPushButton *btnApply, *btnSignIn, *btnCancelSignIn, *btnSignOut;
    QLabel* lblStatus; // what happened last, selectable
};

class TGameAccountForm : public QDialog, private TGameAccountFormControls {
    Q_OBJECT
public:
    const TGameAccountFormControls& Controls() const { return *this; }
    // Account and Live are not owned and outlive the window; Live and
    // Universe may be null until the universe is loaded.
    TGameAccountForm(TGameAccount& Account, QWidget* Parent = nullptr);
    void SetLive(TLiveLocations* Live, const TUniverse* Universe);

    // Opens the sign-in page; tests replace it.
    std::function<bool(const QString& URL)> OpenBrowser;

private:
    bool ApplySettings(); // false when corvane.cfg could not be written
    void SignIn();
    void SignOut();
    void FillCharacters();
    void ShowSettings();
    void SetStatus(const QString& Text, bool Problem = false);

    TGameAccount& FAccount;
    TLiveLocations* FLive = nullptr;
    const TUniverse* FUniverse = nullptr;
};
