#include "ui/panes/TodaImage.h"
#include "ui/panes/PictureRect.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

struct RectCase
{
    int pw, ph, W, H;
    bool stretch, center;
    QRect expected;
};

QImage Filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Paints the control onto a grey ground and returns what shows.
QImage Rendered(TodaImage& image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::gray);
    image.render(&out, QPoint(), QRegion(), QWidget::RenderFlags());
    return out;
}

} // namespace

TEST(PictureRect, FitsCentresAndRoundsAsTheArithmeticSays)
{
    const RectCase cases[] = {
        // wider than the control: the width decides
        {600, 300, 300, 200, true, false, {0, 0, 300, 150}},
        {600, 300, 300, 200, true, true, {0, 25, 300, 150}},
        // smaller pictures are enlarged the same way
        {100, 100, 300, 200, true, false, {0, 0, 200, 200}},
        {100, 100, 300, 200, true, true, {50, 0, 200, 200}},
        // equal ratios take the height's
        {400, 200, 200, 100, true, false, {0, 0, 200, 100}},
        // 2.5 rounds to the even 2, 3.5 to 4
        {4, 5, 2, 10, true, false, {0, 0, 2, 2}},
        {4, 7, 2, 10, true, false, {0, 0, 2, 4}},
        // natural size, centred: offsets divide toward zero, also below zero
        {301, 51, 100, 100, false, true, {-100, 24, 301, 51}},
        {301, 51, 100, 100, false, false, {0, 0, 301, 51}},
        {3, 3, 100, 100, false, true, {48, 48, 3, 3}},
        // a stretched fit into (or of) nothing draws nothing
        {100, 50, 0, 50, true, false, {}},
        {100, 50, 300, 0, true, true, {}},
        {0, 0, 300, 200, true, false, {}},
    };
    for (const RectCase& c : cases)
        EXPECT_EQ(FitPictureRect(c.pw, c.ph, c.W, c.H, c.stretch, c.center), c.expected)
            << c.pw << "x" << c.ph << " in " << c.W << "x" << c.H << " stretch " << c.stretch << " center " << c.center;
}

TEST(TodaImage, AutoSizeFollowsEveryChangeAndEveryWrite)
{
    TodaImage image;
    EXPECT_EQ(image.size(), QSize(105, 105));
    image.move(7, 9);
    image.WriteAutoSize(true);
    EXPECT_EQ(image.size(), QSize(105, 105)); // no picture yet
    image.SetPicture(Filled(640, 480, Qt::red));
    EXPECT_EQ(image.geometry(), QRect(7, 9, 640, 480));
    image.ClearPicture();
    EXPECT_EQ(image.size(), QSize(640, 480));

    image.SetPicture(Filled(30, 20, Qt::red));
    image.resize(50, 50);
    image.WriteAutoSize(true); // the same value applies the picture again
    EXPECT_EQ(image.size(), QSize(30, 20));
    image.WriteAutoSize(false);
    image.resize(50, 50);
    image.WriteAutoSize(false);
    EXPECT_EQ(image.size(), QSize(50, 50));
}

TEST(TodaImage, DrawsTheFittedPictureOverTheParentsGround)
{
    TodaImage image;
    image.resize(300, 200);
    image.SetPicture(Filled(600, 300, Qt::red));
    image.WriteStretch(true);
    image.WriteCenter(true);
    EXPECT_EQ(image.PictureRect(), QRect(0, 25, 300, 150));
    QImage shown = Rendered(image);
    EXPECT_EQ(shown.pixelColor(150, 10), QColor(Qt::gray)); // margin: the ground shows
    EXPECT_EQ(shown.pixelColor(150, 100), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(150, 190), QColor(Qt::gray));

    // Nothing is drawn without a picture or into a zero-sized control.
    image.ClearPicture();
    EXPECT_EQ(Rendered(image).pixelColor(150, 100), QColor(Qt::gray));
    image.SetPicture(Filled(600, 300, Qt::red));
    image.resize(0, 200);
    EXPECT_TRUE(image.PictureRect().isEmpty());
}

TEST(TodaImage, TransparentLeavesOutTheBottomLeftColour)
{
    TodaImage image;
    QImage picture = Filled(10, 10, Qt::blue);
    QPainter(&picture).fillRect(2, 2, 4, 4, Qt::yellow);
    image.resize(10, 10);
    image.SetPicture(picture);
    image.WriteTransparent(true);
    QImage shown = Rendered(image);
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::gray));
    EXPECT_EQ(shown.pixelColor(3, 3), QColor(Qt::yellow));
    image.WriteTransparent(false);
    EXPECT_EQ(Rendered(image).pixelColor(0, 0), QColor(Qt::blue));
}
