/*
 * Counts nested waits so that only the outermost pair sets and restores Qt's override cursor; a
 * surplus StopWait is ignored.
 */
#include "ui/services/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace qv {

namespace {

int g_waitCount = 0;

} // namespace

void StartWait()
{
    if (g_waitCount++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void StopWait()
{
    if (g_waitCount == 0)
        return;
    if (--g_waitCount == 0)
        QApplication::restoreOverrideCursor();
}

int WaitCount() noexcept
{
    return g_waitCount;
}

} // namespace qv
