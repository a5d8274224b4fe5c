#include "ui/widgets/FirstPaneSize.h"

#include <QEvent>
#include <QSplitter>

#include <algorithm>

FirstPaneSize::FirstPaneSize(QSplitter* splitter, int size) : QObject(splitter), m_splitter(splitter), m_size(size)
{
    splitter->installEventFilter(this);
    connect(splitter, &QSplitter::splitterMoved, this, [this] { m_size = m_splitter->sizes().value(0); });
    Apply();
}

void FirstPaneSize::SetSize(int size)
{
    // Any integer may come from the settings file; a pane has no size below nothing.
    m_size = std::max(size, 0);
    Apply();
}

bool FirstPaneSize::eventFilter(QObject* /*watched*/, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        Apply();
    return false;
}

void FirstPaneSize::Apply()
{
    // A hidden splitter has no size of its own yet: it takes the value once it is shown.
    if (!m_splitter->isVisible())
        return;
    const int length = m_splitter->orientation() == Qt::Horizontal ? m_splitter->width() : m_splitter->height();
    // The splitter is told no more than it holds: it adds the sizes up.
    const int room = std::max(length - m_splitter->handleWidth(), 0);
    const int first = std::min(m_size, room);
    m_splitter->setSizes({first, std::max(room - first, 1)});
}
