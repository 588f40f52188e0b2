/*
 * Shows a fixed-width message box with a Yes, OK and No button, an optional link line and an
 * information or warning icon. Every public entry point leads to ShowDialog. For each call,
 * ShowDialog hides any visible splash screen, picks a parent and builds a new TDialogForm. It
 * calls Prepare, which sets the text, buttons and default and then fits the height, and may call
 * SetWarning after Prepare. Then it either hands the form to the runner installed with
 * SetDialogRunner or runs it modally with exec.
 */
#include "forms/common/messagedialog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "library/functions.h"

namespace {

// Empty until SetDialogRunner is called; while it is empty, dialogs run through exec.
TDialogRunner& Runner()
{
    static TDialogRunner runner;
    return runner;
}

} // namespace

TDialogForm::TDialogForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("DialogForm");
    setWindowTitle(QStringLiteral("Corvane"));
    // The base size; FitText later makes the dialog taller, and only taller, for long text.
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
    // The information icon; SetWarning replaces it.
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
    linkLabel->setForegroundRole(QPalette::Link);
    linkLabel->setCursor(Qt::PointingHandCursor);
    // Left clicks reach linkLabelClick through eventFilter. The label stays hidden until Prepare
    // gets a non-empty link.
    linkLabel->installEventFilter(this);
    linkLabel->hide();

    // Every button starts hidden and is not auto-default, so keyboard focus alone does not make it
    // the default. Prepare chooses which buttons to show and which is the default.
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

void TDialogForm::Prepare(const QString& Text, int Buttons, const QString& LinkText, bool StayOnTop,
                          const QString& LinkCaption)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, StayOnTop);
    linkLabel->setVisible(!LinkText.isEmpty());
    Link = LinkText;
    linkLabel->setText(LinkCaption.isEmpty() ? LinkText : LinkCaption);
    // Buttons is a bit mask made of the dbYes, dbNo and dbOK flags.
    btnYes->setVisible(Buttons & dbYes);
    btnNo->setVisible(Buttons & dbNo);
    btnOK->setVisible(Buttons & dbOK);
    // Enter answers: OK, or for a question the answer that changes nothing.
    QPushButton* answer = Buttons & dbOK ? btnOK : Buttons & dbNo ? btnNo : btnYes;
    for (QPushButton* b : {btnYes, btnOK, btnNo})
        b->setDefault(b == answer && b->isVisibleTo(this));
    hdrlabel->setText(Text);
    FitText();
}

void TDialogForm::FitText()
{
    // The dialog keeps its width; a message longer than the three lines its
    // label has room for makes it taller rather than being cut off.
    constexpr int LabelWidth = 297, LabelHeight = 58;
    // If the wrapped text needs 88 px at a width of 297, extra is 30 and the dialog becomes 137 px
    // tall.
    int extra = qMax(0, hdrlabel->heightForWidth(LabelWidth) - LabelHeight);
    if (const QScreen* s = screen())
        extra = qMin(extra, qMax(0, s->availableGeometry().height() * 4 / 5 - 107));
    hdrlabel->setGeometry(66, 9, LabelWidth, LabelHeight + extra);
    Panel1->setGeometry(0, 0, 380, 79 + extra);
    linkLabel->move(64, 56 + extra);
    for (QPushButton* b : {btnYes, btnOK, btnNo})
        b->move(b->x(), 82 + extra);
    setFixedSize(380, 107 + extra);
}

void TDialogForm::showEvent(QShowEvent* Event)
{
    // Centred on the screen, not on whichever window happened to be active.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(Event);
    // Raised and activated after it is shown, so that it comes to the front and takes the
    // keyboard.
    raise();
    activateWindow();
}

void TDialogForm::Press(TDialogResult Button)
{
    Pressed = Button;
    // Cancel ends the dialog as rejected and every other answer as accepted; Pressed holds which
    // button it was.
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
    if (Watched == linkLabel && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        linkLabelClick();
        // The release is consumed here, so the label sees no click of its own.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void SetDialogRunner(TDialogRunner NewRunner)
{
    Runner() = std::move(NewRunner);
}

namespace {

TDialogResult ShowDialog(const QString& Text, int Buttons, const QString& Link, bool StayOnTop,
                         const QString& LinkCaption, bool Warning)
{
    // A splash window stays on top of everything: a message shown while it
    // is up (an error at start-up) would sit behind it, out of reach.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Splash screens are only hidden here; nothing in this file shows them again.
    for (QWidget* window : windows) {
        if (window->isVisible() && window->windowType() == Qt::SplashScreen)
            window->hide();
    }
    // A visible always-on-top window would cover a normal dialog, so in that case the dialog is
    // put on top as well.
    const bool onTop = StayOnTop || DialogMustStayOnTop();
    // An open modal dialog comes first, so that the message stacks above it and not above the
    // window behind it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    // A new form on the stack for each call; it is destroyed when the call returns.
    TDialogForm form(parent);
    form.Prepare(Text, Buttons, Link, onTop, LinkCaption);
    if (Warning)
        form.SetWarning();
    // The runner gets the form already prepared, and its answer replaces exec's.
    if (Runner())
        return Runner()(form);
    form.exec();
    return form.Result();
}

} // namespace

bool DialogMustStayOnTop()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* Window) {
        return Window->isVisible() && Window->windowFlags() & Qt::WindowStaysOnTopHint;
    });
}

TDialogResult ShowMessageDialog(const QString& Text, int Buttons, const QString& Link,
                                bool StayOnTop, const QString& LinkCaption)
{
    return ShowDialog(Text, Buttons, Link, StayOnTop, LinkCaption, false);
}

TDialogResult WarningDialog(const QString& Text)
{
    // Only an OK button, with no link, and not forced on top.
    return ShowDialog(Text, dbOK, QString(), false, QString(), true);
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
    return MessageDialog(Text, dbOK);
}

void TDialogForm::SetWarning()
{
    Warning = true;
    // Only the icon and the Warning flag change; the text and buttons stay as Prepare set them.
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
}
