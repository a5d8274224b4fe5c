/*
 * Draws test pictures from formulas and seeded random numbers and turns pictures into JPEG, GIF or
 * BMP bytes. Drawing yields either a bitmap of three bytes per pixel or an indexed picture with a
 * palette; JPEG takes the first, GIF the second, and BMP has an overload for each. The encoders
 * return the whole file in memory for WriteFile to store, except WriteGifRows, which streams to
 * disk. JPEG and GIF rely on libjpeg and giflib, while BMP is laid out here byte by byte. Failures
 * reach the caller as exceptions.
 */
#include "PictureWriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <utility>

#include <gif_lib.h>
#include <jpeglib.h>

namespace qvtools {

// Pixels are stored row by row without padding. An index beyond the palette throws
// std::out_of_range through at().
qv::Bitmap IndexedImage::toBitmap() const
{
    qv::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb& c = palette.at(pixels[static_cast<std::size_t>(y) * width + x]);
            bitmap.setPixel(x, y, c[0], c[1], c[2]);
        }
    return bitmap;
}

// ---- JPEG ----

namespace {
// The libjpeg part must stay the first member, because the error handler casts a pointer to it
// back to the whole struct.
struct JpegErrors
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
// libjpeg does not expect error_exit to return, and its default handler ends the process. Jumping
// back to the setjmp in EncodeJpeg turns the error into an exception there.
void JpegFail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}
// Owns what an encoding allocates, so that both the normal return and the throw after a jump
// release it. The zeroed cinfo lets the destructor run even if jpeg_create_compress failed early.
// The buffer comes from malloc inside libjpeg, hence std::free.
struct JpegEncoder
{
    jpeg_compress_struct cinfo{};
    JpegErrors errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> row;
    ~JpegEncoder()
    {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};
} // namespace

std::vector<std::uint8_t> EncodeJpeg(const qv::Bitmap& picture, const JpegOptions& options)
{
    // The state lives on the heap because locals changed between setjmp and longjmp have
    // indeterminate values afterwards. The pointers themselves are set before setjmp and stay
    // unchanged.
    auto owner = std::make_unique<JpegEncoder>();
    JpegEncoder* const e = owner.get();
    e->cinfo.err = jpeg_std_error(&e->errors.pub);
    e->errors.pub.error_exit = JpegFail;
    // Has to be armed before the first libjpeg call that can fail, which is jpeg_create_compress.
    if (setjmp(e->errors.jump) != 0)
        throw std::runtime_error("JPEG encoding failed");
    jpeg_create_compress(&e->cinfo);
    jpeg_mem_dest(&e->cinfo, &e->buffer, &e->size);
    e->cinfo.image_width = static_cast<JDIMENSION>(picture.width());
    e->cinfo.image_height = static_cast<JDIMENSION>(picture.height());
    e->cinfo.input_components = options.grey ? 1 : options.cmyk ? 4 : 3;
    e->cinfo.in_color_space = options.grey ? JCS_GRAYSCALE : options.cmyk ? JCS_CMYK : JCS_RGB;
    // Reads the input colour space set above and resets quality, sampling and scan layout, so the
    // adjustments of those have to follow it.
    jpeg_set_defaults(&e->cinfo);
    jpeg_set_quality(&e->cinfo, options.quality, TRUE);
    // By default the first component of a colour JPEG is sampled 2 by 2 against 1 by 1 for the
    // chroma, which is 4:2:0. Lowering it to 1 by 1 gives all components full resolution, 4:4:4.
    if (!options.grey && !options.subsample) {
        e->cinfo.comp_info[0].h_samp_factor = 1;
        e->cinfo.comp_info[0].v_samp_factor = 1;
    }
    if (options.progressive)
        jpeg_simple_progression(&e->cinfo);
    jpeg_start_compress(&e->cinfo, TRUE);
    // Four bytes per pixel suit the widest case, CMYK. The RGB branch copies a whole stride, which
    // must fit in here too.
    e->row.resize(static_cast<std::size_t>(picture.width()) * 4);
    // jpeg_write_scanlines advances next_scanline, and that is what ends the loop.
    while (e->cinfo.next_scanline < e->cinfo.image_height) {
        const std::uint8_t* src = picture.row(static_cast<int>(e->cinfo.next_scanline));
        if (options.grey) {
            // A plain mean without weights, rounded down: 10, 20 and 31 give 20.
            for (int x = 0; x < picture.width(); ++x)
                e->row[static_cast<std::size_t>(x)] =
                    static_cast<std::uint8_t>((src[3 * x] + src[3 * x + 1] + src[3 * x + 2]) / 3);
        } else if (options.cmyk) {
            // Cyan, magenta and yellow are the inverted red, green and blue, with no black: (200,
            // 100, 0) becomes 55, 155, 255, 0.
            for (int x = 0; x < picture.width(); ++x) {
                for (int c = 0; c < 3; ++c)
                    e->row[4 * static_cast<std::size_t>(x) + c] = static_cast<std::uint8_t>(255 - src[3 * x + c]);
                e->row[4 * static_cast<std::size_t>(x) + 3] = 0;
            }
        } else {
            std::memcpy(e->row.data(), src, picture.stride());
        }
        JSAMPROW rows[1] = {e->row.data()};
        jpeg_write_scanlines(&e->cinfo, rows, 1);
    }
    // Finishing writes the rest of the stream and sets the final buffer and size. The buffer may
    // have moved while it grew, so it is read after this call, and copied before the owner frees
    // it.
    jpeg_finish_compress(&e->cinfo);
    return {e->buffer, e->buffer + e->size};
}

