/*
 * Paints a row of bevelled panels whose positions follow from the widths stored before them. The
 * setters change that state and request a repaint; painting and partial updates both take their
 * geometry from PanelRect, so they agree on where a panel lies. Owner-drawn panels and resizing
 * are passed on to callbacks, which may be left unset.
 */
#include "ui/frame/StatusBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOption>

namespace {

constexpr int kBorder = 2; // gap around and between the panels

} // namespace

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TStatusBar::SetPanelText(int panel, const QString& text)
{
    // Unchanged text causes no repaint, which matters when progress is reported often.
    if (m_text.at(panel) == text)
        return;
    m_text.at(panel) = text;
    update(PanelRect(panel));
}

void TStatusBar::SetPanelWidth(int panel, int width)
{
    m_width.at(panel) = width;
    // Every panel to the right moves with this width, so the whole bar is repainted.
    update();
}

void TStatusBar::SetOwnerDrawn(int panel, bool ownerDrawn)
{
    m_ownerDrawn.at(panel) = ownerDrawn;
    update();
}

// With widths 100 and 50, panel 1 spans 100 to 150 and its inner rectangle covers x 102 to 147.
// The last panel stretches to the widget's edge but never shrinks below its own width.
QRect TStatusBar::PanelRect(int panel) const
{
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += m_width.at(i);
    int right = panel == kPanels - 1 ? std::max(left + m_width.at(panel), width()) : left + m_width.at(panel);
    // Edges inside the panel's bevel.
    return QRect(QPoint(left + kBorder, kBorder), QPoint(right - kBorder - 1, height() - kBorder - 1));
}

QSize TStatusBar::sizeHint() const
{
    // The vertical size policy is fixed, so this height, the font's plus 10 pixels, is the one
    // layouts use.
    return {400, fontMetrics().height() + 2 * kBorder + 6};
}

void TStatusBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < kPanels; ++i) {
        // A panel of 4 pixels or less has no room inside its borders and is skipped, as is one
        // whose width is still zero.
        const QRect r = PanelRect(i);
        if (r.width() <= 0)
            continue;
        // A thin sunken bevel around each panel.
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(r.left() - 1, r.top() - 1, r.right() + 1, r.top() - 1);
        painter.drawLine(r.left() - 1, r.top() - 1, r.left() - 1, r.bottom() + 1);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(r.left() - 1, r.bottom() + 1, r.right() + 1, r.bottom() + 1);
        painter.drawLine(r.right() + 1, r.top() - 1, r.right() + 1, r.bottom() + 1);
        if (m_ownerDrawn.at(i)) {
            if (OnDrawPanel) {
                // Saving and restoring keeps the callback's pen, font or clipping from leaking
                // into the panels drawn after it.
                painter.save();
                painter.setFont(font());
                // QRect's right and bottom are the last pixels inside, so 1 is added to give the
                // callback excluded edges.
                OnDrawPanel(painter, i, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
                painter.restore();
            }
            continue;
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         fontMetrics().elidedText(m_text.at(i), Qt::ElideNone, r.width()));
    }
}

void TStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (OnResize)
        OnResize();
}
