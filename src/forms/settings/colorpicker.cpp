/*
 * Wraps the standard colour dialog as a TColorPicker; an invalid result, from cancelling, becomes
 * empty.
 */
#include "forms/settings/colorpicker.h"

#include <QColorDialog>

TColorPicker ColorDialogPicker(QWidget* Parent)
{
    return [Parent](const QColor& Initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(Initial, Parent, QString());
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
}
