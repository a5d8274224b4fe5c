/*
 * A line edit that asks for a folder browser through a trailing icon or Alt+Down; both only emit
 * BrowseRequested and leave the text unchanged.
 */
#include "ui/widgets/DirectoryEdit.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyle>

DirectoryEdit::DirectoryEdit(QWidget* parent) : QLineEdit(parent)
{
    m_browse = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    m_browse->setObjectName(QStringLiteral("browse"));
    connect(m_browse, &QAction::triggered, this, &DirectoryEdit::BrowseRequested);
}

void DirectoryEdit::keyPressEvent(QKeyEvent* event)
{
    // Alt must be the sole modifier; other combinations go on to QLineEdit.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        emit BrowseRequested();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
