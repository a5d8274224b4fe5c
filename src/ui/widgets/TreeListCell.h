#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <functional>

class QTreeWidgetItem;

// One cell about to be drawn. A draw handler may replace the text to draw and the background;
// the tree then draws the cell with them.
struct TreeListCell
{
    QTreeWidgetItem* Node = nullptr;
    int Column = 0;
    QRect Rect;           // the part of the cell the text is drawn in
    QFontMetrics Metrics; // of the font the text is drawn with
    bool Selected = false;
    bool Focused = false;
    QString Text;        // the cell's text; the text to draw after the handler
    QColor Color;        // the background; left invalid, the tree's own
    bool Fitted = false; // the handler made the text fit itself: drawn as it is, without an ellipsis
};

using CustomDrawCellHandler = std::function<void(TreeListCell&)>;
