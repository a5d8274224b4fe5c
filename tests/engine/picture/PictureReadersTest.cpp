/*
 * Runs the BMP, GIF and JPEG readers and the signature built on them against checked-in fixtures
 * and pictures encoded on the spot. Reader tests first pin down decoded pixels and sizes;
 * signature tests then lean on those by comparing the signature of a decoded bitmap with the ones
 * made from bytes and from the file. Broken, truncated and oversized input must end in a definite
 * message or a defined picture. The engine is given drive paths while the tests write and read by
 * host paths, so paths are converted in between.
 */
#include "engine/picture/BmpReader.h"
#include "engine/picture/GifReader.h"
#include "engine/picture/JpegReader.h"
#include "engine/picture/PictureError.h"
#include "engine/picture/PictureSignature.h"
#include "support/Gfilefun.h"

#include "PictureWriter.h"
#include "platform/HostPath.h"
#include "platform/StreamErrors.h"
#include "util/SignatureLevels.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// The engine names files by drive paths.
std::string Drive(const std::filesystem::path& host)
{
    // A host path without a drive path becomes an empty string instead of throwing from the
    // optional.
    return qv::ToDrivePath(host.string()).value_or("");
}

std::string Fixture(const std::string& name)
{
    return Drive(std::string(QV_TEST_DATA_DIR) + "/pictures/" + name);
}

