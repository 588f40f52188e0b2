/*
 * Saves and restores window geometry, window state, MDI stacking order and the settings of tagged
 * controls in an ini file. TPositioner keeps weak pointers to registered windows, and
 * ForEachWindow visits the living ones together with their positioned frame and tag. LoadLayout
 * reads each window's section and replaces an unusable stored rectangle by the current geometry
 * fitted into its bounds, recording a note. It then loads the window's controls and finally
 * replays the MDI stacking order. SaveLayout writes the same keys and commits them with
 * UpdateFile; FitInto, PlacementBounds and FreePlace are static geometry helpers that also work
 * alone.
 */
#include "forms/common/positioner.h"

#include "library/inifile.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace {

const QString KeyLeft = QStringLiteral("left");
const QString KeyTop = QStringLiteral("top");
const QString KeyWidth = QStringLiteral("width");
const QString KeyHeight = QStringLiteral("height");
const QString KeyMaximize = QStringLiteral("maximize");
const QString KeyVisible = QStringLiteral("visible");
const QString KeyStack = QStringLiteral("stack");

// A window at least this much of which is on a screen counts as reachable.
constexpr int VisibleMargin = 40;

// The controls of Window tagged 1, leaving out the other windows it holds
// (MDI children, tool windows) and their controls: those have sections of
// their own.
QList<QWidget*> TaggedControls(QWidget* Window, const QList<QPointer<QWidget>>& Windows)
{
    // A widget counts as another window when it is a top-level or a registered window, other than
    // Window itself.
    auto isOtherWindow = [&](const QWidget* w) {
        return w != Window && (w->isWindow() || Windows.contains(const_cast<QWidget*>(w)));
    };
    QList<QWidget*> controls;
    // findChildren searches recursively, so nested controls are found as well; those lying inside
    // another window are filtered out below.
    const QList<QWidget*> children = Window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        // The section name is built from the objectName, so unnamed controls are skipped rather
        // than sharing a section.
        if (WindowTag(child) != 1 || child->objectName().isEmpty())
            continue;
        bool inOther = false;
        // Only the ancestors between the control and Window are checked; the walk stops at Window.
        for (const QWidget* w = child; w && w != Window; w = w->parentWidget()) {
            if (isOtherWindow(w)) {
                inOther = true;
                break;
            }
        }
        if (!inOther)
            controls << child;
    }
    return controls;
}

QString ControlSection(const QWidget* Window, const QWidget* Control)
{
    return Window->objectName() + QLatin1Char('.') + Control->objectName();
}

// Every key is read with the control's current value as its default, so a missing key leaves the
// control unchanged. Out-of-range values are ignored: for example, a stored page 5 on a three-page
// tab widget, or a width above 10000.
void LoadControl(const TIniFile& Ini, const QWidget* Window, QWidget* Control)
{
    const QString section = ControlSection(Window, Control);
    if (auto* pages = qobject_cast<QTabWidget*>(Control)) {
        const int page =
            Ini.ReadInteger(section, QStringLiteral("activePage"), pages->currentIndex());
        if (page >= 0 && page < pages->count())
            pages->setCurrentIndex(page);
    } else if (auto* list = qobject_cast<QTreeView*>(Control)) {
        const int columns = list->header()->count();
        for (int i = 0; i < columns; ++i) {
            const int width = Ini.ReadInteger(section, QStringLiteral("columnWidth%1").arg(i),
                                              list->columnWidth(i));
            if (width >= 0 && width <= 10000)
                list->setColumnWidth(i, width);
        }
    } else {
        const int w = Ini.ReadInteger(section, KeyWidth, Control->width());
        const int h = Ini.ReadInteger(section, KeyHeight, Control->height());
        if (w > 0 && h > 0 && w <= 10000 && h <= 10000)
            Control->resize(w, h);
    }
}

// Writes exactly the keys LoadControl reads, chosen by the same type tests in the same order.
void SaveControl(TIniFile& Ini, const QWidget* Window, QWidget* Control)
{
    const QString section = ControlSection(Window, Control);
    if (auto* pages = qobject_cast<QTabWidget*>(Control)) {
        Ini.WriteInteger(section, QStringLiteral("activePage"), pages->currentIndex());
    } else if (auto* list = qobject_cast<QTreeView*>(Control)) {
        const int columns = list->header()->count();
        for (int i = 0; i < columns; ++i)
            Ini.WriteInteger(section, QStringLiteral("columnWidth%1").arg(i), list->columnWidth(i));
    } else {
        Ini.WriteInteger(section, KeyWidth, Control->width());
        Ini.WriteInteger(section, KeyHeight, Control->height());
    }
}

