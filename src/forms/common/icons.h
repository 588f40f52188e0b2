#pragma once
// Tool bar glyphs of the main window, drawn in code so that every button
// shows a recognisable picture on any desktop, themed or not.
#include <QIcon>
#include <QString>

// The glyph for an action by its object name ("acDrawJumps", "acZoomIN" …);
// an unknown name gives a plain framed dot, never an empty icon.
QIcon ActionIcon(const QString& ActionName);
