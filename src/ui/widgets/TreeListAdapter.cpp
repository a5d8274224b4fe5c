/*
 * Wraps the tree widget so that focus, highlight and report stay in step. Qt's current-item signal
 * reaches OnCurrentItemChanged, which highlights the row and emits ChangeNode, unless m_silent is
 * above 0. Methods that move the focus without a report raise that counter through SilentScope and
 * call HighlightFocused themselves at the end. Input handlers let Qt act first and then set the
 * highlight right. Each row keeps its object pointer and picture index as item data in column 0.
 */
#include "ui/widgets/TreeListAdapter.h"

#include "ui/widgets/TreeListCellDelegate.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

namespace {

constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// Counts a scope in which focus moves are not reported.
class SilentScope
{
  public:
    // A counter rather than a flag, so scopes can nest: reports resume when the outermost one
    // ends, on every way out.
    explicit SilentScope(int& counter) : m_counter(counter) { ++m_counter; }
    ~SilentScope() { --m_counter; }
    SilentScope(const SilentScope&) = delete;
    SilentScope& operator=(const SilentScope&) = delete;

  private:
    int& m_counter;
};

QIcon BlankIcon()
{
    // Rows without a picture keep the picture's place, so their texts line up with the others.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

} // namespace

TreeListAdapter::TreeListAdapter(QWidget* parent) : QTreeWidget(parent), m_noImage(BlankIcon())
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A cut text ends in an ellipsis, so that a cut number never reads as another number.
    setTextElideMode(Qt::ElideRight);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::currentItemChanged, this, &TreeListAdapter::OnCurrentItemChanged);
}

void TreeListAdapter::OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (m_silent > 0)
        return; // highlighted once the silent move is done
    // A click moves the focus before it selects: highlight now, so that whatever paints while
    // the change is handled shows the row being handled.
    HighlightFocused();
    // Qt passes the new row first, ChangeNode the old one first. Emitted last, because a handler
    // may move the focus again or free rows, and neither pointer is used afterwards.
    emit ChangeNode(previous, current);
}

void TreeListAdapter::HighlightFocused()
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return;
    const QModelIndex focused = selection->currentIndex();
    // With no focused row, a leftover highlight must go too.
    if (!focused.isValid()) {
        if (selection->hasSelection())
            selection->clearSelection();
        return;
    }
    const QModelIndexList rows = selection->selectedRows();
    // The selected rows are listed by their first column, while the focus may be in another one,
    // so the focus is brought to column 0 before comparing. A highlight that is already right is
    // left alone, which spares needless selection signals.
    if (rows.size() == 1 && rows.front() == focused.siblingAtColumn(0))
        return;
    selection->select(focused, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TreeListAdapter::keyPressEvent(QKeyEvent* event)
{
    QTreeWidget::keyPressEvent(event);
    HighlightFocused();
}

void TreeListAdapter::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    HighlightFocused();
}

void TreeListAdapter::mouseMoveEvent(QMouseEvent* event)
{
    QTreeWidget::mouseMoveEvent(event);
    HighlightFocused();
}

void TreeListAdapter::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    HighlightFocused();
}

void TreeListAdapter::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    HighlightFocused();
}

void TreeListAdapter::setSelection(const QRect& /*rect*/, QItemSelectionModel::SelectionFlags command)
{
    // The rectangle was measured before the focus change was handled, which may have collapsed
    // rows above it or moved the focus on: the focused row is what gets highlighted.
    if (command != QItemSelectionModel::NoUpdate)
        HighlightFocused();
}

