/*
 * Drives ResampleBitmap with FilterTriangle over one-row, one-column and square bitmaps and
 * compares the resulting bytes exactly. Integer lists become grey bitmaps, are resampled to ten
 * pixels along one axis and are read back as lists, so the expectations are plain numbers worked
 * out from the filter weights. Rounding, edge handling and clamping are pinned this way, in both
 * directions. Square bitmaps then check channels and the empty-source error, and longer ramps
 * check ordering.
 */
#include "engine/picture/ImageResampler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Values have to lie in 0 to 255, as the cast keeps only the low eight bits. The three channels
// get the same value, so reading back any one of them is enough.
qv::Bitmap Row(const std::vector<int>& values)
{
    qv::Bitmap b(static_cast<int>(values.size()), 1);
    for (int x = 0; x < b.width(); ++x) {
        const auto v = static_cast<std::uint8_t>(values[static_cast<std::size_t>(x)]);
        b.setPixel(x, 0, v, v, v);
    }
    return b;
}

// Collects row by row, so pixel (x, y) of a bitmap w wide lands at index w * y + x.
std::vector<int> Channel(const qv::Bitmap& b, int channel = 0)
{
    std::vector<int> out;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            out.push_back(b.pixel(x, y)[channel]);
    return out;
}

// Shrinks or enlarges a row of values to ten along one axis.
std::vector<int> ToTen(const std::vector<int>& values, bool vertical)
{
    qv::Bitmap src = Row(values);
    if (vertical) {
        qv::Bitmap column(1, src.width());
        for (int y = 0; y < src.width(); ++y)
            column.setPixel(0, y, src.pixel(y, 0)[0], src.pixel(y, 0)[1], src.pixel(y, 0)[2]);
        src = std::move(column);
    }
    // The other axis stays one pixel long in source and target, so only the chosen axis changes
    // the values.
    qv::Bitmap dst(vertical ? 1 : 10, vertical ? 10 : 1);
    ResampleBitmap(src, dst, FilterTriangle, TriangleSupport);
    return Channel(dst);
}

std::vector<int> Uniform(int n, int value)
{
    return std::vector<int>(static_cast<std::size_t>(n), value);
}

} // namespace

TEST(FilterTriangle, WeightsAreOneLessDistanceInsideSupport)
{
    EXPECT_EQ(FilterTriangle(0.0f), 1.0f);
    EXPECT_EQ(FilterTriangle(0.25f), 0.75f);
    EXPECT_EQ(FilterTriangle(-0.75f), 0.25f);
    EXPECT_EQ(FilterTriangle(1.0f), 0.0f);
    EXPECT_EQ(FilterTriangle(-3.0f), 0.0f);
    // 1 - 2^-30 is not a single float: the weight is rounded, to 1.
    EXPECT_EQ(FilterTriangle(0x1p-30f), 1.0f);
}

