// The route window on the fixture universe (a ring Alpha1-Alpha2-Alpha3-
// Beta1-Beta2-Alpha1) with a real custom.db: the plan, the route and what
// it hands to the map, exclusions, saved routes and the optimiser.
#include "fixtureuniverse.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "forms/common/messagedialog.h"
#include "forms/route/bridges.h"
#include "forms/route/exclusions.h"
#include "forms/route/loadroute.h"
#include "forms/route/routeplanner.h"
#include "map/galaxy.h"
#include "recordinghost.h"

#include "shots.h"
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <QtTest>

namespace {

// Reads the text of each plan row up to PlanCount, in the plan's order.
QStringList PlanNames(const TRouteForm& form)
{
    QStringList names;
    for (int i = 0; i < form.PlanCount(); ++i)
        names << form.Controls().planList->item(i)->text();
    return names;
}

// One character per plan row, 'x' for a checked (fixed) stop and '-' otherwise; after SetStart and
// SetFinish the plan reads "xx", and waypoints added between them add '-'.
QString PlanChecks(const TRouteForm& form)
{
    QString checks;
    for (int i = 0; i < form.PlanCount(); ++i)
        checks += form.Controls().planList->item(i)->checkState() == Qt::Checked ? QLatin1Char('x')
                                                                                 : QLatin1Char('-');
    return checks;
}

// Collects one column's text from each top-level row in list order.
QStringList Column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Names in the order Router().RoutePath holds them, which runs from the finish back to the start,
// as routeAndWhatTheMapGets shows.
QStringList RoutePathNames(const TGalaxy& galaxy)
{
    QStringList names;
    for (const auto& line : galaxy.Router().RoutePath)
        names << line.Object->Name;
    return names;
}

// Splits on single spaces and drops empty parts, so Names("Alpha1 Alpha3") is a two-entry list
// however many spaces separate the names.
QStringList Names(const char* spaced)
{
    return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestRoutePlanner : public QObject {
    Q_OBJECT

private:
    // Dir, App and Form are rebuilt by init for every test and freed by cleanup, so no state
    // carries from one test to the next.
    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<TRecordedApp> App;
    std::unique_ptr<TRouteForm> Form;
    // StatusTexts collects every StatusMessage and Shown every system passed to
    // ShowSystemRequested, both cleared in init.
    QStringList StatusTexts;
    QList<TSystem*> Shown;

    TGalaxy& G() { return App->Galaxy(); }
    TSystem* Sys(const QString& name) { return G().Universe().FindSystemByName(name); }

    // The plan of names; a leading '*' checks the line.
    void Plan(const QStringList& lines)
    {
        // Every line becomes an rkWaypoint stop, and a leading '*' sets its fixed flag; for
        // example {"*Alpha1", "Alpha2"} loads as "x-". LoadIntoPlanner replaces the whole plan and
        // recomputes the route.
        TRoute route;
        for (QString name : lines) {
            const bool fixed = name.startsWith(QLatin1Char('*'));
            if (fixed)
                name.remove(0, 1);
            route.Add(name, TRouteSystem{Sys(name), rkWaypoint, fixed});
        }
        Form->LoadIntoPlanner(route);
    }

    // The rows of a query on custom.db, every column as it was read.
    QList<QVariantList> Rows(const QString& sql)
    {
        // Columns are read until Value returns an invalid variant, so each row has as many entries
        // as the query selects, with values as the driver returned them.
        QList<QVariantList> rows;
        TQuery q(App->Custom(), sql);
        q.Open();
        while (q.Next()) {
            QVariantList row;
            for (int c = 0; q.Value(c).isValid(); ++c)
                row << q.Value(c);
            rows << row;
        }
        return rows;
    }

    // Answers the exclusion dialog with Type and Reason (OK), or cancels;
    // keeps what the dialog showed.
    struct TShownDialog {
        // The values the dialog held when it opened, before the runner wrote the test's answer
        // into it.
        QString Name, Type, Reason;
    };
    // The runner records the dialog's fields first and only then sets the type index and reason,
    // so the returned record shows what was stored before; it captures locals by reference, so it
    // is only meant to run inside command().
    TShownDialog Answer(const std::function<void()>& command, bool ok, int type = 0,
                        const QString& reason = QString())
    {
        TShownDialog shown;
        Form->RunExcludeDialog = [&](TExcludeForm& dialog) {
            shown = {dialog.Controls().edSystem->text(), dialog.Controls().edType->currentText(),
                     dialog.Controls().edDescription->text()};
            dialog.Controls().edType->setCurrentIndex(type);
            dialog.Controls().edDescription->setText(reason);
            return ok;
        };
        command();
        return shown;
    }
    // Asks to exclude one system through the form's own command, so the dialog opens with that
    // system's stored values.
    TShownDialog Exclude(TSystem* system, bool ok, int type = 0, const QString& reason = QString())
    {
        return Answer([&] { Form->ExcludeSystem(system); }, ok, type, reason);
    }

    // Runs the optimiser to its end, its progress delivered.
    void Optimise()
    {
        // OptimiseWaypoints only starts the run; WaitForOptimise blocks until the planner is done
        // and its progress has been delivered, so the plan is final when this returns.
        Form->OptimiseWaypoints();
        G().Planner().WaitForOptimise();
    }

    int JumpsOnRoute()
    {
        // Counts OnRoute over every jump of every system; each direction is its own jump, so a leg
        // Alpha1 to Alpha2 adds one and the reverse jump is not counted.
        int n = 0;
        for (const auto& line : G().Universe().Systems)
            for (const auto& jump : line.Object->Jumps)
                n += jump->OnRoute;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        // A fresh temporary folder with the fixture universe per test, so the rows written to
        // custom.db by one test are gone for the next.
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(MakeUniverseFolder(Dir->path(), QStringLiteral("universe_map.sql"), QString()));
        App = std::make_unique<TRecordedApp>();
        TAppOptions options;
        options.MapPath = Dir->filePath(QStringLiteral("map.db"));
        options.CustomPath = Dir->filePath(QStringLiteral("custom.db"));
        options.TimeoutMs = 20000;
        // The host's error text is printed when opening fails, so the cause shows in the test
        // output.
        QVERIFY2(App->Open(options), qPrintable(App->Error()));
        StatusTexts.clear();
        Shown.clear();
        Form = std::make_unique<TRouteForm>(&G(), &App->UserStore());
        connect(Form.get(), &TRouteForm::StatusMessage, this,
                [this](const QString& text) { StatusTexts << text; });
        connect(Form.get(), &TRouteForm::ShowSystemRequested, this,
                [this](TSystem* s) { Shown << s; });
        // Both dialog runners abort the run unless a test installs its own, so no modal dialog can
        // wait for input.
        Form->RunExcludeDialog = [](TExcludeForm&) -> bool {
            qFatal("unexpected exclusion dialog");
        };
        Form->RunLoadDialog = [](TLoadRouteForm&) -> bool { qFatal("unexpected load dialog"); };
        // Loads the exclusions stored in custom.db into the systems' thresholds and the exclude
        // list; the new database holds none, as windowAtCreation checks.
        Form->ReloadExclusions();
    }

    void cleanup()
    {
        // Clears any message-dialog runner a test installed; the form goes before the app because
        // it was built on the app's galaxy and user store.
        SetDialogRunner({});
        Form.reset();
        App.reset();
        Dir.reset();
    }

    void windowAtCreation()
    {
        QCOMPARE(Form->windowTitle(), QStringLiteral("Route"));
        QCOMPARE(Form->Controls().pages->count(), 2);
        QCOMPARE(Form->Controls().pages->tabText(0), QStringLiteral("planner"));
        QCOMPARE(Form->Controls().pages->tabText(1), QStringLiteral("exclude"));
        QCOMPARE(Form->Controls().pages->currentIndex(), 0);
        QCOMPARE(Form->Controls().routelist->headerItem()->text(1), QStringLiteral("sec."));
        QCOMPARE(Form->Controls().btnOptimize->toolTip(),
                 QStringLiteral("optimize route waypoint order"));
        QCOMPARE(Form->Controls().excludeList->topLevelItemCount(), 0);
        // The check marks explain themselves.
        const QString fixedHint = QStringLiteral("checked: keep this stop's place when optimizing");
        QCOMPARE(Form->Controls().planList->toolTip(), fixedHint);
        QVERIFY(Form->Controls().planHeader->text().contains("keeps its place when optimizing"));
        // The first plan row, created by SetStart, carries the same tooltip as the list itself.
        Form->SetStart(Sys("Alpha1"));
        QCOMPARE(Form->Controls().planList->item(0)->toolTip(), fixedHint);
    }

    // A system typed by name, any case, completed from the universe's
    // names: Enter makes it the next stop, the buttons put it in place.
    void typedSystems_data()
    {
        // A name alone is followed by Return; "name>start", "name>finish" or "name>waypoint" picks
        // a button instead.
        QTest::addColumn<QStringList>("typed"); // "name" for Enter, "name>start|waypoint|finish"
        QTest::addColumn<QStringList>("plan");
        QTest::addColumn<QString>("status");
        QTest::newRow("Enter: start, finish, then waypoints")
            << QStringList{"Alpha1", "beta2", "ALPHA3"} << Names("Alpha1 Alpha3 Beta2") << "";
        // Alpha3 becomes the finish, Alpha1 the start in front of it, Beta1 a waypoint before the
        // finish, then Alpha2 a new start in front: Alpha2 Alpha1 Beta1 Alpha3.
        QTest::newRow("buttons") << QStringList{"Alpha3>finish", "Alpha1>start", "Beta1>waypoint",
                                                "Alpha2>start"}
                                 << Names("Alpha2 Alpha1 Beta1 Alpha3") << "";
        QTest::newRow("unknown name: named, nothing added")
            << QStringList{"Alpha1", "Gamma9"} << Names("Alpha1") << "no system named Gamma9";
        QTest::newRow("blank: nothing") << QStringList{"  "} << QStringList() << "";
    }
    void typedSystems()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, plan);
        QFETCH(QString, status);
        // The completer offers one entry per system in the universe.
        auto* names = Form->Controls().edSystem->completer()->model();
        QCOMPARE(names->rowCount(), G().Universe().Systems.Count());
        for (const QString& t : typed) {
            const QStringList parts = t.split('>');
            Form->Controls().edSystem->setText(parts[0]);
            if (parts.size() == 1)
                QTest::keyClick(Form->Controls().edSystem, Qt::Key_Return);
            else if (parts[1] == "start")
                Form->Controls().btnTypedStart->click();
            else if (parts[1] == "finish")
                Form->Controls().btnTypedFinish->click();
            else
                Form->Controls().btnTypedWaypoint->click();
        }
        QCOMPARE(PlanNames(*Form), plan);
        // An unknown name is reported and left in the edit; any name that was added clears the
        // edit.
        if (!status.isEmpty()) {
            QCOMPARE(StatusTexts.last(), status);
            QCOMPARE(Form->Controls().edSystem->text(),
                     QStringLiteral("Gamma9")); // kept, to be corrected
        } else if (!plan.isEmpty()) {
            QVERIFY(Form->Controls().edSystem->text().isEmpty());
        }
    }