QItemSelectionModel::SelectionFlags TreeListAdapter::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const
{
    // Ctrl with a click or the space bar would take the highlight off the focused row.
    const QItemSelectionModel::SelectionFlags command = QTreeWidget::selectionCommand(index, event);
    // An event that is to leave the selection alone must stay so, or it would select the row under
    // it.
    if (command == QItemSelectionModel::NoUpdate)
        return command;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

QTreeWidgetItem* TreeListAdapter::AddTopLevel()
{
    // Read before the row is added, since the count is at least 1 afterwards.
    const bool wasEmpty = topLevelItemCount() == 0;
    auto* node = new QTreeWidgetItem;
    addTopLevelItem(node);
    if (wasEmpty)
        SetFocusedSilently(node);
    return node;
}

QTreeWidgetItem* TreeListAdapter::AddChild(QTreeWidgetItem* parent)
{
    auto* node = new QTreeWidgetItem;
    parent->addChild(node);
    return node;
}

void TreeListAdapter::Clear()
{
    // Covers the whole method, as Qt may signal a focus change while the rows go.
    SilentScope silent(m_silent);
    clear();
    setCurrentItem(nullptr);
    HighlightFocused();
}

QList<QTreeWidgetItem*> TreeListAdapter::TakeAll()
{
    // Taking the rows out may move Qt's current item, so this is silenced as in Clear.
    SilentScope silent(m_silent);
    QList<QTreeWidgetItem*> rows = invisibleRootItem()->takeChildren();
    setCurrentItem(nullptr);
    HighlightFocused();
    return rows;
}

void TreeListAdapter::FreeNode(QTreeWidgetItem* node)
{
    QTreeWidgetItem* focused = currentItem();
    bool holdsFocus = false;
    // Walks from the focused row up through its parents. If a file row is focused and its
    // grandparent is freed, the third step finds the node, and the focus has to move although the
    // node itself never had it.
    for (const QTreeWidgetItem* n = focused; n && !holdsFocus; n = n->parent())
        holdsFocus = n == node;
    // Chosen while the node is still in the tree, since its neighbours can't be found once it is
    // deleted.
    QTreeWidgetItem* next = holdsFocus ? FocusAfterFreeing(node) : focused;

    SilentScope silent(m_silent);
    delete node;
    // Qt picks a current row of its own when the focused one is deleted; this puts the chosen one
    // in its place, or none when next is null.
    if (currentItem() != next)
        setCurrentItem(next);
    HighlightFocused();
}

QTreeWidgetItem* TreeListAdapter::FocusAfterFreeing(const QTreeWidgetItem* node) const
{
    if (QTreeWidgetItem* prev = PrevSibling(node))
        return prev;
    if (node->parent())
        return node->parent();
    // Null when the node was the only top-level row, which leaves the tree without a focus.
    return NextSibling(node);
}

void TreeListAdapter::SetFocused(QTreeWidgetItem* node)
{
    // The report comes from the current-item signal, so focusing the row that already has the
    // focus reports nothing.
    setCurrentItem(node);
}

void TreeListAdapter::SetFocusedSilently(QTreeWidgetItem* node)
{
    SilentScope silent(m_silent);
    setCurrentItem(node);
    // The signal handler returned early in the silent scope, so the highlight is moved here.
    HighlightFocused();
}

int TreeListAdapter::Level(const QTreeWidgetItem* node)
{
    // A top-level row has no parent and is level 0; its children are level 1.
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

QTreeWidgetItem* TreeListAdapter::FirstChild(const QTreeWidgetItem* node)
{
    return node->childCount() > 0 ? node->child(0) : nullptr;
}

QTreeWidgetItem* TreeListAdapter::LastChild(const QTreeWidgetItem* node)
{
    return node->childCount() > 0 ? node->child(node->childCount() - 1) : nullptr;
}

QTreeWidgetItem* TreeListAdapter::NextSibling(const QTreeWidgetItem* node) const
{
    // Past the last row the index is out of range, for which Qt returns null. The same holds for
    // top-level rows below.
    if (QTreeWidgetItem* parent = node->parent())
        return parent->child(parent->indexOfChild(const_cast<QTreeWidgetItem*>(node)) + 1);
    return topLevelItem(indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node)) + 1);
}

QTreeWidgetItem* TreeListAdapter::PrevSibling(const QTreeWidgetItem* node) const
{
    if (QTreeWidgetItem* parent = node->parent()) {
        const int index = parent->indexOfChild(const_cast<QTreeWidgetItem*>(node));
        return index > 0 ? parent->child(index - 1) : nullptr;
    }
    const int index = indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
    return index > 0 ? topLevelItem(index - 1) : nullptr;
}

void* TreeListAdapter::Data(const QTreeWidgetItem* node)
{
    // A row without data reads as 0 and so gives a null pointer.
    return reinterpret_cast<void*>(node->data(0, kDataRole).value<quintptr>());
}

void TreeListAdapter::SetData(QTreeWidgetItem* node, const void* data)
{
    // Only the address is stored, as an integer: the object must outlive the row's use of it.
    node->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

void TreeListAdapter::SetImageIndex(QTreeWidgetItem* node, int index)
{
    // An index outside the list is stored as -1 with the blank picture. The icon is looked up now,
    // so SetImages has to come before this call, and a later SetImages leaves the rows already set
    // as they are.
    const bool known = index >= 0 && index < m_images.size();
    node->setData(0, kImageRole, known ? index : -1);
    node->setIcon(0, known ? m_images[index] : m_noImage);
}

int TreeListAdapter::ImageIndex(const QTreeWidgetItem* node)
{
    const QVariant index = node->data(0, kImageRole);
    // A row whose picture was never set counts as having none.
    return index.isValid() ? index.toInt() : -1;
}

void TreeListAdapter::Expand(QTreeWidgetItem* node, bool recurse)
{
    node->setExpanded(true);
    if (recurse)
        for (int i = 0; i < node->childCount(); ++i)
            Expand(node->child(i), true);
}

void TreeListAdapter::Collapse(QTreeWidgetItem* node, bool recurse)
{
    node->setExpanded(false);
    if (recurse)
        for (int i = 0; i < node->childCount(); ++i)
            Collapse(node->child(i), true);
}

void TreeListAdapter::MakeVisible(QTreeWidgetItem* node)
{
    // Parents are opened first, because a row inside a collapsed one has no place to scroll to.
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    scrollToItem(node);
}

void TreeListAdapter::SetOnCustomDrawCell(int column, CustomDrawCellHandler handler)
{
    // Null when the column has no delegate yet, and deleting null does nothing. An earlier one is
    // deleted only after the new one has taken its place, so the view never holds a freed
    // delegate.
    QAbstractItemDelegate* old = itemDelegateForColumn(column);
    setItemDelegateForColumn(column, new TreeListCellDelegate(this, std::move(handler)));
    delete old;
}

void TreeListAdapter::BeginUpdate()
{
    // Calls nest: after two BeginUpdate calls the first EndUpdate brings the count to 1 and
    // painting stays off; the second brings it to 0 and turns it on.
    if (m_updates++ == 0)
        setUpdatesEnabled(false);
}

void TreeListAdapter::EndUpdate()
{
    // A surplus EndUpdate is ignored, so the count can't fall below 0 and upset the next pair.
    if (m_updates > 0 && --m_updates == 0)
        setUpdatesEnabled(true);
}
