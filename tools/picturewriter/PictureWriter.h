#pragma once

#include "engine/picture/Bitmap.h"

#include <array>
#include <cstdint>
#include <functional>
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

// Writes a GIF file of one width x height image, asking for its rows of palette indices one at a
// time, so that a picture of any size is never held whole.
void WriteGifRows(const std::string& path, int width, int height, const std::vector<Rgb>& palette,
                  const std::function<void(int y, std::uint8_t* row)>& fillRow);

enum class BmpHeader { Core, Info, V4, V5 };
enum class BmpPixels { Bits1, Bits4, Bits8, Rle4, Rle8, Bits16, Bits16Rgb565, Bits24, Bits32, Bits32Bitfields };
struct BmpOptions
{
    BmpHeader header = BmpHeader::Info;
    BmpPixels pixels = BmpPixels::Bits24;
    bool topDown = false;
};
std::vector<std::uint8_t> EncodeBmp(const IndexedImage& image, const BmpOptions& options);
// A 24-bit bottom-up BMP with the INFO header, as most programs save a photo.
std::vector<std::uint8_t> EncodeBmp(const qv::Bitmap& picture);

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& content);

// Sixteen colours in shapes; every colour survives 5-5-5 and 5-6-5 bit fields unchanged.
IndexedImage SamplePicture(int width, int height);
// Two colours, for 1-bit pictures.
IndexedImage TwoColourPicture(int width, int height);
// Smooth gradients, shapes and fine texture, so that JPEG files get the size of real photos.
qv::Bitmap PhotoLikePicture(int width, int height, unsigned seed);
// Soft overlapping light and shade with no grain, as a hazy sky or a defocused background.
qv::Bitmap SmoothPicture(int width, int height, unsigned seed);

// ---- Edits that make near-duplicates of a picture ----

// The picture scaled to another size; each target pixel averages the source area it covers.
qv::Bitmap Resized(const qv::Bitmap& picture, int width, int height);
// The picture inside a uniform frame of the given thickness on all four sides.
qv::Bitmap Framed(const qv::Bitmap& picture, int thickness, Rgb colour);
// The picture reduced to the 6 x 7 x 6 colour cube with error diffusion, as for a GIF file.
IndexedImage Quantized(const qv::Bitmap& picture);

} // namespace qvtools
