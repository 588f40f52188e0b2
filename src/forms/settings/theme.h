#pragma once
// The look of the windows: the desktop's own style and colours, or Fusion
// with a light or a dark palette of our own ("Settings > Theme").  The map
// draws in its own colours whatever the theme.  Main thread only.
#include <QColor>
#include <QPalette>
#include <QString>

#include <functional>

class QWidget;

enum class TTheme { System, Light, Dark };

// "system", "light" or "dark" (any letter case); anything else is System.
TTheme ParseTheme(const QString& Text);
QString ThemeText(TTheme Theme);

// Gives the application Theme's style and palette; every open window
// follows at once.  System returns to what the program started with.
void ApplyTheme(TTheme Theme);
// The palettes of Light and Dark.
QPalette LightThemePalette();
QPalette DarkThemePalette();

// Whether the application's palette is a dark one (light text on dark).
bool DarkPalette();
// The tinted background of report lists and the highlight of a chosen
// search criterion, for the palette in use.
QColor ListBase();
QColor ListAlternateBase();
QColor CriterionColor();

// Runs Paint on Widget now and again whenever ApplyTheme changes the
// application's palette: for colours of its own that must suit the theme.
void FollowPalette(QWidget* Widget, std::function<void(QWidget*)> Paint);
