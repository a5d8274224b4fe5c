/*
 * Draws one of four small symbols with QPainter on a 16 by 16 pixmap and wraps the result in an
 * icon.
 */
#include "ui/review/ReviewGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon ReviewGlyphIcon(ReviewGlyph glyph)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before anything is drawn around the
    // edges.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (glyph) {
    case ReviewGlyph::Mark: // a red cross over a page
        p.setPen(QPen(QColor(64, 64, 64), 1));
        p.setBrush(Qt::white);
        // A 1-pixel pen is centred on its path, so the left edge at 2.5 covers exactly x 2 to 3
        // and stays sharp despite antialiasing.
        p.drawRect(QRectF(2.5, 1.5, 9, 12));
        p.setPen(QPen(QColor(200, 0, 0), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(14, 14));
        p.drawLine(QPointF(14, 7), QPointF(7, 14));
        break;
    case ReviewGlyph::Delete: // a waste bin
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(150, 150, 150));
        // Lid, handle and body share edges: the lid spans y 3.5 to 5.5, and the body starts at
        // 5.5.
        p.drawRect(QRectF(2.5, 3.5, 11, 2));
        p.drawRect(QRectF(6.5, 1.5, 3, 2));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(3.5, 5.5, 9, 9));
        p.drawLine(QPointF(6.5, 7.5), QPointF(6.5, 12.5));
        p.drawLine(QPointF(9.5, 7.5), QPointF(9.5, 12.5));
        break;
    case ReviewGlyph::Spam: // a no-entry sign
        p.setPen(QPen(QColor(160, 0, 0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        break;
    case ReviewGlyph::NotDupe: // two different pictures
        p.setPen(QPen(QColor(0, 0, 128), 1));
        p.setBrush(QColor(170, 200, 255));
        p.drawRect(QRectF(1.5, 3.5, 6, 8));
        p.setBrush(QColor(255, 220, 120));
        p.drawEllipse(QRectF(8.5, 5.5, 6, 6));
        break;
    }
    // Painting must end before the pixmap is handed on to the icon.
    p.end();
    return QIcon(pixmap);
}
