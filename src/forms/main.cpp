/*
 * Builds and runs the main window: an MDI area that holds the map and system windows, floating
 * tool windows, a status bar of three panels and a log file. FormCreate first takes the program
 * folder's lock, then opens map.db and custom.db. If the lock is busy or a database fails, it sets
 * ShutDown, says why and returns before any window, action or form is made. Otherwise it builds
 * the actions, menus, toolbar, status bar, keys and forms in that order and registers windows with
 * Positioner. Event handlers minimise closed child windows instead of closing them, keep minimised
 * ones inside the area and schedule a settings save after moves, resizes and state changes.
 */
#include "forms/main.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "forms/SysProps.h"
#include "forms/icons.h"
#include "forms/map.h"
#include "forms/mydialog.h"
#include "forms/search.h"
#include "forms/showRegions.h"
#include "forms/splash.h"
#include "forms/systemColors.h"
#include "forms/theme.h"
#include "library/functions.h"
#include "map/uGalaxy.h"
#include "model/rcprocessor.h"
#include "tracking/charactertracker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QWheelEvent>

TMainForm::TMainForm(QWidget* Parent)
    : QMainWindow(Parent), AppLog(ProgramFilePath(QStringLiteral("Corvane.log")))
{
    // The handler only queues ReportLogFailure, so the dialog appears later from the event loop
    // and never from inside the failing write.
    AppLog.SetWriteFailedHandler([this](const QString& Error) {
        QMetaObject::invokeMethod(
            this, [this, Error] { ReportLogFailure(Error); }, Qt::QueuedConnection);
    });
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The handler captures this, so it is cleared before the window is taken apart.
    AppLog.SetWriteFailedHandler({});
    FormClose();
    // Override cursors stack, so each one this window still has set is taken off once here;
    // otherwise the busy or drag cursor would outlive the window.
    if (StartingCursorSet)
        QGuiApplication::restoreOverrideCursor();
    if (MapCursorSet)
        QGuiApplication::restoreOverrideCursor();
}

void TMainForm::FormCreate()
{
    Closing = false;
    setObjectName(QStringLiteral("MainForm"));
    SetWindowTag(this, 1);
    setWindowTitle(
        QStringLiteral("Corvane v%1").arg(GetVersionInfo(QStringLiteral("FileVersion"))));
    ConfigPath = ProgramFilePath(QStringLiteral("corvane.cfg"));
    LayoutPath = ProgramFilePath(QStringLiteral("layout.cfg"));

    // One program per folder: a second one would overwrite the first one's
    // settings and layout at exit and race it for custom.db.  It ends here,
    // having written nothing.
    const TProgramLock::TResult lock = FolderLock.Acquire(ProgramFolder());
    // Busy means another copy holds the lock; Unlockable does not stop the program and is only
    // logged further down.
    if (lock == TProgramLock::TResult::Busy) {
        ShutDown = true;
        InfoDialog(AlreadyRunningMessage(ProgramFolder()));
        return;
    }

    // map.db first; without it custom.db is not even looked at (nor created).
    QString error;
    TDbTrouble trouble = TDbTrouble::Other;
    // error and trouble describe the last open that failed; custom.db is opened only after map.db
    // opens, so they always belong to the database the message names.
    map = TDbConnection::Open(ProgramFilePath(QStringLiteral("map.db")), TDbKind::Map, &error,
                              false, &trouble);
    if (map)
        custom = TDbConnection::Open(ProgramFilePath(QStringLiteral("custom.db")), TDbKind::Custom,
                                     &error, false, &trouble);
    if (!map || !custom) {
        // !map picks the map message; when map.db opened, custom.db is the one that failed.
        const QString message = FatalDatabaseMessage(!map, error, trouble);
        map.reset();
        custom.reset();
        FolderLock.Release(true); // the folder is left as it was found
        ShutDown = true;          // nothing to save: the program ends here
        InfoDialog(message);
        return;
    }

    // Grey around the windows, or the dark theme's own colours.
    FollowPalette(this, [](QWidget* W) {
        // Only the window colour is our own: every other role follows the
        // application's palette.
        QPalette p;
        if (!DarkPalette())
            p.setColor(QPalette::Window, QColor(157, 157, 157));
        W->setPalette(p);
    });
    // The window starts at a fixed size, centred on the free area of the primary screen when there
    // is one.
    resize(886, 719);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    FollowPalette(MdiArea, [](QWidget* W) {
        static_cast<QMdiArea*>(W)->setBackground(DarkPalette() ? QColor(0x17, 0x18, 0x1A)
                                                               : QColor(157, 157, 157));
    });
    setCentralWidget(MdiArea);
    // The filter sees the area's Resize events, on which eventFilter queues KeepMinimisedInside.
    MdiArea->installEventFilter(this); // minimised children kept in sight

    // Only the lock's error goes to the log; the program goes on unprotected against a second
    // copy.
    if (lock == TProgramLock::TResult::Unlockable)
        Log(QStringLiteral("program folder not locked against a second copy: %1")
                .arg(FolderLock.Error()));

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateKeyboard();
    Positioner.AddWindow(this);
    CreateForms();
    CreateOnlineServices();
}

