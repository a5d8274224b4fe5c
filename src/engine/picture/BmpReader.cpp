#include "engine/picture/BmpReader.h"

#include "engine/picture/PictureError.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

constexpr std::size_t kFileHeaderSize = 14;

[[noreturn]] void Invalid()
{
    throw qv::PictureError("Bitmap image is not valid");
}

using Colour = qv::IndexedPicture::Colour;

// The file's bytes: all of them in memory, or read from the file through a window as they are
// asked for, so that a large file is never held whole.
class Cursor
{
  public:
    explicit Cursor(std::span<const std::uint8_t> data) : m_data(data), m_size(data.size()) {}
    explicit Cursor(qv::InputFile& file)
        : m_file(&file), m_size(static_cast<std::uint64_t>(std::max<std::int64_t>(file.Size(), 0)))
    {
    }

    bool has(std::uint64_t offset, std::uint64_t size) const { return offset <= m_size && size <= m_size - offset; }
    // size bytes at offset, valid until the next call.
    const std::uint8_t* at(std::uint64_t offset, std::size_t size)
    {
        if (!has(offset, size))
            Invalid();
        if (m_file == nullptr)
            return m_data.data() + offset;
        if (offset < m_start || offset - m_start > m_window.size() || size > m_window.size() - (offset - m_start))
            fill(offset, size);
        return m_window.data() + (offset - m_start);
    }
    std::uint8_t u8(std::uint64_t offset) { return *at(offset, 1); }
    std::uint16_t u16(std::uint64_t offset)
    {
        const std::uint8_t* p = at(offset, 2);
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t u32(std::uint64_t offset)
    {
        const std::uint8_t* p = at(offset, 4);
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int32_t i32(std::uint64_t offset) { return static_cast<std::int32_t>(u32(offset)); }
    std::uint64_t size() const { return m_size; }

  private:
    static constexpr std::size_t kWindow = 65536;

    void fill(std::uint64_t offset, std::size_t size)
    {
        // A bottom-up bitmap's rows are read from the end of the file backwards: a window below the
        // last one ends where the asked bytes end.
        if (offset < m_start && size < kWindow)
            offset = offset + size > kWindow ? offset + size - kWindow : 0;
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(size, kWindow), m_size - offset));
        m_window.resize(length);
        m_file->Seek(static_cast<std::int64_t>(offset));
        for (std::size_t done = 0; done < length;) {
            const std::size_t n = m_file->Read(m_window.data() + done, length - done);
            if (n == 0)
                Invalid(); // the file shrank since it was opened
            done += n;
        }
        m_start = offset;
    }

    std::span<const std::uint8_t> m_data;
    qv::InputFile* m_file = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_start = 0;
    std::vector<std::uint8_t> m_window;
};

// One channel of a bit-field pixel, widened to 8 bits by repeating its bits.
class Channel
{
  public:
    explicit Channel(std::uint32_t mask)
    {
        if (mask == 0)
            return;
        m_shift = std::countr_zero(mask);
        const std::uint32_t shifted = mask >> m_shift;
        if ((shifted & (shifted + 1)) != 0)
            Invalid(); // the bits of a channel must be contiguous
        m_bits = std::popcount(shifted);
        m_mask = shifted;
    }
    std::uint8_t operator()(std::uint32_t pixel) const
    {
        if (m_bits == 0)
            return 0;
        const std::uint32_t v = (pixel >> m_shift) & m_mask;
        if (m_bits >= 8)
            return static_cast<std::uint8_t>(v >> (m_bits - 8));
        std::uint32_t out = 0;
        for (int filled = 0; filled < 8; filled += m_bits) {
            const int shift = 8 - m_bits - filled;
            out |= shift >= 0 ? v << shift : v >> -shift;
        }
        return static_cast<std::uint8_t>(out);
    }

  private:
    int m_shift = 0;
    int m_bits = 0;
    std::uint32_t m_mask = 0;
};

