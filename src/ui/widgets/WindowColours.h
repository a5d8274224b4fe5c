#pragma once

#include <QColor>

class QWidget;

// The colours the window's pages share: navy header bars and side panels with text on the
// tooltip-yellow of the info background.
inline const QColor kNavy(0, 0, 128);
inline const QColor kInfoBk(255, 255, 225);

// Gives the widget a background of its own in the colour.
void FillBackground(QWidget* widget, const QColor& background);
