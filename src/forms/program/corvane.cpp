// The desktop program: opens the program folder's databases, shows the main
// window and runs until it closes.
#include "forms/main/mainform.h"

#include <QApplication>
#include <QByteArray>
#include <QList>

#include <utility>

#include <cstdio>
#include <cstdlib>

namespace {

// Messages of the window system while it starts: kept back, so that a start
// without a display ends in one line that says what to do instead.
QList<QByteArray> StartMessages;

void KeepStartMessage(QtMsgType Type, const QMessageLogContext&, const QString& Text)
{
    if (Type == QtFatalMsg) {
        std::fprintf(stderr,
                     "corvane: no display to show the windows on (%s). Run it in a desktop "
                     "session, under xvfb-run (xvfb-run -a corvane), or use corvane-cli for "
                     "answers on the command line.\n",
                     qEnvironmentVariableIsEmpty("DISPLAY") &&
                             qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                         ? "DISPLAY is not set"
                         : "the display cannot be opened");
        std::fflush(stderr);
        std::_Exit(1);
    }
    StartMessages << Text.toLocal8Bit();
}

} // namespace

int main(int argc, char* argv[])
{
    const QtMessageHandler previous = qInstallMessageHandler(KeepStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    for (const QByteArray& line : std::as_const(StartMessages))
        std::fprintf(stderr, "%s\n", line.constData());
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));

    TMainForm form;
    if (!form.DatabasesOpen())
        return 1;
    form.show();
    form.StartUpWhenShown();
    const int status = app.exec();
    form.FormClose();
    return status != 0 ? status : (form.SaveFailures().isEmpty() ? 0 : 1);
}