struct Header
{
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t imageSize = 0;
    std::uint32_t coloursUsed = 0;
    std::array<std::uint32_t, 3> masks{};
    std::size_t paletteOffset = 0;
    std::size_t paletteEntrySize = 4;
};

Header ReadHeader(Cursor& in)
{
    Header h;
    h.size = in.u32(kFileHeaderSize);
    const std::size_t at = kFileHeaderSize + 4;
    if (h.size == 12) {
        h.width = in.u16(at);
        h.height = in.u16(at + 2);
        h.bits = in.u16(at + 6);
        h.paletteEntrySize = 3;
    } else if (h.size == 40 || h.size == 52 || h.size == 56 || h.size == 108 || h.size == 124) {
        h.width = in.i32(at);
        const std::int64_t height = in.i32(at + 4);
        h.topDown = height < 0;
        h.height = std::llabs(height);
        h.bits = in.u16(at + 10);
        h.compression = in.u32(at + 12);
        h.imageSize = in.u32(at + 16);
        h.coloursUsed = in.u32(at + 28);
    } else {
        Invalid();
    }
    h.paletteOffset = kFileHeaderSize + h.size;

    if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
        if (h.bits != 16 && h.bits != 32)
            Invalid();
        // Masks follow a plain info header, and are part of the larger ones.
        const std::size_t maskAt = kFileHeaderSize + 40;
        for (std::size_t i = 0; i < 3; ++i)
            h.masks[i] = in.u32(maskAt + 4 * i);
        if (h.size == 40)
            h.paletteOffset += h.compression == kBiAlphaBitfields ? 16 : 12;
    } else if (h.compression == kBiRgb) {
        if (h.bits == 16)
            h.masks = {0x7C00, 0x03E0, 0x001F};
        else if (h.bits == 32)
            h.masks = {0xFF0000, 0xFF00, 0xFF};
        else if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24)
            Invalid();
    } else if (h.compression == kBiRle8) {
        if (h.bits != 8 || h.topDown)
            Invalid();
    } else if (h.compression == kBiRle4) {
        if (h.bits != 4 || h.topDown)
            Invalid();
    } else {
        Invalid();
    }
    if (h.width < 0)
        Invalid();
    return h;
}

bool IsRunLength(const Header& h)
{
    return h.compression == kBiRle8 || h.compression == kBiRle4;
}

std::vector<Colour> ReadPalette(Cursor& in, const Header& h)
{
    if (h.bits > 8)
        return {};
    std::size_t count = std::size_t{1} << h.bits;
    if (h.coloursUsed != 0 && h.coloursUsed < count)
        count = h.coloursUsed;
    const std::uint8_t* entries = in.at(h.paletteOffset, count * h.paletteEntrySize);
    std::vector<Colour> palette(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = entries + i * h.paletteEntrySize;
        palette[i] = {e[2], e[1], e[0]};
    }
    return palette;
}

Colour PaletteColour(const std::vector<Colour>& palette, unsigned index)
{
    return index < palette.size() ? palette[index] : Colour{};
}

// The rows of an uncompressed bitmap, converted from the file's bytes as they are asked for.
class StoredRows final : public qv::PixelRows
{
  public:
    StoredRows(const Cursor& in, std::uint64_t offset, const Header& h, std::vector<Colour> palette)
        : PixelRows(static_cast<int>(h.width), static_cast<int>(h.height)), m_in(in), m_offset(offset), m_header(h),
          m_palette(std::move(palette)), m_red(h.masks[0]), m_green(h.masks[1]), m_blue(h.masks[2]),
          m_stride(((static_cast<std::uint64_t>(h.width) * static_cast<unsigned>(h.bits) + 31) / 32) * 4)
    {
    }

    std::array<std::uint8_t, 3> colour(int x, int y) override { return At(stored(y), x); }
    const std::uint8_t* row(int y, std::uint8_t* buffer) override
    {
        const std::uint8_t* p = stored(y);
        std::uint8_t* out = buffer;
        for (int x = 0; x < width(); ++x, out += 3) {
            const Colour c = At(p, x);
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
        }
        return buffer;
    }

