#pragma once
// Window layout persistence in layout.cfg: position, size, visibility and
// maximised state of every window whose tag says so, plus column widths of
// list views, panel sizes and active pages of controls tagged 1.
//
// MDI children also keep their stacking order ("stack", 0 the bottom one).
//
// The tag is a dynamic Qt property "tag" on each window and control:
//   1  position, size and visibility are saved and restored;
//  -1  position and size are saved and restored, visibility is not;
//  any other value (or none): the window itself is not saved.
// The section of a window is its objectName ("MapForm"); that of a control is
// "<window>.<control>" ("SystemProps.StationList").
//
// A window shown as an MDI child is placed through its QMdiSubWindow, inside
// the area; any other window is a top-level placed on the screens.  Values
// that would lose a window (absurd sizes, positions off every screen) are
// brought back into view and reported in Notes.
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

inline constexpr char WindowTagProperty[] = "tag";
void SetWindowTag(QObject* Object, int Tag);
int WindowTag(const QObject* Object); // 0 when the property is not set

class TPositioner {
public:
    // Windows in creation order; the positioner does not own them.
    void AddWindow(QWidget* Window);
    const QList<QPointer<QWidget>>& Windows() const { return FWindows; }

    // Restores every window from Path.  Returns false, changing nothing,
    // when the file is missing or holds no section that can be read.
    // A window whose stored place cannot be used (a size too small to use or
    // beyond the screen, a place off every screen) keeps the place it has,
    // which the caller sets to its default beforehand.  A floating window is
    // moved down when its title bar would be above the screen.
    bool LoadLayout(const QString& Path);
    // Called by LoadLayout after each window's own place and state are set,
    // before the next window: the main window must take its final size
    // before the windows inside it are placed.
    std::function<void(QWidget*)> WindowRestored;
    // Writes every window to Path key by key, keeping other keys and lines.
    // Raises ECorvaneError when the file cannot be written.
    void SaveLayout(const QString& Path);

    // What the last LoadLayout ignored or corrected, for the log.
    QStringList Notes;

    // The smallest size a restored window gets.
    static constexpr int MinimumWidth = 120;
    static constexpr int MinimumHeight = 60;
    // Rect moved and sized so that it lies within Bounds; an empty Bounds
    // leaves Rect as it is.
    static QRect FitInto(const QRect& Rect, const QRect& Bounds);
    // The rectangle a window may use: the MDI area of a child window, else
    // the available geometry of the screen that shows most of Rect (the
    // primary screen when none does).
    static QRect PlacementBounds(const QWidget* Frame, const QRect& Rect);
    // The widget that is positioned: the QMdiSubWindow of an MDI child, else
    // the window itself.
    static QWidget* FrameOf(QWidget* Window);
    // Where a window of Wanted's size opens so that it covers as little of
    // Others as it can: Wanted itself when nothing covers more, else the
    // nearest place within Area that covers least (a place over two
    // windows counts both).
    static QRect FreePlace(const QRect& Wanted, const QList<QRect>& Others, const QRect& Area);
    // Minimised MDI children outside their area's viewport are brought
    // back into it (the area shrank, or they were minimised before the area
    // had its size).
    static void KeepMinimisedInside(QWidget* Area);

private:
    // Visit(window, frame, tag) for every window still alive, in order.
    void ForEachWindow(const std::function<void(QWidget*, QWidget*, int)>& Visit) const;
    QList<QPointer<QWidget>> FWindows;
};
