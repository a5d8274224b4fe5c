#include "engine/picture/PictureSignature.h"

#include "PictureWriter.h"
#include "platform/HostPath.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string Drive(const std::filesystem::path& host)
{
    return qv::ToDrivePath(host.string()).value_or("");
}

} // namespace

// Pictures shown in the panes are decoded at full size; a greyscale JPEG keeps every grey level
// instead of the 236 colours the signature's decoding quantises it to.
TEST(LoadFullSizeBitmap, FullSizeAndGreyLevelsKept)
{
    qvtest::TempDir dir;
    qv::Bitmap ramp(256, 64);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x)
            ramp.setPixel(x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x),
                          static_cast<std::uint8_t>(x));
    qvtools::WriteFile(dir.str() + "/grey.jpg", qvtools::EncodeJpeg(ramp, {95, false, true, true}));
    const qv::Bitmap colour = qvtools::PhotoLikePicture(900, 700, 3);
    qvtools::WriteFile(dir.str() + "/colour.jpg", qvtools::EncodeJpeg(colour, {90, false, false, true}));

    int w = 0;
    int h = 0;
    const auto grey = LoadFullSizeBitmap(Drive(dir.path() / "grey.jpg"), w, h);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->width(), 256);
    std::set<int> levels;
    for (int x = 0; x < grey->width(); ++x) {
        const std::uint8_t* p = grey->pixel(x, 10);
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
        levels.insert(p[0]);
    }
    EXPECT_GT(levels.size(), 236u);

    // A large colour picture is not reduced as for the signature.
    const auto big = LoadFullSizeBitmap(Drive(dir.path() / "colour.jpg"), w, h);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width(), 900);
    EXPECT_EQ(big->height(), 700);
    const auto reference = LoadImageBitmap(Drive(dir.path() / "colour.jpg"), w, h, 0, 0, false);
    EXPECT_EQ(std::vector<std::uint8_t>(big->row(0), big->row(0) + big->stride() * 700),
              std::vector<std::uint8_t>(reference->row(0), reference->row(0) + reference->stride() * 700));

    EXPECT_EQ(LoadFullSizeBitmap(Drive(dir.path() / "gone.jpg"), w, h), nullptr);
}