    // With "Zoom to Route" on, a route that appears where none was shown
    // is framed; a later change of its waypoints keeps the view.
    void zoomToANewRoute()
    {
        App->MapSurface().CreateCanvas();
        // Zoom to Route is on; ResetView then gives the whole-map view that later rectangles are
        // compared with.
        G().Options().Set(TMapOption::ZoomToRoute, 1);
        G().View().ResetView();
        const TIntRect whole = G().View().ViewRect;
        Form->SetStart(Sys("Alpha1"));
        // A start alone makes no route, so nothing is framed.
        QCOMPARE(G().View().ViewRect, whole); // no route yet
        Form->SetFinish(Sys("Alpha3"));
        const TIntRect framed = G().View().ViewRect;
        QVERIFY(!(framed == whole));
        const TIntRect route = G().Router().RouteRect();
        // The framed view contains the route's whole rectangle on both axes.
        QVERIFY(framed.Left <= route.Left && framed.Right >= route.Right);
        QVERIFY(framed.Top <= route.Top && framed.Bottom >= route.Bottom);
        Form->AddWaypoint(Sys("Beta2"));
        // Adding a waypoint changes a route that was already shown, so the view is kept.
        QCOMPARE(G().View().ViewRect, framed);
        Form->Controls().planList->setCurrentRow(1);
        // Deleting plan row 1 (the Beta2 just added) keeps the view as well.
        Form->planDeleteClick();
        QCOMPARE(G().View().ViewRect, framed);
        // Off: the view stays whatever comes.
        Form->btnClearWaypointsClick();
        G().Options().Set(TMapOption::ZoomToRoute, 0);
        G().View().ResetView();
        Form->SetStart(Sys("Alpha1"));
        Form->SetFinish(Sys("Alpha3"));
        // With the option off, even a route that appears where none was shown leaves the reset
        // view.
        QCOMPARE(G().View().ViewRect, whole);
    }

    // "Prefer High Security" through low security: the summary names the
    // systems and offers the Safest route, one click away.
    void saferRouteOffered()
    {
        // Round Alpha1 (avoided, costing 20) stays in high security; under
        // "Prefer High Security" the way through Alpha3 and Beta1 is cheaper.
        Sys("Alpha1")->SetThreshold(20);
        // Under High preference the route from Alpha2 to Beta2 goes the long way through Alpha3
        // and Beta1 instead of through the avoided Alpha1.
        G().Options().Set(TMapOption::SecurityPreference, int(TSecurityPreference::High));
        Plan({"*Alpha2", "*Beta2"});
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Alpha2 Alpha3 Beta1 Beta2"));
        QVERIFY(!Form->Controls().routeSafer->isHidden());
        const QString offer = Form->Controls().routeSafer->text();
        // The offer names each lower-security system on the route with its security and the jump
        // count of the Safest route, Alpha2 Alpha1 Beta2, which is 2 jumps.
        QVERIFY2(offer.contains("avoid Alpha3 (0.3), Beta1 (-0.3): Safest is 2 jumps"),
                 qPrintable(offer));
        // Emitting linkActivated with "safest" does what clicking the link does: the preference
        // switches to Safest and the route is recomputed.
        Q_EMIT Form->Controls().routeSafer->linkActivated(QStringLiteral("safest"));
        QCOMPARE(G().Router().SecurityPreference, TSecurityPreference::Safest);
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Alpha2 Alpha1 Beta2"));
        QVERIFY(Form->Controls().routeSafer->isHidden());
        // Staying in high security, nothing is offered.
        G().Options().Set(TMapOption::SecurityPreference, int(TSecurityPreference::High));
        // A threshold of 1 lifts the avoidance, so High takes the 2-jump way through Alpha1 on its
        // own and the offer stays hidden.
        Sys("Alpha1")->SetThreshold(1);
        Form->Recalculate(false);
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Alpha2 Alpha1 Beta2"));
        QVERIFY(Form->Controls().routeSafer->isHidden());
    }

