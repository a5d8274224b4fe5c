/*
 * Shows a short text in a balloon whose tail points at a screen position, and closes it after a
 * time that grows with the text. ShowText measures the text, has Layout choose the side and place
 * the parts, and keeps the result in m_shape, which the window mask and the painting both read
 * through Outline.
 */
#include "ui/assistant/BalloonHint.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

// A 100 x 20 text gives a 110 x 30 body and a 113 x 45 window. With the tip at (500, 1060) on a
// 1920 x 1080 screen, 1060 + 45 passes 1080, so the balloon goes above: tipY is 42 and the window
// starts at (486, 1018).
BalloonHint::Shape BalloonHint::Layout(QSize textSize, QPoint tip, const QRect& screen)
{
    const QSize bodySize(textSize.width() + 2 * Padding, textSize.height() + 2 * Padding);
    const QSize windowSize(bodySize.width() + ShadowWidth, bodySize.height() + TailHeight + ShadowWidth);
    const bool below = tip.y() + windowSize.height() <= screen.bottom() + 1;
    const bool rightward = tip.x() - TailInset + windowSize.width() <= screen.right() + 1;

    Shape shape;
    shape.Body = QRect(QPoint(0, below ? TailHeight : 0), bodySize);
    const int tipX = rightward ? TailInset : bodySize.width() - TailInset;
    const int tipY = below ? 0 : bodySize.height() + TailHeight;
    // The tail's base overlaps the body by a pixel so that no seam shows between them.
    const int baseY = below ? shape.Body.top() + 1 : shape.Body.bottom() - 1;
    const int farX = rightward ? tipX + TailWidth : tipX - TailWidth;
    shape.Tail = QPolygon({QPoint(tipX, tipY), QPoint(tipX, baseY), QPoint(farX, baseY)});
    shape.TextRect = shape.Body.adjusted(Padding, Padding, -Padding, -Padding);

    QPoint origin = tip - QPoint(tipX, tipY);
    // A balloon wider than the room on either side stays on the screen; its tail then leans.
    origin.setX(
        std::clamp(origin.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - windowSize.width())));
    if (origin.x() != tip.x() - tipX) {
        const int shift = tip.x() - tipX - origin.x();
        // A tip at x 5 with tipX 14 asks for origin -9; the window stays at 0, so shift is -9 and
        // the tail's point moves to 5 while its base stays put.
        shape.Tail[0].setX(std::clamp(tipX + shift, 0, bodySize.width() - 1));
    }
    shape.Window = QRect(origin, windowSize);
    return shape;
}

BalloonHint::BalloonHint(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("BalloonHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Closing deletes the object, also when the timer does it, so a kept pointer can end by
    // itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setPalette(QGuiApplication::palette());
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::close);
}

void BalloonHint::ShowText(const QString& text, QPoint tip)
{
    m_text = text;
    const QRect measured =
        fontMetrics().boundingRect(QRect(0, 0, MaxTextWidth, 10000), Qt::AlignHCenter | Qt::TextWordWrap, text);
    const QScreen* screen = QGuiApplication::screenAt(tip);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    m_shape = Layout(measured.size(), tip, area);
    setGeometry(m_shape.Window);

    // Without a compositor a window cannot be see-through, so the window takes the balloon's
    // outline and its shadow as its shape.
    const QPainterPath outline = Outline();
    setMask(QRegion(outline.toFillPolygon().toPolygon()) +
            QRegion(outline.translated(ShadowWidth, ShadowWidth).toFillPolygon().toPolygon()));
    show();
    raise();
    update();
    // A restart begins the count anew, so a replaced text gets its full time; 50 characters stay
    // 12 seconds.
    m_hideTimer.start(10000 + 40 * static_cast<int>(text.size()));
}

QPainterPath BalloonHint::Outline() const
{
    QPainterPath body;
    // The half-pixel inset centres the one-pixel pen on whole pixels.
    body.addRoundedRect(QRectF(m_shape.Body).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
    QPainterPath tail;
    tail.addPolygon(QPolygonF(m_shape.Tail));
    tail.closeSubpath();
    // One joined contour keeps the pen from drawing the tail's base across the body.
    return body.united(tail).simplified();
}

void BalloonHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = Outline();
    painter.fillPath(outline.translated(ShadowWidth, ShadowWidth), QColor(96, 96, 96));
    painter.fillPath(outline, palette().color(QPalette::ToolTipBase));
    painter.setPen(QPen(palette().color(QPalette::ToolTipText), 1));
    painter.drawPath(outline);
    painter.drawText(m_shape.TextRect, Qt::AlignCenter | Qt::TextWordWrap, m_text);
}