// The same place as Fixture names, but as a host path, for tests that read the bytes themselves
// instead of handing the name to the engine.
std::string FixtureHost(const std::string& name)
{
    return std::string(QV_TEST_DATA_DIR) + "/pictures/" + name;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes in memory, read as a file would be.
class BytesSource final : public qv::ByteSource
{
  public:
    // Keeps a reference, so the vector has to outlive the source.
    explicit BytesSource(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    std::size_t Read(void* data, std::size_t size) override
    {
        // The request is cut to what is left. Once the bytes are used up, n is 0 and the caller
        // sees the end of the data, as with a file.
        const std::size_t n = std::min(size, m_bytes.size() - m_at);
        std::memcpy(data, m_bytes.data() + m_at, n);
        m_at += n;
        return n;
    }

  private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_at = 0;
};

bool SamePixels(const qv::Bitmap& a, const qv::Bitmap& b)
{
    // Sizes go first because the loop below walks b by a's height and reads a.stride() bytes from
    // each of its rows.
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (!std::equal(a.row(y), a.row(y) + a.stride(), b.row(y)))
            return false;
    return true;
}

// Decodes a fixture that holds the 64 x 48 sample picture and compares its pixels.
void ExpectSamplePicture(const char* name)
{
    int w = 0;
    int h = 0;
    // w and h report the size of the picture in the file, while SamePixels also requires the
    // decoded bitmap to be 64 by 48, even though reduction is allowed here. A failed ASSERT leaves
    // just this helper, so a caller's loop goes on to the next name.
    const auto bitmap = LoadImageBitmap(Fixture(name), w, h, 50, 50, true);
    ASSERT_TRUE(bitmap) << name;
    EXPECT_EQ(w, 64) << name;
    EXPECT_EQ(h, 48) << name;
    EXPECT_TRUE(SamePixels(*bitmap, qvtools::SamplePicture(64, 48).toBitmap())) << name;
}

using qvtest::Levels;

// The error message MakeSignature gives for a file, or "" when it succeeds.
std::string SignatureError(const std::string& path)
{
    TSignature s{};
    int w = 0;
    int h = 0;
    try {
        // The return value is not looked at: a missing file makes MakeSignature return false
        // without throwing, and so gives "" here too. Tests that need to tell the two apart call
        // MakeSignature directly.
        MakeSignature(s, w, h, path, *GreyPalette);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Expected messages are built from the constants in jerror.h, so the tests name the libjpeg error
// and not a bare number.
std::string JpegError(int code)
{
    return "JPEG 错误 #" + std::to_string(code);
}

} // namespace

TEST(BmpReader, EveryLayoutGivesTheSamePixels)
{
    for (const char* name : {"core8.bmp", "core24.bmp", "info4.bmp", "info8.bmp", "info8_topdown.bmp", "info16.bmp",
                             "info16_565.bmp", "info24.bmp", "info32.bmp", "info32_fields.bmp", "rle4.bmp", "rle8.bmp",
                             "v4_565.bmp", "v5_24_topdown.bmp", "v5_rle8.bmp"})
        ExpectSamplePicture(name);
    // One bit per pixel has room for two colours only, so this layout needs a picture of its own.
    // A width of 70 is no multiple of 8: a row takes 9 bytes, the last one partly used, and is
    // padded to 12.
    int w = 0;
    int h = 0;
    const auto mono = LoadImageBitmap(Fixture("info1.bmp"), w, h, 50, 50, true);
    ASSERT_TRUE(mono);
    EXPECT_EQ(w, 70);
    EXPECT_EQ(h, 21);
    EXPECT_TRUE(SamePixels(*mono, qvtools::TwoColourPicture(70, 21).toBitmap()));
}

TEST(GifReader, FirstImageAtItsOwnSizeInterlacedOrNot)
{
    for (const char* name : {"interlaced.gif", "two_images.gif"})
        ExpectSamplePicture(name);
}

// The signature reads bitmap files from their own bytes and GIFs as palette indices, never as a
// 24-bit copy; frame and rows must come out as from the decoded bitmap, whose pixels the tests
// above pin down.
TEST(MakeSignature, PicturesReadInTheirOwnFormGiveTheSignatureOfTheirBitmap)
{
    // A frame thinner at the top and left than at the bottom and right, so that a row or column
    // read from the wrong end cuts elsewhere.
    qv::Bitmap framed = qvtools::Framed(qvtools::PhotoLikePicture(234, 173, 4), 6, {255, 255, 255});
    // Cutting 4 columns at the left and 3 rows at the top leaves 230 by 170, with 2 and 3 pixels
    // of the 6 pixel frame on those sides.
    framed.crop(4, 3, 230, 170);
    const qvtools::IndexedImage indexed = qvtools::Quantized(framed);
    const qvtools::IndexedImage sample = qvtools::SamplePicture(230, 170);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files{
        {"framed24.bmp", qvtools::EncodeBmp(framed)},
        {"framed.gif", qvtools::EncodeGif(230, 170, indexed.palette, {{0, 0, indexed, false, false}})},
        {"interlaced.gif", qvtools::EncodeGif(240, 180, indexed.palette, {{4, 3, indexed, true, true}})}};
    using qvtools::BmpPixels;
    for (const BmpPixels pixels : {BmpPixels::Bits4, BmpPixels::Bits8, BmpPixels::Rle4, BmpPixels::Rle8,
                                   BmpPixels::Bits16, BmpPixels::Bits32Bitfields})
        for (const bool topDown : {false, true}) {
            // The BMP format has no top-down form for run-length data, so these two combinations
            // are left out.
            if (topDown && (pixels == BmpPixels::Rle4 || pixels == BmpPixels::Rle8))
                continue;
            // Only the 8-bit layout carries the quantised photo. The sample picture serves the
            // others, among them the 4-bit ones, which can hold no more than 16 colours.
            const qvtools::IndexedImage& image = pixels == BmpPixels::Bits8 ? indexed : sample;
            // Three files are in the list already, so the names run from layout3.bmp upwards and
            // stay distinct, which keeps failure messages telling.
            files.emplace_back("layout" + std::to_string(files.size()) + ".bmp",
                               qvtools::EncodeBmp(image, {qvtools::BmpHeader::V5, pixels, topDown}));
        }

    qvtest::TempDir dir;
    for (const auto& [name, bytes] : files) {
        const std::string path = Drive(dir.write(name, std::string(bytes.begin(), bytes.end())));
        int width = 0;
        int height = 0;
        // A minimum of 0 and no reduced-scale flag give the whole picture, the reference for the
        // pixel comparison and for the signature below.
        const auto bitmap = LoadImageBitmap(path, width, height, 0, 0, false);
        ASSERT_TRUE(bitmap) << name;
        // Single pixels, as the frame search reads them, are those of the rows.
        std::unique_ptr<qv::PixelRows> picture;
        if (name.ends_with(".gif")) {
            // The source ends with this block while the picture is used after it, so the decoder
            // has to have read what it needs before it returns.
            BytesSource source(bytes);
            picture = std::make_unique<qv::IndexedPicture>(qv::DecodeGifIndexed(source, width, height));
        } else {
            picture = qv::OpenBmp(bytes, width, height);
        }
        for (int y = 0; y < bitmap->height(); ++y)
            for (int x = 0; x < bitmap->width(); ++x) {
                const std::uint8_t* p = bitmap->pixel(x, y);
                ASSERT_EQ(picture->colour(x, y), (std::array<std::uint8_t, 3>{p[0], p[1], p[2]}))
                    << name << " " << x << "," << y;
            }

        // Three routes have to meet: the decoded bitmap through BitmapRows, the bytes in memory,
        // and the file read by the engine. Comparing the Levels of each shows differences as text.
        TSignature ofBitmap{};
        qv::BitmapRows rows(*bitmap);
        qv::SignatureOfPicture(ofBitmap, rows, *GreyPalette);
        TSignature fromBytes{};
        MakeSignatureFromBytes(fromBytes, width, height, path, bytes, *GreyPalette);
        EXPECT_EQ(qvtest::Levels(fromBytes), qvtest::Levels(ofBitmap)) << name;
        TSignature fromFile{};
        ASSERT_TRUE(MakeSignature(fromFile, width, height, path, *GreyPalette));
        EXPECT_EQ(qvtest::Levels(fromFile), qvtest::Levels(ofBitmap)) << name;
    }
}

TEST(MakeSignature, GoldenSignaturesOfCheckedInPictures)
{
    // Each signature is written as 100 digits from 0 to 3. two_images.gif, info24.bmp and rle4.bmp
    // hold the same sample picture, so their strings are equal; a change in just one of them
    // points to its reader, a change in all three to the steps they share.
    struct Case
    {
        const char* file;
        int width, height;
        const char* signature;
    };
    const Case cases[] = {
        {"baseline420.jpg", 160, 120,
         "0011100000111231000011133321111113333221111222222211111111221111111233111111223212111222322321222322"},
        {"baseline444.jpg", 160, 120,
         "3333322222333332112233332200113322221101222333200022233211102112211100221111100011111110001111100000"},
        {"progressive.jpg", 480, 360,
         "1111222222112222222212222222222222222222222111233322100002332210010233221000013322221112222222222222"},
        {"greyscale.jpg", 200, 150,
         "3333113300333330110032133000003310000000331000000022000133000000013310000000011032000000003310000000"},
        {"eighth.jpg", 640, 480,
         "2222222222222222222222222222222222112222221000022222100011222221011212323211111132320001102231000010"},
        {"two_images.gif", 64, 48,
         "3333300000333330000033333222101111222210000002221000002222220001333333000133333300013333330001333333"},
        {"info24.bmp", 64, 48,
         "3333300000333330000033333222101111222210000002221000002222220001333333000133333300013333330001333333"},
        {"rle4.bmp", 64, 48,
         "3333300000333330000033333222101111222210000002221000002222220001333333000133333300013333330001333333"},
        {"info1.bmp", 70, 21,
         "0233123320333233323322332233323332333233223322332233223332331112111211000000000000000000000000000000"},
    };
    for (const Case& c : cases) {
        TSignature s{};
        int w = 0;
        int h = 0;
        ASSERT_TRUE(MakeSignature(s, w, h, Fixture(c.file), *GreyPalette)) << c.file;
        EXPECT_EQ(w, c.width) << c.file;
        EXPECT_EQ(h, c.height) << c.file;
        EXPECT_EQ(Levels(s), c.signature) << c.file;
    }
}

TEST(JpegReader, ScaleKeepsBothSidesAboveFifty)
{
    struct Case
    {
        int width, height;
        int decodedWidth, decodedHeight;
    };
    // The two expected sizes of a row are the decoded ones. One short side is enough to stop the
    // reduction: 2000 by 100 stays whole because half of 100 is 50, which is not above 50.
    const Case cases[] =
        {
            {640, 480, 80, 60},     {400, 300, 100, 75}, {102, 102, 51, 51}, {100, 100, 100, 100},
            {2000, 100, 2000, 100}, {408, 408, 51, 51},  {409, 409, 52, 52}, {203, 999, 102, 500},
            {1001, 1001, 126, 126}, // sides not divisible: libjpeg rounds up
        };
    qvtest::TempDir dir;
    for (const Case& c : cases) {
        const auto host = dir.path() / ("p" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".JPG");
        qvtools::WriteFile(host.string(), qvtools::EncodeJpeg(qvtools::PhotoLikePicture(c.width, c.height, 7), {}));
        const std::string path = Drive(host);
        int w = 0;
        int h = 0;
        const auto bitmap = LoadImageBitmap(path, w, h, 50, 50, true);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(bitmap->width(), c.decodedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(bitmap->height(), c.decodedHeight) << c.width << "x" << c.height;

        // Without the reduced-scale flag, or with a minimum of 0, the picture is decoded whole.
        const auto whole = LoadImageBitmap(path, w, h, 0, 50, true);
        EXPECT_EQ(whole->width(), c.width);
        const auto unreduced = LoadImageBitmap(path, w, h, 50, 50, false);
        EXPECT_EQ(unreduced->height(), c.height);
    }
    // The choice divides with the remainder dropped, and both results must exceed the minimum. 408
    // / 8 is 51 but 407 / 8 is 50, so the scale falls back to 4. Likewise 203 / 4 is 50 and gives
    // 2, 204 / 4 is 51 and gives 4, and 101 / 2 is 50 and gives 1.
    EXPECT_EQ(qv::ChooseJpegScale(408, 407, 50, 50), 4);
    EXPECT_EQ(qv::ChooseJpegScale(203, 4000, 50, 50), 2);
    EXPECT_EQ(qv::ChooseJpegScale(204, 4000, 50, 50), 4);
    EXPECT_EQ(qv::ChooseJpegScale(101, 4000, 50, 50), 1);
}

TEST(MakeSignature, MissingFilesAndUnknownExtensions)
{
    qvtest::TempDir dir;
    TSignature s{};
    // Values that no call here would produce by chance: after three refusals they must still be in
    // place, which shows that a false result leaves the signature and both sizes alone.
    s.fill(9);
    int w = 5;
    int h = 6;
    EXPECT_FALSE(MakeSignature(s, w, h, Drive(dir.path() / "none.jpg"), *GreyPalette));
    // The extension is unknown, yet this returns false and does not throw: a missing file is
    // noticed before a reader is chosen. The existing files below do get the extension error.
    EXPECT_FALSE(MakeSignature(s, w, h, Drive(dir.path() / "none.xyz"), *GreyPalette));
    // A directory is no file, whatever its name.
    const std::string folder = Drive(dir.mkdir("folder.jpg"));
    EXPECT_FALSE(MakeSignature(s, w, h, folder, *GreyPalette));
    EXPECT_EQ(s[0], 9);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 6);

    // Names that pass the analysis's substring test but name no reader.
    const std::string jp = Drive(dir.write("photo.Jp", "x"));
    // The message quotes the extension with its dot and in the case it was written in; a name that
    // ends in a dot gives the dot alone.
    EXPECT_EQ(SignatureError(jp), "未知图片文件扩展名 (.Jp)");
    const std::string dot = Drive(dir.write("photo.", "x"));
    EXPECT_EQ(SignatureError(dot), "未知图片文件扩展名 (.)");

    // Readers are chosen without regard to case.
    const auto picture = ReadBytes(FixtureHost("baseline420.jpg"));
    for (const char* name : {"a.JPG", "b.jpeg", "c.JpEg"}) {
        const std::string path = Drive(dir.write(name, std::string(picture.begin(), picture.end())));
        EXPECT_EQ(SignatureError(path), "") << name;
    }
}

TEST(MakeSignature, HostileFilesFailWithTheReadersMessage)
{
    qvtest::TempDir dir;
    const auto jpeg = ReadBytes(FixtureHost("baseline420.jpg"));
    // Takes at most size bytes from the front. The limit is cut to the vector's length, since an
    // iterator beyond its end would be undefined.
    const auto text = [](const std::vector<std::uint8_t>& bytes, std::size_t size) {
        return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size())));
    };

    // Cut inside the header: no image.
    EXPECT_EQ(SignatureError(Drive(dir.write("header.jpg", text(jpeg, 300)))), JpegError(JERR_SOF_NO_SOS));
    // No data at all and data without the JPEG start marker have codes of their own, so neither
    // may be reported as the other.
    EXPECT_EQ(SignatureError(Drive(dir.write("empty.jpg", ""))), JpegError(JERR_INPUT_EMPTY));
    EXPECT_EQ(SignatureError(Drive(dir.write("garbage.jpg", "this is no picture at all"))), JpegError(JERR_NO_SOI));
    // Cut inside the picture data: libjpeg's warning is ignored and the rest is grey.
    EXPECT_EQ(SignatureError(Drive(dir.write("half.jpg", text(jpeg, jpeg.size() / 2)))), "");

    // Four-component pictures are refused by the colour conversion.
    qvtools::JpegOptions cmyk;
    cmyk.cmyk = true;
    const auto four = qvtools::EncodeJpeg(qvtools::PhotoLikePicture(16, 16, 1), cmyk);
    EXPECT_EQ(SignatureError(Drive(dir.write("cmyk.jpg", text(four, four.size())))),
              JpegError(JERR_CONVERSION_NOTIMPL));

    EXPECT_EQ(SignatureError(Drive(dir.write("garbage.gif", "GIF89a"))), "No screen descriptor detected");
    // The seven bytes " but no" are taken as the screen descriptor. Its flag byte is the second
    // space, 0x20, whose top bit is clear, so no colour table follows and the next byte, 't', is
    // read as a record type, which it is not.
    EXPECT_EQ(SignatureError(Drive(dir.write("noise.gif", "GIF89a but nothing more"))), "Wrong record type detected");
    EXPECT_EQ(SignatureError(Drive(dir.write("notgif.gif", "PNG...."))), "Data is not in GIF format");
    const auto gif = ReadBytes(FixtureHost("interlaced.gif"));
    EXPECT_EQ(SignatureError(Drive(dir.write("cut.gif", text(gif, gif.size() - 60)))),
              "Failed to read from given file");

    // These 19 bytes start with the right two letters but are too short for the 14 byte file
    // header and the 40 byte information header. The next file has the letters the wrong way
    // round.
    EXPECT_EQ(SignatureError(Drive(dir.write("garbage.bmp", "BM and then nothing"))), "Bitmap image is not valid");
    EXPECT_EQ(SignatureError(Drive(dir.write("notbmp.bmp", "MB"))), "Bitmap image is not valid");
    const auto bmp = ReadBytes(FixtureHost("info24.bmp"));
    // A single missing byte is enough for a refusal, unlike the half JPEG above, which still gives
    // a signature.
    EXPECT_EQ(SignatureError(Drive(dir.write("cut.bmp", text(bmp, bmp.size() - 1)))), "Bitmap image is not valid");
    // Sides claimed far beyond the file: refused before anything is allocated for them.
    for (const std::uint32_t side : {100000u, 16000u, 0x7FFFFFFFu}) {
        auto huge = bmp;
        // Width is at offset 18, after the 14 byte file header and the 4 byte header size, and
        // height at 22. Both are written low byte first: 100000 is 0x000186A0 and becomes A0 86 01
        // 00.
        for (int i = 0; i < 4; ++i) {
            huge[18 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(side >> (8 * i));
            huge[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(side >> (8 * i));
        }
        EXPECT_EQ(SignatureError(Drive(dir.write("huge.bmp", text(huge, huge.size())))), "Bitmap image is not valid")
            << side;
    }

    // A picture without pixels fails where the reduction starts.
    static const char zeroGifBytes[] = "GIF89a\0\0\0\0\x80\0\0" // screen of 0 by 0, two colours
                                       "\0\0\0\xff\xff\xff"     // black, white
                                       ",\0\0\0\0\0\0\0\0\0"    // image of 0 by 0
                                       "\x02\x01\x44\0;";
    // The length is given because the data is full of zero bytes, at the first of which a plain
    // conversion would stop. The 1 taken off is the terminator the compiler adds to the literal.
    const std::string zeroGif(zeroGifBytes, sizeof zeroGifBytes - 1);
    // The GIF itself decodes without complaint; the message is the one ResampleBitmap throws for
    // an empty source.
    EXPECT_EQ(SignatureError(Drive(dir.write("zero.gif", zeroGif))), "Source bitmap too small");
}

namespace {

// A run-length bitmap (4 by 3 unless given) with the palette white, black, red and the data.
std::string RunLengthBmp(const std::vector<std::uint8_t>& data, std::uint32_t width = 4, std::uint32_t height = 3)
{
    std::vector<std::uint8_t> out;
    // Writes the low byte first, as BMP headers store their numbers.
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    out = {'B', 'M'};
    put32(0);            // file size
    put32(0);            // reserved
    // 66 bytes: the file header, the information header and three palette entries of 4 bytes. It
    // has to change along with the number of colours below.
    put32(14 + 40 + 12); // pixel data
    put32(40);
    put32(width);
    put32(height);
    // Two 16-bit fields in one write. The shift binds tighter than the or, so the bytes come out
    // as 01 00 08 00: one plane, eight bits.
    put32(1 | 8 << 16); // planes, bits
    put32(1);           // RLE8
    put32(0);
    put32(0);
    put32(0);
    put32(3); // colours used
    put32(0);
    put32(0x00FFFFFF); // white
    put32(0x00000000); // black
    // Stored low byte first, a palette entry reads blue, green, red, zero, so red has its 255 in
    // the third byte.
    put32(0x00FF0000); // red
    out.insert(out.end(), data.begin(), data.end());
    return {out.begin(), out.end()};
}

} // namespace

TEST(BmpReader, RunLengthMovesClipsAndStopsSafely)
{
    qvtest::TempDir dir;
    // Move one right and one up, two black, end of line, ten red (clipped to four), end.
    const std::string path = Drive(dir.write("moves.bmp", RunLengthBmp({0, 2, 1, 1, 2, 1, 0, 0, 10, 2, 0, 1})));
    int w = 0;
    int h = 0;
    const auto b = LoadImageBitmap(path, w, h, 50, 50, true);
    ASSERT_TRUE(b);
    // Listed from the top, whereas the data starts at the bottom row. The move leaves the bottom
    // row untouched and lands on the middle one at x = 1, and the end of line goes up to the top
    // row, which the ten reds fill. Pixels that are never set show palette entry 0, white.
    const char* expected[] = {"RRRR", "WBBW", "WWWW"};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* p = b->pixel(x, y);
            // Green is 255 only in white, which leaves the red channel to separate red from black.
            const char c = p[1] == 255 ? 'W' : p[0] == 255 ? 'R' : 'B';
            EXPECT_EQ(c, expected[y][x]) << x << "," << y;
        }

    // Data that ends inside a literal run, or moves far outside, leaves the rest unset.
    for (const std::vector<std::uint8_t>& data : std::vector<std::vector<std::uint8_t>>{
             {0, 9, 1, 1}, {0, 2, 255, 255, 3, 1}, {0, 2}, {}, {255, 1, 0, 0, 255, 2, 0, 0, 255, 1, 0, 0, 255, 2}}) {
        // In turn: a literal run of nine with two bytes present, a move by 255 each way followed
        // by a run, a move without its distances, no data at all, and runs of 255 in rows of four.
        // Each must still give a bitmap.
        const std::string p = Drive(dir.write("odd.bmp", RunLengthBmp(data)));
        EXPECT_TRUE(LoadImageBitmap(p, w, h, 50, 50, true));
    }

    // A run sets at most 255 pixels per 2 bytes and a move climbs at most 255 rows per 4: a
    // picture of more than 2^20 pixels that its data cannot fill is refused, whatever its shape,
    // before its bitmap is allocated.
    const std::vector<std::uint8_t> end = {0, 1};
    const std::string invalid = "Bitmap image is not valid";
    // 1024 by 1024 is exactly 2^20 pixels and passes although nothing fills it; one more column is
    // over the limit. The four remaining sizes are each 2^28 pixels, as a wide strip, a single
    // row, a single column and a square.
    for (const auto& [width, height, outcome] :
         std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>{{1024, 1024, ""},
                                                                            {1025, 1024, invalid},
                                                                            {1u << 21, 128, invalid},
                                                                            {1u << 28, 1, invalid},
                                                                            {1, 1u << 28, invalid},
                                                                            {16384, 16384, invalid}})
        EXPECT_EQ(SignatureError(Drive(dir.write("blank.bmp", RunLengthBmp(end, width, height)))), outcome)
            << width << " x " << height;
    // Data that does fill a larger picture passes.
    const qvtools::IndexedImage twoColours = qvtools::TwoColourPicture(1500, 1000);
    // 1500 by 1000 is 1500000 pixels, above 2^20 = 1048576, so these files are accepted for their
    // data and not for being small.
    for (const qvtools::BmpPixels rle : {qvtools::BmpPixels::Rle4, qvtools::BmpPixels::Rle8}) {
        const std::vector<std::uint8_t> bytes = qvtools::EncodeBmp(twoColours, {qvtools::BmpHeader::Info, rle});
        EXPECT_EQ(SignatureError(Drive(dir.write("filled.bmp", std::string(bytes.begin(), bytes.end())))), "");
    }
}

TEST(GifReader, ReadErrorsOfTheSourcePassUnchanged)
{
    struct FailingSource : qv::ByteSource
    {
        // The type matters: the GIF reader has errors of its own, and a failed read must not come
        // out as one of them.
        std::size_t Read(void*, std::size_t) override { throw qv::EReadError(); }
    };
    FailingSource source;
    int w = 0;
    int h = 0;
    EXPECT_THROW(qv::DecodeGif(source, w, h), qv::EReadError);
}

TEST(GifReader, LargeFirstImageStreamsFromTheFile)
{
    // Noise compresses badly, so the first image spans many reads of the file.
    qvtools::IndexedImage noise;
    noise.width = 700;
    noise.height = 500;
    for (int i = 0; i < 256; ++i)
        noise.palette.push_back(
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)});
    // A fixed seed gives the same picture on every run. The unsigned product wraps at 2^32 by
    // definition, and the top byte is taken because the low bits of such a generator repeat after
    // few steps. The first x is 1103527590, which gives index 65.
    std::uint32_t x = 1;
    for (int i = 0; i < noise.width * noise.height; ++i) {
        x = x * 1103515245u + 12345u;
        noise.pixels.push_back(static_cast<std::uint8_t>(x >> 24));
    }
    qvtest::TempDir dir;
    const auto path = dir.path() / "noise.gif";
    qvtools::WriteFile(path.string(), qvtools::EncodeGif(700, 500, noise.palette, {{0, 0, noise, false, false}}));
    // Makes sure the noise really stayed large; a small file would pass without testing repeated
    // reads.
    ASSERT_GT(std::filesystem::file_size(path), 200000u);
    int w = 0;
    int h = 0;
    const auto bitmap = LoadImageBitmap(Drive(path), w, h, 50, 50, true);
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(*bitmap, noise.toBitmap()));
}

