/*
 * Draws the program's icon with QPainter instead of loading an image. ApplicationIconPicture
 * paints the same photo twice on a transparent square, and ApplicationIcon collects that picture
 * at four sizes. All measures are fractions of the size, so the drawing scales without tables.
 */
#include "ui/about/ApplicationIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// One photo with a white border, in a square of the given side at the given corner.
void DrawPhoto(QPainter& painter, QPointF corner, qreal side)
{
    const QRectF frame(corner, QSizeF(side, side));
    painter.setPen(QPen(QColor(60, 60, 60), side / 24));
    painter.setBrush(Qt::white);
    painter.drawRect(frame);

    // The border takes a tenth of the side at each edge, so the picture is 80% of the photo's
    // width.
    const QRectF picture = frame.adjusted(side / 10, side / 10, -side / 10, -side / 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 180, 235));
    painter.drawRect(picture);
    painter.setBrush(QColor(255, 210, 60));
    painter.drawEllipse(QPointF(picture.right() - picture.width() / 4, picture.top() + picture.height() / 4),
                        picture.width() / 9, picture.width() / 9);
    // The order of painting matters: sky, sun, then the hill on top. The first curve's control
    // point lies at 35% of the height, but a quadratic curve does not reach it; the crest is about
    // 54% down.
    QPainterPath hill;
    hill.moveTo(picture.bottomLeft());
    hill.lineTo(picture.left(), picture.top() + picture.height() * 0.7);
    hill.quadTo(picture.left() + picture.width() * 0.35, picture.top() + picture.height() * 0.35,
                picture.left() + picture.width() * 0.7, picture.top() + picture.height() * 0.75);
    hill.quadTo(picture.right() - picture.width() * 0.1, picture.top() + picture.height() * 0.65, picture.right(),
                picture.top() + picture.height() * 0.7);
    hill.lineTo(picture.bottomRight());
    hill.closeSubpath();
    painter.setBrush(QColor(70, 150, 60));
    painter.drawPath(hill);
}

} // namespace

QImage ApplicationIconPicture(int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // 0.28 + 0.68 = 0.96, so the second photo leaves the same 4% margin at the bottom right as the
    // first at the top left. The margin also holds the half of the outline that falls outside the
    // frame. The second photo covers part of the first.
    const qreal side = size * 0.68;
    DrawPhoto(painter, QPointF(size * 0.04, size * 0.04), side);
    DrawPhoto(painter, QPointF(size * 0.28, size * 0.28), side);
    return picture;
}

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(ApplicationIconPicture(size)));
    return icon;
}