void TMainForm::CreateForms()
{
    // The splash asks Starting through the lambda each time, so it always sees the current value
    // rather than a copy.
    SplashForm = new TSplashForm([this] { return Starting; }, this);
    SplashForm->setWindowFlags(SplashForm->windowFlags() | Qt::Window);

    MapForm = new TMapForm(this);
    MapForm->setWindowIcon(ActionIcon(QStringLiteral("acWindowMap2D")));
    MapForm->installEventFilter(this);
    // The map and system windows become MDI children watched by this window's filter, so closing
    // one minimises it; the search, region and colour windows stay floating tool windows above it.
    MakeChild(MapForm);
    Positioner.AddWindow(MapForm);

    ShowRegionForm = new TShowRegionForm(nullptr, this);
    ShowRegionForm->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    ShowRegionForm->installEventFilter(this);
    Positioner.AddWindow(ShowRegionForm);

    SystemColorForm = new TSystemColorForm(nullptr, this);
    CreateRegion3DForm();

    SystemProps = new TSystemProps(this);
    SystemProps->setWindowIcon(ActionIcon(QStringLiteral("acWindowSystem")));
    SystemProps->installEventFilter(this);
    MakeChild(SystemProps);
    Positioner.AddWindow(SystemProps);

    SearchForm = new TSearchForm(this);
    SearchForm->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    // Escape closes each of the three floating tool windows.
    for (QWidget* window :
         {static_cast<QWidget*>(SearchForm), static_cast<QWidget*>(ShowRegionForm),
          static_cast<QWidget*>(SystemColorForm)})
        CloseOnEscape(window);
    CreateAnalysisTools();
    CreateStationTools();
}

// Picks the text shown before exit from which database failed and why. A missing map.db is
// reported first, whatever Trouble says. With map.db present and Trouble DiskFull, the text is the
// head with path and error, then the disk-full advice, and no note about user data.
QString FatalDatabaseMessage(bool MapDatabase, const QString& Error, TDbTrouble Trouble)
{
    const QString mapPath = QDir::toNativeSeparators(ProgramFilePath(QStringLiteral("map.db")));
    if (MapDatabase && !QFileInfo::exists(ProgramFilePath(QStringLiteral("map.db"))))
        return QStringLiteral("fatal: unable to open map database\n\n"
                              "%1 does not exist.\n"
                              "Build it from the game's static data with scripts/setup.sh, "
                              "or set CORVANE_HOME to the folder that holds it.")
            .arg(mapPath);
    const QString customPath =
        QDir::toNativeSeparators(ProgramFilePath(QStringLiteral("custom.db")));
    const QString head =
        MapDatabase
            ? QStringLiteral("fatal: unable to open map database\n\n%1: %2\n").arg(mapPath, Error)
            : QStringLiteral("fatal: unable to open custom database\n\n%1: %2\n")
                  .arg(customPath, Error);
    // Nothing is wrong with the file itself in the first three cases: the
    // advice must not lead anyone to move it aside.
    const QString unharmed =
        MapDatabase ? QString()
                    : QStringLiteral(" Your notes, groups, routes and exclusions are still in it.");
    switch (Trouble) {
    case TDbTrouble::DiskFull:
        return head +
               QStringLiteral("The disk that holds it is full. Free some space, then start "
                              "Corvane again.") +
               unharmed;
    case TDbTrouble::ReadOnly:
        return head +
               QStringLiteral("The file or its folder cannot be written. Make both "
                              "writable, then start Corvane again.") +
               unharmed;
    case TDbTrouble::InUse:
        return head +
               QStringLiteral("Another program holds the file locked. Close it (a "
                              "database browser, a backup), then start Corvane again.") +
               unharmed;
    case TDbTrouble::DiskError:
        // No "still in it" line here: a disk error may have harmed the file itself.
        return head + QStringLiteral("The disk reported an error. Check the disk, and copy the "
                                     "file to a safe place before anything else.");
    case TDbTrouble::Damaged:
    // Damaged and Other go on to advice that depends on the database: rebuild map.db; copy
    // custom.db first (Other), or restore it or move it aside (Damaged).
    case TDbTrouble::Other: break;
    }
    if (MapDatabase)
        return head + QStringLiteral("Build it again with scripts/setup.sh (move the damaged file "
                                     "aside first).");
    if (Trouble == TDbTrouble::Other)
        return head + QStringLiteral("It holds your notes, groups, routes and exclusions: keep a "
                                     "copy of it before trying anything else.");
    return head + QStringLiteral("It holds your notes, groups, routes and exclusions. Restore it "
                                 "from a copy, or move it aside to start with an empty one.");
}