namespace {

// What a decode gives: the full size and the signature, or the error's message.
struct Outcome
{
    std::string error;
    int width = 0;
    int height = 0;
    std::string levels;

    bool operator==(const Outcome&) const = default;
};

// Lets GoogleTest print both outcomes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "{" << o.error << " " << o.width << "x" << o.height << " " << o.levels << "}";
}

template <class Make> Outcome OutcomeOf(Make make)
{
    Outcome o;
    TSignature s{};
    try {
        // The sizes are written straight into the outcome, so a size set before an exception is
        // kept and compared along with the message. The levels stay empty in that case.
        make(s, o.width, o.height);
        o.levels = Levels(s);
    } catch (const std::exception& e) {
        o.error = e.what();
    }
    return o;
}

// Noise of 256 colours: it compresses badly, so even small pictures make files of many reads.
qvtools::IndexedImage Noise(int width, int height)
{
    qvtools::IndexedImage noise;
    noise.width = width;
    noise.height = height;
    for (int i = 0; i < 256; ++i)
        noise.palette.push_back(
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)});
    std::uint32_t x = 1;
    for (int i = 0; i < width * height; ++i) {
        x = x * 1103515245u + 12345u;
        noise.pixels.push_back(static_cast<std::uint8_t>(x >> 24));
    }
    return noise;
}

} // namespace

