#pragma once

#include "ui/widgets/TreeListCell.h"

#include <QIcon>
#include <QList>
#include <QTreeWidget>

// A multi-column tree list whose rows point at objects they do not own, with the focus rules
// the window relies on:
// - Clear() leaves no row focused and reports nothing;
// - the first row added to an empty tree becomes the focused row without a report;
// - SetFocused() and the user's moves report the change through ChangeNode at once;
// - freeing the focused row (or a row holding it) moves the focus without a report: to the
//   previous row at the same level, else to the parent row, else to the next row at the same
//   level, else to none;
// - the highlighted row is always the focused row, whatever moved the focus (keys, clicks, a
//   handler of ChangeNode moving it on, rows freed), so commands on the focused row act on
//   what the user sees highlighted.
// Use ChangeNode, not the widget's own current-item signals, which also fire on silent moves.
class TreeListAdapter : public QTreeWidget
{
    Q_OBJECT

  public:
    explicit TreeListAdapter(QWidget* parent = nullptr);

    // Rows.
    QTreeWidgetItem* AddTopLevel();
    QTreeWidgetItem* AddChild(QTreeWidgetItem* parent);
    void Clear();
    // Takes every row out of the list in one step, each keeping its child rows, for the caller to
    // put back or free. Leaves no row focused and reports nothing, as Clear().
    QList<QTreeWidgetItem*> TakeAll();
    // Frees the row with its child rows.
    void FreeNode(QTreeWidgetItem* node);
    QTreeWidgetItem* Focused() const { return currentItem(); }
    void SetFocused(QTreeWidgetItem* node);
    // Moves the focus without reporting it.
    void SetFocusedSilently(QTreeWidgetItem* node);

    int TopLevelCount() const { return topLevelItemCount(); }
    QTreeWidgetItem* TopLevel(int index) const { return topLevelItem(index); }
    static int Level(const QTreeWidgetItem* node);
    static QTreeWidgetItem* Parent(const QTreeWidgetItem* node) { return node->parent(); }
    static int ChildCount(const QTreeWidgetItem* node) { return node->childCount(); }
    static QTreeWidgetItem* FirstChild(const QTreeWidgetItem* node);
    static QTreeWidgetItem* LastChild(const QTreeWidgetItem* node);
    QTreeWidgetItem* NextSibling(const QTreeWidgetItem* node) const;
    QTreeWidgetItem* PrevSibling(const QTreeWidgetItem* node) const;

    // The object a row shows; the row never owns it.
    static void* Data(const QTreeWidgetItem* node);
    static void SetData(QTreeWidgetItem* node, const void* data);
    template <class T> static T* DataAs(const QTreeWidgetItem* node) { return static_cast<T*>(Data(node)); }

    static QString CellText(const QTreeWidgetItem* node, int column) { return node->text(column); }
    static void SetCellText(QTreeWidgetItem* node, int column, const QString& text) { node->setText(column, text); }

    // The row's picture from the image list, or none for -1; a selected row shows the same one.
    void SetImages(const QList<QIcon>& images) { m_images = images; }
    void SetImageIndex(QTreeWidgetItem* node, int index);
    static int ImageIndex(const QTreeWidgetItem* node);

    void ExpandAll() { expandAll(); }
    // Expands or collapses the row, with or without its descendants.
    void Expand(QTreeWidgetItem* node, bool recurse);
    void Collapse(QTreeWidgetItem* node, bool recurse);
    // Scrolls the row into view, expanding its parents.
    void MakeVisible(QTreeWidgetItem* node);

    // The column's cells are drawn through the handler (see TreeListCellDelegate).
    void SetOnCustomDrawCell(int column, CustomDrawCellHandler handler);

    // Holds back repainting until the matching EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    void RepaintAll() { viewport()->update(); }

    QTreeWidgetItem* NodeOfIndex(const QModelIndex& index) const { return itemFromIndex(index); }
    // A handle on a row that turns empty when the row is freed: what a handler that lets window
    // messages run keeps in place of the row.
    QPersistentModelIndex Guard(QTreeWidgetItem* node) const { return indexFromItem(node); }
    QTreeWidgetItem* NodeOf(const QPersistentModelIndex& guard) const
    {
        return guard.isValid() ? itemFromIndex(guard) : nullptr;
    }

  signals:
    void ChangeNode(QTreeWidgetItem* oldNode, QTreeWidgetItem* newNode);

  protected:
    // The view selects what lies under the mouse or the key's target after the focus change
    // was reported, so a handler that moved the focus on would leave the highlight behind: every
    // input ends with the focused row highlighted.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

  private:
    void OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    // Highlights the focused row alone (nothing without one).
    void HighlightFocused();
    QTreeWidgetItem* FocusAfterFreeing(const QTreeWidgetItem* node) const;

    QList<QIcon> m_images;
    QIcon m_noImage;
    int m_silent = 0;
    int m_updates = 0;
};