void TMainForm::ReportLogFailure(const QString& Error)
{
    // A read-only folder is reported at start-up, once, for everything it
    // keeps from being saved: until that check the failure waits.  At exit
    // the message would come after the window has gone.
    if (!FFolderChecked) {
        FLogFailure = Error;
        return;
    }
    // After the check, a read-only folder has already been reported, so its log failures are not
    // reported a second time.
    if (!FFolderWritable || ShutDown)
        return;
    InfoDialog(QStringLiteral("error: the log could not be saved\n\n%1\n\nCorvane goes on; "
                              "the log of this session is kept in memory only.")
                   .arg(Error));
}

QString AlreadyRunningMessage(const QString& Folder)
{
    return QStringLiteral("Corvane is already running on the program folder %1.\n\n"
                          "Switch to the Corvane window that is open, or close it before "
                          "starting Corvane again.")
        .arg(QDir::toNativeSeparators(Folder));
}

QString TMainForm::StatusText(int Panel) const
{
    // Panels are 0 to 2; an index outside that range, or a panel not yet made, gives an empty
    // string.
    return Panel >= 0 && Panel < 3 && StatusPanels[Panel] ? StatusPanels[Panel]->text() : QString();
}

void TMainForm::SetStatusText(int Panel, const QString& Text, bool RepaintNow)
{
    if (Panel < 0 || Panel > 2 || !StatusPanels[Panel])
        return;
    StatusPanels[Panel]->setText(Text);
    // Repaints the bar at once instead of waiting for the event loop.
    if (RepaintNow)
        statusBar()->repaint();
}

void TMainForm::SetStatusText(const QString& Text, bool RepaintNow)
{
    // Plain messages go to panel 1; panel 0 shows the system under the mouse and panel 2 shows
    // hints.
    SetStatusText(1, Text, RepaintNow);
}