TEST(MakeSignature, LargeFilesReadFromTheFileGiveWhatTheirContentGives)
{
    // The analysis keeps a file's content for decoding only below a limit; above it the CRC is
    // streamed and the decoders read the file themselves. Both ways must agree for every file.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const char* name : {"baseline420.jpg", "baseline444.jpg", "progressive.jpg", "greyscale.jpg", "eighth.jpg",
                             "two_images.gif", "interlaced.gif", "core8.bmp", "info1.bmp", "info16.bmp", "info32.bmp",
                             "rle4.bmp", "rle8.bmp", "v5_24_topdown.bmp", "v5_rle8.bmp"})
        files.emplace_back(name, ReadBytes(FixtureHost(name)));

    // Larger than the decoders' read buffers.
    const qv::Bitmap photo = qvtools::PhotoLikePicture(1400, 1000, 3);
    qvtools::JpegOptions progressive;
    progressive.progressive = true;
    qvtools::JpegOptions grey;
    grey.grey = true;
    const std::vector<std::uint8_t> bigJpeg = qvtools::EncodeJpeg(photo, {97});
    const qvtools::IndexedImage noise = Noise(500, 300);
    const std::vector<std::uint8_t> bigBmp = qvtools::EncodeBmp(noise, {});
    const std::vector<std::uint8_t> bigRle =
        qvtools::EncodeBmp(noise, {qvtools::BmpHeader::Info, qvtools::BmpPixels::Rle8});
    // Also keeps the fixed cut at 70000 below within the data.
    ASSERT_GT(bigJpeg.size(), 200000u);
    files.emplace_back("big.jpg", bigJpeg);
    files.emplace_back("bigprogressive.jpg", qvtools::EncodeJpeg(photo, progressive));
    files.emplace_back("biggrey.jpg", qvtools::EncodeJpeg(photo, grey));
    files.emplace_back("big24.bmp", bigBmp);
    files.emplace_back("big24topdown.bmp",
                       qvtools::EncodeBmp(noise, {qvtools::BmpHeader::Info, qvtools::BmpPixels::Bits24, true}));
    // Its frame is searched pixel by pixel up and down the file before its rows are read.
    files.emplace_back("bigframed.bmp", qvtools::EncodeBmp(qvtools::Framed(photo, 9, {250, 250, 250})));
    files.emplace_back("bigrle8.bmp", bigRle);
    files.emplace_back("big.gif", qvtools::EncodeGif(500, 300, noise.palette, {{0, 0, noise, false, false}}));

    // Hostile ones: cut at several places, bytes spoilt inside the data, nothing at all.
    const auto prefix = [](const std::vector<std::uint8_t>& bytes, std::size_t size) {
        // Unlike the helper in the hostile files test, this does not limit size, so the caller
        // must not ask for more than there is.
        return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    };
    for (const std::size_t cut : {std::size_t{2}, std::size_t{300}, std::size_t{70000}, bigJpeg.size() / 2})
        files.emplace_back("cut" + std::to_string(cut) + ".jpg", prefix(bigJpeg, cut));
    std::vector<std::uint8_t> spoilt = bigJpeg;
    // Leaves the first 1000 bytes as they are and then changes one byte in every 9973. An
    // exclusive or with a value other than 0 always alters the byte.
    for (std::size_t i = 1000; i < spoilt.size(); i += 9973)
        spoilt[i] ^= 0x5A;
    files.emplace_back("spoilt.jpg", spoilt);
    files.emplace_back("empty.jpg", std::vector<std::uint8_t>{});
    files.emplace_back("empty.bmp", std::vector<std::uint8_t>{});
    files.emplace_back("cut.bmp", prefix(bigBmp, bigBmp.size() - 1));
    files.emplace_back("cutrle.bmp", prefix(bigRle, bigRle.size() / 2));

    qvtest::TempDir dir;
    for (const auto& [name, bytes] : files) {
        const std::string path = Drive(dir.write(name, std::string(bytes.begin(), bytes.end())));
        const std::uint32_t crc = FileCRC32(path);
        // Starts out filled, so that the check for empty shows the call cleared it.
        std::vector<std::uint8_t> content{1, 2, 3};
        // The limit is one byte less than the file, or 0 for an empty file, so the content is
        // dropped while the checksum must stay the same. The call after it uses the exact size,
        // which still keeps the content: the limit is inclusive.
        EXPECT_EQ(FileCRC32(path, content, bytes.size() - std::min<std::size_t>(bytes.size(), 1)), crc) << name;
        EXPECT_TRUE(content.empty()) << name;
        EXPECT_EQ(FileCRC32(path, content, bytes.size()), crc) << name;
        EXPECT_EQ(content, bytes) << name;

        // The ASSERT sits in a lambda and leaves only that; the comparison below runs either way.
        const Outcome fromFile =
            OutcomeOf([&](TSignature& s, int& w, int& h) { ASSERT_TRUE(MakeSignature(s, w, h, path, *GreyPalette)); });
        const Outcome fromContent = OutcomeOf(
            [&](TSignature& s, int& w, int& h) { MakeSignatureFromBytes(s, w, h, path, content, *GreyPalette); });
        // For the damaged files this demands the same error text from both ways, not merely that
        // both fail.
        EXPECT_EQ(fromFile, fromContent) << name;
    }
}

