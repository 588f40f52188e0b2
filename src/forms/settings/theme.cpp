/*
 * Switches the whole application between the look it started with and Fusion with a light or a
 * dark palette, and lets widgets with colours of their own repaint when that happens. StartLook
 * records the starting style and palette the first time it is called. ApplyTheme calls it before
 * any change, so System can always go back to that look. SetApplicationLook sets the style and
 * palette, sends a palette-change event to every widget, and then runs each TPaletteFollower found
 * as a widget's child. DarkPalette compares the Base and Text lightness of the current palette,
 * and the list and criterion colours pick one of two fixed tints from that answer.
 */
#include "forms/settings/theme.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

// What the program started with, before any theme of ours.
struct TStartLook {
    QString StyleName;
    QPalette Palette;
};

// Function-local static, so it is filled on the first call and never again; that first call must
// come before any setStyle or setPalette, or System would restore the changed look.
TStartLook& StartLook()
{
    static TStartLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

// Repaints its widget when the theme changes.
class TPaletteFollower : public QObject {
public:
    // The follower is made a child of Widget, so Qt deletes it along with the widget, and
    // SetApplicationLook stops finding it.
    TPaletteFollower(QWidget* Widget, std::function<void(QWidget*)> Paint)
        : QObject(Widget), Widget(Widget), Paint(std::move(Paint))
    {}
    void Repaint() { Paint(Widget); }

private:
    QWidget* Widget;
    std::function<void(QWidget*)> Paint;
};

void SetApplicationLook(const QString& Style, const QPalette& Palette)
{
    // The style is replaced only when its name differs, ignoring case; going from Light to Dark
    // keeps the current Fusion style object.
    if (QApplication::style()->name().compare(Style, Qt::CaseInsensitive) != 0)
        QApplication::setStyle(Style);
    QApplication::setPalette(Palette);
    // Every widget takes the new palette now (also before the event loop
    // runs, and those Qt tells only through their window), then the widgets
    // with colours of their own paint them anew.
    QEvent change(QEvent::ApplicationPaletteChange);
    for (QWidget* widget : QApplication::allWidgets())
        QCoreApplication::sendEvent(widget, &change);
    // Followers are found only as direct children of a widget; a widget given to FollowPalette
    // twice repaints twice.
    for (QWidget* widget : QApplication::allWidgets())
        for (QObject* child : widget->children())
            if (auto* follower = dynamic_cast<TPaletteFollower*>(child))
                follower->Repaint();
}

} // namespace

// Example: " Dark " becomes "dark", which is Dark; "", "auto" or "night" give System.
TTheme ParseTheme(const QString& Text)
{
    const QString t = Text.trimmed().toLower();
    if (t == QLatin1String("light"))
        return TTheme::Light;
    if (t == QLatin1String("dark"))
        return TTheme::Dark;
    return TTheme::System;
}

// The inverse of ParseTheme: ParseTheme(ThemeText(x)) gives back x for each of the three values.
QString ThemeText(TTheme Theme)
{
    switch (Theme) {
    case TTheme::Light: return QStringLiteral("light");
    case TTheme::Dark: return QStringLiteral("dark");
    case TTheme::System: break;
    }
    return QStringLiteral("system");
}

QPalette LightThemePalette()
{
    // The style object is needed only for its standard palette and is deleted at once; if Fusion
    // cannot be created, a palette built from one light grey is used instead.
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    QPalette p = fusion ? fusion->standardPalette() : QPalette(QColor(0xEF, 0xEF, 0xEF));
    delete fusion;
    return p;
}

QPalette DarkThemePalette()
{
    // Greys a little lighter than the black map, text well above them.
    const QColor window(0x2B, 0x2D, 0x31), base(0x1E, 0x1F, 0x22), text(0xE4, 0xE6, 0xEB);
    const QColor disabled(0x80, 0x84, 0x8C);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x28, 0x2C));
    p.setColor(QPalette::ToolTipBase, QColor(0x3A, 0x3D, 0x42));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9E, 0xA6));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x37, 0x3A, 0x3F));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xFF, 0x6B, 0x6B));
    p.setColor(QPalette::Light, QColor(0x4B, 0x4F, 0x55));
    p.setColor(QPalette::Midlight, QColor(0x3E, 0x41, 0x47));
    p.setColor(QPalette::Mid, QColor(0x26, 0x28, 0x2B));
    p.setColor(QPalette::Dark, QColor(0x18, 0x19, 0x1B));
    p.setColor(QPalette::Shadow, QColor(0x08, 0x08, 0x0A));
    p.setColor(QPalette::Highlight, QColor(0x2F, 0x63, 0xC4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x7A, 0xB4, 0xFF));
    p.setColor(QPalette::LinkVisited, QColor(0xB9, 0x94, 0xFF));
    // The setColor calls above fill every colour group; these lines then override only the
    // Disabled group for the three text roles, Highlight and Base, and Base takes the window
    // colour.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x45, 0x48, 0x4E));
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    return p;
}

void ApplyTheme(TTheme Theme)
{
    const TStartLook& start = StartLook(); // taken before the first change
    // System restores the recorded style and palette; Light and Dark both run on Fusion and differ
    // only in palette.
    if (Theme == TTheme::System)
        SetApplicationLook(start.StyleName, start.Palette);
    else
        SetApplicationLook(QStringLiteral("Fusion"),
                           Theme == TTheme::Dark ? DarkThemePalette() : LightThemePalette());
}

bool DarkPalette()
{
    const QPalette p = QApplication::palette();
    // A palette counts as dark when its Base is less light than its Text, which is true for
    // DarkThemePalette.
    return p.color(QPalette::Base).lightness() < p.color(QPalette::Text).lightness();
}

// The palette is read on every call, so a widget that sets these colours inside a FollowPalette
// callback gets the right tint after each theme change.
QColor ListBase()
{
    return DarkPalette() ? QColor(0x1D, 0x23, 0x2C) : QColor(0xEC, 0xF7, 0xFF);
}

QColor ListAlternateBase()
{
    return DarkPalette() ? QColor(0x23, 0x2A, 0x34) : QColor(0xE0, 0xEE, 0xFA);
}

QColor CriterionColor()
{
    return DarkPalette() ? QColor(0x33, 0x3D, 0x66) : QColor(213, 220, 255);
}

// Paint runs once at once, then again on each theme change for as long as Widget lives, because
// Widget owns the follower.
void FollowPalette(QWidget* Widget, std::function<void(QWidget*)> Paint)
{
    (new TPaletteFollower(Widget, std::move(Paint)))->Repaint();
}
