/*
 * Paints a tree cell in three steps: Qt fills a local copy of the style option from the model, the
 * handler may replace text and background in a TreeListCell built from it, and the style draws the
 * altered option.
 */
#include "ui/widgets/TreeListCellDelegate.h"

#include "ui/widgets/TreeListAdapter.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

TreeListCellDelegate::TreeListCellDelegate(TreeListAdapter* tree, CustomDrawCellHandler handler)
    : QStyledItemDelegate(tree), m_tree(tree), m_handler(std::move(handler))
{
}

void TreeListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();

    // The text rectangle depends on the option's icon, check box and text, so it is measured only
    // after initStyleOption.
    TreeListCell cell{m_tree->NodeOfIndex(index),
                      index.column(),
                      style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget),
                      opt.fontMetrics,
                      (opt.state & QStyle::State_Selected) != 0,
                      (opt.state & QStyle::State_HasFocus) != 0,
                      opt.text,
                      QColor()};
    if (m_handler)
        m_handler(cell);

    opt.text = cell.Text;
    opt.textElideMode = cell.Fitted ? Qt::ElideNone : Qt::ElideRight;
    if (cell.Color.isValid()) {
        // The handler's colour wins, also on the selected row (a marked file stays red there).
        opt.backgroundBrush = cell.Color;
        // With this flag left on, the style would paint its selection highlight instead of
        // backgroundBrush.
        opt.state &= ~QStyle::State_Selected;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}
