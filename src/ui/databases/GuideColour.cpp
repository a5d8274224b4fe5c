/*
 * Colours a button's caption through the button's own palette, or removes that palette again by
 * assigning an empty one, which inherits every role.
 */
#include "ui/databases/GuideColour.h"

#include <QPalette>
#include <QToolButton>

void SetGuideColour(QToolButton* button, GuideColour colour)
{
    if (colour == GuideColour::Normal) {
        button->setPalette(QPalette());
        return;
    }
    // Starting from the current palette keeps its other colours, such as the bar's navy.
    QPalette own = button->palette();
    const QColor text = colour == GuideColour::Yellow ? QColor(255, 255, 0) : QColor(255, 0, 0);
    own.setColor(QPalette::ButtonText, text);
    own.setColor(QPalette::WindowText, text);
    button->setPalette(own);
}
