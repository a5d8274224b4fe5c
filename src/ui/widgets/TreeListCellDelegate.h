#pragma once

#include "ui/widgets/TreeListCell.h"

#include <QStyledItemDelegate>

class TreeListAdapter;

// Draws the cells of one column of a tree list through a draw handler, which sees each cell
// before it is drawn. A text that does not fit ends in an ellipsis, unless the handler fitted it
// itself (a shortened path).
class TreeListCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

  public:
    TreeListCellDelegate(TreeListAdapter* tree, CustomDrawCellHandler handler);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    TreeListAdapter* m_tree;
    CustomDrawCellHandler m_handler;
};
