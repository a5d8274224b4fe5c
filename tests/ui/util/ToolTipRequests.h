#pragma once

#include <QApplication>
#include <QHelpEvent>
#include <QWidget>

namespace qvtest {

// Counts the tooltip requests that reach the object it watches.
class ToolTipCounter : public QObject
{
  public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            ++count;
        return false;
    }
};

// Sends the control the tooltip request that resting the mouse on its middle sends.
inline void AskForToolTip(QWidget* control)
{
    const QPoint at = control->rect().center();
    QHelpEvent request(QEvent::ToolTip, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &request);
}

} // namespace qvtest