  private:
    const std::uint8_t* stored(int y)
    {
        const auto row = static_cast<std::uint64_t>(m_header.topDown ? y : height() - 1 - y);
        return m_in.at(m_offset + m_stride * row, static_cast<std::size_t>(m_stride));
    }

    Colour At(const std::uint8_t* p, int x) const
    {
        switch (m_header.bits) {
        case 1:
            return PaletteColour(m_palette, (p[x >> 3] >> (7 - (x & 7))) & 1u);
        case 4:
            return PaletteColour(m_palette, (p[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu);
        case 8:
            return PaletteColour(m_palette, p[x]);
        case 16: {
            const std::uint32_t v = p[2 * x] | (static_cast<std::uint32_t>(p[2 * x + 1]) << 8);
            return {m_red(v), m_green(v), m_blue(v)};
        }
        case 24:
            return {p[3 * x + 2], p[3 * x + 1], p[3 * x]};
        default: {
            const std::uint8_t* q = p + 4 * static_cast<std::size_t>(x);
            const std::uint32_t v = q[0] | (static_cast<std::uint32_t>(q[1]) << 8) |
                                    (static_cast<std::uint32_t>(q[2]) << 16) | (static_cast<std::uint32_t>(q[3]) << 24);
            return {m_red(v), m_green(v), m_blue(v)};
        }
        }
    }

    Cursor m_in;
    std::uint64_t m_offset;
    Header m_header;
    std::vector<Colour> m_palette;
    Channel m_red;
    Channel m_green;
    Channel m_blue;
    std::uint64_t m_stride;
};

// Run-length data, bottom row first. Pixels that the data skips keep palette entry 0; runs and
// moves past the picture's edge are clipped, and data that ends early leaves the rest unset.
void ReadRunLength(Cursor& in, std::uint64_t offset, const Header& h, qv::IndexedPicture& picture)
{
    const int width = picture.width();
    const int height = picture.height();
    for (int y = 0; y < height; ++y)
        picture.storedRow(y);

    const bool four = h.compression == kBiRle4;
    std::uint64_t end = in.size();
    if (h.imageSize != 0 && in.has(offset, h.imageSize))
        end = offset + h.imageSize;
    std::uint64_t pos = offset;
    long x = 0;
    long row = 0; // counted from the bottom
    auto put = [&](unsigned index) {
        if (x < width && row < height)
            picture.storedRow(static_cast<int>(height - 1 - row))[x] = static_cast<std::uint8_t>(index);
        ++x;
    };
    while (pos + 2 <= end && row < height) {
        const unsigned count = in.u8(pos);
        const unsigned value = in.u8(pos + 1);
        pos += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                put(four ? ((i & 1) ? value & 0xFu : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++row;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // move
            if (pos + 2 > end)
                break;
            x += in.u8(pos);
            row += in.u8(pos + 1);
            pos += 2;
        } else { // literal pixels, padded to a 16-bit boundary
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (pos + bytes > end)
                break;
            for (unsigned i = 0; i < value; ++i) {
                const std::uint8_t b = in.u8(pos + (four ? i / 2 : i));
                put(four ? ((i & 1) ? b & 0xFu : b >> 4) : b);
            }
            pos += bytes + (bytes & 1);
        }
    }
}

// Run-length data moves up at most 255 rows per 4 bytes (a move), so a picture taller than its
// data can reach is refused before its bitmap is allocated. Nor can the data set more than 255
// pixels per 2 bytes (a run), so a larger picture is mostly left unset by its data, whatever its
// shape. Small pictures pass all the same, since data that ends early leaves their rest unset at
// little cost.
constexpr std::uint64_t kRowsPerDataByte = 64;
constexpr std::uint64_t kPixelsPerDataByte = 128;
constexpr std::uint64_t kUncheckedPixels = std::uint64_t{1} << 20;

bool RunLengthCanReach(const Cursor& in, std::uint64_t offset, const Header& h)
{
    std::uint64_t bytes = in.size() - offset;
    if (h.imageSize != 0 && in.has(offset, h.imageSize))
        bytes = h.imageSize;
    const std::uint64_t pixels = static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height);
    return pixels <= kUncheckedPixels || (static_cast<std::uint64_t>(h.height) <= 1 + bytes * kRowsPerDataByte &&
                                          pixels <= bytes * kPixelsPerDataByte);
}

// What the headers say, once every check that comes before the bitmap is allocated has passed.
struct Plan
{
    Header header;
    std::vector<Colour> palette;
    std::uint64_t offset = 0; // of the pixel data
};

Plan ReadPlan(Cursor& in, int& Width, int& Height)
{
    if (!in.has(0, kFileHeaderSize) || in.u8(0) != 'B' || in.u8(1) != 'M')
        Invalid();
    Plan plan;
    plan.header = ReadHeader(in);
    const Header& h = plan.header;
    if (h.width > 0x7FFFFFFF || h.height > 0x7FFFFFFF)
        Invalid();
    Width = static_cast<int>(h.width);
    Height = static_cast<int>(h.height);
    if (static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height) > qv::kMaxBitmapPixels)
        Invalid();

    plan.palette = ReadPalette(in, h);
    const std::uint32_t pixelOffset = in.u32(10);
    plan.offset = pixelOffset;
    if (plan.offset == 0)
        plan.offset = h.paletteOffset + plan.palette.size() * h.paletteEntrySize;
    if (!in.has(plan.offset, 0))
        Invalid();

    // The pixel data the header declares must lie in the file before anything is read for it.
    if (IsRunLength(h) && !RunLengthCanReach(in, plan.offset, h))
        Invalid();
    if (!IsRunLength(h)) {
        const std::uint64_t stride =
            ((static_cast<std::uint64_t>(Width) * static_cast<unsigned>(h.bits) + 31) / 32) * 4;
        if (stride * static_cast<std::uint64_t>(Height) > in.size() - plan.offset)
            Invalid();
    }
    return plan;
}

std::unique_ptr<qv::PixelRows> Open(const Cursor& cursor, int& Width, int& Height)
{
    Cursor in = cursor;
    Plan plan = ReadPlan(in, Width, Height);
    if (!IsRunLength(plan.header) || Width < 1 || Height < 1)
        return std::make_unique<StoredRows>(in, plan.offset, plan.header, std::move(plan.palette));
    auto picture = std::make_unique<qv::IndexedPicture>(Width, Height, std::move(plan.palette));
    ReadRunLength(in, plan.offset, plan.header, *picture);
    return picture;
}

} // namespace