void TMainForm::Log(const QString& Text)
{
    // Lines quoted from damaged files may hold control characters; the log
    // stays one readable line per entry.
    QString line = Text;
    for (QChar& c : line) {
        // e.g. "a\tb" is logged as "a?b".
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    AppLog.Log(line);
}

void TMainForm::SetStartingCursor(bool On)
{
    // The flag keeps push and pop paired: turning it on twice pushes one busy cursor, so one call
    // with false removes it.
    if (On == StartingCursorSet)
        return;
    StartingCursorSet = On;
    if (On)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void TMainForm::LoadFinished()
{
    LoadDone = true;
    // A fresh graph: the bridges go in again.
    ApplyBridges();
    // Search and the region view stay disabled until the universe has loaded.
    acSearchSystem->setEnabled(true);
    acRegion3D->setEnabled(true);
    EnableAnalysisTools();
    EnableStationTools();
}

void TMainForm::ReportError(const QString& Text)
{
    Log(Text);
    WarningDialog(Text);
}

void TMainForm::SelectSystem(TSystem* System)
{
    if (SystemProps && System)
        SystemProps->ShowSystem(System);
    // The region view follows the selection even when there is no properties window.
    if (System)
        ShowRegion3D(System->Region, System);
}

void TMainForm::ShowMouseOverSystem(TSystem* System)
{
    // A null system clears both the map tooltip and panel 0.
    if (MapForm)
        MapForm->SetMapToolTip(System ? MapToolTip(System) : QString(), System != nullptr);
    SetStatusText(0, System ? System->Name : QString(), false);
}

void TMainForm::SetMapCursor(TMapCursor Cursor)
{
    // At most one map cursor is on the stack: the previous one is removed before a new one is set,
    // and Default leaves none.
    if (MapCursorSet) {
        QGuiApplication::restoreOverrideCursor();
        MapCursorSet = false;
    }
    if (Cursor == TMapCursor::Default)
        return;
    // Drag gets a closed hand; any other cursor that is not Default gets the four-way arrow.
    QGuiApplication::setOverrideCursor(Cursor == TMapCursor::Drag ? Qt::ClosedHandCursor
                                                                  : Qt::SizeAllCursor);
    MapCursorSet = true;
}

void TMainForm::FocusMap()
{
    if (MapForm && !MapForm->hasFocus())
        MapForm->setFocus(Qt::MouseFocusReason);
}

void TMainForm::closeEvent(QCloseEvent* Event)
{
    FormClose();
    Event->accept();
    // Closing the main window ends the application instead of leaving other top-level windows
    // open.
    QApplication::quit();
}

void TMainForm::wheelEvent(QWheelEvent* Event)
{
    // Wheel up over the main window zooms in about the last map position.
    if (Event->angleDelta().y() > 0 && Galaxy && Galaxy->ZoomPercent > 2) {
        Galaxy->ZoomAt(Galaxy->WorldX(Galaxy->MousePos.x()), Galaxy->WorldY(Galaxy->MousePos.y()),
                       1.5);
    }
    // The event is accepted either way, so it does not reach a parent.
    Event->accept();
}

bool TMainForm::event(QEvent* Event)
{
    // Any change of place, size or state schedules a settings save.
    if (Event->type() == QEvent::Move || Event->type() == QEvent::Resize ||
        Event->type() == QEvent::WindowStateChange)
        SaveSettingsSoon();
    // Hints go to panel 2 instead of replacing the panels for a while.
    if (Event->type() == QEvent::StatusTip) {
        // Returning true keeps QMainWindow from handling the tip itself.
        SetStatusText(2, static_cast<QStatusTipEvent*>(Event)->tip(), false);
        return true;
    }
    return QMainWindow::event(Event);
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only a Close on an MDI sub-window is caught; ignoring it keeps the window alive, and it is
    // minimised instead.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(Watched); sub && Event->type() == QEvent::Close) {
        // Closing a child window hides it the MDI way: it is minimised and
        // stays for the next "Window" menu click.
        Event->ignore();
        sub->showMinimized();
        SyncWindowActions();
        return true;
    }
    // The Window menu's state follows show, hide and state changes of every watched window.
    if (Event->type() == QEvent::Show || Event->type() == QEvent::Hide ||
        Event->type() == QEvent::WindowStateChange)
        SyncWindowActions();
    // Any change in a watched window's visibility, state, place or size schedules a settings save.
    switch (Event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Move:
    case QEvent::Resize: SaveSettingsSoon(); break;
    default: break;
    }
    // Once the area has placed its minimised children (after a resize or a
    // minimise), none may lie outside it, beyond reach.
    if ((Watched == MdiArea && Event->type() == QEvent::Resize) ||
        (qobject_cast<QMdiSubWindow*>(Watched) && Event->type() == QEvent::WindowStateChange))
        QMetaObject::invokeMethod(
            this, [this] { TPositioner::KeepMinimisedInside(MdiArea); }, Qt::QueuedConnection);
    return QMainWindow::eventFilter(Watched, Event);
}