    void planOperations()
    {
        Form->SetStart(Sys("Alpha1"));
        QCOMPARE(PlanNames(*Form), Names("Alpha1"));
        QCOMPARE(PlanChecks(*Form), QStringLiteral("x"));
        // Only a start is set, so no route is computed and the router's path stays empty.
        QCOMPARE(Form->Controls().routelist->topLevelItemCount(), 0); // nothing computed yet
        QVERIFY(G().Router().RoutePath.IsEmpty());

        Form->SetFinish(Sys("Alpha3"));
        QCOMPARE(PlanChecks(*Form), QStringLiteral("xx"));
        // Alpha1 to Alpha3 runs along the ring through Alpha2.
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Alpha1 Alpha2 Alpha3"));

        Form->AddWaypoint(Sys("Beta1"));
        Form->AddWaypoint(Sys("Beta2"));
        // Each waypoint goes in just before the finish, in the order added, and is unchecked.
        QCOMPARE(PlanNames(*Form), Names("Alpha1 Beta1 Beta2 Alpha3"));
        QCOMPARE(PlanChecks(*Form), QStringLiteral("x--x"));
        // Each leg is routed on its own: Alpha1 to Beta1 goes through Beta2, Beta1 to Beta2 is one
        // jump, and Beta2 to Alpha3 goes back through Beta1 (2 jumps against 3 the other way round
        // the ring).
        QCOMPARE(Column(Form->Controls().routelist, 0),
                 Names("Alpha1 Beta2 Beta1 Beta2 Beta1 Alpha3"));

        // The old start Alpha1 stays in the plan, pushed to the second line.
        Form->SetStart(Sys("Alpha2")); // a new start goes in front
        QCOMPARE(PlanNames(*Form), Names("Alpha2 Alpha1 Beta1 Beta2 Alpha3"));

        // Delete removes the selected line; without a selection nothing.
        Form->Controls().planList->setCurrentRow(1);
        // Delete acts on key release and removes row 1, Alpha1.
        QTest::keyRelease(Form->Controls().planList, Qt::Key_Delete);
        QCOMPARE(PlanNames(*Form), Names("Alpha2 Beta1 Beta2 Alpha3"));
        Form->Controls().planList->clearSelection();
        // The command needs a selected line; with none, all four lines stay.
        Form->planDeleteClick();
        QCOMPARE(Form->PlanCount(), 4);

        // Moving a line keeps its check mark and recomputes.
        Form->Controls().planList->setCurrentRow(3);
        // StartDrag records row 3 (Alpha3), and dropping on row 1 puts it there: Alpha2 Alpha3
        // Beta1 Beta2. Alpha3 keeps its check, so the marks read "xx--", and the moved line stays
        // current.
        Form->planListStartDrag();
        Form->planListDragDrop(1);
        QCOMPARE(PlanNames(*Form), Names("Alpha2 Alpha3 Beta1 Beta2"));
        QCOMPARE(PlanChecks(*Form), QStringLiteral("xx--"));
        QCOMPARE(Form->Controls().planList->currentRow(), 1);
        QCOMPARE(Column(Form->Controls().routelist, 0).first(), QStringLiteral("Alpha2"));
        QCOMPARE(Column(Form->Controls().routelist, 0).last(), QStringLiteral("Beta2"));

        // A real drop on the list's last line moves the dragged line there;
        // a drop below the last line does nothing.
        auto drop = [&](int fromRow, QPoint at,
                        const QString& format = "application/x-qabstractitemmodeldatalist") {
            Form->Controls().planList->setCurrentRow(fromRow);
            Form->planListStartDrag();
            QMimeData mime;
            mime.setData(format, QByteArray());
            QWidget* viewport = Form->Controls().planList->viewport();
            QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QDropEvent event(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        // The window is shown at a fixed size so row 3 has a real on-screen rectangle to drop on.
        Form->resize(240, 520);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        const QRect last =
            Form->Controls().planList->visualItemRect(Form->Controls().planList->item(3));
        // Dropping row 0 (Alpha2) on the last line's centre moves it to the end: Alpha3 Beta1
        // Beta2 Alpha2.
        drop(0, last.center());
        QCOMPARE(PlanNames(*Form), Names("Alpha3 Beta1 Beta2 Alpha2"));
        // A point 40 pixels below the last line is on no line, so the plan is unchanged.
        drop(0, QPoint(last.center().x(), last.bottom() + 40));
        QCOMPARE(PlanNames(*Form), Names("Alpha3 Beta1 Beta2 Alpha2"));
        drop(0, last.center(), "text/plain"); // dragged in from elsewhere
        QCOMPARE(PlanNames(*Form), Names("Alpha3 Beta1 Beta2 Alpha2"));

        // A click shows the line's system in the inspector.
        Form->Controls().planList->setCurrentRow(2);
        // A click emits ShowSystemRequested for the current line's system, which Shown records.
        Form->planListClick();
        QCOMPARE(Shown.last(), Sys("Beta2"));
    }

    void addWaypointPositions_data()
    {
        QTest::addColumn<QStringList>("plan");
        QTest::addColumn<QStringList>("expected");
        // An empty plan takes the waypoint as its only line, a one-line plan takes it after that
        // line, and a longer plan takes it before the last line.
        QTest::newRow("empty") << QStringList() << Names("Beta1");
        QTest::newRow("one line") << Names("Alpha1") << Names("Alpha1 Beta1");
        QTest::newRow("two lines") << Names("Alpha1 Alpha3") << Names("Alpha1 Beta1 Alpha3");
    }
    void addWaypointPositions()
    {
        QFETCH(QStringList, plan);
        QFETCH(QStringList, expected);
        Plan(plan);
        Form->AddWaypoint(Sys("Beta1"));
        QCOMPARE(PlanNames(*Form), expected);
        // However it is placed, an added waypoint is unchecked.
        QCOMPARE(Form->Controls().planList->item(expected.indexOf("Beta1"))->checkState(),
                 Qt::Unchecked);
    }

    void routeAndWhatTheMapGets()
    {
        G().View().ResetView();
        const TIntRect reset = G().View().ViewRect;
        Plan({"*Alpha1", "Alpha2", "*Alpha3"});
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Alpha1 Alpha2 Alpha3"));
        // The second column is each system's security with one decimal.
        QCOMPARE(Column(Form->Controls().routelist, 1), QStringList({"1.0", "0.5", "0.3"}));
        // RowSystem maps a route row back to its system.
        QCOMPARE(Form->RowSystem(Form->Controls().routelist->topLevelItem(1)), Sys("Alpha2"));
        // The router's path runs from the finish back to the start.
        QCOMPARE(RoutePathNames(G()), Names("Alpha3 Alpha2 Alpha1")); // finish first
        QVERIFY(!G().Router().Unreachable);
        QVERIFY(Sys("Alpha1")->FindJump(Sys("Alpha2"))->OnRoute);
        QVERIFY(Sys("Alpha2")->FindJump(Sys("Alpha3"))->OnRoute);
        // Only the two forward jumps Alpha1 to Alpha2 and Alpha2 to Alpha3 are flagged.
        QCOMPARE(JumpsOnRoute(), 2);           // the reverse jumps stay clear
        QVERIFY(G().View().ViewRect != reset); // loaded routes zoom with "Zoom to Route"

        // A new route clears the old flags; a stop twice in a row adds no leg.
        Plan({"Alpha1", "Alpha1", "Beta2"});
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Alpha1 Beta2"));
        QCOMPARE(JumpsOnRoute(), 1);
        QVERIFY(Sys("Alpha1")->FindJump(Sys("Beta2"))->OnRoute);

        // Without "Zoom to Route" the view stays; selecting a row shows it.
        G().Options().Set(TMapOption::ZoomToRoute, false);
        G().View().ResetView();
        // Recomputing with Zoom to Route off leaves the reset view.
        Form->btnCalculateClick();
        QCOMPARE(G().View().ViewRect, reset);
        // Making a route row current shows its system, Beta2, in the inspector.
        Form->Controls().routelist->setCurrentItem(Form->Controls().routelist->topLevelItem(1));
        QCOMPARE(Shown.last(), Sys("Beta2"));
        Form->routelistDblClick(); // "Select on map"
        // The view is centred horizontally on Beta2; Left and Right are summed as qint64 so the
        // midpoint does not overflow int.
        QCOMPARE((qint64(G().View().ViewRect.Left) + G().View().ViewRect.Right) / 2,
                 qint64(Sys("Beta2")->MapX));
    }

    // The lines under the route list are never cut off, in the planner's
    // default sizes (1280x800 floating, 1600x1000 in the main window) and a
    // small one: every line of both is inside the window.
    void summaryNeverCutOff_data()
    {
        QTest::addColumn<QSize>("size");
        // Each size stands for the planner's own widget size within that window size; the third is
        // a small case.
        QTest::newRow("1280x800 default") << QSize(282, 708);
        QTest::newRow("1600x1000 default") << QSize(352, 890);
        QTest::newRow("small") << QSize(200, 420);
    }
    void summaryNeverCutOff()
    {
        QFETCH(QSize, size);
        // Same setup as saferRouteOffered, so both the summary and the Safest offer are on screen
        // and can wrap.
        Sys("Alpha1")->SetThreshold(20);
        G().Options().Set(TMapOption::SecurityPreference, int(TSecurityPreference::High));
        Plan({"*Alpha2", "*Beta2"});
        Form->resize(size);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        // Lets pending layout events run before the label geometry is read.
        QCoreApplication::processEvents();
        for (QLabel* label : {Form->Controls().routeSummary, Form->Controls().routeSafer}) {
            QVERIFY2(label->isVisible(), qPrintable(label->objectName()));
            const QRect inForm(label->mapTo(Form.get(), QPoint(0, 0)), label->size());
            QVERIFY2(Form->rect().contains(inForm), qPrintable(label->objectName()));
            // A label at least as tall as heightForWidth at its width has room for all its wrapped
            // lines.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(label->objectName())
                                    .arg(label->height())
                                    .arg(label->heightForWidth(label->width()))));
        }
    }