std::unique_ptr<qv::PixelRows> qv::OpenBmp(std::span<const std::uint8_t> Data, int& Width, int& Height)
{
    return Open(Cursor(Data), Width, Height);
}

std::unique_ptr<qv::PixelRows> qv::OpenBmp(InputFile& File, int& Width, int& Height)
{
    return Open(Cursor(File), Width, Height);
}

qv::Bitmap qv::DecodeBmp(std::span<const std::uint8_t> Data, int& Width, int& Height)
{
    return ToBitmap(*OpenBmp(Data, Width, Height));
}

qv::Bitmap qv::DecodeBmp(InputFile& File, int& Width, int& Height)
{
    return ToBitmap(*OpenBmp(File, Width, Height));
}

std::uint64_t qv::BmpDecodeMemory(std::span<const std::uint8_t> Data, int& Width, int& Height)
{
    Cursor in(Data);
    int width = 0;
    int height = 0;
    bool runLength = false;
    try {
        runLength = IsRunLength(ReadPlan(in, width, height).header);
        Width = width;
        Height = height;
    } catch (const PictureError&) {
        return 0;
    }
    // Uncompressed rows are read from the data itself; run-length data is expanded to indices.
    return runLength ? IndexedPicture::MemoryFor(width, height) : 0;
}
