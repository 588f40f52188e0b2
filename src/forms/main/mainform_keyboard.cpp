// The keyboard of the main window (menu mnemonics, short cuts, Esc on the
// windows of their own) and the "Help" menu with the About box.
#include "forms/main/mainform.h"

#include "db/connection.h"
#include "forms/common/messagedialog.h"
#include "library/functions.h"
#include "map/galaxy.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace {

// Menu captions with the letter that opens them with Alt.
const struct {
    const char* Caption;
    const char* Mnemonic;
} MenuMnemonics[] = {
    {"File", "&File"},     {"Map", "&Map"},     {"Route", "&Route"},
    {"Search", "&Search"}, {"Tools", "T&ools"}, {"Settings", "S&ettings"},
    {"Window", "&Window"}, {"Help", "&Help"},   {"Debug", "&Debug"},
};

} // namespace

QMenu* TMainForm::MenuByCaption(const QString& Caption)
{
    for (QAction* entry : menuBar()->actions())
        if (entry->menu() && entry->text().remove(QLatin1Char('&')) == Caption)
            return entry->menu();
    if (Caption != QLatin1String("Help"))
        return nullptr;
    auto* help = new QMenu(QStringLiteral("&Help"), menuBar());
    help->setObjectName(QStringLiteral("HelpMenu"));
    // Before the hidden "Debug" menu, which stays the last one.
    menuBar()->insertMenu(DebugMenu ? DebugMenu->menuAction() : nullptr, help);
    return help;
}

void TMainForm::CreateKeyboard()
{
    QMenu* help = MenuByCaption(QStringLiteral("Help"));
    acAbout = new QAction(QStringLiteral("About Corvane"), this);
    acAbout->setObjectName(QStringLiteral("acAbout"));
    connect(acAbout, &QAction::triggered, this, &TMainForm::acAboutExecute);
    help->addAction(acAbout);

    for (QAction* entry : menuBar()->actions())
        for (const auto& m : MenuMnemonics)
            if (entry->text() == QLatin1String(m.Caption))
                entry->setText(QString::fromLatin1(m.Mnemonic));

    // Short cuts that work from every window of the program, the floating
    // ones included.  Typing "+" or "-" into a text box still types them.
    acExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q)); // on every desktop
    acZoomIN->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
    acZoomOUT->setShortcut(QKeySequence(Qt::Key_Minus));
    for (QAction* a : {acExit, acZoomIN, acZoomOUT, acSearchSystem})
        a->setShortcutContext(Qt::ApplicationShortcut);
}

void TMainForm::CloseOnEscape(QWidget* Window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), Window);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, Window, &QWidget::close);
}

QString TMainForm::AboutText() const
{
    QString data = QStringLiteral("not loaded");
    const QString mapPath = ProgramFilePath(QStringLiteral("map.db"));
    const QFileInfo mapFile(mapPath);
    if (mapFile.exists()) {
        // The set-up script writes what map.db was built from beside it.
        QFile source(mapPath + QStringLiteral(".source"));
        QString from;
        if (source.open(QIODevice::ReadOnly))
            from = QString::fromUtf8(source.readLine(512)).trimmed();
        data = QStringLiteral("%1, built %2%3")
                   .arg(Galaxy ? QStringLiteral("%1 systems").arg(Galaxy->Universe().SystemCount)
                               : QStringLiteral("map.db"))
                   .arg(mapFile.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm")))
                   .arg(from.isEmpty() ? QString() : QStringLiteral(" from ") + from);
    }
    return QStringLiteral("Corvane v%1\n\nuniverse data: %2\nprogram folder: %3")
        .arg(GetVersionInfo(QStringLiteral("FileVersion")), data,
             QDir::toNativeSeparators(ProgramFolder()));
}

void TMainForm::acAboutExecute()
{
    InfoDialog(AboutText());
}