// libjpeg takes a repeated progressive scan with a warning and walks the whole picture again
// for each: more scans than any encoder writes are refused.
TEST(JpegReader, MoreThanAHundredScansAreRefused)
{
    qvtools::JpegOptions options;
    options.progressive = true;
    const auto jpeg = qvtools::EncodeJpeg(qvtools::PhotoLikePicture(64, 48, 3), options);
    std::size_t lastScan = 0;
    int scans = 0;
    // Looks for the marker that starts a scan. Inside coded data a 0xFF is followed by a stuffed 0
    // or a restart marker, so the pair cannot turn up there by chance.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            lastScan = i;
            ++scans;
        }
    ASSERT_GT(scans, 2);
    ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    // The last scan without the end marker. It can be repeated as it stands, because the Huffman
    // tables defined ahead of it stay in force.
    const std::vector<std::uint8_t> scan(jpeg.begin() + static_cast<std::ptrdiff_t>(lastScan), jpeg.end() - 2);
    // Drops the two bytes of the end marker, appends the copies and puts the marker back, so the
    // result has scans + extra scans.
    const auto repeated = [&](int extra) {
        std::vector<std::uint8_t> out(jpeg.begin(), jpeg.end() - 2);
        for (int i = 0; i < extra; ++i)
            out.insert(out.end(), scan.begin(), scan.end());
        out.push_back(0xFF);
        out.push_back(0xD9);
        return out;
    };
    qvtest::TempDir dir;
    const std::string path = Drive(dir.path() / "scans.jpg");
    // Brings the total to exactly 100, which is still accepted. With 10 scans in the encoder's
    // file that would be 90 copies; the next write has one more and must fail.
    qvtools::WriteFile(dir.path() / "scans.jpg", repeated(100 - scans));
    EXPECT_EQ(SignatureError(path), "");
    qvtools::WriteFile(dir.path() / "scans.jpg", repeated(101 - scans));
    EXPECT_EQ(SignatureError(path), JpegError(JERR_BAD_PROGRESSION));
}

