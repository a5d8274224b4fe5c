/*
 * Paints a small light bulb in code, back to front, so that each part covers the edge of the one
 * before it. Like other pixmap work it needs a running QGuiApplication.
 */
#include "ui/assistant/BulbPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

QPixmap BulbPicture()
{
    QPixmap picture(32, 32);
    // A new pixmap's contents are undefined until it is filled.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // Rays
    painter.setPen(QPen(QColor(230, 170, 0), 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 1), QPointF(16, 3.5));
    painter.drawLine(QPointF(5, 5), QPointF(7, 7));
    painter.drawLine(QPointF(27, 5), QPointF(25, 7));
    painter.drawLine(QPointF(1.5, 14), QPointF(4, 14));
    painter.drawLine(QPointF(28, 14), QPointF(30.5, 14));

    // Glass
    QPainterPath glass;
    glass.moveTo(12, 23);
    glass.cubicTo(12, 19, 7, 17.5, 7, 13);
    // The negative sweep runs clockwise from the left side over the top to the right; the next
    // curve mirrors the first one about x = 16.
    glass.arcTo(QRectF(7, 5, 18, 17), 180, -180);
    glass.cubicTo(25, 17.5, 20, 19, 20, 23);
    glass.closeSubpath();
    // The centre lies up and left of the glass's middle, which sets the highlight there.
    QRadialGradient light(QPointF(13.5, 10.5), 12);
    light.setColorAt(0, QColor(255, 255, 220));
    light.setColorAt(0.5, QColor(255, 236, 80));
    light.setColorAt(1, QColor(240, 190, 20));
    painter.setBrush(light);
    painter.setPen(QPen(QColor(150, 110, 0), 1));
    painter.drawPath(glass);

    // Screw base
    painter.setPen(QPen(QColor(80, 80, 80), 1));
    painter.setBrush(QColor(170, 170, 170));
    painter.drawRoundedRect(QRectF(11.5, 23, 9, 3), 1, 1);
    painter.drawRoundedRect(QRectF(11.5, 26, 9, 3), 1, 1);
    painter.setBrush(QColor(90, 90, 90));
    painter.drawRoundedRect(QRectF(13.5, 29, 5, 2), 1, 1);
    return picture;
}
