// The desktop program: opens the program folder's databases, shows the main
// window and runs until it closes.
#include "forms/main.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));

    TMainForm form;
    if (!form.DatabasesOpen())
        return 1;
    form.show();
    form.StartUp();
    return app.exec();
}