TEST(JpegReader, ReadErrorsOfTheSourcePassUnchanged)
{
    // A source that gives part of a picture and then fails.
    struct FailingSource : qv::ByteSource
    {
        std::vector<std::uint8_t> bytes;
        std::size_t position = 0;
        std::size_t Read(void* data, std::size_t size) override
        {
            // Running out throws where BytesSource would return 0. libjpeg's handling of a file
            // that ends early must not swallow this, or a failed read would pass for a picture
            // with a grey rest.
            if (position >= bytes.size())
                throw qv::EReadError();
            const std::size_t n = std::min(size, bytes.size() - position);
            std::memcpy(data, bytes.data() + position, n);
            position += n;
            return n;
        }
    };
    const std::vector<std::uint8_t> jpeg =
        qvtools::EncodeJpeg(qvtools::PhotoLikePicture(1400, 1000, 5), qvtools::JpegOptions{});
    // The failure comes at the very first read, soon after the start, and halfway through the
    // file.
    for (const std::size_t given : {std::size_t{0}, std::size_t{400}, jpeg.size() / 2}) {
        FailingSource source;
        source.bytes.assign(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(given));
        int w = 0;
        int h = 0;
        EXPECT_THROW(qv::DecodeJpeg(source, w, h, 50, 50, true), qv::EReadError) << given;
    }
}