// ---- GIF ----

namespace {
// Output callback for giflib. UserData is the vector given to EGifOpen, and returning the full
// size reports success.
int GifWrite(GifFileType* gif, const GifByteType* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + size);
    return size;
}

// giflib accepts colour maps whose size is a power of two, so the palette is padded with black: 5
// colours become 8, and an empty or one-colour palette becomes 2. The caller frees the result with
// GifFreeMapObject.
ColorMapObject* MakeColourMap(const std::vector<Rgb>& palette)
{
    int size = 2;
    while (size < static_cast<int>(palette.size()))
        size *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
    return GifMakeMapObject(size, colours.data());
}

void GifCheck(int result)
{
    if (result == GIF_ERROR)
        throw std::runtime_error("GIF encoding failed");
}
} // namespace

// Images are written in the order given. One without a local palette takes its colours from the
// global palette, so at least one of the two should be there.
std::vector<std::uint8_t> EncodeGif(int screenWidth, int screenHeight, const std::vector<Rgb>& globalPalette,
                                    const std::vector<GifImage>& images)
{
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (gif == nullptr)
        throw std::runtime_error("GIF encoding failed");
    ColorMapObject* global = globalPalette.empty() ? nullptr : MakeColourMap(globalPalette);
    GifCheck(EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, global));
    // giflib keeps its own copy of the map, so this one can go at once. A null map is accepted.
    GifFreeMapObject(global);
    for (const GifImage& g : images) {
        ColorMapObject* local = g.localPalette ? MakeColourMap(g.image.palette) : nullptr;
        GifCheck(EGifPutImageDesc(gif, g.left, g.top, g.image.width, g.image.height, g.interlaced, local));
        GifFreeMapObject(local);
        std::vector<int> order;
        if (g.interlaced) {
            // giflib writes rows in the order it receives them, even for an interlaced image, so
            // the four passes are built here. A height of 10 gives 0, 8, then 4, then 2, 6, then
            // 1, 3, 5, 7, 9.
            const int start[] = {0, 4, 2, 1};
            const int step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < g.image.height; y += step[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < g.image.height; ++y)
                order.push_back(y);
        }
        std::vector<GifPixelType> line(static_cast<std::size_t>(g.image.width));
        for (int y : order) {
            // EGifPutLine takes a writable row and may mask its values, so it gets a copy and the
            // source picture stays as it was.
            std::memcpy(line.data(), g.image.pixels.data() + static_cast<std::size_t>(y) * g.image.width, line.size());
            GifCheck(EGifPutLine(gif, line.data(), g.image.width));
        }
    }
    // Closing adds the trailer and releases the handle, so the bytes are complete from here on.
    GifCheck(EGifCloseFile(gif, &error));
    return out;
}

