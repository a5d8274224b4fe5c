/*
 * Runs scrolling credits over a panel that otherwise just holds controls. The timer is the state:
 * the panel is active while it runs. SetActive swaps the child controls for the text, Step moves
 * the text, and paintEvent draws it from m_scrollTop.
 */
#include "ui/about/TSecretPanel.h"

#include <QMouseEvent>
#include <QPainter>

TSecretPanel::TSecretPanel(QWidget* parent) : QWidget(parent)
{
    m_timer.setInterval(StepMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &TSecretPanel::Step);
}

void TSecretPanel::SetLines(const QStringList& lines)
{
    m_lines = lines;
    update();
}

void TSecretPanel::SetActive(bool active)
{
    // A repeated call must not restart the scrolling from the bottom.
    if (active == Active())
        return;
    if (active) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Children that were already hidden are not recorded, so stopping does not reveal
            // them. isHidden() tests the child's own flag and so works before the panel is on
            // screen.
            if (child->isWindow() || child->isHidden())
                continue;
            m_hidden.emplace_back(child);
            child->hide();
        }
        // The first line starts just below the bottom edge.
        m_scrollTop = height();
        m_timer.start();
    } else {
        m_timer.stop();
        // A control deleted while the credits ran has become null in its QPointer and is skipped.
        for (const QPointer<QWidget>& child : m_hidden)
            if (child)
                child->show();
        m_hidden.clear();
    }
    update();
}

int TSecretPanel::TextHeight() const
{
    return static_cast<int>(m_lines.size()) * fontMetrics().height();
}

void TSecretPanel::Step()
{
    --m_scrollTop;
    // With a height of 101 and six lines of 18 pixels the text is 108 high, so it starts over when
    // the top reaches -109.
    if (m_scrollTop + TextHeight() < 0)
        m_scrollTop = height();
    update();
}

void TSecretPanel::paintEvent(QPaintEvent*)
{
    if (!Active())
        return;
    QPainter painter(this);
    const int lineHeight = fontMetrics().height();
    int top = m_scrollTop;
    for (const QString& line : m_lines) {
        const QRect lineRect(0, top, width(), lineHeight);
        // Lines outside the panel are skipped, but top still advances past them.
        if (lineRect.intersects(rect())) {
            // Lowered text: a light copy one pixel down and right under the text itself.
            painter.setPen(palette().color(QPalette::Light));
            painter.drawText(lineRect.translated(1, 1), Qt::AlignHCenter | Qt::AlignTop, line);
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(lineRect, Qt::AlignHCenter | Qt::AlignTop, line);
        }
        top += lineHeight;
    }
}

void TSecretPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}
