/*
 * Reduces a picture to 100 cells of four darkness levels. SignatureOfPicture runs the steps in a
 * fixed order: FrameCut finds the area to keep, the resampler shrinks it to 10 by 10,
 * SampleThumbnail stores palette indices, and ComputeThresholds derives the bounds by which
 * QuantizeSignature replaces those indices. TrimBorder applies the same frame search to a bitmap.
 */
#include "engine/picture/PictureSignature.h"

#include "engine/picture/ImageResampler.h"

#include <algorithm>

bool qv::FrameCut(PixelRows& Picture, PixelArea& Kept)
{
    const int w = Picture.width();
    const int h = Picture.height();
    // Set before any test, so each return of false leaves the whole picture, which
    // SignatureOfPicture relies on as it ignores the result.
    Kept = {0, 0, w, h};
    if (w == 0 || h == 0)
        return false;

    const std::array<std::uint8_t, 3> corner = Picture.colour(0, 0);
    auto isFrame = [&](int x, int y) { return Picture.colour(x, y) == corner; };
    if (!isFrame(w - 1, 0) || !isFrame(0, h - 1) || !isFrame(w - 1, h - 1))
        return false;

    // Each side is searched inwards along a middle line, then stepped back onto the last
    // frame-coloured pixel. In a 100 x 100 picture with a frame 10 wide, top and left become 9,
    // bottom and right 90.
    const int mx = w / 2;
    const int my = h / 2;
    int top = 0;
    while (top < h && isFrame(mx, top))
        ++top;
    if (top > 0)
        --top;
    int bottom = h - 1;
    while (bottom >= 0 && isFrame(mx, bottom))
        --bottom;
    if (bottom < h - 1)
        ++bottom;
    int left = 0;
    while (left < w && isFrame(left, my))
        ++left;
    if (left > 0)
        --left;
    int right = w - 1;
    while (right >= 0 && isFrame(right, my))
        --right;
    if (right < w - 1)
        ++right;

    // The sides cross when a middle line has the frame's colour throughout: at height 100, top
    // ends at 99 and bottom at 0.
    if (bottom < top || right < left)
        return false;

    // A real frame has its colour at one and four fifths of each side that was found.
    const int x1 = w / 5;
    const int x4 = (4 * w) / 5;
    const int y1 = h / 5;
    const int y4 = (4 * h) / 5;
    // A side that ended at the picture's own edge is not checked.
    if (top > 0 && (!isFrame(x1, top) || !isFrame(x4, top)))
        return false;
    if (bottom < h - 1 && (!isFrame(x1, bottom) || !isFrame(x4, bottom)))
        return false;
    if (left > 0 && (!isFrame(left, y1) || !isFrame(left, y4)))
        return false;
    if (right < w - 1 && (!isFrame(right, y1) || !isFrame(right, y4)))
        return false;

    Kept = {left, top, right - left, bottom - top};
    return true;
}

bool TrimBorder(qv::Bitmap& Bitmap)
{
    qv::BitmapRows rows(Bitmap);
    qv::PixelArea kept;
    if (!qv::FrameCut(rows, kept))
        return false;
    Bitmap.crop(kept.left, kept.top, kept.width, kept.height);
    return true;
}

std::uint8_t GreyOf(const std::uint8_t* Pixel)
{
    return static_cast<std::uint8_t>((Pixel[0] + Pixel[1] + Pixel[2]) / 3);
}

void SampleThumbnail(const qv::Bitmap& Thumbnail, TSignature& Signature, const qv::LogPalette& Palette, int& Sum,
                     int& Min, int& Max)
{
    Sum = 0;
    Min = 256;
    Max = 0;
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            const std::uint8_t g = GreyOf(Thumbnail.pixel(column, row));
            const int darkness = Palette.NearestIndex(g, g, g);
            Signature[static_cast<std::size_t>(10 * column + row)] = static_cast<std::uint8_t>(darkness);
            if (darkness > Max)
                Max = darkness;
            if (darkness < Min)
                Min = darkness;
            Sum += darkness;
        }
    }
}

// Halves the distance from the average to the nearer extreme and mirrors it, so Lo and Hi lie
// equally far from Avg. Sum 10000, Min 40 and Max 200 give Avg 100, Lo 70 and Hi 130.
void ComputeThresholds(int& Sum, int& Min, int& Max)
{
    const int avg = Sum / 100;
    int lo = 0;
    int hi = 0;
    if ((Max - Min) / 2 + Min > avg) {
        lo = Min + (avg - Min) / 2;
        hi = 2 * avg - lo;
    } else {
        hi = avg + (Max - avg) / 2;
        lo = 2 * avg - hi;
    }
    Sum = avg;
    Min = lo;
    Max = hi;
}

void QuantizeSignature(int Avg, int Lo, int Hi, TSignature& Signature)
{
    // A value equal to a bound takes the higher level, so a thumbnail of one shade, whose three
    // bounds coincide, becomes 3 throughout.
    for (std::uint8_t& v : Signature) {
        if (v < Lo)
            v = 0;
        else if (v < Avg)
            v = 1;
        else if (v < Hi)
            v = 2;
        else
            v = 3;
    }
}

void qv::SignatureOfPicture(TSignature& Signature, PixelRows& Picture, const LogPalette& Palette)
{
    qv::Bitmap thumbnail(10, 10);
    PixelArea kept;
    FrameCut(Picture, kept);
    ResampleRows(Picture, kept, thumbnail, FilterTriangle, TriangleSupport);
    int sum = 0;
    int min = 0;
    int max = 0;
    SampleThumbnail(thumbnail, Signature, Palette, sum, min, max);
    ComputeThresholds(sum, min, max);
    QuantizeSignature(sum, min, max, Signature);
}
