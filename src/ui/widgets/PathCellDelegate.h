#pragma once

#include "ui/widgets/TreeListCell.h"
#include "ui/widgets/TreeListCellDelegate.h"

// The draw handler of a path column: the text to draw is the cell's path shortened to the
// width of the cell less 5 pixels, measured with the cell's font.
void DrawPathCell(TreeListCell& cell);

// A column delegate that draws paths so.
class PathCellDelegate : public TreeListCellDelegate
{
    Q_OBJECT

  public:
    explicit PathCellDelegate(TreeListAdapter* tree) : TreeListCellDelegate(tree, DrawPathCell) {}
};