// Encodes a single image while holding one row and a limited block of output, for pictures too
// large to keep in memory. fillRow is called once per row from top to bottom and must set all
// width indexes, since the buffer is reused and still holds the row before.
void WriteGifRows(const std::string& path, int width, int height, const std::vector<Rgb>& palette,
                  const std::function<void(int y, std::uint8_t* row)>& fillRow)
{
    std::ofstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot write " + path);
    // Written in blocks, so that the encoded picture is never held whole either.
    std::vector<std::uint8_t> out;
    // clear() keeps the vector's capacity, so later blocks reuse the same memory.
    const auto flush = [&] {
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        out.clear();
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (gif == nullptr)
        throw std::runtime_error("GIF encoding failed");
    ColorMapObject* global = MakeColourMap(palette);
    GifCheck(EGifPutScreenDesc(gif, width, height, 8, 0, global));
    GifFreeMapObject(global);
    GifCheck(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr));
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        fillRow(y, line.data());
        GifCheck(EGifPutLine(gif, line.data(), width));
        // Tested after each row, so a block can exceed 1 MiB by what the last row added.
        if (out.size() >= (std::size_t{1} << 20))
            flush();
    }
    GifCheck(EGifCloseFile(gif, &error));
    // Has to follow the close, which appends the last bytes to the same vector.
    flush();
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

// ---- BMP ----

namespace {
// BMP numbers are little-endian: 0x1234 is stored as 34 12. Bits above the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Negative values arrive as their two's complement, which is how a top-down height is stored: -48
// becomes D0 FF FF FF.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Overwrites four bytes that are already there, for sizes and offsets known only after later parts
// are written. The vector must reach at least to at + 3.
void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Run-length kinds count as their unpacked depth, which also decides whether a palette is written.
// Both 32-bit kinds reach the default.
int BitsOf(BmpPixels p)
{
    switch (p) {
    case BmpPixels::Bits1:
        return 1;
    case BmpPixels::Bits4:
    case BmpPixels::Rle4:
        return 4;
    case BmpPixels::Bits8:
    case BmpPixels::Rle8:
        return 8;
    case BmpPixels::Bits16:
    case BmpPixels::Bits16Rgb565:
        return 16;
    case BmpPixels::Bits24:
        return 24;
    default:
        return 32;
    }
}

// Packs one row as runs and literal blocks, then ends it with an end-of-line mark. The 8-bit row 5
// 5 5 5 1 2 3 becomes 04 05, then 00 03 01 02 03 and a padding 00, then 00 00.
std::vector<std::uint8_t> RunLengthRow(const std::uint8_t* row, int width, bool four)
{
    std::vector<std::uint8_t> out;
    int x = 0;
    while (x < width) {
        int run = 1;
        // The count is stored in one byte, so a run of 300 is split into 255 and 45.
        while (x + run < width && run < 255 && row[x + run] == row[x])
            ++run;
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(run));
            // In the 4-bit form the byte holds two alternating colours, so a run of index 5 needs
            // 0x55. The count is still in pixels.
            out.push_back(static_cast<std::uint8_t>(four ? (row[x] << 4) | row[x] : row[x]));
            x += run;
            continue;
        }
        // Literal pixels up to the next run of three.
        int n = 0;
        // The first pixel does not start a run of three, or it would have been handled above, so n
        // ends up at least 1 and the outer loop always advances.
        while (x + n < width && n < 255) {
            if (x + n + 2 < width && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2])
                break;
            ++n;
        }
        // After a zero byte the values 0, 1 and 2 mean end of line, end of bitmap and a position
        // jump. One or two literals are therefore written as runs of length 1.
        if (n < 3) {
            for (int i = 0; i < n; ++i) {
                out.push_back(1);
                out.push_back(static_cast<std::uint8_t>(four ? (row[x + i] << 4) | row[x + i] : row[x + i]));
            }
            x += n;
            continue;
        }
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(n));
        std::size_t bytes = 0;
        if (four) {
            // Two pixels share a byte, the left one in the high half. With 5 pixels the third byte
            // has an empty low half, while the stored count stays 5.
            for (int i = 0; i < n; i += 2) {
                const int hi = row[x + i];
                const int lo = i + 1 < n ? row[x + i + 1] : 0;
                out.push_back(static_cast<std::uint8_t>((hi << 4) | lo));
                ++bytes;
            }
        } else {
            for (int i = 0; i < n; ++i)
                out.push_back(row[x + i]);
            bytes = static_cast<std::size_t>(n);
        }
        // A literal block must fill whole 16-bit words. The padding byte is not part of its count.
        if (bytes & 1)
            out.push_back(0);
        x += n;
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}
} // namespace

