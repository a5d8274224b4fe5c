// Writes the picture fixtures of the decoder and signature tests into the folder given:
//   make_picture_fixtures tests/data/pictures
// The files are checked in, so that a change of decoder or arithmetic shows up as a changed
// signature instead of being regenerated away.
#include "PictureWriter.h"

#include <cstdio>
#include <string>

using namespace qvtools;

// The folder has to exist already, since nothing here creates it. A failed encoding or write
// throws and ends the run, leaving the files written so far.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";

    // The options are quality, progressive, grey and subsampled chroma, in that order. Each photo
    // has its own fixed seed.
    WriteFile(dir + "baseline420.jpg", EncodeJpeg(PhotoLikePicture(160, 120, 1), {85, false, false, true}));
    WriteFile(dir + "baseline444.jpg", EncodeJpeg(PhotoLikePicture(160, 120, 2), {85, false, false, false}));
    WriteFile(dir + "progressive.jpg", EncodeJpeg(PhotoLikePicture(480, 360, 3), {80, true, false, true}));
    WriteFile(dir + "greyscale.jpg", EncodeJpeg(PhotoLikePicture(200, 150, 4), {85, false, true, true}));
    WriteFile(dir + "eighth.jpg", EncodeJpeg(PhotoLikePicture(640, 480, 5), {60, false, false, true}));

    // One picture feeds the GIFs and all the BMPs but the last, so their decoded results can be
    // compared with each other.
    const IndexedImage sample = SamplePicture(64, 48);
    IndexedImage second = SamplePicture(40, 30);
    // Shifts the colours within the same palette, so that the second image differs from the first:
    // index 13 becomes 2.
    for (auto& p : second.pixels)
        p = static_cast<std::uint8_t>((p + 5) % 16);
    // The images overlap, and each brings its own palette because the global one has just two
    // colours.
    WriteFile(dir + "two_images.gif", EncodeGif(100, 80, {{9, 9, 9}, {250, 250, 250}},
                                                {{7, 3, sample, true, false}, {0, 0, second, true, false}}));
    WriteFile(dir + "interlaced.gif", EncodeGif(64, 48, sample.palette, {{0, 0, sample, false, true}}));

    const struct
    {
        const char* name;
        BmpOptions options;
    } bmps[] = {
        {"core8.bmp", {BmpHeader::Core, BmpPixels::Bits8, false}},
        {"core24.bmp", {BmpHeader::Core, BmpPixels::Bits24, false}},
        {"info4.bmp", {BmpHeader::Info, BmpPixels::Bits4, false}},
        {"info8.bmp", {BmpHeader::Info, BmpPixels::Bits8, false}},
        {"info8_topdown.bmp", {BmpHeader::Info, BmpPixels::Bits8, true}},
        {"info16.bmp", {BmpHeader::Info, BmpPixels::Bits16, false}},
        {"info16_565.bmp", {BmpHeader::Info, BmpPixels::Bits16Rgb565, false}},
        {"info24.bmp", {BmpHeader::Info, BmpPixels::Bits24, false}},
        {"info32.bmp", {BmpHeader::Info, BmpPixels::Bits32, false}},
        {"info32_fields.bmp", {BmpHeader::Info, BmpPixels::Bits32Bitfields, false}},
        {"rle4.bmp", {BmpHeader::Info, BmpPixels::Rle4, false}},
        {"rle8.bmp", {BmpHeader::Info, BmpPixels::Rle8, false}},
        {"v4_565.bmp", {BmpHeader::V4, BmpPixels::Bits16Rgb565, false}},
        {"v5_24_topdown.bmp", {BmpHeader::V5, BmpPixels::Bits24, true}},
        {"v5_rle8.bmp", {BmpHeader::V5, BmpPixels::Rle8, false}},
    };
    for (const auto& b : bmps)
        WriteFile(dir + b.name, EncodeBmp(sample, b.options));
    // One bit per pixel needs a picture with two colours. A width of 70 fills 9 bytes, the last
    // one partly, and pads each row to 12.
    WriteFile(dir + "info1.bmp", EncodeBmp(TwoColourPicture(70, 21), {BmpHeader::Info, BmpPixels::Bits1, false}));
    return 0;
}
