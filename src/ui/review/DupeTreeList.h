#pragma once

#include "ui/widgets/TreeListAdapter.h"

#include <QElapsedTimer>

// The duplicate list's tree. A search adds its groups one by one while window messages run in
// between; laying out every row anew each time would cost the whole list per group. While rows
// are only being appended, the layouts that the tree's timer and its painting ask for run at most
// every 100 ms, so new rows show a moment later; whatever needs the rows at once (keys, the
// mouse, scrolling to a row) still lays them out, and so does any removal.
class DupeTreeList : public TreeListAdapter
{
    Q_OBJECT

  public:
    using TreeListAdapter::TreeListAdapter;

    void doItemsLayout() override;
    void reset() override;

  protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A list made lower keeps its focused row in view.
    void resizeEvent(QResizeEvent* event) override;

  private:
    QElapsedTimer m_sinceLayout;
    bool m_rowsAppended = false;
    int m_mayWait = 0; // inside the tree's timer or painting
};
