/*
 * Keeps the whole path in m_path while the label's own text holds the form that fits, refitted on
 * each resize and show. Fit tells a text set from outside by comparing the text with m_shown.
 */
#include "ui/widgets/PathLabel.h"

#include "ui/widgets/PathShortening.h"

PathLabel::PathLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void PathLabel::SetPath(const QString& path)
{
    m_path = path;
    // Counts the present text as seen, or Fit would take it for a new path and overwrite the one
    // just stored.
    m_shown = text();
    Fit();
}

QSize PathLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Measures the whole path, not the shortened text, so a layout can give the room back.
    return {fontMetrics().horizontalAdvance(m_path) + 2 * margin() + margins.left() + margins.right(),
            QLabel::sizeHint().height()};
}

QSize PathLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void PathLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Fit();
}

void PathLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    Fit();
}

void PathLabel::Fit()
{
    if (text() != m_shown)
        m_path = text();
    QString shown = m_path;
    // A hidden label has no width of its own yet.
    if (isVisible()) {
        const int width = contentsRect().width() - 2 * margin();
        shown = fontMetrics().elidedText(ShortenPath(m_path, width, fontMetrics()), Qt::ElideRight, width);
    }
    setToolTip(m_path);
    m_shown = shown;
    if (text() != shown)
        setText(shown);
}