QString RectText(const QRect& r)
{
    // Formats a rectangle for Notes, e.g. 10,20 300x200.
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

} // namespace

void SetWindowTag(QObject* Object, int Tag)
{
    Object->setProperty(WindowTagProperty, Tag);
}

int WindowTag(const QObject* Object)
{
    bool ok = false;
    // An unset or non-numeric property fails the conversion, and 0 is returned.
    const int tag = Object->property(WindowTagProperty).toInt(&ok);
    return ok ? tag : 0;
}

void TPositioner::AddWindow(QWidget* Window)
{
    // Held as a QPointer, so a window deleted later is skipped by ForEachWindow instead of being
    // dereferenced.
    FWindows << Window;
}

QWidget* TPositioner::FrameOf(QWidget* Window)
{
    // An MDI child's parent widget is its QMdiSubWindow, and the geometry has to be set on that
    // sub-window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(Window->parentWidget()))
        return sub;
    return Window;
}

QRect TPositioner::FitInto(const QRect& Rect, const QRect& Bounds)
{
    if (Bounds.isEmpty())
        return Rect;
    // The lower limit takes qMin with the bounds so that it never exceeds the upper one. Example:
    // a 50x40 rect at (-30,10) in bounds 0,0 800x600 becomes 120x60 at (0,10).
    const int w = qBound(qMin(MinimumWidth, Bounds.width()), Rect.width(), Bounds.width());
    const int h = qBound(qMin(MinimumHeight, Bounds.height()), Rect.height(), Bounds.height());
    // Bounds.left() + width - w is the last left edge that still keeps all w pixels inside.
    const int x = qBound(Bounds.left(), Rect.left(), Bounds.left() + Bounds.width() - w);
    const int y = qBound(Bounds.top(), Rect.top(), Bounds.top() + Bounds.height() - h);
    return QRect(x, y, w, h);
}

