/*
 * Draws one picture in a control, at its own size or fitted, optionally centred or with one colour
 * made transparent. The setters store their value and go through HandlePictureChange, which may
 * resize the control, rebuilds m_display from m_picture and requests a repaint. Painting takes its
 * target from PictureRect and its pixels from m_display, or from a scaled copy kept until the next
 * change. Mouse events are passed on as signals in the control's own coordinates.
 */
#include "ui/panes/TodaImage.h"

#include "ui/panes/PictureRect.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TodaImage::TodaImage(QWidget* parent) : QWidget(parent)
{
    resize(105, 105);
    // The parent paints what lies under the control.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void TodaImage::SetPicture(const QImage& picture)
{
    m_picture = picture;
    HandlePictureChange();
}

void TodaImage::ClearPicture()
{
    m_picture = QImage();
    HandlePictureChange();
}

// Runs the change step even for an unchanged value, so writing true again refits the control to
// its picture.
void TodaImage::WriteAutoSize(bool value)
{
    m_autoSize = value;
    HandlePictureChange();
}

void TodaImage::WriteStretch(bool value)
{
    if (value == m_stretch)
        return;
    m_stretch = value;
    HandlePictureChange();
}

void TodaImage::WriteCenter(bool value)
{
    if (value == m_center)
        return;
    m_center = value;
    HandlePictureChange();
}

void TodaImage::WriteTransparent(bool value)
{
    if (value == m_transparent)
        return;
    m_transparent = value;
    HandlePictureChange();
}

QRect TodaImage::PictureRect() const
{
    return FitPictureRect(m_picture.width(), m_picture.height(), width(), height(), m_stretch, m_center);
}

void TodaImage::HandlePictureChange()
{
    // An empty picture leaves the geometry as it was; callers that want another size set it
    // themselves.
    if (m_autoSize && m_picture.width() > 0 && m_picture.height() > 0)
        setGeometry(x(), y(), m_picture.width(), m_picture.height());
    PrepareDisplay();
    // A change made during painting does not schedule yet another paint.
    if (!m_drawing)
        update();
}

void TodaImage::PrepareDisplay()
{
    // ScaledFor compares sizes only, so a copy left from the previous picture would be drawn for a
    // new one fitted to the same size.
    m_scaled = QImage();
    if (m_picture.isNull()) {
        m_display = QImage();
        return;
    }
    if (!m_transparent) {
        m_display =
            m_picture.format() == QImage::Format_RGB32 ? m_picture : m_picture.convertToFormat(QImage::Format_RGB32);
        return;
    }
    m_display = m_picture.convertToFormat(QImage::Format_ARGB32);
    // The bottom-left pixel gives the transparent colour. Forcing alpha to opaque here and in the
    // comparison matches pixels by colour alone: if that pixel is white, every white pixel becomes
    // 0, fully transparent.
    const QRgb key = m_display.pixel(0, m_display.height() - 1) | 0xff000000u;
    for (int y = 0; y < m_display.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_display.scanLine(y));
        for (int x = 0; x < m_display.width(); ++x)
            if ((line[x] | 0xff000000u) == key)
                line[x] = 0;
    }
    m_display = m_display.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QImage& TodaImage::ScaledFor(const QSize& size)
{
    if (size == m_display.size())
        return m_display;
    // Scaled once per target size, so repeated paints during a pan reuse the copy.
    if (m_scaled.size() != size)
        m_scaled = m_display.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_scaled;
}

void TodaImage::paintEvent(QPaintEvent* event)
{
    const bool wasDrawing = m_drawing;
    m_drawing = true;
    // Puts the flag back on each return below, to its earlier value rather than plain false.
    struct Restore
    {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_drawing, wasDrawing};

    const QRect target = PictureRect();
    if (m_display.isNull() || target.isEmpty())
        return;
    const QImage& image = ScaledFor(target.size());
    // Only the exposed part is drawn, so a pan step costs what it uncovers.
    const QRect exposed = event->rect().intersected(target);
    if (exposed.isEmpty())
        return;
    QPainter painter(this);
    // The exposed area is shifted into image coordinates: with the target at (20, 10), an area
    // starting at (50, 40) is read from (30, 30).
    painter.drawImage(exposed.topLeft(), image, exposed.translated(-target.topLeft()));
}

void TodaImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TodaImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseMove(event->modifiers(), p.x(), p.y());
}

void TodaImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}