// Writes the 14-byte file header, the chosen info header, colour masks or palette where needed,
// and then the rows. The Core header has no field for compression or masks and no signed height,
// so it suits just the plain bottom-up kinds.
std::vector<std::uint8_t> EncodeBmp(const IndexedImage& image, const BmpOptions& options)
{
    const int bits = BitsOf(options.pixels);
    const bool rle = options.pixels == BmpPixels::Rle4 || options.pixels == BmpPixels::Rle8;
    const bool core = options.header == BmpHeader::Core;
    std::uint32_t compression = 0;
    std::array<std::uint32_t, 3> masks{};
    if (options.pixels == BmpPixels::Rle8)
        compression = 1;
    else if (options.pixels == BmpPixels::Rle4)
        compression = 2;
    else if (options.pixels == BmpPixels::Bits16Rgb565) {
        compression = 3;
        masks = {0xF800, 0x07E0, 0x001F};
    } else if (options.pixels == BmpPixels::Bits32Bitfields) {
        compression = 3;
        masks = {0x000000FF, 0x0000FF00, 0x00FF0000}; // red in the low byte, unlike plain 32 bits
    }
    // The header's own size, stored as its first field, is how a reader tells the header kinds
    // apart.
    const std::uint32_t headerSize = core                                ? 12
                                     : options.header == BmpHeader::Info ? 40
                                     : options.header == BmpHeader::V4   ? 108
                                                                         : 124;

    std::vector<std::uint8_t> out = {'B', 'M'};
    // File size, reserved space and pixel offset. The first and third are filled in at offsets 2
    // and 10 once they are known.
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, headerSize);
    // A negative height tells the reader that the first stored row is the top one.
    const int height = options.topDown ? -image.height : image.height;
    if (core) {
        Put16(out, static_cast<unsigned>(image.width));
        Put16(out, static_cast<unsigned>(image.height));
        Put16(out, 1);
        Put16(out, static_cast<unsigned>(bits));
    } else {
        Put32(out, static_cast<std::uint32_t>(image.width));
        Put32(out, static_cast<std::uint32_t>(height));
        Put16(out, 1);
        Put16(out, static_cast<unsigned>(bits));
        Put32(out, compression);
        Put32(out, 0); // image size, filled in below for run-length data
        // Horizontal and vertical resolution in pixels per metre, about 72 per inch.
        Put32(out, 2835);
        Put32(out, 2835);
        // The number of palette entries that follow, or 0 for kinds without a palette.
        Put32(out, bits <= 8 ? static_cast<std::uint32_t>(image.palette.size()) : 0);
        Put32(out, 0);
        // The longer headers contain the mask fields themselves, zero when unused. With the
        // 40-byte header the masks come after it as 12 extra bytes, and just for the bit-field
        // kinds, which moves the pixels to offset 66.
        if (headerSize > 40) {
            for (std::uint32_t m : masks)
                Put32(out, m);
            Put32(out, 0);          // alpha mask
            Put32(out, 0x73524742); // 'sRGB'
            // The 14 is the file header, which is already in the vector. The remaining header
            // fields stay zero.
            while (out.size() < 14 + headerSize)
                out.push_back(0);
        } else if (compression == 3) {
            for (std::uint32_t m : masks)
                Put32(out, m);
        }
    }
    if (bits <= 8) {
        // The Core header cannot state a colour count, so its palette must be full: 256 entries of
        // 3 bytes for 8 bits, with black for the missing ones. The other headers list just the
        // colours present, at 4 bytes each.
        const std::size_t entries = core ? (std::size_t{1} << bits) : image.palette.size();
        for (std::size_t i = 0; i < entries; ++i) {
            const Rgb c = i < image.palette.size() ? image.palette[i] : Rgb{0, 0, 0};
            // Palette entries are stored blue, green, red.
            out.push_back(c[2]);
            out.push_back(c[1]);
            out.push_back(c[0]);
            if (!core)
                out.push_back(0);
        }
    }
    const std::size_t offBits = out.size();
    Set32(out, 10, static_cast<std::uint32_t>(offBits));

    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, which round up
    // to 4 words or 16 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(image.width) * bits + 31) / 32) * 4;
    for (int row = 0; row < image.height; ++row) {
        const int y = options.topDown ? row : image.height - 1 - row;
        const std::uint8_t* src = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        // Packed rows have no fixed length and take no stride padding, as each carries its own end
        // mark.
        if (rle) {
            const auto encoded = RunLengthRow(src, image.width, options.pixels == BmpPixels::Rle4);
            out.insert(out.end(), encoded.begin(), encoded.end());
            continue;
        }
        std::vector<std::uint8_t> line(stride, 0);
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t index = src[x];
            // The lookup also guards the kinds that store the bare index: one outside the palette
            // throws. The run-length path does not come through here.
            const Rgb& c = image.palette.at(index);
            switch (options.pixels) {
            case BmpPixels::Bits1:
                // The leftmost pixel is the highest bit, so x = 10 lands in byte 1 at bit 5. The
                // line starts zeroed, which lets the bits be combined with OR.
                line[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>((index & 1) << (7 - x % 8));
                break;
            case BmpPixels::Bits4:
                // Even columns take the high half of the byte, odd ones the low half.
                line[static_cast<std::size_t>(x) / 2] |= static_cast<std::uint8_t>((index & 15) << (x % 2 ? 0 : 4));
                break;
            case BmpPixels::Bits8:
                line[static_cast<std::size_t>(x)] = index;
                break;
            case BmpPixels::Bits16: {
                // Five bits per channel with the top bit unused: (132, 0, 66) gives 16, 0, 8, so
                // 0x4008, stored as 08 40.
                const unsigned v = ((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[2] >> 3);
                line[2 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(v);
                line[2 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case BmpPixels::Bits16Rgb565: {
                // Green keeps six bits here, matching the masks above: (255, 255, 0) gives 0xFFE0,
                // and (132, 0, 66) gives 0x8008.
                const unsigned v = ((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3);
                line[2 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(v);
                line[2 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case BmpPixels::Bits24:
                line[3 * static_cast<std::size_t>(x)] = c[2];
                line[3 * static_cast<std::size_t>(x) + 1] = c[1];
                line[3 * static_cast<std::size_t>(x) + 2] = c[0];
                break;
            case BmpPixels::Bits32:
                line[4 * static_cast<std::size_t>(x)] = c[2];
                line[4 * static_cast<std::size_t>(x) + 1] = c[1];
                line[4 * static_cast<std::size_t>(x) + 2] = c[0];
                line[4 * static_cast<std::size_t>(x) + 3] = 0xFF;
                break;
            default: // red in the low byte
                line[4 * static_cast<std::size_t>(x)] = c[0];
                line[4 * static_cast<std::size_t>(x) + 1] = c[1];
                line[4 * static_cast<std::size_t>(x) + 2] = c[2];
                // None of the colour masks covers this byte, so it carries no colour.
                line[4 * static_cast<std::size_t>(x) + 3] = 0x80;
                break;
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    // The end-of-bitmap mark comes after the last row's own end mark. The image size field lies 20
    // bytes into the info header and includes both marks; the Core header has no such field.
    if (rle) {
        out.push_back(0);
        out.push_back(1);
        if (!core)
            Set32(out, 14 + 20, static_cast<std::uint32_t>(out.size() - offBits));
    }
    Set32(out, 2, static_cast<std::uint32_t>(out.size()));
    return out;
}

// Writes a plain bottom-up 24-bit file with the 40-byte header. All sizes follow from the width
// and height, so the header is final at once and needs no patching.
std::vector<std::uint8_t> EncodeBmp(const qv::Bitmap& picture)
{
    const std::size_t stride = (static_cast<std::size_t>(picture.width()) * 3 + 3) / 4 * 4;
    const std::size_t offBits = 14 + 40;
    const std::size_t total = offBits + stride * static_cast<std::size_t>(picture.height());
    std::vector<std::uint8_t> out = {'B', 'M'};
    Put32(out, static_cast<std::uint32_t>(total));
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(offBits));
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(picture.width()));
    Put32(out, static_cast<std::uint32_t>(picture.height()));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(total - offBits));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    out.reserve(total);
    // The positive height in the header means bottom row first.
    for (int y = picture.height() - 1; y >= 0; --y) {
        const std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, p += 3) {
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        // Fills the row up to the stride with zeros: a width of 5 has 15 bytes of colour and gets
        // 1 more.
        out.resize(out.size() + stride - static_cast<std::size_t>(picture.width()) * 3, 0);
    }
    return out;
}

// Replaces an existing file. The parent folder must exist, as opening fails otherwise and the
// function throws.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

// ---- Sample content ----

IndexedImage SamplePicture(int width, int height)
{
    IndexedImage image;
    image.width = width;
    image.height = height;
    // Red and blue from the values that 5 bits hold exactly, green only 0 or 255 (6 bits).
    image.palette = {{255, 255, 255}, {0, 0, 0},     {255, 0, 0},     {0, 255, 0},    {0, 0, 255},  {255, 255, 0},
                     {0, 255, 255},   {255, 0, 255}, {132, 0, 66},    {66, 255, 132}, {198, 0, 33}, {33, 0, 198},
                     {165, 255, 99},  {99, 0, 165},  {231, 255, 231}, {132, 0, 132}};
    image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Later shapes override earlier ones: block, stripes, disc, then diagonal. The top
            // left pixel thus ends up with index 4 although it lies in the block of index 1.
            int c = 0;
            if (x < width / 3 && y < height / 2)
                c = 1;
            else if (x > width / 2 && y > height / 3)
                c = 2 + (x / 7 + y / 5) % 3;
            // For 64 by 48 the disc is centred on (21, 32) with radius 12. Its index changes with
            // each step along a row, which leaves run-length coding no runs there, in contrast to
            // the flat areas.
            const int dx = x - width / 3;
            const int dy = y - 2 * height / 3;
            if (dx * dx + dy * dy < (height / 4) * (height / 4))
                c = 8 + (x + y) % 8;
            if (x == y)
                c = 4;
            image.pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(c);
        }
    return image;
}

// Cells of 5 by 3 pixels are white along every third diagonal, and the columns right of two thirds
// of the width are all white. The boolean result is itself the palette index, 0 or 1.
IndexedImage TwoColourPicture(int width, int height)
{
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.palette = {{0, 0, 0}, {255, 255, 255}};
    image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<std::size_t>(y) * width + x] = ((x / 5 + y / 3) % 3 == 0 || x > 2 * width / 3);
    return image;
}

// The seed and size fix the picture for a given standard library, as the distributions may map the
// same generator output differently in another. The order of the draws matters too: an extra one
// would change everything after it. Width and height must be at least 1.
qv::Bitmap PhotoLikePicture(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> any(0, 255);
    qv::Bitmap bitmap(width, height);
    const int base[3] = {any(random), any(random), any(random)};
    const int slope[3] = {any(random) - 128, any(random) - 128, any(random) - 128};
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = bitmap.row(y);
        for (int x = 0; x < width; ++x, p += 3)
            for (int c = 0; c < 3; ++c) {
                // A diagonal gradient plus a repeating pattern from -11 to 11. In a 160 by 120
                // picture a slope of 100 adds 50 where x + y is 140. Multiplying before dividing
                // keeps the integer result from collapsing to 0.
                const int v = base[c] + slope[c] * (x + y) / (width + height) + ((x * 7 + y * 13 + c * 5) % 23) - 11;
                p[c] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            }
    }
    std::uniform_int_distribution<int> coordX(0, width - 1);
    std::uniform_int_distribution<int> coordY(0, height - 1);
    // Between 6 and 15 shapes, drawn over each other in turn.
    const int shapes = 6 + any(random) % 10;
    for (int s = 0; s < shapes; ++s) {
        const int cx = coordX(random);
        const int cy = coordY(random);
        // Four sizes in proportion to the shorter side: 120 gives 8, 16, 23 or 31. The leading 1
        // keeps the radius above zero in tiny pictures.
        const int r = 1 + (std::min(width, height) / 8) * (1 + any(random) % 4) / 2;
        const int colour[3] = {any(random), any(random), any(random)};
        const bool disc = any(random) % 2 == 0;
        // The square around the centre is clipped to the picture, so shapes may be cut off at its
        // edges.
        for (int y = std::max(0, cy - r); y < std::min(height, cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(width, cx + r); ++x) {
                if (disc && (x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r)
                    continue;
                std::uint8_t* p = bitmap.pixel(x, y);
                // Three parts shape and one part background, so what lies below shows through: 200
                // over 100 gives 175.
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>((colour[c] * 3 + p[c]) / 4);
            }
    }
    // Fine grain, as a camera's sensor leaves it.
    std::uniform_int_distribution<int> grain(-6, 6);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = bitmap.row(y);
        // Each channel gets its own grain. Without the clamp 253 + 6 would wrap round to 3.
        for (int i = 0; i < width * 3; ++i)
            p[i] = static_cast<std::uint8_t>(std::clamp(p[i] + grain(random), 0, 255));
    }
    return bitmap;
}

// A vertical gradient with 4 to 8 soft coloured blobs and no grain or hard edges. As in
// PhotoLikePicture, the order of the random draws is part of the result.
qv::Bitmap SmoothPicture(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> any(0, 255);
    struct Blob
    {
        double x, y, radius;
        int colour[3];
        double strength;
    };
    std::vector<Blob> blobs(static_cast<std::size_t>(4 + any(random) % 5));
    for (Blob& b : blobs) {
        b.x = width * (any(random) / 255.0);
        b.y = height * (any(random) / 255.0);
        // Between 0.2 and 0.7 of the shorter side.
        b.radius = std::min(width, height) * (0.2 + 0.5 * any(random) / 255.0);
        for (int& c : b.colour)
            c = any(random);
        b.strength = 0.5 + 0.5 * any(random) / 255.0;
    }
    const int top[3] = {any(random), any(random), any(random)};
    const int bottom[3] = {any(random), any(random), any(random)};
    qv::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = bitmap.row(y);
        // Runs from 0 in the top row to 1 in the bottom row; a single row would otherwise divide
        // by zero.
        const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0;
        for (int x = 0; x < width; ++x, p += 3) {
            double v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = top[c] + (bottom[c] - top[c]) * t;
            for (const Blob& b : blobs) {
                // Squared distance in units of the radius, so 1 is the rim. The weight below falls
                // smoothly to zero there: at half the radius d2 is 0.25 and the weight is 0.5625
                // of the strength.
                const double d2 = ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) / (b.radius * b.radius);
                if (d2 >= 1)
                    continue;
                const double w = b.strength * (1 - d2) * (1 - d2);
                // Each blob mixes into the result of the ones before it, so the later ones
                // dominate where they overlap.
                for (int c = 0; c < 3; ++c)
                    v[c] += (b.colour[c] - v[c]) * w;
            }
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(v[c] + 0.5), 0, 255));
        }
    }
    return bitmap;
}

// Averages the block of source pixels that each target pixel covers. When enlarging, the blocks
// shrink to one pixel and source pixels are simply repeated. The source must not be empty.
qv::Bitmap Resized(const qv::Bitmap& picture, int width, int height)
{
    qv::Bitmap out(width, height);
    // Neighbouring spans meet without gaps when shrinking: 10 pixels to 4 gives 0-2, 2-5, 5-7 and
    // 7-10, the ends excluded. The max keeps at least one pixel when enlarging, and long long
    // keeps the product from overflowing.
    const auto span = [](int i, int from, int to) {
        const int start = static_cast<int>(static_cast<long long>(i) * from / to);
        const int end = static_cast<int>(static_cast<long long>(i + 1) * from / to);
        return std::pair{start, std::max(end, start + 1)};
    };
    for (int y = 0; y < height; ++y) {
        const auto [y0, y1] = span(y, picture.height(), height);
        for (int x = 0; x < width; ++x) {
            const auto [x0, x1] = span(x, picture.width(), width);
            long sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += picture.pixel(sx, sy)[c];
            // At least 1, thanks to span. Adding half of it rounds to nearest: a sum of 10 over 4
            // pixels gives 3.
            const long n = static_cast<long>(y1 - y0) * (x1 - x0);
            out.setPixel(x, y, static_cast<std::uint8_t>((sum[0] + n / 2) / n),
                         static_cast<std::uint8_t>((sum[1] + n / 2) / n),
                         static_cast<std::uint8_t>((sum[2] + n / 2) / n));
        }
    }
    return out;
}

// The result grows by the thickness on all four sides. It is filled with the frame colour first,
// and the picture is then copied over the middle.
qv::Bitmap Framed(const qv::Bitmap& picture, int thickness, Rgb colour)
{
    qv::Bitmap out(picture.width() + 2 * thickness, picture.height() + 2 * thickness);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, colour[0], colour[1], colour[2]);
    // Copies a whole stride per row, so the stride must be no more than the picture's pixels for
    // the right side of the frame to survive.
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(out.pixel(thickness, y + thickness), picture.row(y), picture.stride());
    return out;
}