    // Each row carries the map's security colour; the line under the list
    // counts what the route enters.
    void securityAtAGlance()
    {
        // The fixed Alpha1 and Beta1 with the free Alpha3 between give four rows: Alpha1 Alpha2
        // Alpha3 Beta1.
        Plan({"*Alpha1", "Alpha3", "*Beta1"});
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Alpha1 Alpha2 Alpha3 Beta1"));
        // The three counts cover Alpha2, Alpha3 and Beta1, one in each class; Beta1's -0.3 is the
        // lowest security on the route.
        QCOMPARE(Form->Controls().routeSummary->text(),
                 QStringLiteral("enters 1 high, 1 low, 1 null sec; lowest -0.3"));
        for (int i = 0; i < Form->Controls().routelist->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = Form->Controls().routelist->topLevelItem(i);
            const QColor scale = ToQColor(Form->RowSystem(row)->SecurityColorValue);
            // The icon's centre pixel is the system's map security colour, and the security text
            // uses the same colour made darker by the factor 150.
            QCOMPARE(row->icon(0).pixmap(10, 10).toImage().pixelColor(5, 5), scale);
            QCOMPARE(row->foreground(1).color(), scale.darker(150));
        }
        // Red at the bottom of the scale, green at the top.
        const QColor null = Form->Controls().routelist->topLevelItem(3)->foreground(1).color();
        const QColor high = Form->Controls().routelist->topLevelItem(0)->foreground(1).color();
        QVERIFY(null.red() > null.green() && high.green() > high.red());

        // Clearing the planner's route also empties the summary.
        Form->btnClearPlannerClick();
        QCOMPARE(Form->Controls().routeSummary->text(), QString());
    }