TEST(MakeSignature, APictureAtTheHeadOfAHugeFileIsReadNoFurtherThanNeeded)
{
    // Many gigabytes after the picture (a sparse tail that costs no disk): the decoders read what the
    // picture needs, never the whole file into memory.
    qvtest::TempDir dir;
    for (const char* name : {"baseline420.jpg", "progressive.jpg", "info24.bmp", "rle8.bmp", "two_images.gif"}) {
        const auto bytes = ReadBytes(FixtureHost(name));
        const auto host = dir.write(name, std::string(bytes.begin(), bytes.end()));
        // 64 GiB. Extending a file this way normally allocates no blocks for the new part, which
        // reads as zeros.
        std::filesystem::resize_file(host, std::uintmax_t{64} << 30);
        struct stat st
        {
        };
        ASSERT_EQ(stat(host.c_str(), &st), 0);
        // st_blocks counts units of 512 bytes. A gigabyte or more in use means that the file
        // system really stored the tail, and the test is skipped instead of filling the disk.
        if (static_cast<std::uintmax_t>(st.st_blocks) * 512 >= std::uintmax_t{1} << 30)
            GTEST_SKIP() << "no sparse files here";

        TSignature huge{};
        TSignature small{};
        int w = 0;
        int h = 0;
        // The picture with the long tail must give the same signature as the untouched fixture, so
        // nothing after the picture may have an effect.
        ASSERT_TRUE(MakeSignature(huge, w, h, Drive(host), *GreyPalette)) << name;
        ASSERT_TRUE(MakeSignature(small, w, h, Fixture(name), *GreyPalette)) << name;
        EXPECT_EQ(Levels(huge), Levels(small)) << name;
        // Removed in each round, so that only one file of this size exists at a time.
        std::filesystem::remove(host);
    }
}