QRect TPositioner::PlacementBounds(const QWidget* Frame, const QRect& Rect)
{
    // The viewport rect is in the area's own coordinates, which are the ones sub-window geometry
    // uses.
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(Frame)) {
        if (QMdiArea* area = sub->mdiArea())
            return area->viewport()->rect();
    }
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The screen with the largest overlap wins, with ties keeping the earlier screen; products are
    // computed in qint64.
    for (QScreen* screen : screens) {
        const QRect common = screen->availableGeometry().intersected(Rect);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    // A rect off every screen falls back to the primary screen. With no screen at all the result
    // is an empty QRect, which FitInto treats as no bounds.
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

QRect TPositioner::FreePlace(const QRect& Wanted, const QList<QRect>& Others, const QRect& Area)
{
    // Overlaps are summed one by one, so an area where two Others overlap is counted twice.
    const auto covered = [&](const QRect& r) {
        qint64 sum = 0;
        for (const QRect& other : Others) {
            const QRect common = other.intersected(r);
            if (!common.isEmpty())
                sum += qint64(common.width()) * common.height();
        }
        return sum;
    };
    QRect best = Wanted;
    qint64 bestCovered = covered(Wanted);
    if (bestCovered == 0 || Area.isEmpty())
        return best;
    // Zero is Wanted's own distance. A grid place with equal cover is never strictly nearer than
    // zero, so it never replaces Wanted.
    qint64 bestDistance = 0;
    // Places on a grid through Wanted's corner over the area, the window
    // kept whole inside it.
    constexpr int Step = 8;
    const int w = qMin(Wanted.width(), Area.width()), h = qMin(Wanted.height(), Area.height());
    // Aligns the grid with Wanted's corner; adding Step and taking the remainder again makes it
    // non-negative. Example: Area.left 0 and Wanted.left -3 give -3 % 8 = -3, then (5) % 8 = 5, so
    // x runs 5, 13, and so on.
    const int left = Area.left() + ((Wanted.left() - Area.left()) % Step + Step) % Step;
    const int top = Area.top() + ((Wanted.top() - Area.top()) % Step + Step) % Step;
    // The loops run one step past the last fitting position; FitInto pulls such places back
    // inside, so the right and bottom edges are tried too.
    for (int y = top; y <= Area.bottom() - h + Step; y += Step) {
        for (int x = left; x <= Area.right() - w + Step; x += Step) {
            const QRect place = FitInto(QRect(QPoint(x, y), Wanted.size()), Area);
            const qint64 c = covered(place);
            const QPoint d = place.topLeft() - Wanted.topLeft();
            // The squared distance is used only for comparison, so no square root is needed.
            const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
            if (c < bestCovered || (c == bestCovered && distance < bestDistance)) {
                best = place;
                bestCovered = c;
                bestDistance = distance;
            }
        }
    }
    return best;
}

void TPositioner::KeepMinimisedInside(QWidget* Widget)
{
    auto* area = qobject_cast<QMdiArea*>(Widget);
    if (!area)
        return;
    const QRect inside = area->viewport()->rect();
    const QList<QMdiSubWindow*> subs = area->subWindowList();
    for (QMdiSubWindow* sub : subs)
        if (sub->isVisible() && sub->isMinimized() && !inside.contains(sub->geometry()))
            sub->move(FitInto(sub->geometry(), inside).topLeft());
}

void TPositioner::ForEachWindow(const std::function<void(QWidget*, QWidget*, int)>& Visit) const
{
    for (const QPointer<QWidget>& window : FWindows) {
        if (window)
            Visit(window, FrameOf(window), WindowTag(window));
    }
}

bool TPositioner::LoadLayout(const QString& Path)
{
    // Notes are cleared first, so they describe only this load.
    Notes.clear();
    TIniFile ini(Path);
    // An unreadable file returns before any window is touched.
    if (!ini.ReadError().isEmpty()) {
        Notes << QStringLiteral("layout.cfg not read: %1").arg(ini.ReadError());
        return false;
    }
    for (const QString& line : ini.IgnoredLines())
        Notes << QStringLiteral("layout.cfg: line ignored: %1").arg(line);
    if (ini.Sections().isEmpty())
        return false; // missing (or holding nothing readable)

    // Collects a stack index and frame for each MDI sub-window with a stored stack key, whatever
    // its tag.
    QList<QPair<int, QWidget*>> stacked;
    ForEachWindow([&](QWidget* window, QWidget* frame, int tag) {
        const QString section = window->objectName();
        if (qobject_cast<QMdiSubWindow*>(frame) && ini.ValueExists(section, KeyStack))
            stacked.append({ini.ReadInteger(section, KeyStack, 0), frame});
        if (tag == 1 || tag == -1) {
            // The current geometry is the default for each missing key, so a partial section keeps
            // the rest.
            const QRect current = frame->geometry();
            const QRect stored(ini.ReadInteger(section, KeyLeft, current.left()),
                               ini.ReadInteger(section, KeyTop, current.top()),
                               ini.ReadInteger(section, KeyWidth, current.width()),
                               ini.ReadInteger(section, KeyHeight, current.height()));
            const QRect screen = PlacementBounds(frame, stored);
            QRect bounds = screen;
            // A top-level's geometry excludes its decorations, so the bounds shrink by the frame
            // margins. For example, a 30-pixel title bar moves the bounds' top down 30.
            if (frame->isWindow()) {
                // The window's decorations must fit on the screen as well.
                const QRect outer = frame->frameGeometry();
                const QRect inner = frame->geometry();
                bounds.adjust(inner.left() - outer.left(), inner.top() - outer.top(),
                              inner.right() - outer.right(), inner.bottom() - outer.bottom());
            }
            // A size too small to use or beyond any screen, or a place where
            // the window cannot be seen, is damage: the window keeps its
            // default place rather than being lost or squeezed.
            const bool sizeBad = stored.width() < MinimumWidth || stored.height() < MinimumHeight ||
                                 (!screen.isEmpty() && (stored.width() > screen.width() ||
                                                        stored.height() > screen.height()));
            // The place is bad when fewer than 40 pixels, or the whole size if that is smaller,
            // are visible in either direction. Example: a 300-wide window starting 10 pixels left
            // of the bounds' right edge shows only about 10 pixels.
            const QRect seen = bounds.intersected(stored);
            const bool placeBad =
                !bounds.isEmpty() && (seen.width() < qMin(VisibleMargin, stored.width()) ||
                                      seen.height() < qMin(VisibleMargin, stored.height()));
            QRect placed = stored;
            if (sizeBad || placeBad) {
                // The fallback fits the current geometry, not the stored one, into the bounds.
                placed = FitInto(current, bounds);
                Notes << QStringLiteral("layout.cfg: [%1] %2 %3 ignored, placed at %4")
                             .arg(section, RectText(stored),
                                  sizeBad ? QStringLiteral("(size)")
                                          : QStringLiteral("(off screen)"),
                                  RectText(placed));
            } else if (frame->isWindow() && !bounds.isEmpty() && placed.top() < bounds.top()) {
                placed.moveTop(bounds.top()); // its title bar on the screen
            }
            frame->setGeometry(placed);
            // Clearing both flags when maximize is false shows the window in its normal state,
            // even if it was minimised.
            if (ini.ReadBool(section, KeyMaximize, false))
                frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
            else
                frame->setWindowState(frame->windowState() &
                                      ~(Qt::WindowMaximized | Qt::WindowMinimized));
            if (tag == 1) {
                // Default visibility is the frame's current visibility; tag -1 never reaches this.
                const bool visible = ini.ReadBool(section, KeyVisible, frame->isVisible());
                // The main window stays shown: without it the program would
                // run with no window at all.
                if (!visible && qobject_cast<QMainWindow*>(window))
                    Notes << QStringLiteral("layout.cfg: [%1] visible=0 ignored: the main "
                                            "window is always shown")
                                 .arg(section);
                else
                    frame->setVisible(visible);
            }
        }
        // The callback runs after the window's own place and state are set, and before its
        // controls are loaded.
        if (WindowRestored)
            WindowRestored(window);
        const QList<QWidget*> controls = TaggedControls(window, FWindows);
        for (QWidget* control : controls)
            LoadControl(ini, window, control);
    });
    // The MDI children in the order they were stacked, the top one active.
    std::stable_sort(stacked.begin(), stacked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // (The area raises the window it activates: each in turn is activated.)
    for (const auto& [place, frame] : std::as_const(stacked)) {
        // Only MDI sub-windows were appended, so the cast holds.
        auto* sub = static_cast<QMdiSubWindow*>(frame);
        QMdiArea* area = sub->mdiArea();
        // Activating in ascending order leaves the highest index on top and active. Hidden or
        // minimised children are only raised; the stable sort keeps creation order for equal
        // indices.
        if (area && sub->isVisible() && !sub->isMinimized())
            area->setActiveSubWindow(sub);
        else
            sub->raise();
    }
    return true;
}

void TPositioner::SaveLayout(const QString& Path)
{
    TIniFile ini(Path);
    ForEachWindow([&](QWidget* window, QWidget* frame, int tag) {
        const QString section = window->objectName();
        if (tag == 1 || tag == -1) {
            const bool maximized = frame->isMaximized();
            ini.WriteBool(section, KeyMaximize, maximized);
            // The index comes from StackingOrder, in which 0 is the bottom window.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea())
                ini.WriteInteger(
                    section, KeyStack,
                    int(sub->mdiArea()->subWindowList(QMdiArea::StackingOrder).indexOf(sub)));
            // Tag -1 always writes false here, and LoadLayout never reads visible for tag -1.
            ini.WriteBool(section, KeyVisible, tag == 1 && frame->isVisible());
            // For a maximised window no geometry is written, so the file keeps the last normal
            // place.
            if (!maximized) {
                // A minimised child keeps the place it had before.
                const QRect r = frame->isMinimized() && frame->normalGeometry().isValid()
                                    ? frame->normalGeometry()
                                    : frame->geometry();
                ini.WriteInteger(section, KeyLeft, r.left());
                ini.WriteInteger(section, KeyTop, r.top());
                ini.WriteInteger(section, KeyWidth, r.width());
                ini.WriteInteger(section, KeyHeight, r.height());
            }
        }
        const QList<QWidget*> controls = TaggedControls(window, FWindows);
        for (QWidget* control : controls)
            SaveControl(ini, window, control);
    });
    // Nothing reaches the file before UpdateFile.
    ini.UpdateFile();
}
