// Window places in both window styles on a desktop with window frames:
// restored exactly after a restart, damaged layout files giving the default
// arrangement, and the default arrangement itself on 1280x800 and 1600x1000
// screens (the map the largest, the route planner with room for a 20-jump
// route, every title bar on the screen, nothing under the tool bar strip).
#include "forms/common/messagedialog.h"
#include "forms/inspectors/systeminspector.h"
#include "forms/main/mainform.h"
#include "forms/map/mapform.h"
#include "forms/map/regionswindow.h"
#include "forms/route/routeplanner.h"
#include "library/functions.h"

#include "programhome.h"
#include "shots.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include "../library/testfiles.h"

namespace {

QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QScreen* ScreenOfSize(int Width)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().width() == Width)
            return screen;
    return nullptr;
}

// A started main window on the screen Width pixels wide.
std::unique_ptr<TMainForm> Start(int Width = 1280)
{
    auto form = std::make_unique<TMainForm>();
    if (QScreen* screen = ScreenOfSize(Width)) {
        form->setGeometry(QRect(screen->geometry().center() - QPoint(400, 300), QSize(800, 600)));
        form->winId();
        form->windowHandle()->setScreen(screen);
    }
    form->show();
    form->StartUp();
    return form;
}

QWidget* Frame(QWidget* Window)
{
    return TPositioner::FrameOf(Window);
}

// The windows' outer rectangles: the frame as placed for MDI children, the
// decorated rectangle for floating ones.
QRect Outer(QWidget* Window)
{
    QWidget* frame = Frame(Window);
    return frame->isWindow() ? frame->frameGeometry() : frame->geometry();
}

} // namespace

class TestWindowPlaces : public QObject {
    Q_OBJECT
private slots:
    void RestartRestoresEveryPlace_data();
    void RestartRestoresEveryPlace();
    void DamagedLayoutGivesTheDefault_data();
    void DamagedLayoutGivesTheDefault();
    void DefaultLayoutFitsTheScreen_data();
    void DefaultLayoutFitsTheScreen();
};

void TestWindowPlaces::RestartRestoresEveryPlace_data()
{
    QTest::addColumn<bool>("mdi");
    QTest::newRow("MDI style") << true;
    QTest::newRow("floating style") << false;
}

void TestWindowPlaces::RestartRestoresEveryPlace()
{
    QFETCH(bool, mdi);
    TProgramHome home;
    QVERIFY(home.Ready);
    TMessages messages;
    // Places the default layout does not use, some beyond the main window's
    // first (not yet maximised) size.
    const QList<QRect> places =
        mdi ? QList<QRect>{QRect(30, 20, 700, 420), QRect(40, 450, 640, 180),
                           QRect(960, 10, 300, 560)}
            : QList<QRect>{QRect(20, 160, 700, 420), QRect(30, 610, 640, 170),
                           QRect(960, 170, 300, 560)};
    QList<QRect> before;
    {
        auto form = Start();
        if (!mdi)
            form->Controls().acWindowFloat->trigger();
        const QList<QWidget*> windows{form->Controls().MapForm, form->Controls().SystemProps,
                                      form->Controls().RouteForm};
        for (int i = 0; i < windows.size(); ++i)
            Frame(windows[i])->setGeometry(places[i]);
        for (QWidget* w : windows)
            before << Frame(w)->geometry();
        form->close();
    }
    {
        auto form = Start();
        QCOMPARE(form->InMdiStyle(), mdi);
        const QList<QWidget*> windows{form->Controls().MapForm, form->Controls().SystemProps,
                                      form->Controls().RouteForm};
        for (int i = 0; i < windows.size(); ++i) {
            QVERIFY(Frame(windows[i])->isVisible());
            QCOMPARE(RectText(Frame(windows[i])->geometry()), RectText(before[i]));
        }
        QVERIFY2(!form->ApplicationLog().Lines().join('\n').contains("ignored"),
                 qPrintable(form->ApplicationLog().Lines().join('\n')));
        form->close();
    }
    QVERIFY(messages.Texts.isEmpty());
}

void TestWindowPlaces::DamagedLayoutGivesTheDefault_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QByteArray>("neverWritten"); // null: nothing to look for
    QTest::newRow("not text at all")
        << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x01\xff\xfe garbage", 29)
        << QByteArray("IHDR");
    QTest::newRow("a map too small to use")
        << QByteArray("[application]\r\nMDIstyle=1\r\n[MainForm]\r\nmaximize=1\r\nvisible=1\r\n"
                      "[MapForm]\r\nmaximize=0\r\nvisible=1\r\nleft=5000\r\ntop=0\r\n"
                      "width=-40\r\nheight=60\r\n")
        << QByteArray("width=-40");
    QTest::newRow("nothing readable")
        << QByteArray("garbage line\r\nmore garbage\r\n") << QByteArray();
}

