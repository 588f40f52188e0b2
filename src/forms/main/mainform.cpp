#include "forms/main/mainform.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "forms/common/icons.h"
#include "forms/common/messagedialog.h"
#include "forms/common/splash.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/map/mapform.h"
#include "forms/map/regionswindow.h"
#include "forms/route/wormholeshortcuts.h"
#include "forms/search/systemsearch.h"
#include "forms/settings/colorswindow.h"
#include "forms/settings/theme.h"
#include "library/functions.h"
#include "map/galaxy.h"
#include "model/regioncentralreader.h"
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
    AppLog.SetWriteFailedHandler([this](const QString& Error) {
        QMetaObject::invokeMethod(
            this, [this, Error] { ReportLogFailure(Error); }, Qt::QueuedConnection);
    });
    FormCreate();
}

TMainForm::~TMainForm()
{
    AppLog.SetWriteFailedHandler({});
    FormClose();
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

    // One program per folder, and map.db before custom.db: on failure the
    // program ends here, having written nothing.
    TAppOptions options = TAppOptions::InFolder(ProgramFolder());
    options.LockFolder = true;
    App = std::make_unique<TCorvaneApp>(this);
    if (!App->OpenDatabases(options)) {
        ShutDown = true; // nothing to save
        InfoDialog(App->Error());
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
    MdiArea->installEventFilter(this); // minimised children kept in sight

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateKeyboard();
    WindowPlacement =
        new TWindowPlacement(this, MdiArea, ToolBar, ProgramFilePath(QStringLiteral("layout.cfg")),
                             [this] { return Starting; });
    connect(WindowPlacement, &TWindowPlacement::Note, this,
            [this](const QString& Line) { Log(Line); });
    connect(WindowPlacement, &TWindowPlacement::ToolWindowsPlaced, this, [this] {
        MapForm->InitSurface();
        SyncWindowActions();
    });
    Placement().AddWindow(this);
    CreateForms();
    CreateOnlineServices();
    CreateGameAccount();
}

void TMainForm::CreateForms()
{
    SplashForm = new TSplashForm([this] { return Starting; }, this);
    SplashForm->setWindowFlags(SplashForm->windowFlags() | Qt::Window);

    MapForm = new TMapForm(this);
    MapForm->setWindowIcon(ActionIcon(QStringLiteral("acWindowMap2D")));
    MapForm->installEventFilter(this);
    Placement().SetToolWindow(TWindowPlacement::TToolWindow::Map, MapForm);

    ShowRegionForm = new TShowRegionForm(nullptr, this);
    ShowRegionForm->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    ShowRegionForm->installEventFilter(this);
    Placement().AddWindow(ShowRegionForm);

    SystemColorForm = new TSystemColorForm(nullptr, this);
    CreateRegion3DForm();

    SystemProps = new TSystemProps(this);
    SystemProps->setWindowIcon(ActionIcon(QStringLiteral("acWindowSystem")));
    SystemProps->installEventFilter(this);
    Placement().SetToolWindow(TWindowPlacement::TToolWindow::SystemInspector, SystemProps);

    SearchForm = new TSearchForm(this);
    SearchForm->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    for (QWidget* window :
         {static_cast<QWidget*>(SearchForm), static_cast<QWidget*>(ShowRegionForm),
          static_cast<QWidget*>(SystemColorForm)})
        CloseOnEscape(window);
    CreateAnalysisTools();
    CreateStationTools();
    CreateJumpTools();
    CreateIntelTools();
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
    if (!FFolderWritable || ShutDown)
        return;
    InfoDialog(QStringLiteral("error: the log could not be saved\n\n%1\n\nCorvane goes on; "
                              "the log of this session is kept in memory only.")
                   .arg(Error));
}

QString TMainForm::StatusText(int Panel) const
{
    return Panel >= 0 && Panel < 3 && StatusPanels[Panel] ? StatusPanels[Panel]->text() : QString();
}

void TMainForm::SetStatusText(int Panel, const QString& Text, bool RepaintNow)
{
    if (Panel < 0 || Panel > 2 || !StatusPanels[Panel])
        return;
    StatusPanels[Panel]->setText(Text);
    if (RepaintNow)
        statusBar()->repaint();
}

void TMainForm::SetStatusText(const QString& Text, bool RepaintNow)
{
    SetStatusText(1, Text, RepaintNow);
}

void TMainForm::Log(const QString& Text)
{
    // Lines quoted from damaged files may hold control characters; the log
    // stays one readable line per entry.
    QString line = Text;
    for (QChar& c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    AppLog.Log(line);
}

void TMainForm::SetStartingCursor(bool On)
{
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
    // A fresh graph: the bridges and wormholes go in again.
    ApplyBridges();
    if (WormholeShortcuts->Settings().FetchMinutes > 0)
        WormholeShortcuts->FetchNow();
    acSearchSystem->setEnabled(true);
    acRegion3D->setEnabled(true);
    ReopenRegion3D();
    EnableAnalysisTools();
    EnableStationTools();
}

void TMainForm::ReportError(const QString& Text)
{
    Log(Text);
    // A message box during start-up would run the events of the background
    // load before the windows waiting for its end are connected and before
    // they are in their places: it waits for the start-up's end.
    if (Starting) {
        StartUpMessages << Text;
        return;
    }
    WarningDialog(Text);
}

void TMainForm::SelectSystem(TSystem* System)
{
    if (SystemProps && System)
        SystemProps->ShowSystem(System);
    if (System)
        ShowRegion3D(System->Region, System);
}

void TMainForm::ShowMouseOverSystem(TSystem* System)
{
    // With a jump range shown: the light years from its centre too.
    const QString jump = JumpHotText(System);
    const QString more = jump.isEmpty() ? QString() : QStringLiteral("\n") + jump;
    if (MapForm)
        MapForm->SetMapToolTip(System ? MapToolTip(System) + more : QString(), System != nullptr);
    SetStatusText(0, System ? System->Name + (jump.isEmpty() ? QString() : ": " + jump) : QString(),
                  false);
}

void TMainForm::SetMapCursor(TMapCursor Cursor)
{
    if (MapCursorSet) {
        QGuiApplication::restoreOverrideCursor();
        MapCursorSet = false;
    }
    if (Cursor == TMapCursor::Default)
        return;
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
    QApplication::quit();
}

void TMainForm::wheelEvent(QWheelEvent* Event)
{
    // Wheel up over the main window zooms in about the last map position.
    if (Event->angleDelta().y() > 0 && Galaxy && Galaxy->View().ZoomPercent > 2) {
        Galaxy->View().ZoomAt(Galaxy->View().WorldX(Galaxy->Input().MousePos.x()),
                              Galaxy->View().WorldY(Galaxy->Input().MousePos.y()), 1.5);
    }
    Event->accept();
}

bool TMainForm::event(QEvent* Event)
{
    if (Event->type() == QEvent::Move || Event->type() == QEvent::Resize ||
        Event->type() == QEvent::WindowStateChange)
        SaveSettingsSoon();
    // Hints go to panel 2 instead of replacing the panels for a while.
    if (Event->type() == QEvent::StatusTip) {
        SetStatusText(2, static_cast<QStatusTipEvent*>(Event)->tip(), false);
        return true;
    }
    return QMainWindow::event(Event);
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(Watched); sub && Event->type() == QEvent::Close) {
        // Closing a child window hides it the MDI way: it is minimised and
        // stays for the next "Window" menu click.
        Event->ignore();
        sub->showMinimized();
        SyncWindowActions();
        return true;
    }
    if (Event->type() == QEvent::Show || Event->type() == QEvent::Hide ||
        Event->type() == QEvent::WindowStateChange)
        SyncWindowActions();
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
