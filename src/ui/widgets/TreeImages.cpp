/*
 * Draws the tree lists' icons in code, so no image files are loaded. Each Draw function paints on
 * the transparent canvas that Picture prepares, and later shapes cover earlier ones, so the order
 * of the calls matters. MakeTreeImages lines the results up with the TreeImage values, and
 * DriveTypeImage picks one of those values for a drive.
 */
#include "ui/widgets/TreeImages.h"

#include "platform/DriveTable.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

using Draw = void (*)(QPainter&);

QIcon Picture(Draw draw)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pixmap);
}

void DrawHardDisk(QPainter& p)
{
    p.setPen(QColor(64, 64, 64));
    p.setBrush(QColor(192, 192, 192));
    // Outlines run at half pixels: a pen 1 wide at 5.5 fills the pixel from 5 to 6 instead of
    // smearing over two.
    p.drawRoundedRect(QRectF(1.5, 5.5, 13, 7), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(QRectF(2, 10, 12, 2));
    p.setBrush(QColor(0, 200, 0));
    p.drawRect(QRectF(11, 7, 2, 2));
}

void DrawCD(QPainter& p)
{
    QRadialGradient shine(QPointF(6, 6), 9);
    shine.setColorAt(0, QColor(250, 250, 255));
    shine.setColorAt(0.6, QColor(190, 210, 240));
    shine.setColorAt(1, QColor(220, 190, 240));
    p.setPen(QColor(96, 96, 112));
    p.setBrush(shine);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
}

void DrawFloppy(QPainter& p)
{
    p.setPen(QColor(0, 0, 64));
    p.setBrush(QColor(40, 60, 140));
    QPainterPath body;
    body.moveTo(1.5, 1.5);
    body.lineTo(12.5, 1.5);
    body.lineTo(14.5, 3.5);
    body.lineTo(14.5, 14.5);
    body.lineTo(1.5, 14.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(4, 2, 7, 4));
    p.setBrush(QColor(40, 60, 140));
    // The body's blue again, which reads as an opening in the light plate under it.
    p.drawRect(QRectF(8, 2.5, 2, 3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 9, 9, 5));
}

void DrawNetwork(QPainter& p)
{
    p.setPen(QPen(QColor(48, 48, 48), 1));
    p.drawLine(QPointF(8, 9), QPointF(8, 12.5));
    p.drawLine(QPointF(2.5, 12.5), QPointF(13.5, 12.5));
    p.setBrush(QColor(170, 210, 250));
    p.setPen(QColor(32, 32, 80));
    p.drawRect(QRectF(3.5, 1.5, 9, 7));
    p.setBrush(QColor(60, 120, 200));
    p.drawRect(QRectF(5, 3, 6, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(48, 48, 48));
    p.drawRect(QRectF(1, 12, 3, 3));
    p.drawRect(QRectF(12, 12, 3, 3));
}

void DrawDatabase(QPainter& p)
{
    p.setPen(QColor(120, 80, 0));
    p.setBrush(QColor(250, 200, 60));
    p.drawRect(QRectF(2.5, 3.5, 11, 9));
    p.drawEllipse(QRectF(2.5, 10, 11, 5));
    p.setPen(Qt::NoPen);
    // Covers the rectangle's lower edge and the upper half of the bottom ellipse (y 10 to 12.5),
    // so the two shapes join into one cylinder. It has no pen, so the sides are drawn again below.
    p.drawRect(QRectF(3, 4, 10, 8.5));
    p.setPen(QColor(120, 80, 0));
    p.drawLine(QPointF(2.5, 4), QPointF(2.5, 12.5));
    p.drawLine(QPointF(13.5, 4), QPointF(13.5, 12.5));
    p.setBrush(QColor(255, 230, 140));
    p.drawEllipse(QRectF(2.5, 1, 11, 5));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: half a turn from the left end, through the bottom, to
    // the right end.
    p.drawArc(QRectF(2.5, 5.5, 11, 5), 180 * 16, 180 * 16);
}

} // namespace

QList<QIcon> MakeTreeImages()
{
    // The order must follow the TreeImage values, which are used as indexes into this list.
    return {Picture(DrawHardDisk), Picture(DrawCD), Picture(DrawFloppy), Picture(DrawNetwork), Picture(DrawDatabase)};
}

int DriveTypeImage(int driveType)
{
    switch (driveType) {
    case qv::DRIVE_FIXED:
        return tiHardDisk;
    case qv::DRIVE_CDROM:
        return tiCD;
    case qv::DRIVE_REMOVABLE:
    case qv::DRIVE_RAMDISK:
        return tiFloppy;
    case qv::DRIVE_REMOTE:
        return tiNetwork;
    default:
        return tiNone;
    }
}