void TestWindowPlaces::DamagedLayoutGivesTheDefault()
{
    QFETCH(QByteArray, layout);
    QFETCH(QByteArray, neverWritten);
    TProgramHome home;
    QVERIFY(home.Ready);
    QVERIFY(WriteFileBytes(home.FilePath("layout.cfg"), layout));
    TMessages messages;
    {
        auto form = Start();
        QVERIFY(form->InMdiStyle());
        QVERIFY(form->isMaximized());
        const TDefaultLayout l = ComputeDefaultLayout(form->Controls().MdiArea->viewport()->rect());
        QCOMPARE(RectText(Outer(form->Controls().MapForm)), RectText(l.Map));
        QCOMPARE(RectText(Outer(form->Controls().RouteForm)), RectText(l.RoutePlanner));
        QVERIFY(form->Controls().acWindowRoute->isChecked());
        form->close();
    }
    QVERIFY(messages.Texts.isEmpty());
    const QByteArray saved = ReadFileBytes(home.FilePath("layout.cfg"));
    QVERIFY(saved.contains("[MapForm]"));
    QVERIFY2(neverWritten.isNull() || !saved.contains(neverWritten), saved.constData());
    if (layout.contains('\0')) // kept aside, not lost
        QCOMPARE(ReadFileBytes(home.FilePath("layout.cfg.bad")), layout);
}

void TestWindowPlaces::DefaultLayoutFitsTheScreen_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("mdi");
    for (int width : {1280, 1600})
        for (bool mdi : {true, false})
            QTest::addRow("%d %s", width, mdi ? "MDI" : "floating") << width << mdi;
}

void TestWindowPlaces::DefaultLayoutFitsTheScreen()
{
    QFETCH(int, width);
    QFETCH(bool, mdi);
    QVERIFY(ScreenOfSize(width));
    TProgramHome home;
    QVERIFY(home.Ready);
    TMessages messages;
    auto form = Start(width);
    const QRect work = ScreenOfSize(width)->availableGeometry();
    QCOMPARE(form->screen(), ScreenOfSize(width));
    if (!mdi)
        form->Controls().acWindowFloat->trigger();
    QTRY_VERIFY(form->Controls().RouteForm->isVisible());

    // Every window on the screen with its title bar; the tool windows inside
    // the MDI area, or below the strip without covering it or each other.
    QVERIFY2(work.contains(form->frameGeometry()), qPrintable(RectText(form->frameGeometry())));
    const QList<QWidget*> windows{form->Controls().MapForm, form->Controls().SystemProps,
                                  form->Controls().RouteForm};
    const QRect area = mdi ? form->Controls().MdiArea->viewport()->rect() : work;
    for (QWidget* w : windows)
        QVERIFY2(area.contains(Outer(w)), qPrintable(w->objectName() + ' ' + RectText(Outer(w))));
    if (!mdi) {
        for (QWidget* w : windows) {
            QVERIFY(!Outer(w).intersects(form->frameGeometry()));
            for (QWidget* other : windows)
                QVERIFY(w == other || !Outer(w).intersects(Outer(other)));
        }
        // A window of its own opens with its title bar on the screen too.
        form->Controls().acShowRegions->trigger();
        QVERIFY(work.contains(form->Controls().ShowRegionForm->frameGeometry()));
    }

    // The map gets the largest share of the area.
    const auto share = [&](QWidget* w) { return qint64(w->width()) * w->height(); };
    QVERIFY(share(form->Controls().MapForm) * 2 >= qint64(area.width()) * area.height() * 0.8);
    for (QWidget* w : {static_cast<QWidget*>(form->Controls().SystemProps),
                       static_cast<QWidget*>(form->Controls().RouteForm)})
        QVERIFY(share(form->Controls().MapForm) > share(w));

    // A 20-jump route (21 systems) is listed whole in the route list.
    QTreeWidget* list = form->Controls().RouteForm->Controls().routelist;
    for (int i = 0; i < 21; ++i)
        list->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QStringLiteral("System %1").arg(i), "0.5"}));
    QApplication::processEvents();
    const QRect last = list->visualItemRect(list->topLevelItem(20));
    QVERIFY2(last.isValid() && last.bottom() < list->viewport()->height(),
             qPrintable(QStringLiteral("row 21 at %1, list %2 high")
                            .arg(last.bottom())
                            .arg(list->viewport()->height())));
    list->clear();

    if (const QString shots = ShotsFolder(); !shots.isEmpty()) {
        const QString name = QStringLiteral("%1/default-layout-%2-%3.png")
                                 .arg(shots, mdi ? "mdi" : "floating")
                                 .arg(width);
        QVERIFY(ScreenOfSize(width)->grabWindow(0).save(name));
    }
    form->close();
    QVERIFY(messages.Texts.isEmpty());
}

// An offscreen desktop with two screens of the sizes above, and window frames
// (title bars) around top-level windows.
int main(int argc, char* argv[])
{
    QTemporaryDir config;
    const QString path = config.filePath(QStringLiteral("screens.json"));
    WriteFileBytes(
        path, "{ \"windowFrameMargins\": true, \"screens\": ["
              "{ \"name\": \"small\", \"x\": 0, \"y\": 0, \"width\": 1280, \"height\": 800,"
              "  \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 },"
              "{ \"name\": \"large\", \"x\": 1280, \"y\": 0, \"width\": 1600, \"height\": 1000,"
              "  \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }");
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toUtf8());
    QApplication app(argc, argv);
    TestWindowPlaces test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplaces.moc"
