#pragma once

#include "engine/Bitmap.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writers for the picture files that the tests and benchmarks feed to the decoders.
namespace qvtools {

using Rgb = std::array<std::uint8_t, 3>;

// A picture of palette indices; its palette has at most 256 entries.
struct IndexedImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<Rgb> palette;

    qv::Bitmap toBitmap() const;
};

struct JpegOptions
{
    int quality = 90;
    bool progressive = false;
    bool grey = false;
    bool subsample = true; // 4:2:0; otherwise 4:4:4
    bool cmyk = false;
};
std::vector<std::uint8_t> EncodeJpeg(const qv::Bitmap& picture, const JpegOptions& options);

struct GifImage
{
    int left = 0;
    int top = 0;
    IndexedImage image;
    bool localPalette = false;
    bool interlaced = false;
};
std::vector<std::uint8_t> EncodeGif(int screenWidth, int screenHeight, const std::vector<Rgb>& globalPalette,
                                    const std::vector<GifImage>& images);

enum class BmpHeader { Core, Info, V4, V5 };
enum class BmpPixels { Bits1, Bits4, Bits8, Rle4, Rle8, Bits16, Bits16Rgb565, Bits24, Bits32, Bits32Bitfields };
struct BmpOptions
{
    BmpHeader header = BmpHeader::Info;
    BmpPixels pixels = BmpPixels::Bits24;
    bool topDown = false;
};
std::vector<std::uint8_t> EncodeBmp(const IndexedImage& image, const BmpOptions& options);

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& content);

// Sixteen colours in shapes; every colour survives 5-5-5 and 5-6-5 bit fields unchanged.
IndexedImage SamplePicture(int width, int height);
// Two colours, for 1-bit pictures.
IndexedImage TwoColourPicture(int width, int height);
// Smooth gradients, shapes and fine texture, so that JPEG files get the size of real photos.
qv::Bitmap PhotoLikePicture(int width, int height, unsigned seed);

} // namespace qvtools
