/*
 * A frameless, always-on-top splash window with a generated picture and a version label, centred
 * on the primary screen. A one-second timer polls the Starting callback and closes the window once
 * it returns false, or at the first tick when it is empty. A click anywhere closes it at once. The
 * first paint schedules Painted through a zero-delay timer, so the signal follows the paint.
 */
#include "forms/common/splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <utility>

#include "library/functions.h"

namespace {

// The splash picture: a night-sky gradient with the program's name.
QPixmap SplashPicture(QSize Size)
{
    QPixmap picture(Size);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, Size.height());
    sky.setColorAt(0, QColor(8, 12, 40));
    sky.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(picture.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    // A few fixed stars, so the picture is the same every start.
    quint32 seed = 12345;
    for (int i = 0; i < 120; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The seed is shifted before the modulus, so the coordinate does not come from its lowest
        // bits.
        const int x = int((seed >> 8) % quint32(Size.width()));
        seed = seed * 1103515245u + 12345u;
        const int y = int((seed >> 8) % quint32(Size.height()));
        // The alpha ranges from 80 to 239.
        p.setPen(QColor(200, 200, 255, 80 + int(seed % 160)));
        p.drawPoint(x, y);
    }
    QFont title("Arial", 36, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(255, 200, 80));
    // The title's box is trimmed 30 pixels at the bottom, and the subtitle's box 60 at the top.
    // This sets the title above the centre and the subtitle below it.
    p.drawText(picture.rect().adjusted(0, 0, 0, -30), Qt::AlignCenter, "Corvane");
    QFont sub("Arial", 10);
    p.setFont(sub);
    p.setPen(QColor(192, 192, 192));
    p.drawText(picture.rect().adjusted(0, 60, 0, 0), Qt::AlignCenter,
               "universe map and route planner");
    return picture;
}

} // namespace

TSplashForm::TSplashForm(std::function<bool()> StartingFlag, QWidget* Parent)
    : QWidget(Parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen),
      Starting(std::move(StartingFlag))
{
    setObjectName("SplashForm");
    // Closing only hides the window; the object stays alive for its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(398, 217);
    // The window is centred after its fixed size is set, so rect() is already final.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(rect());
    Image1->setPixmap(SplashPicture(size()));
    // Clicks on the picture reach the window, which closes.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    versionLabel = new QLabel(this);
    versionLabel->setObjectName("versionLabel");
    versionLabel->move(4, 2);
    versionLabel->setStyleSheet("color: silver; background: transparent;");
    versionLabel->setText(QString("v%1 beta").arg(GetVersionInfo("FileVersion")));
    versionLabel->adjustSize();
    versionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TSplashForm::Timer1Timer);
    Timer1->start();
}

void TSplashForm::Timer1Timer()
{
    if (Starting && Starting())
        return;
    Timer1->stop();
    close();
}

void TSplashForm::Image1Click()
{
    close();
}

void TSplashForm::mousePressEvent(QMouseEvent*)
{
    Image1Click();
}

void TSplashForm::paintEvent(QPaintEvent* Event)
{
    QWidget::paintEvent(Event);
    // std::exchange returns the previous value, so only the first paint schedules Painted.
    if (!std::exchange(WasPainted, true))
        // Once this paint has reached the screen.
        QTimer::singleShot(0, this, &TSplashForm::Painted);
}
