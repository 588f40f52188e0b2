#pragma once
// The splash window shown while the program starts.  It closes itself on a
// click, or once a second checks Starting and closes when it reads false.
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

// The controls of TSplashForm, for the window itself, its tests and the
// main window's key map; read through TSplashForm::Controls().
struct TSplashFormControls {
    QLabel* Image1;
    QLabel* versionLabel;
    QTimer* Timer1;
};

class TSplashForm : public QWidget, private TSplashFormControls {
    Q_OBJECT
public:
    const TSplashFormControls& Controls() const { return *this; }
    // Starting answers whether the program is still starting (may be empty:
    // the window then closes on the first tick).
    explicit TSplashForm(std::function<bool()> Starting, QWidget* Parent = nullptr);

    void Timer1Timer();
    void Image1Click();

Q_SIGNALS:
    // The window has been painted on the screen for the first time.
    void Painted();

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    std::function<bool()> Starting;
    bool WasPainted = false;
};
