#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// The picture view control of the two picture panes. It owns a picture and draws it at its own
// size or fitted into the control keeping the aspect ratio (Stretch), optionally centred. It
// never paints a background: the margins beside a fitted picture show the parent. A scaled copy
// of the picture is kept for the current drawn size, so repaints and panning never rescale it.
class TodaImage : public QWidget
{
    Q_OBJECT

  public:
    explicit TodaImage(QWidget* parent = nullptr);

    // The picture shown; a null image is a picture without a graphic.
    const QImage& Picture() const { return m_picture; }
    bool HasGraphic() const { return !m_picture.isNull(); }
    // Copies the picture in and applies it (the picture-change handling).
    void SetPicture(const QImage& picture);
    // Leaves the picture without a graphic; with AutoSize the control keeps its size.
    void ClearPicture();

    bool AutoSize() const { return m_autoSize; }
    bool Stretch() const { return m_stretch; }
    bool Center() const { return m_center; }
    bool Transparent() const { return m_transparent; }
    // Every write of AutoSize applies the picture again, also with the value it already has.
    void WriteAutoSize(bool value);
    // The other three apply the picture only when the value changes.
    void WriteStretch(bool value);
    void WriteCenter(bool value);
    void WriteTransparent(bool value);

    // The rectangle, in the control's coordinates, into which the picture is drawn.
    QRect PictureRect() const;

    // The Tag of the control: which file the review last loaded into it (0 for none).
    quintptr Tag = 0;

  signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void HandlePictureChange();
    // The picture in the form it is drawn in: with Transparent, the colour of its bottom-left
    // pixel is left out.
    void PrepareDisplay();
    const QImage& ScaledFor(const QSize& size);

    QImage m_picture;
    QImage m_display;
    QImage m_scaled;
    bool m_autoSize = false;
    bool m_stretch = false;
    bool m_center = false;
    bool m_transparent = false;
    bool m_drawing = false;
};
