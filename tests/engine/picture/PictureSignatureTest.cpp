/*
 * Checks how a picture becomes a signature of 100 levels from 0 to 3, with dark samples getting
 * the higher ones. Tests paint small bitmaps in memory and compare the signature as a string of
 * digits, column by column and top to bottom, so the first ten digits describe the left edge.
 * Other tests call single stages: trimming the border, sampling to darkness, computing thresholds
 * and quantizing against them. The expected numbers follow from whole-number division.
 */
#include "engine/picture/PictureSignature.h"
#include "engine/picture/GreyPalette.h"
#include "util/SignatureLevels.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Painter = std::uint8_t (*)(int x, int y);

qv::Bitmap Paint(int w, int h, Painter grey)
{
    qv::Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t g = grey(x, y);
            b.setPixel(x, y, g, g, g);
        }
    return b;
}

qv::Bitmap Uniform(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    qv::Bitmap bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.setPixel(x, y, r, g, b);
    return bitmap;
}

using qvtest::Levels;

// Runs all stages in one call. The bitmap is const, so a test can use it again afterwards; a
// picture too small to sample makes this throw.
std::string SignatureOf(const qv::Bitmap& bitmap)
{
    TSignature s{};
    qv::BitmapRows rows(bitmap);
    qv::SignatureOfPicture(s, rows, *GreyPalette);
    return Levels(s);
}

std::string Repeat(const std::string& part, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

} // namespace

TEST(GreyPalette, EntriesRunFromWhiteToBlackAndLookUpDarkness)
{
    ASSERT_NE(GreyPalette, nullptr);
    EXPECT_EQ(GreyPalette->palVersion, 0x300);
    EXPECT_EQ(GreyPalette->palNumEntries, 256);
    for (int i = 0; i < 256; ++i) {
        // Entry i holds grey 255 - i, so looking up grey g gives index 255 - g: white is 0 and
        // black is 255. Values sampled through this palette are therefore darkness, not
        // brightness.
        const qv::PaletteEntry& e = GreyPalette->palPalEntry[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.peRed, 255 - i);
        EXPECT_EQ(e.peGreen, 255 - i);
        EXPECT_EQ(e.peBlue, 255 - i);
        EXPECT_EQ(e.peFlags, qv::PC_RESERVED);
        const auto g = static_cast<std::uint8_t>(i);
        EXPECT_EQ(GreyPalette->NearestIndex(g, g, g), 255 - i);
    }
    EXPECT_NE(CreateGreyPalette().get(), GreyPalette);
}

TEST(GreyOf, IsTheTruncatedMeanOfTheChannels)
{
    const std::uint8_t a[3] = {255, 255, 254};
    const std::uint8_t b[3] = {1, 0, 1};
    const std::uint8_t c[3] = {10, 20, 30};
    // 764 / 3 loses its fraction and gives 254, not 255; in the same way 2 / 3 gives 0.
    EXPECT_EQ(GreyOf(a), 254);
    EXPECT_EQ(GreyOf(b), 0);
    EXPECT_EQ(GreyOf(c), 20);
}

TEST(PictureSignature, HalfBlackHalfWhiteColumns)
{
    qv::Bitmap b = Paint(10, 10, [](int x, int) -> std::uint8_t { return x < 5 ? 0 : 255; });
    // The left corners are black and the right ones white, so there is no common frame colour to
    // cut.
    EXPECT_FALSE(TrimBorder(b));
    TSignature s{};
    int sum = 0;
    int min = 0;
    int max = 0;
    SampleThumbnail(b, s, *GreyPalette, sum, min, max);
    EXPECT_EQ(sum, 12750);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 255);
    // The arguments are overwritten in place: the sum 50 * 255 = 12750 becomes the mean 127, the
    // minimum the lower threshold (0 + 127) / 2 = 63, and the maximum the upper one, 127 + 64 =
    // 191.
    ComputeThresholds(sum, min, max);
    EXPECT_EQ(sum, 127);
    EXPECT_EQ(min, 63);
    EXPECT_EQ(max, 191);
    EXPECT_EQ(SignatureOf(b), std::string(50, '3') + std::string(50, '0'));
}

