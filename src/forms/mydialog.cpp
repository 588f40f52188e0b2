/*
 * Builds and runs a small fixed-size message box with an icon, a plain-text message, an optional
 * clickable address and up to three buttons (Yes, OK, No). ShowMessageDialog creates a TDialogForm
 * on the stack and calls Prepare to choose the buttons and the link. It then either hands the form
 * to a runner installed by SetDialogRunner or runs it modally with exec. Press records which
 * button ended the dialog. MessageDialog, AskDialog and InfoDialog are shortcuts that fix some of
 * ShowMessageDialog's arguments.
 */
#include "forms/mydialog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "library/functions.h"

namespace {

// One runner is shared by every ShowMessageDialog call; as a function-local static it is built on
// first use and stays empty until SetDialogRunner stores a callable in it.
TDialogRunner& Runner()
{
    static TDialogRunner runner;
    return runner;
}

} // namespace

TDialogForm::TDialogForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("DialogForm");
    setWindowTitle("message");
    // Every child is placed with absolute setGeometry coordinates, so the window size is fixed to
    // keep them where they are drawn.
    setFixedSize(380, 107);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(0, 0, 380, 79);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    Image1->setGeometry(8, 14, 50, 50);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));

    QFont arial("Arial");
    hdrlabel = new QLabel(Panel1);
    hdrlabel->setObjectName("hdrlabel");
    hdrlabel->setGeometry(66, 9, 297, 58);
    hdrlabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    hdrlabel->setWordWrap(true);
    // Messages quote text from outside (a server's version, a file's line):
    // never read as markup.
    hdrlabel->setTextFormat(Qt::PlainText);
    hdrlabel->setFont(arial);

    linkLabel = new QLabel(Panel1);
    linkLabel->setObjectName("linkLabel");
    linkLabel->setGeometry(64, 56, 301, 14);
    linkLabel->setAlignment(Qt::AlignCenter);
    QFont linkFont = linkLabel->font();
    linkFont.setUnderline(true);
    linkLabel->setFont(linkFont);
    linkLabel->setStyleSheet("color: blue;");
    linkLabel->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so the event filter below turns a left-button release on this
    // label into linkLabelClick.
    linkLabel->installEventFilter(this);
    // Stays hidden until Prepare is given a non-empty link.
    linkLabel->hide();

    // Each button starts hidden on the row below the panel (y 82) and is wired to its handler;
    // Prepare decides which ones show. With autoDefault off, a focused button is not pressed by
    // Enter.
    auto button = [this](const char* Name, const QString& Caption, int X,
                         void (TDialogForm::*Click)()) {
        auto* b = new QPushButton(Caption, this);
        b->setObjectName(Name);
        b->setGeometry(X, 82, 75, 25);
        b->setAutoDefault(false);
        b->hide();
        connect(b, &QPushButton::clicked, this, Click);
        return b;
    };
    btnYes = button("btnYes", "Yes", 120, &TDialogForm::btnYesClick);
    btnOK = button("btnOK", "OK", 159, &TDialogForm::btnOKClick);
    btnNo = button("btnNo", "No", 196, &TDialogForm::btnNoClick);
}

// Buttons is a bit set of dbYes, dbNo and dbOK; for example, dbYes | dbNo shows Yes and No and
// hides OK. LinkCaption only changes the text shown, while Link keeps the address that is opened.
// Call this before the dialog is shown, because changing a window flag on a visible widget hides
// it in Qt.
void TDialogForm::Prepare(const QString& Text, int Buttons, const QString& LinkText, bool StayOnTop,
                          const QString& LinkCaption)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, StayOnTop);
    linkLabel->setVisible(!LinkText.isEmpty());
    Link = LinkText;
    linkLabel->setText(LinkCaption.isEmpty() ? LinkText : LinkCaption);
    btnYes->setVisible(Buttons & dbYes);
    btnNo->setVisible(Buttons & dbNo);
    btnOK->setVisible(Buttons & dbOK);
    hdrlabel->setText(Text);
}

void TDialogForm::showEvent(QShowEvent* Event)
{
    // Centred on the screen, not on whichever window happened to be active.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(Event);
}

// Cancel maps to Rejected and every other button to Accepted; Pressed keeps the exact button so
// callers can tell Yes from OK after done() ends the dialog.
void TDialogForm::Press(TDialogResult Button)
{
    Pressed = Button;
    done(Button == TDialogResult::Cancel ? QDialog::Rejected : QDialog::Accepted);
}

void TDialogForm::btnYesClick()
{
    Press(TDialogResult::Yes);
}

void TDialogForm::btnOKClick()
{
    Press(TDialogResult::OK);
}

void TDialogForm::btnNoClick()
{
    Press(TDialogResult::No);
}

void TDialogForm::linkLabelClick()
{
    // OpenURL trims the address and refuses anything but http and https.
    if (linkLabel->isVisible())
        OpenURL(Link);
}

bool TDialogForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Returning true consumes the release; every other event, and events for other objects, go on
    // to QDialog.
    if (Watched == linkLabel && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        linkLabelClick();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void SetDialogRunner(TDialogRunner NewRunner)
{
    Runner() = std::move(NewRunner);
}

TDialogResult ShowMessageDialog(const QString& Text, int Buttons, const QString& Link,
                                bool StayOnTop, const QString& LinkCaption)
{
    // The parent is whichever window is active, which may be none. When a runner is set, it
    // receives the prepared form in place of exec and its return value becomes the answer, so a
    // button can be chosen without a modal loop.
    TDialogForm form(QApplication::activeWindow());
    form.Prepare(Text, Buttons, Link, StayOnTop, LinkCaption);
    if (Runner())
        return Runner()(form);
    form.exec();
    return form.Result();
}

TDialogResult MessageDialog(const QString& Text, int Buttons, const QString& Link,
                            const QString& LinkCaption)
{
    return ShowMessageDialog(Text, Buttons, Link, false, LinkCaption);
}

TDialogResult AskDialog(const QString& Text, int Buttons)
{
    return MessageDialog(Text, Buttons);
}

TDialogResult InfoDialog(const QString& Text)
{
    // Shows the OK button only.
    return MessageDialog(Text, dbOK);
}
