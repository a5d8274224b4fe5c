#pragma once

#include "engine/picture/Bitmap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

// A picture as the signature reads it: single pixels for the frame search, then its rows one at
// a time in 24-bit form for the resampler. A decoder can so hand over a picture in the form it
// holds anyway (a bitmap file's own bytes, palette indices) instead of a 24-bit copy three times
// the size.
class PixelRows
{
  public:
    PixelRows(int width, int height) : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0) {}
    virtual ~PixelRows() = default;

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Red, green and blue of pixel (x, y), which lies in the picture.
    virtual std::array<std::uint8_t, 3> colour(int x, int y) = 0;
    // Row y in 24-bit form: `buffer` (3 * width bytes) filled, or a pointer into the picture,
    // valid while the picture lives.
    virtual const std::uint8_t* row(int y, std::uint8_t* buffer) = 0;

  protected:
    PixelRows(const PixelRows&) = default;
    PixelRows(PixelRows&&) = default;
    PixelRows& operator=(const PixelRows&) = default;
    PixelRows& operator=(PixelRows&&) = default;

  private:
    int m_width;
    int m_height;
};

// The part of a picture that the signature keeps once a frame is cut off.
struct PixelArea
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A bitmap's own rows.
class BitmapRows final : public PixelRows
{
  public:
    explicit BitmapRows(const Bitmap& bitmap) : PixelRows(bitmap.width(), bitmap.height()), m_bitmap(bitmap) {}
    std::array<std::uint8_t, 3> colour(int x, int y) override
    {
        const std::uint8_t* p = m_bitmap.pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    const std::uint8_t* row(int y, std::uint8_t*) override { return m_bitmap.row(y); }

  private:
    const Bitmap& m_bitmap;
};

// A picture of palette indices, one byte per pixel; an index without a palette entry is black.
// Rows are kept in blocks that are allocated as rows are added, so that a picture whose data
// ends early costs only what its data filled, and growing never copies what is there.
class IndexedPicture final : public PixelRows
{
  public:
    using Colour = std::array<std::uint8_t, 3>;

    IndexedPicture(int width, int height, std::vector<Colour> palette);
    IndexedPicture(IndexedPicture&&) = default;
    IndexedPicture& operator=(IndexedPicture&&) = default;

    // The row stored at `index` (0 for the first added), allocated as needed with every pixel 0.
    std::uint8_t* storedRow(int index);
    // Row y of the picture is the row stored at order[y]; by default each row is stored at its own y.
    void setRowOrder(std::vector<int> order) { m_order = std::move(order); }

    std::array<std::uint8_t, 3> colour(int x, int y) override { return paletteColour(indices(y)[x]); }
    const std::uint8_t* row(int y, std::uint8_t* buffer) override;

    // The memory that a width x height picture takes at most, beside its palette.
    static std::uint64_t MemoryFor(int width, int height);

  private:
    const std::uint8_t* indices(int y);
    Colour paletteColour(std::uint8_t index) const { return index < m_palette.size() ? m_palette[index] : Colour{}; }

    std::vector<Colour> m_palette;
    std::vector<int> m_order;
    std::size_t m_rowsPerBlock = 1;
    std::vector<std::vector<std::uint8_t>> m_blocks;
    std::vector<std::uint8_t> m_blank; // a row never stored reads as index 0
};

// The 24-bit bitmap of a picture, for showing it.
Bitmap ToBitmap(PixelRows& picture);

} // namespace qv
