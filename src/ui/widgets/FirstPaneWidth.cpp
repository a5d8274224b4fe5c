#include "ui/widgets/FirstPaneWidth.h"

#include <QEvent>
#include <QSplitter>

#include <algorithm>

FirstPaneWidth::FirstPaneWidth(QSplitter* splitter, int width) : QObject(splitter), m_splitter(splitter), m_width(width)
{
    splitter->installEventFilter(this);
    connect(splitter, &QSplitter::splitterMoved, this, [this] { m_width = m_splitter->sizes().value(0); });
    Apply();
}

void FirstPaneWidth::SetWidth(int width)
{
    m_width = width;
    Apply();
}

bool FirstPaneWidth::eventFilter(QObject* /*watched*/, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        Apply();
    return false;
}

void FirstPaneWidth::Apply()
{
    // A hidden splitter has no width of its own yet: it takes the value once it is shown.
    if (!m_splitter->isVisible())
        return;
    const int rest = m_splitter->width() - m_splitter->handleWidth() - m_width;
    m_splitter->setSizes({m_width, std::max(rest, 1)});
}