// Maps the picture to a fixed palette of 6 by 7 by 6 levels, 252 colours, which fits one-byte
// indexes. Dithering spreads the rounding error, so areas keep their average colour.
IndexedImage Quantized(const qv::Bitmap& picture)
{
    constexpr int levels[3] = {6, 7, 6};
    IndexedImage image;
    image.width = picture.width();
    image.height = picture.height();
    // Blue varies fastest and red slowest; the index computed below relies on this order.
    for (int r = 0; r < levels[0]; ++r)
        for (int g = 0; g < levels[1]; ++g)
            for (int b = 0; b < levels[2]; ++b)
                image.palette.push_back({static_cast<std::uint8_t>(r * 255 / (levels[0] - 1)),
                                         static_cast<std::uint8_t>(g * 255 / (levels[1] - 1)),
                                         static_cast<std::uint8_t>(b * 255 / (levels[2] - 1))});
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    // Floyd-Steinberg: the error of each pixel goes on to its right and lower neighbours.
    std::vector<int> current(static_cast<std::size_t>(image.width + 2) * 3, 0);
    // Errors are kept in sixteenths. Pixel x uses slot x + 1, and the spare slot at each end takes
    // what falls outside the row, so the edges need no special case.
    std::vector<int> below(current.size(), 0);
    for (int y = 0; y < image.height; ++y) {
        // After the swap this still holds the errors of the row just finished.
        std::fill(below.begin(), below.end(), 0);
        const std::uint8_t* p = picture.row(y);
        for (int x = 0; x < image.width; ++x, p += 3) {
            int index = 0;
            int error[3];
            for (int c = 0; c < 3; ++c) {
                const int want = std::clamp(p[c] + current[static_cast<std::size_t>(x + 1) * 3 + c] / 16, 0, 255);
                // Picks the nearest level: 128 in red gives (640 + 127) / 255 = 3, which stands
                // for 153 and leaves an error of -25.
                const int level = (want * (levels[c] - 1) + 127) / 255;
                // Builds (r * 7 + g) * 6 + b one channel at a time, so pure red, level 5, ends as
                // 210.
                index = index * levels[c] + level;
                error[c] = want - level * 255 / (levels[c] - 1);
            }
            image.pixels[static_cast<std::size_t>(y) * image.width + x] = static_cast<std::uint8_t>(index);
            for (int c = 0; c < 3; ++c) {
                // The weights 7, 3, 5 and 1 add up to 16, so the whole error is passed on: to the
                // right, then lower left, below and lower right. An error of -25 gives the right
                // neighbour -175, which changes it by -10.
                current[static_cast<std::size_t>(x + 2) * 3 + c] += error[c] * 7;
                below[static_cast<std::size_t>(x) * 3 + c] += error[c] * 3;
                below[static_cast<std::size_t>(x + 1) * 3 + c] += error[c] * 5;
                below[static_cast<std::size_t>(x + 2) * 3 + c] += error[c];
            }
        }
        // The errors gathered for the next row become the current ones.
        std::swap(current, below);
    }
    return image;
}

} // namespace qvtools