TEST(PictureSignature, TableOfSyntheticPictures)
{
    struct Case
    {
        const char* what;
        qv::Bitmap bitmap;
        std::string expected;
    };
    std::string border;
    for (int column = 0; column < 10; ++column)
        for (int row = 0; row < 10; ++row)
            border += (column == 0 || column == 9 || row == 0 || row == 9) ? '0' : '3';
    // A uniform picture has its mean and both thresholds at its one darkness, and a value on a
    // threshold takes the higher level, so even white gives all 3. Three black samples in the left
    // column give sum 765 and thresholds 3, 7 and 11, hence 3 for black and 0 for white.
    const Case cases[] = {
        {"top five rows black", Paint(10, 10, [](int, int y) -> std::uint8_t { return y < 5 ? 0 : 255; }),
         Repeat("3333300000", 10)},
        {"top of left column black",
         Paint(10, 10, [](int x, int y) -> std::uint8_t { return x == 0 && y < 3 ? 0 : 255; }),
         "333" + std::string(97, '0')},
        {"uniform 5 by 5", Uniform(5, 5, 90, 40, 7), std::string(100, '3')},
        {"uniform 19 by 19", Uniform(19, 19, 128, 128, 128), std::string(100, '3')},
        {"uniform 28 by 19", Uniform(28, 19, 255, 255, 255), std::string(100, '3')},
        {"uniform grey 11 by 11 shifts the edges", Uniform(11, 11, 128, 128, 128), border},
        {"gradient left to right",
         Paint(100, 60, [](int x, int) -> std::uint8_t { return static_cast<std::uint8_t>(x * 255 / 99); }),
         Repeat("3333333333", 3) + Repeat("2222222222", 2) + Repeat("1111111111", 2) + Repeat("0000000000", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignatureOf(c.bitmap), c.expected) << c.what;
}

TEST(PictureSignature, ThresholdsLeanTowardsTheNarrowSide)
{
    struct Case
    {
        int sum, min, max, avg, lo, hi;
    };
    // The smaller gap is used on both sides. For 765 the mean is 7 and the lower threshold 3, a
    // gap of 4, so the upper one is 11 and not halfway to 255. For 24000 the gap from 240 to 247
    // gives 240 - 7 = 233.
    const Case cases[] = {
        {765, 0, 255, 7, 3, 11},        // mostly light
        {12750, 0, 255, 127, 63, 191},  // even
        {24000, 0, 255, 240, 233, 247}, // mostly dark
        {5000, 50, 50, 50, 50, 50},     // uniform
    };
    for (const Case& c : cases) {
        int sum = c.sum;
        int min = c.min;
        int max = c.max;
        ComputeThresholds(sum, min, max);
        EXPECT_EQ(sum, c.avg);
        EXPECT_EQ(min, c.lo);
        EXPECT_EQ(max, c.hi);
    }
    TSignature s{};
    s[0] = 2;
    s[1] = 3;
    s[2] = 7;
    s[3] = 11;
    s[4] = 255;
    // The order is mean, lower, upper. A value equal to a threshold belongs above it: 2 gives 0, 3
    // gives 1, 7 gives 2, and 11 and 255 give 3.
    QuantizeSignature(7, 3, 11, s);
    EXPECT_EQ(Levels(s).substr(0, 6), "012330");
}

namespace {

// A black square of 10 by 10 inside a white frame of the given width on every side.
qv::Bitmap Framed(int frame)
{
    const int n = 10 + 2 * frame;
    qv::Bitmap b = Uniform(n, n, 255, 255, 255);
    for (int y = frame; y < frame + 10; ++y)
        for (int x = frame; x < frame + 10; ++x)
            b.setPixel(x, y, 0, 0, 0);
    return b;
}

bool IsBlack(const qv::Bitmap& b, int x, int y)
{
    return b.pixel(x, y)[0] == 0;
}

} // namespace

TEST(TrimBorder, FramesOfOneToThreePixelsLeaveElevenByEleven)
{
    for (int frame : {1, 2, 3}) {
        qv::Bitmap b = Framed(frame);
        EXPECT_TRUE(TrimBorder(b)) << frame;
        // With frame 2 the bitmap is 14 wide and the square fills 2 to 11. The cut keeps 1 to 11,
        // so one white line stays before the square.
        ASSERT_EQ(b.width(), 11) << frame;
        ASSERT_EQ(b.height(), 11) << frame;
        // The frame's innermost top row and left column stay; the square's last row and column go.
        EXPECT_FALSE(IsBlack(b, 0, 0));
        EXPECT_FALSE(IsBlack(b, 5, 0));
        EXPECT_FALSE(IsBlack(b, 0, 5));
        EXPECT_TRUE(IsBlack(b, 1, 1));
        EXPECT_TRUE(IsBlack(b, 10, 10));
    }
}

TEST(TrimBorder, CasesThatCutLittleOrNothing)
{
    // Corners alike, middle lines reaching the edges in other colours: last row and column go.
    qv::Bitmap cross = Uniform(10, 10, 255, 255, 255);
    for (int i = 0; i < 10; ++i) {
        cross.setPixel(5, i, 0, 0, 0);
        cross.setPixel(i, 5, 0, 0, 0);
    }
    EXPECT_TRUE(TrimBorder(cross));
    EXPECT_EQ(cross.width(), 9);
    EXPECT_EQ(cross.height(), 9);

    // Another colour at one fifth of a found side: no cut.
    qv::Bitmap spotted = Framed(2);
    // 14 / 5 is 2, and row 1 is the frame row next to the square, so this spot breaks the single
    // colour needed along that side.
    spotted.setPixel(14 / 5, 1, 9, 9, 9);
    EXPECT_FALSE(TrimBorder(spotted));
    EXPECT_EQ(spotted.width(), 14);

    // Corners that differ: no cut.
    qv::Bitmap corner = Framed(2);
    corner.setPixel(13, 13, 0, 0, 1);
    EXPECT_FALSE(TrimBorder(corner));

    // One colour throughout: its middle lines are all frame.
    qv::Bitmap uniform = Uniform(7, 4, 1, 2, 3);
    EXPECT_FALSE(TrimBorder(uniform));
    EXPECT_EQ(uniform.width(), 7);

    qv::Bitmap empty;
    EXPECT_FALSE(TrimBorder(empty));
}

TEST(PictureSignature, PicturesCutToNothingAreTooSmall)
{
    struct Case
    {
        const char* what;
        qv::Bitmap bitmap;
    };
    // The corners are white around one black pixel, so the line counts as framed, and losing its
    // last row leaves a height of 0. The column loses its width likewise.
    qv::Bitmap line = Uniform(6, 1, 255, 255, 255);
    line.setPixel(2, 0, 0, 0, 0);
    qv::Bitmap column = Uniform(1, 6, 255, 255, 255);
    column.setPixel(0, 3, 0, 0, 0);
    Case cases[] = {{"1 by 1", Uniform(1, 1, 4, 5, 6)},
                    {"line", std::move(line)},
                    {"column", std::move(column)},
                    {"empty", qv::Bitmap()}};
    for (Case& c : cases) {
        try {
            SignatureOf(std::move(c.bitmap));
            ADD_FAILURE() << c.what;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Source bitmap too small") << c.what;
        }
    }
    // A uniform line is not cut and gives a signature.
    EXPECT_EQ(SignatureOf(Uniform(6, 1, 30, 30, 30)), std::string(100, '3'));
}
