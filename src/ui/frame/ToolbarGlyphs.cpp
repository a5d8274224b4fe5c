/*
 * Draws the toolbar icons with QPainter instead of loading image files. GlyphIcon prepares a
 * transparent pixmap and an antialiased painter, then hands the painter to the one drawing
 * function that fits the glyph. Those functions set their own pens and brushes, and later shapes
 * cover earlier ones, so the order of the calls matters.
 */
#include "ui/frame/ToolbarGlyphs.h"
#include "ui/widgets/WindowColours.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qv {

namespace {

// The drawing functions use fixed coordinates for a 32 x 32 canvas, so a new size here would not
// scale them.
constexpr int kSize = 32;

void DrawSearch(QPainter& p)
{
    // Two overlapping pictures and a magnifier: finding twins.
    p.setPen(QPen(kNavy, 1.5));
    p.setBrush(QColor(170, 210, 255));
    p.drawRect(QRectF(3, 4, 13, 11));
    p.setBrush(QColor(255, 230, 150));
    p.drawRect(QRectF(9, 9, 13, 11));
    // Partly transparent, so the pictures show through the lens.
    p.setBrush(QColor(255, 255, 255, 180));
    p.setPen(QPen(kNavy, 2.5));
    p.drawEllipse(QPointF(19, 17), 6.5, 6.5);
    p.setPen(QPen(kNavy, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 22), QPointF(29, 28));
}

void DrawDatabases(QPainter& p)
{
    // A stack of disks.
    p.setPen(QPen(kNavy, 1.5));
    // Goes from the lowest disk up, with tops at 20, 13 and 6, so each disk overlaps the one
    // beneath it.
    for (int i = 2; i >= 0; --i) {
        const double top = 6 + i * 7;
        p.setBrush(QColor(120, 170, 230));
        p.drawRect(QRectF(6, top + 3, 20, 6));
        p.setPen(Qt::NoPen);
        // Slightly narrower and without an outline, this covers the horizontal edges of the
        // rectangle but leaves its side lines.
        p.drawRect(QRectF(6.8, top + 3, 18.4, 6));
        p.setPen(QPen(kNavy, 1.5));
        // Angles are in sixteenths of a degree: from 180 degrees through another 180 gives the
        // lower half of the ellipse.
        p.drawArc(QRectF(6, top + 6, 20, 6), 180 * 16, 180 * 16);
        p.setBrush(QColor(190, 220, 255));
        p.drawEllipse(QRectF(6, top, 20, 6));
    }
}

void DrawLogs(QPainter& p)
{
    // A page of lines.
    p.setPen(QPen(kNavy, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 3, 18, 26));
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    for (int y = 9; y <= 24; y += 5)
        p.drawLine(QPointF(10, y), QPointF(22, y));
}

void DrawConfigure(QPainter& p)
{
    // Three sliders.
    p.setPen(QPen(kNavy, 2));
    // Horizontal centres of the handles; the first, at 12, spans 9.5 to 14.5.
    const double knobs[] = {12, 21, 9};
    for (int i = 0; i < 3; ++i) {
        const double y = 8 + i * 8;
        p.drawLine(QPointF(4, y), QPointF(28, y));
        p.setBrush(QColor(255, 200, 60));
        p.drawRect(QRectF(knobs[i] - 2.5, y - 3.5, 5, 7));
    }
}

void DrawAssistant(QPainter& p)
{
    // A light bulb.
    p.setPen(QPen(QColor(120, 90, 0), 1.5));
    p.setBrush(QColor(255, 235, 80));
    p.drawEllipse(QRectF(8, 3, 16, 16));
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(QRectF(12, 19, 8, 7));
    p.drawLine(QPointF(12, 22), QPointF(20, 22));
    p.drawLine(QPointF(14, 28), QPointF(18, 28));
}

void DrawCancel(QPainter& p)
{
    // A red stop disk with a white bar.
    p.setPen(QPen(QColor(120, 0, 0), 1.5));
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QRectF(4, 4, 24, 24));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Centred on the disk's middle at (16, 16).
    p.drawRect(QRectF(9, 14, 14, 4));
}

void DrawExit(QPainter& p)
{
    // An open door with an arrow leaving it.
    p.setPen(QPen(kNavy, 1.5));
    p.setBrush(QColor(200, 150, 90));
    p.drawRect(QRectF(5, 4, 13, 24));
    p.setPen(QPen(QColor(0, 130, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(13, 16), QPointF(28, 16));
    p.drawLine(QPointF(23, 11), QPointF(28, 16));
    p.drawLine(QPointF(23, 21), QPointF(28, 16));
}

} // namespace

QIcon GlyphIcon(Glyph glyph)
{
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined content, so it must be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (glyph) {
    case Glyph::Search:
        DrawSearch(p);
        break;
    case Glyph::Databases:
        DrawDatabases(p);
        break;
    case Glyph::Logs:
        DrawLogs(p);
        break;
    case Glyph::Configure:
        DrawConfigure(p);
        break;
    case Glyph::Assistant:
        DrawAssistant(p);
        break;
    case Glyph::Cancel:
        DrawCancel(p);
        break;
    case Glyph::Exit:
        DrawExit(p);
        break;
    }
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

} // namespace qv
