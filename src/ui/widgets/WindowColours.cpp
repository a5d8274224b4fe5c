/*
 * Sets the palette's Window colour and turns on auto-fill, without which plain child widgets stay
 * transparent.
 */
#include "ui/widgets/WindowColours.h"

#include <QPalette>
#include <QWidget>

void FillBackground(QWidget* widget, const QColor& background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
