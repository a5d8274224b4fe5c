/*
 * Rewrites the cell in place: shortened text first, then the fitted mark.
 */
#include "ui/widgets/PathCellDelegate.h"

#include "ui/widgets/PathShortening.h"

void DrawPathCell(TreeListCell& cell)
{
    cell.Text = ShortenPath(cell.Text, cell.Rect.width() - 5, cell.Metrics);
    cell.Fitted = true;
}