TEST(ResampleBitmap, RowsShrinkAndGrowAsTheWeightsSay)
{
    struct Case
    {
        const char* what;
        std::vector<int> source;
        std::vector<int> expected;
    };
    // From 19 to 10 pixels, output k is centred on source pixel 2k with weights 0.25, 0.5, 0.25.
    // At the low edge index -1 mirrors to pixel 1, so output 0 gets 0.5 * 1; at the high edge
    // index 19 falls on pixel 18 again.
    std::vector<int> oneZeroStart = Uniform(19, 0);
    oneZeroStart[1] = 1;
    std::vector<int> threeZeroStart = Uniform(19, 0);
    threeZeroStart[1] = 3;
    std::vector<int> lastPair = Uniform(19, 0);
    lastPair[17] = 100;
    lastPair[18] = 200; // 0.25 * 100 + 0.75 * 200
    // Eleven to ten scales by 0.9 and the weights are not normalised: they sum to 1.08 at the
    // edges and 0.99 between. So 250 gives 270, clamped to 255, and 247.5 in the middle.
    std::vector<int> clamp = Uniform(11, 250);

    const std::vector<Case> cases = {
        {"same size is a copy", {3, 200, 17, 0, 255, 9, 10, 11, 12, 99}, {3, 200, 17, 0, 255, 9, 10, 11, 12, 99}},
        {"one pixel repeats", {77}, Uniform(10, 77)},
        {"mirrored neighbour counts twice, 0.5 rounds to even 0", oneZeroStart, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"1.5 rounds to even 2, 0.75 to 1", threeZeroStart, {2, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"last pixel weighs 0.25 and 0.75", lastPair, {0, 0, 0, 0, 0, 0, 0, 0, 25, 175}},
        {"11 uniform pixels: unnormalised edges", Uniform(11, 200), {216, 198, 198, 198, 198, 198, 198, 198, 198, 216}},
        {"20 uniform pixels", Uniform(20, 200), {204, 199, 199, 199, 199, 199, 199, 199, 199, 204}},
        {"19 uniform pixels stay", Uniform(19, 200), Uniform(10, 200)},
        {"28 uniform pixels stay", Uniform(28, 200), Uniform(10, 200)},
        {"100 uniform pixels stay", Uniform(100, 200), Uniform(10, 200)},
        {"3 uniform pixels enlarged stay", Uniform(3, 123), Uniform(10, 123)},
        {"9 uniform pixels enlarged stay", Uniform(9, 45), Uniform(10, 45)},
        // Near 247.5 the single-float weights decide the side.
        {"sums above 255 give 255", clamp, {255, 248, 248, 248, 247, 247, 248, 248, 248, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToTen(c.source, false), c.expected) << c.what << " (horizontal)";
        EXPECT_EQ(ToTen(c.source, true), c.expected) << c.what << " (vertical)";
    }
}

TEST(ResampleBitmap, OnePixelEnlargedUsesBothWeightsOnPixelZero)
{
    // 1 - k/10 and k/10 on the same pixel add up to the pixel again, exactly.
    for (int v : {0, 1, 127, 128, 254, 255})
        EXPECT_EQ(ToTen({v}, false), Uniform(10, v));
}

TEST(ResampleBitmap, ChannelsAreIndependent)
{
    qv::Bitmap src(19, 19);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x)
            src.setPixel(x, y, 10, 200, static_cast<std::uint8_t>(x == 1 ? 3 : 0));
    qv::Bitmap dst(10, 10);
    ResampleBitmap(src, dst, FilterTriangle, TriangleSupport);
    EXPECT_EQ(Channel(dst, 0), Uniform(100, 10));
    EXPECT_EQ(Channel(dst, 1), Uniform(100, 200));
    // Column 0 gets 0.5 * 0 + 0.5 * 3 (the mirrored pixel 1) = 1.5, rounded to even; column 1
    // gets 0.25 * 3.
    const std::vector<int> blue = Channel(dst, 2);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(blue[static_cast<std::size_t>(10 * y)], 2);
        EXPECT_EQ(blue[static_cast<std::size_t>(10 * y + 1)], 1);
        EXPECT_EQ(blue[static_cast<std::size_t>(10 * y + 2)], 0);
    }
}

TEST(ResampleBitmap, EmptySourceFailsAndTouchesNothing)
{
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        qv::Bitmap src(w, h);
        qv::Bitmap dst(10, 10);
        dst.setPixel(3, 3, 1, 2, 3);
        // The message is checked as well as the type, and ADD_FAILURE does not leave the test, so
        // the checks below still run.
        try {
            ResampleBitmap(src, dst, FilterTriangle, TriangleSupport);
            ADD_FAILURE() << "no error for " << w << " by " << h;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Source bitmap too small");
        }
        EXPECT_EQ(dst.pixel(3, 3)[2], 3);
        EXPECT_EQ(src.width(), w);
    }
}

TEST(ResampleBitmap, LargeSourcesReduceWithinRange)
{
    // Mirrored indices stay inside the source whatever its size; a gradient keeps its order.
    for (int n : {10, 11, 37, 500, 4001}) {
        std::vector<int> ramp;
        for (int i = 0; i < n; ++i)
            ramp.push_back(i * 255 / (n - 1));
        const std::vector<int> out = ToTen(ramp, false);
        // Stops before the last output, so out[9] is not compared.
        for (std::size_t i = 1; i + 1 < out.size(); ++i)
            EXPECT_LE(out[i - 1], out[i]) << n;
    }
}
