#pragma once
// The colour picker shared by the colour windows.
#include <QColor>
#include <functional>
#include <optional>

class QWidget;

// Asks for a colour starting from Initial; empty when cancelled.
using TColorPicker = std::function<std::optional<QColor>(const QColor& Initial)>;

// A picker that opens the standard colour dialog over Parent.
TColorPicker ColorDialogPicker(QWidget* Parent);
