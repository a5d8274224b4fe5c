/*
 * Puts off the tree's row layout while rows are only being appended. The insert, remove and reset
 * hooks maintain a flag telling whether the rows already laid out still stand, and the paint and
 * timer handlers count themselves in m_mayWait while they run. doItemsLayout weighs both against
 * the time since the last real layout, then either reschedules itself or lays out at once.
 */
#include "ui/review/DupeTreeList.h"

#include <QEvent>
#include <QResizeEvent>

namespace {

constexpr qint64 kLayoutInterval = 100; // ms

// Scope guard: the count drops again on every way out of a handler, and nested handlers simply add
// up.
class Counter
{
  public:
    explicit Counter(int& count) : m_count(count) { ++m_count; }
    ~Counter() { --m_count; }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

  private:
    int& m_count;
};

} // namespace

void DupeTreeList::doItemsLayout()
{
    // Before the first real layout m_sinceLayout is invalid, so that one is not put off.
    if (m_mayWait > 0 && m_rowsAppended && m_sinceLayout.isValid() && m_sinceLayout.elapsed() < kLayoutInterval) {
        // Keeps the layout pending, which also keeps further additions cheap.
        scheduleDelayedItemsLayout();
        return;
    }
    m_rowsAppended = false;
    TreeListAdapter::doItemsLayout();
    m_sinceLayout.start();
}

void DupeTreeList::reset()
{
    m_rowsAppended = false;
    TreeListAdapter::reset();
}

// Runs once the rows are in: with 10 top-level rows and 2 appended, end is 11 and the count 12.
void DupeTreeList::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // Only rows appended at the end leave the rows laid out so far as they are.
    if (!parent.isValid() && end == topLevelItemCount() - 1)
        m_rowsAppended = true;
    else
        m_rowsAppended = false;
    TreeListAdapter::rowsInserted(parent, start, end);
}

void DupeTreeList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    m_rowsAppended = false;
    TreeListAdapter::rowsAboutToBeRemoved(parent, start, end);
}

bool DupeTreeList::event(QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return TreeListAdapter::event(event);
    Counter waiting(m_mayWait);
    return TreeListAdapter::event(event);
}

void DupeTreeList::timerEvent(QTimerEvent* event)
{
    Counter waiting(m_mayWait);
    TreeListAdapter::timerEvent(event);
}

void DupeTreeList::paintEvent(QPaintEvent* event)
{
    Counter waiting(m_mayWait);
    TreeListAdapter::paintEvent(event);
}

void DupeTreeList::resizeEvent(QResizeEvent* event)
{
    // The base class takes in the new size first, so that scrollTo works with the lower viewport.
    TreeListAdapter::resizeEvent(event);
    if (event->size().height() < event->oldSize().height() && currentIndex().isValid())
        scrollTo(currentIndex());
}