    void copyRoute()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("untouched"));
        // With no route there is nothing to copy, and the clipboard keeps what it had.
        Form->routeCopyClick(); // no route yet: the clipboard keeps its text
        QCOMPARE(clipboard->text(), QStringLiteral("untouched"));

        Plan({"*Alpha1", "*Alpha3"});
        Form->show();
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        Form->Controls().routelist->setFocus();
        QTest::keyClick(Form->Controls().routelist, Qt::Key_C, Qt::ControlModifier);
        // Ctrl+C copies each system as "Name (security)" on its own line, each ending with a
        // newline.
        QCOMPARE(clipboard->text(), QStringLiteral("Alpha1 (1.0)\nAlpha2 (0.5)\nAlpha3 (0.3)\n"));
        // Ctrl+Shift+C copies a link per system built from its ID, separated by spaces with no
        // trailing separator.
        QTest::keyClick(Form->Controls().routelist, Qt::Key_C,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("<url=showinfo:5//30000001>Alpha1</url> "
                                                   "<url=showinfo:5//30000002>Alpha2</url> "
                                                   "<url=showinfo:5//30000003>Alpha3</url>"));
        // Both copy actions are also reachable from the route list's menu.
        QVERIFY(Form->Controls().routeMenu->actions().contains(Form->Controls().acRouteCopy));
        QVERIFY(Form->Controls().routeMenu->actions().contains(Form->Controls().acRouteCopyLinks));
    }

    // The bridge window stores what is pasted, all or nothing; the route
    // takes a bridge and the list marks the hop.
    void jumpBridges()
    {
        TBridgesForm bridges(&G().Universe(), &App->UserStore());
        int changed = 0;
        // Each BridgesChanged applies the stored bridges to the router and recomputes the route;
        // changed counts how often the form reported a change.
        QObject::connect(&bridges, &TBridgesForm::BridgesChanged, [&] {
            ++changed;
            QVERIFY(ApplyBridges(G().Router(), bridges.Bridges()));
            Form->Recalculate(false);
        });
        QVERIFY(bridges.Refresh());
        QCOMPARE(bridges.Controls().bridgeList->topLevelItemCount(), 0);
        // Import is all or nothing: one good line with an unknown system and an unreadable line
        // stores none of them and reports both.
        QVERIFY(!bridges.ImportText("Alpha1 --> Alpha3\nAlpha1 --> Gamma9\nrubbish"));
        QCOMPARE(bridges.Controls().lbResult->text(),
                 QStringLiteral(
                     "nothing imported; unknown systems: Gamma9; lines not understood: rubbish"));
        QVERIFY(App->UserStore().Bridges().empty());
        QCOMPARE(changed, 0);
        // A pasted page of anything: the first lines, and how many more.
        QString page;
        for (int i = 0; i < 30; ++i)
            page += QStringLiteral("line %1\n").arg(i);
        QVERIFY(!bridges.ImportText(page));
        QVERIFY2(bridges.Controls().lbResult->text().endsWith("line 9 and 20 more"),
                 qPrintable(bridges.Controls().lbResult->text()));

        // Names match in any case, the » separator is read like -->, and the text after " - "
        // becomes the bridge's note; the second line repeats the same bridge and is counted as
        // already known.
        QVERIFY(bridges.ImportText("alpha1 \u00BB alpha3 - Shortcut\nAlpha1 --> Alpha3"));
        QCOMPARE(bridges.Controls().lbResult->text(),
                 QStringLiteral("1 bridges imported, 1 already known"));
        QCOMPARE(changed, 1);
        QCOMPARE(Column(bridges.Controls().bridgeList, 3), QStringList({"Shortcut"}));
        Plan({"*Alpha1", "*Alpha3"});
        // With the bridge the route is two rows, and the hop's row is marked with » and explained
        // in its tooltip.
        QCOMPARE(Column(Form->Controls().routelist, 0), QStringList({"Alpha1", "\u00BB Alpha3"}));
        QCOMPARE(Form->Controls().routelist->topLevelItem(1)->toolTip(0),
                 QStringLiteral("by jump bridge from Alpha1"));
        // A bridge hop is not a gate jump, so no jump is flagged.
        QCOMPARE(JumpsOnRoute(), 0);
        Form->routeCopyClick();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Alpha1 (1.0)\nAlpha3 (0.3) by jump bridge\n"));

        bridges.Controls().bridgeList->topLevelItem(0)->setSelected(true);
        // Deleting the selected bridge sends a second change, and the route returns to the gates.
        bridges.btnDeleteClick();
        QCOMPARE(changed, 2);
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Alpha1 Alpha2 Alpha3"));

        QVERIFY(bridges.ImportText("Beta1 <-> Alpha1"));
        // The message dialog answers No, so Clear keeps the bridge; Yes below removes every bridge
        // from the store and the list.
        SetDialogRunner([](TDialogForm&) { return TDialogResult::No; });
        bridges.btnClearClick();
        QCOMPARE(App->UserStore().Bridges().size(), size_t(1));
        SetDialogRunner([](TDialogForm&) { return TDialogResult::Yes; });
        bridges.btnClearClick();
        QVERIFY(App->UserStore().Bridges().empty());
        QCOMPARE(bridges.Controls().bridgeList->topLevelItemCount(), 0);
    }

    void failingLegKeepsTheLegsBefore()
    {
        // Alpha3 is blocked, so the second leg, Alpha2 to Alpha3, cannot be routed.
        Form->StoreExclusion(Sys("Alpha3"), BlockedThreshold, QString());
        Plan({"Beta2", "Alpha2", "Alpha3"});
        QVERIFY(G().Router().Unreachable);
        // The first leg, Beta2 through Alpha1 to Alpha2, is kept and shown, and its two jumps stay
        // flagged.
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Beta2 Alpha1 Alpha2"));
        QCOMPARE(RoutePathNames(G()), Names("Alpha2 Alpha1 Beta2"));
        QCOMPARE(JumpsOnRoute(), 2);

        // Lifting the block brings the route back.
        Form->RemoveExclusion(Sys("Alpha3"));
        QVERIFY(!G().Router().Unreachable);
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Beta2 Alpha1 Alpha2 Alpha3"));
    }

    void tooShortPlanAndClearCommands()
    {
        QString message;
        // Captures the message dialog's header text and answers OK.
        SetDialogRunner([&](TDialogForm& d) {
            message = d.Controls().hdrlabel->text();
            return TDialogResult::OK;
        });
        Form->SetStart(Sys("Alpha1"));
        Form->btnCalculateClick();
        QCOMPARE(message, QStringLiteral("please specify at least a start and finish system"));
        message.clear();
        // AskDescription aborts if called, so the save must refuse the one-line plan before asking
        // for a description.
        Form->AskDescription = [](QString&) -> bool {
            qFatal("no description asked for one line");
        };
        Form->btnSaveRouteClick();
        QCOMPARE(message, QStringLiteral("please specify at least a start and finish system"));
        QCOMPARE(Rows("select ID from routes").size(), 0);

        // Beta1 is blocked, so the first plan is unreachable; the next plan routes around nothing
        // and has a path again.
        Form->StoreExclusion(Sys("Beta1"), BlockedThreshold, QString());
        Plan({"Alpha1", "Beta1"});
        QVERIFY(G().Router().Unreachable);
        Plan({"Alpha1", "Alpha3"});
        QVERIFY(!G().Router().RoutePath.IsEmpty());

        // "clear planner": the route goes, the plan stays; the windows that
        // show the route hear of it.
        QSignalSpy routeChanged(&G(), &TGalaxy::RouteChanged);
        Form->btnClearPlannerClick();
        // Clearing the route emits one RouteChanged and leaves both plan lines.
        QCOMPARE(routeChanged.count(), 1);
        QCOMPARE(Form->Controls().routelist->topLevelItemCount(), 0);
        QVERIFY(G().Router().RoutePath.IsEmpty());
        QCOMPARE(Form->PlanCount(), 2);

        // "clear waypoint list": the plan goes, and its route with it.
        Form->Recalculate(false);
        QCOMPARE(Form->Controls().routelist->topLevelItemCount(), 3);
        Form->btnClearWaypointsClick();
        QCOMPARE(routeChanged.count(), 3);
        QCOMPARE(Form->PlanCount(), 0);
        QCOMPARE(Form->Controls().routelist->topLevelItemCount(), 0);
        QVERIFY(G().Router().RoutePath.IsEmpty());
        // Clearing the plan also resets Unreachable and every jump flag.
        QVERIFY(!G().Router().Unreachable);
        QCOMPARE(JumpsOnRoute(), 0);
    }

    void exclusionsStoredEditedRemoved()
    {
        TSystem* beta2 = Sys("Beta2");
        Plan({"Alpha1", "Beta1"});
        // The shortest way from Alpha1 to Beta1 is 2 jumps through Beta2, against 3 through Alpha2
        // and Alpha3.
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Alpha1 Beta2 Beta1"));

        // A cancelled dialog stores nothing.
        TShownDialog shown = Exclude(beta2, false, 1, "x");
        QCOMPARE(shown.Name, QStringLiteral("Beta2"));
        QCOMPARE(shown.Type, QStringLiteral("avoid"));
        QCOMPARE(shown.Reason, QString());
        QCOMPARE(Rows("select systemID from systemBlocks").size(), 0);

        // Avoided: the route goes round it; the model and the list follow.
        Exclude(beta2, true, 0, "gate camp");
        QCOMPARE(beta2->Threshold(), AvoidedThreshold);
        QCOMPARE(Column(Form->Controls().excludeList, 0), Names("Beta2"));
        QCOMPARE(Column(Form->Controls().excludeList, 1), QStringList{"avoid"});
        QCOMPARE(Column(Form->Controls().excludeList, 2), QStringList{"gate camp"});
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Alpha1 Alpha2 Alpha3 Beta1"));

        // Editing opens with the stored values and updates the one row.
        shown = Exclude(beta2, true, 1, "say \"no\"");
        QCOMPARE(shown.Type, QStringLiteral("avoid"));
        QCOMPARE(shown.Reason, QStringLiteral("gate camp"));
        QCOMPARE(beta2->Threshold(), BlockedThreshold);
        const QList<QVariantList> rows =
            Rows("select systemID, tresHold, description from systemBlocks");
        QCOMPARE(rows.size(), 1);
        // 30000005 is Beta2's ID; the double quotes in the reason are stored as single quotes.
        QCOMPARE(rows[0], QVariantList({30000005, BlockedThreshold, "say 'no'"}));
        QCOMPARE(Exclude(beta2, false).Type, QStringLiteral("block"));

        // The plan's popup and a double click on the exclude list ask too.
        Form->Controls().planList->setCurrentRow(1);
        QCOMPARE(Answer([&] { Form->planExcludeClick(); }, false).Name, QStringLiteral("Beta1"));
        Form->Controls().excludeList->setCurrentItem(Form->Controls().excludeList->topLevelItem(0));
        QCOMPARE(Answer([&] { Form->excludeListDblClick(); }, false).Reason,
                 QStringLiteral("say 'no'"));

        // Removing with the Delete key on the exclude list.
        Form->Controls().excludeList->setCurrentItem(Form->Controls().excludeList->topLevelItem(0));
        // Delete, on key release, removes the exclusion from the list, the model and the table;
        // Beta2's threshold returns to 1 and the route goes through it again.
        QTest::keyRelease(Form->Controls().excludeList, Qt::Key_Delete);
        QCOMPARE(Form->Controls().excludeList->topLevelItemCount(), 0);
        QCOMPARE(beta2->Threshold(), 1);
        QCOMPARE(Rows("select systemID from systemBlocks").size(), 0);
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Alpha1 Beta2 Beta1"));
    }

    // A whole region avoided or blocked: one line in the exclude list, its
    // systems cost as excluded ones, their own exclusions stay as stored.
    void regionExclusions()
    {
        TRegion* beta = Sys("Beta1")->Region;
        QVERIFY(beta && beta == Sys("Beta2")->Region && beta != Sys("Alpha1")->Region);
        // The long name checks that the exclude list widens its first column for region lines.
        beta->Name = QStringLiteral("Beta Outer Reaches"); // as long as real ones
        // Alpha2 gets its own exclusion first, to show that the region's exclusion neither joins
        // nor replaces it.
        Exclude(Sys("Alpha2"), true, TExcludeForm::etAvoid, QStringLiteral("own"));
        const TShownDialog shown = Answer([&] { Form->ExcludeRegion(beta); }, true,
                                          TExcludeForm::etBlock, QStringLiteral("war"));
        QCOMPARE(shown.Name, beta->Name);
        QCOMPARE(Column(Form->Controls().excludeList, 0),
                 QStringList({"Alpha2", QStringLiteral("%1 (region)").arg(beta->Name)}));
        QCOMPARE(Column(Form->Controls().excludeList, 1), QStringList({"avoid", "block"}));
        QCOMPARE(Column(Form->Controls().excludeList, 2), QStringList({"own", "war"}));
        // The region's line is not cut off.
        const QTreeWidgetItem* regionLine = Form->Controls().excludeList->topLevelItem(1);
        // Column 0 is wider than the region line's text in its own font, so the line is not cut
        // off.
        QVERIFY(Form->Controls().excludeList->columnWidth(0) >
                QFontMetrics(regionLine->font(0)).horizontalAdvance(regionLine->text(0)));
        QCOMPARE(Sys("Beta1")->Threshold(), BlockedThreshold);
        QCOMPARE(Sys("Beta2")->Threshold(), BlockedThreshold);
        QCOMPARE(Sys("Alpha2")->Threshold(), AvoidedThreshold);
        // The single row is Alpha2's own; the region's exclusion adds no row to systemBlocks.
        QCOMPARE(Rows("select count(1) from systemBlocks"), QList<QVariantList>({{1}}));
        // Blocked: no way into the region.
        Plan({"*Alpha1", "*Beta2"});
        QVERIFY(G().Router().Unreachable);

        // Opened again with what was stored; avoided, the route goes in.
        const TShownDialog again = Answer(
            [&] {
                // Double-clicking the region line reopens the dialog with block and "war";
                // answering avoid lowers both Beta systems to the avoided threshold.
                Form->Controls().excludeList->topLevelItem(1)->setSelected(true);
                Form->excludeListDblClick();
            },
            true, TExcludeForm::etAvoid, QStringLiteral("war"));
        QCOMPARE(again.Type, QStringLiteral("block"));
        QCOMPARE(again.Reason, QStringLiteral("war"));
        QCOMPARE(Sys("Beta2")->Threshold(), AvoidedThreshold);
        QVERIFY(!G().Router().Unreachable);
        // Alpha1 and Beta2 are neighbours on the ring, so the route is one jump.
        QCOMPARE(Column(Form->Controls().routelist, 0), Names("Alpha1 Beta2"));

        // Removed with the Delete key: the systems' own exclusions stay.
        Form->Controls().excludeList->clearSelection();
        Form->Controls().excludeList->topLevelItem(1)->setSelected(true);
        // Removing the region line restores Beta2 to 1, while Alpha2 keeps its own avoided
        // threshold.
        Form->excludeListDeleteKey();
        QCOMPARE(Column(Form->Controls().excludeList, 0), QStringList({"Alpha2"}));
        QCOMPARE(Sys("Beta2")->Threshold(), 1);
        QCOMPARE(Sys("Alpha2")->Threshold(), AvoidedThreshold);
    }

    void exclusionsLoadedAtStartUp()
    {
        // Rows written straight into custom.db, as a previous run would leave them;
        // ReloadExclusions reads them into the list and the thresholds.
        TQuery q(
            App->Custom(),
            "insert into systemBlocks values (30000003, 2147483647, 'camp'), (30000004, 10, '')");
        q.Execute();
        Form->ReloadExclusions();
        QCOMPARE(Column(Form->Controls().excludeList, 0), Names("Alpha3 Beta1"));
        // The stored thresholds map back to types: the first row shows as block, the second as
        // avoid.
        QCOMPARE(Column(Form->Controls().excludeList, 1), QStringList({"block", "avoid"}));
        QCOMPARE(Sys("Alpha3")->Threshold(), BlockedThreshold);
        QCOMPARE(Sys("Beta1")->Threshold(), AvoidedThreshold);
    }

    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // A default-constructed value here means the text is stored unchanged, as textRoundTrip
        // sets it.
        const QString same;
        QTest::newRow("single quote") << "it's here" << same;
        QTest::newRow("percent") << "50% off %d %s" << same;
        QTest::newRow("backslash") << "C:\\new\\\\x" << same;
        // Double quotes are stored as single quotes, and the rest is kept as typed.
        QTest::newRow("sql") << "x\"); drop table routes; --"
                             << "x'); drop table routes; --";
        QTest::newRow("non-ascii") << QString::fromUtf8("Ünïcødé 星 — €") << same;
        QTest::newRow("double quotes") << "say \"hi\" \"\""
                                       << "say 'hi' ''";
        QTest::newRow("empty") << "" << same;
    }
    void textRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        if (stored.isEmpty())
            stored = text;

        // The same text is stored as an exclusion reason and, below, as a route description.
        Exclude(Sys("Alpha2"), true, 0, text);
        QCOMPARE(Column(Form->Controls().excludeList, 2), QStringList{stored});

        Plan({"Alpha1", "Alpha3"});
        Form->AskDescription = [&](QString& d) {
            d = text;
            return true;
        };
        Form->btnSaveRouteClick();
        // Refilling the load dialog reads the description back from custom.db.
        Form->Controls().LoadRouteForm->FillRouteList();
        QCOMPARE(Column(Form->Controls().LoadRouteForm->Controls().routeList, 0),
                 QStringList{stored});
        // The routes table still exists and holds the one saved route.
        QCOMPARE(Rows("select count(1) from routes").first().first().toInt(),
                 1); // the table survived
    }

    void savedRoutes()
    {
        Plan({"*Alpha1", "*Alpha2", "Beta1", "*Alpha3"});
        QString description = "first";
        bool answer = true;
        Form->AskDescription = [&](QString& d) {
            d = description;
            return answer;
        };
        // The first route gets ID 1 and entity 0, and the status names its description.
        Form->btnSaveRouteClick();
        QCOMPARE(Rows("select ID, entityID, description from routes"),
                 QList<QVariantList>({{1, 0, "first"}}));
        QCOMPARE(StatusTexts.last(), QStringLiteral("route saved: first"));
        // RouteType is 0 for the first stop, 1 for the last and 2 for each between, checked or
        // not; the check marks are not stored, which is why the loaded plan below reads "----".
        QCOMPARE(Rows("select routeID, systemID, idx, RouteType from routeSystems order by idx"),
                 QList<QVariantList>({{1, 30000001, 0, 0},
                                      {1, 30000002, 1, 2},
                                      {1, 30000004, 2, 2},
                                      {1, 30000003, 3, 1}}));
        description = "second";
        Plan({"Beta2", "Beta1"});
        Form->btnSaveRouteClick();
        // A false answer from AskDescription cancels the save, so only IDs 1 and 2 exist.
        answer = false; // cancelled: nothing saved
        Form->btnSaveRouteClick();
        QCOMPARE(Rows("select ID from routes order by ID"), QList<QVariantList>({{1}, {2}}));

        // Loading: the dialog lists both; the chosen one loads unchecked.
        Form->RunLoadDialog = [](TLoadRouteForm& dialog) {
            // The checks run in an inner lambda returning void, since QCOMPARE and QVERIFY return
            // from the function they are in, and the runner itself must return bool.
            [&] {
                QCOMPARE(Column(dialog.Controls().routeList, 0), QStringList({"first", "second"}));
                QCOMPARE(Column(dialog.Controls().routeList, 1), Names("Alpha1 Beta2"));
                QCOMPARE(Column(dialog.Controls().routeList, 2), Names("Alpha3 Beta1"));
                // OK is disabled until a route is selected.
                QVERIFY(!dialog.Controls().btnOK->isEnabled());
            }();
            dialog.Controls().routeList->setCurrentItem(
                dialog.Controls().routeList->topLevelItem(0));
            return true;
        };
        Form->btnLoadRouteClick();
        // Loading "first" replaces the plan, every line unchecked, and computes the route ending
        // at Alpha3.
        QCOMPARE(PlanNames(*Form), Names("Alpha1 Alpha2 Beta1 Alpha3"));
        QCOMPARE(PlanChecks(*Form), QStringLiteral("----"));
        QCOMPARE(Column(Form->Controls().routelist, 0).last(), QStringLiteral("Alpha3"));

        // Cancelled: the plan stays.
        Form->RunLoadDialog = [](TLoadRouteForm& dialog) {
            dialog.Controls().routeList->setCurrentItem(
                dialog.Controls().routeList->topLevelItem(1));
            return false;
        };
        // Returning false cancels, so the selection of "second" is not loaded.
        Form->btnLoadRouteClick();
        QCOMPARE(PlanNames(*Form).first(), QStringLiteral("Alpha1"));

        // Delete asks first; No keeps the route, Yes removes it and its systems.
        TLoadRouteForm& dialog = *Form->Controls().LoadRouteForm;
        dialog.FillRouteList();
        TDialogResult reply = TDialogResult::No;
        QString question;
        SetDialogRunner([&](TDialogForm& d) {
            question = d.Controls().hdrlabel->text();
            return reply;
        });
        // With no route selected, Delete returns without showing the question.
        dialog.btnDeleteClick(); // no row selected: not even asked
        QVERIFY(question.isEmpty());
        dialog.Controls().routeList->setCurrentItem(dialog.Controls().routeList->topLevelItem(0));
        dialog.btnDeleteClick();
        QCOMPARE(question, QStringLiteral("do you want to permanently delete this route?"));
        // No keeps both routes in the list.
        QCOMPARE(dialog.Controls().routeList->topLevelItemCount(), 2);
        reply = TDialogResult::Yes;
        dialog.btnDeleteClick();
        QCOMPARE(Column(dialog.Controls().routeList, 0), QStringList{"second"});
        QCOMPARE(Rows("select ID from routes"), QList<QVariantList>({{2}}));
        // Yes deletes route 1 and its rows in routeSystems.
        QCOMPARE(Rows("select distinct routeID from routeSystems"), QList<QVariantList>({{2}}));
    }

    void savedRouteWithUnknownSystem()
    {
        TQuery q(App->Custom(), "insert into routes values (7, 0, 'old')");
        q.Execute();
        // 30000007 is no system of the fixture universe, so that stop is dropped.
        q.SetSql("insert into routeSystems values (7, 30000001, 0, 0), (7, 30000007, 1, 2), (7, "
                 "30000005, 2, 1)");
        q.Execute();
        Form->Controls().LoadRouteForm->FillRouteList();
        const TRoute* route = Form->Controls().LoadRouteForm->RowRoute(
            Form->Controls().LoadRouteForm->Controls().routeList->topLevelItem(0));
        QVERIFY(route);
        // The loaded route keeps its ID and its two known stops, Alpha1 and Beta2 (30000005).
        QCOMPARE(route->Count(), 2); // "Lost" is not in the universe
        QCOMPARE(route->ID, 7);
        QCOMPARE(route->Stop(1).System, Sys("Beta2"));
    }

    void refusedSavesAreReported_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("table");
        // Each row names the trigger that refuses one write and the table whose rows must stay as
        // they were.
        QTest::newRow("save route") << "BEFORE INSERT ON routeSystems"
                                    << "routes";
        QTest::newRow("exclude system") << "BEFORE INSERT ON systemBlocks"
                                        << "systemBlocks";
        QTest::newRow("edit exclusion") << "BEFORE UPDATE ON systemBlocks"
                                        << "systemBlocks";
        QTest::newRow("remove exclusion") << "BEFORE DELETE ON systemBlocks"
                                          << "systemBlocks";
    }
    void refusedSavesAreReported()
    {
        // custom.db refusing a write (a full disk, a read-only folder) ends
        // no command: the user is told, and nothing in the window is lost.
        QFETCH(QString, trigger);
        QFETCH(QString, table);
        // A stored exclusion on Beta1 gives the edit and remove commands a row to act on.
        Exclude(Sys("Beta1"), true, 1, "kept");
        // The trigger aborts the chosen statement with the message "disk full", which the report
        // must quote.
        TQuery q(
            App->Custom(),
            QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                .arg(trigger));
        q.Execute();
        Plan({"Alpha1", "Alpha3"});
        const QStringList plan = PlanNames(*Form);
        const QList<QVariantList> before = Rows(QStringLiteral("select * from %1").arg(table));
        const int logged = App->Host().LogLines.size();

        Form->AskDescription = [](QString& d) {
            d = QStringLiteral("to the hub");
            return true;
        };
        // The data tag names the command to run.
        const QString command = QTest::currentDataTag();
        if (command == "save route")
            Form->btnSaveRouteClick();
        else if (command == "exclude system")
            Exclude(Sys("Alpha2"), true, 0, "camp");
        else if (command == "edit exclusion")
            Exclude(Sys("Beta1"), true, 0, "edited");
        else
            Form->RemoveExclusion(Sys("Beta1"));

        const QStringList reports = App->Host().LogLines.mid(logged);
        QCOMPARE(reports.size(), 1);
        // Exactly one log line, saying what was not saved and quoting the database's message.
        QVERIFY2(reports.first().contains(" was not saved: ") &&
                     reports.first().contains("disk full"),
                 qPrintable(reports.first()));
        QCOMPARE(Rows(QStringLiteral("select * from %1").arg(table)), before);
        QCOMPARE(PlanNames(*Form), plan);
        // The window is still enabled after the refused write.
        QVERIFY(Form->isEnabled());
    }

    void optimiserKeepsFixedStops_data()
    {
        QTest::addColumn<QStringList>("plan");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("checks");
        // Alpha1 Alpha2 Alpha3 Beta1 takes 1+1+1 = 3 jumps, against 2+1+2 = 5 for the planned
        // order.
        QTest::newRow("free middle") << QStringList{"*Alpha1", "Alpha3", "Alpha2", "*Beta1"}
                                     << Names("Alpha1 Alpha2 Alpha3 Beta1") << "x--x";
        // Free stops are reordered only between fixed ones: Beta1 stays alone between Alpha1 and
        // Alpha3, and Alpha2 Beta2 (1+2+1 = 4 jumps back to Alpha1) beats Beta2 Alpha2 (2+2+1 =
        // 5).
        QTest::newRow("fixed middle")
            << QStringList{"*Alpha1", "Beta1", "*Alpha3", "Beta2", "Alpha2", "*Alpha1"}
            << Names("Alpha1 Beta1 Alpha3 Alpha2 Beta2 Alpha1") << "x-x--x";
        // With no free stop the order is kept.
        QTest::newRow("nothing free")
            << QStringList{"*Beta1", "*Alpha2"} << Names("Beta1 Alpha2") << "xx";
    }
    void optimiserKeepsFixedStops()
    {
        QFETCH(QStringList, plan);
        QFETCH(QStringList, expected);
        QFETCH(QString, checks);
        Plan(plan);
        StatusTexts.clear();
        Optimise();
        QCOMPARE(PlanNames(*Form), expected);
        QCOMPARE(PlanChecks(*Form), checks);
        // The first status announces the run and the last reports how long it took.
        QCOMPARE(StatusTexts.first(), QStringLiteral("optimizing.."));
        QVERIFY(StatusTexts.last().startsWith("route optimization took "));
        // After the run the optimiser is no longer running, and its button and the plan list are
        // enabled again.
        QVERIFY(!Form->Optimising());
        QVERIFY(Form->Controls().btnOptimize->isEnabled());
        QVERIFY(Form->Controls().planList->isEnabled());
        QCOMPARE(Column(Form->Controls().routelist, 0).first(), expected.first());
    }

    void optimiserReportsProgress()
    {
        // The best order, Alpha1 Alpha2 Beta1 Alpha3, takes 1+2+1 = 4 jumps.
        Plan({"*Alpha1", "Beta1", "Alpha2", "*Alpha3"}); // 6 jumps; the best order has 4
        // The window stays live while it runs; the plan's commands are off
        // meanwhile, and the optimiser's button cancels.
        QSignalSpy finished(&G().Planner(), &TRoutePlanner::OptimiseFinished);
        Form->OptimiseWaypoints();
        QVERIFY(Form->Optimising());
        // During the run the plan list and the load button are disabled while the optimiser button
        // stays on, now as a cancel button.
        QVERIFY(!Form->Controls().planList->isEnabled() &&
                !Form->Controls().btnLoadRoute->isEnabled());
        QVERIFY(Form->Controls().btnOptimize->isEnabled());
        QCOMPARE(Form->Controls().btnOptimize->toolTip(),
                 QStringLiteral("cancel the optimization"));
        // Waits up to 20 seconds for OptimiseFinished while the event loop runs.
        QVERIFY(finished.wait(20000));
        QVERIFY(Form->Controls().planList->isEnabled());
        QCOMPARE(Form->Controls().btnOptimize->toolTip(),
                 QStringLiteral("optimize route waypoint order"));
        const QStringList progress = StatusTexts.filter("optimizing, current best: ");
        QVERIFY(progress.size() >= 2); // the first order, then an improvement
        // The last progress line reports the best jump count, one less than the number of rows in
        // the route it produced.
        QCOMPARE(progress.last(), QStringLiteral("optimizing, current best: %1")
                                      .arg(Form->Controls().routelist->topLevelItemCount() - 1));
    }

    // The optimiser's button, pressed during a run, cancels it: the plan
    // and the route stay as they were.
    void optimiserCancelled()
    {
        Plan({"*Alpha1", "Beta1", "Alpha2", "*Alpha3"});
        const QStringList plan = PlanNames(*Form);
        const QStringList route = Column(Form->Controls().routelist, 0);
        StatusTexts.clear();
        QSignalSpy finished(&G().Planner(), &TRoutePlanner::OptimiseFinished);
        Form->OptimiseWaypoints();
        // Clicking the button during the run cancels it instead of starting another.
        Form->Controls().btnOptimize->click();
        QVERIFY(finished.wait(20000));
        QCOMPARE(PlanNames(*Form), plan);
        QCOMPARE(Column(Form->Controls().routelist, 0), route);
        // The last status reports the cancellation, and the plan and route are the ones from
        // before the run.
        QCOMPARE(StatusTexts.last(), QStringLiteral("route optimization cancelled"));
        QVERIFY(Form->Controls().planList->isEnabled());
    }

    // Each change reaches the route list and the map at once, whatever the
    // size of the plan.
    void everyChangeShowsAtOnce_data()
    {
        QTest::addColumn<QStringList>("plan");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("route");
        // Each row names the plan, the change and the route list expected afterwards; an empty
        // route means no path, no flagged jumps and no Unreachable.
        QTest::newRow("avoid, empty plan") << QStringList() << "avoid" << QStringList();
        QTest::newRow("avoid, one stop") << Names("Alpha1") << "avoid" << QStringList();
        QTest::newRow("lift, empty plan") << QStringList() << "lift" << QStringList();
        QTest::newRow("delete down to one stop")
            << Names("Alpha1 Alpha3") << "delete" << QStringList();
        QTest::newRow("clear waypoint list") << Names("Alpha1 Alpha3") << "clear" << QStringList();
        QTest::newRow("check mark: no new route")
            << Names("Alpha1 Alpha3") << "check" << Names("Alpha1 Alpha2 Alpha3");
    }
    void everyChangeShowsAtOnce()
    {
        QFETCH(QStringList, plan);
        QFETCH(QString, change);
        QFETCH(QStringList, route);
        // Beta1 is avoided first so the "lift" change has an exclusion to remove.
        Form->StoreExclusion(Sys("Beta1"), AvoidedThreshold, QString());
        Plan(plan);
        const int redraws = App->Host().Redraws;
        if (change == "avoid") {
            Exclude(Sys("Beta2"), true, 0, "camp");
        } else if (change == "lift") {
            Form->RemoveExclusion(Sys("Beta1"));
        } else if (change == "delete") {
            Form->Controls().planList->setCurrentRow(1);
            Form->planDeleteClick();
        } else if (change == "clear") {
            Form->btnClearWaypointsClick();
        } else {
            // Checking a line only marks the stop fixed: the plan keeps its route and the map is
            // not redrawn.
            Form->Controls().planList->item(1)->setCheckState(Qt::Checked);
            QVERIFY(G().Plan().Fixed(1));
            QCOMPARE(App->Host().Redraws, redraws); // nothing to draw anew
        }
        // Every other change asks the map to redraw, even with a plan too short to route.
        if (change != "check")
            QVERIFY(App->Host().Redraws > redraws);
        QCOMPARE(Column(Form->Controls().routelist, 0), route);
        if (route.isEmpty()) {
            QVERIFY(G().Router().RoutePath.IsEmpty());
            QCOMPARE(JumpsOnRoute(), 0);
            QVERIFY(!G().Router().Unreachable);
        }
    }

    // A stop added from the map, the inspector or the search while the
    // optimiser runs survives the run's result.
    void stopAddedWhileOptimising_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("expected");
        // Alone, the run turns the plan into Alpha1 Alpha2 Beta1 Alpha3.
        QTest::newRow("map: Set as start") << "start" << Names("Beta2 Alpha1 Alpha2 Beta1 Alpha3");
        // Added as a waypoint, Beta2 goes before the finish of the optimised plan.
        QTest::newRow("inspector: Add as waypoint")
            << "waypoint" << Names("Alpha1 Alpha2 Beta1 Beta2 Alpha3");
        // Set as finish, Beta2 follows the optimised plan's last stop.
        QTest::newRow("search: Set as finish")
            << "finish" << Names("Alpha1 Alpha2 Beta1 Alpha3 Beta2");
    }
    void stopAddedWhileOptimising()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, expected);
        Plan({"*Alpha1", "Beta1", "Alpha2", "*Alpha3"});
        // What the other windows hold of the planner.
        TRoutePlannerPort* port = Form.get();
        // The stop is added while the run is in progress, and the run's result must not overwrite
        // it.
        Form->OptimiseWaypoints();
        QVERIFY(Form->Optimising());
        if (call == "start")
            port->SetStart(Sys("Beta2"));
        else if (call == "waypoint")
            port->AddWaypoint(Sys("Beta2"));
        else
            port->SetFinish(Sys("Beta2"));
        G().Planner().WaitForOptimise();
        QCOMPARE(PlanNames(*Form), expected);
        // The route shown is the route of that plan.
        QCOMPARE(Column(Form->Controls().routelist, 0).first(), expected.first());
        QCOMPARE(Column(Form->Controls().routelist, 0).last(), expected.last());
    }

    // A round trip keeps its return; the optimiser never shows a best of -1.
    void optimiserKeepsRoundTrip()
    {
        Form->RunLoadDialog = [](TLoadRouteForm& dialog) {
            dialog.Controls().routeList->setCurrentItem(
                dialog.Controls().routeList->topLevelItem(0));
            return true;
        };
        // A saved round trip Alpha1 to Alpha3 and back to Alpha1, loaded through the dialog.
        TQuery q(App->Custom(), "insert into routes values (1, 0, 'there and back')");
        q.Execute();
        q.SetSql("insert into routeSystems values (1, 30000001, 0, 0), (1, 30000003, 1, 2), "
                 "(1, 30000001, 2, 1)");
        q.Execute();
        Form->btnLoadRouteClick();
        QCOMPARE(PlanNames(*Form), Names("Alpha1 Alpha3 Alpha1"));
        StatusTexts.clear();
        Optimise();
        // The first and last stops are both Alpha1, and the optimiser keeps the return.
        QCOMPARE(PlanNames(*Form), Names("Alpha1 Alpha3 Alpha1"));
        QCOMPARE(StatusTexts.filter("current best: -").size(), 0);
        // The best is 4 jumps, two each way between Alpha1 and Alpha3.
        QCOMPARE(StatusTexts.filter("optimizing, current best: ").last(),
                 QStringLiteral("optimizing, current best: 4"));
    }

    void screenshot()
    {
        const QString dir = ShotsFolder();
        // Pictures are saved only when ShotsFolder gives a folder; otherwise the test is skipped.
        if (dir.isEmpty())
            QSKIP("set CORVANE_SHOTS to a folder to save window pictures");
        // What the map draws of the planner's route, and of a failing leg.
        App->MapSurface().CreateCanvas();
        G().View().ResetView();
        // One avoided and one blocked system, so the map shows both kinds of exclusion and, for
        // the first plan, a leg that cannot be routed.
        Form->StoreExclusion(Sys("Beta2"), AvoidedThreshold, "gate camp");
        Form->StoreExclusion(Sys("Beta1"), BlockedThreshold, "war targets");
        Plan({"Alpha2", "*Beta1"});
        QVERIFY(G().Router().Unreachable);
        QVERIFY(App->MapSurface().Buffer.save(QDir(dir).filePath("routemap_unreachable.png")));
        G().View().ResetView();
        Plan({"*Alpha1", "Alpha2", "Alpha3", "*Beta1"});
        QVERIFY(App->MapSurface().Buffer.save(QDir(dir).filePath("routemap.png")));

        Form->resize(260, 480);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QVERIFY(Form->grab().save(QDir(dir).filePath("routeplanner.png")));
        // Page 1 is the exclude tab, with the two stored exclusions.
        Form->Controls().pages->setCurrentIndex(1);
        QVERIFY(Form->grab().save(QDir(dir).filePath("routeplanner_exclude.png")));

        TExcludeForm exclude;
        // The exclusion dialog is filled directly with Prepare, without going through the form.
        exclude.Prepare("Beta2", TExcludeForm::etAvoid, "gate camp");
        exclude.show();
        QVERIFY(exclude.grab().save(QDir(dir).filePath("exclude.png")));
        Form->AskDescription = [](QString& d) {
            d = "trade run";
            return true;
        };
        // Saving a route gives the load dialog a row to show in its picture.
        Form->btnSaveRouteClick();
        Form->Controls().LoadRouteForm->FillRouteList();
        Form->Controls().LoadRouteForm->show();
        QVERIFY(Form->Controls().LoadRouteForm->grab().save(QDir(dir).filePath("loadroute.png")));
        Form->Controls().LoadRouteForm->hide();
    }
};

QTEST_MAIN(TestRoutePlanner)
#include "tst_routeplanner.moc"
