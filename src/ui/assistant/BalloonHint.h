#pragma once

#include <QPainterPath>
#include <QTimer>
#include <QWidget>

// The application's hint window: a rounded rectangle with a 3-pixel shadow and a tail whose
// tip points at the control, the text centred in it.
class BalloonHint : public QWidget
{
    Q_OBJECT

  public:
    // Where the parts of a balloon lie, in the balloon window's own coordinates.
    struct Shape
    {
        QRect Window;  // in global coordinates
        QRect Body;    // the rounded rectangle
        QPolygon Tail; // its first point is the tip
        QRect TextRect;
    };

    static constexpr int ShadowWidth = 3;
    static constexpr int Radius = 7;
    static constexpr int TailHeight = 12;
    static constexpr int TailWidth = 12;
    static constexpr int TailInset = 14;
    static constexpr int Padding = 5;
    static constexpr int MaxTextWidth = 320;

    // The balloon for a text of the given size whose tail tip lies at tip: below the tip when it
    // fits on the screen, else above it; reaching right from the tip when it fits, else left.
    static Shape Layout(QSize textSize, QPoint tip, const QRect& screen);

    explicit BalloonHint(QWidget* parent);

    void ShowText(const QString& text, QPoint tip);
    const QString& Text() const { return m_text; }
    const Shape& CurrentShape() const { return m_shape; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPainterPath Outline() const;

    QString m_text;
    Shape m_shape;
    QTimer m_hideTimer;
};
