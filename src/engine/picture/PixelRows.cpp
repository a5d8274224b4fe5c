/*
 * Keeps a picture of palette indices in blocks of rows and expands it to 24-bit colour on demand.
 * Decoders fill rows through storedRow by storage position, while reading goes through indices,
 * which applies the row order and supplies a blank row for data that never came.
 */
#include "engine/picture/PixelRows.h"

#include <algorithm>

namespace qv {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// A block holds about 1 MiB but at least one row: width 1000 gives 1048 rows. Width 0 counts as 1
// to avoid dividing by zero.
std::size_t RowsPerBlock(int width)
{
    return std::max<std::size_t>(1, kBlockBytes / static_cast<std::size_t>(std::max(width, 1)));
}

} // namespace

IndexedPicture::IndexedPicture(int width, int height, std::vector<Colour> palette)
    : PixelRows(width, height), m_palette(std::move(palette)), m_rowsPerBlock(RowsPerBlock(width))
{
}

// The index must lie within the height. At width 1000, index 1500 is row 452 of block 1.
std::uint8_t* IndexedPicture::storedRow(int index)
{
    const auto rowSize = static_cast<std::size_t>(width());
    const std::size_t block = static_cast<std::size_t>(index) / m_rowsPerBlock;
    if (m_blocks.size() <= block)
        m_blocks.resize(block + 1);
    std::vector<std::uint8_t>& rows = m_blocks[block];
    const std::size_t at = (static_cast<std::size_t>(index) % m_rowsPerBlock) * rowSize;
    if (rows.size() < at + rowSize) {
        // The last block holds only the picture's last rows.
        const std::size_t left = static_cast<std::size_t>(height()) - block * m_rowsPerBlock;
        // A block gets its final size at once, so pointers to its rows stay valid as more rows are
        // added.
        rows.resize(std::min(m_rowsPerBlock, left) * rowSize, 0);
    }
    return rows.data() + at;
}

const std::uint8_t* IndexedPicture::indices(int y)
{
    const auto index = static_cast<std::size_t>(m_order.empty() ? y : m_order[static_cast<std::size_t>(y)]);
    const std::size_t block = index / m_rowsPerBlock;
    const std::size_t at = (index % m_rowsPerBlock) * static_cast<std::size_t>(width());
    // Reading allocates no blocks; a row without storage falls through to the blank one.
    if (block < m_blocks.size() && m_blocks[block].size() >= at + static_cast<std::size_t>(width()))
        return m_blocks[block].data() + at;
    m_blank.resize(static_cast<std::size_t>(width()), 0);
    return m_blank.data();
}

const std::uint8_t* IndexedPicture::row(int y, std::uint8_t* buffer)
{
    const std::uint8_t* in = indices(y);
    std::uint8_t* out = buffer;
    for (int x = 0; x < width(); ++x, out += 3) {
        const Colour c = paletteColour(in[x]);
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
    }
    return buffer;
}

std::uint64_t IndexedPicture::MemoryFor(int width, int height)
{
    const auto w = static_cast<std::uint64_t>(std::max(width, 0));
    const auto h = static_cast<std::uint64_t>(std::max(height, 0));
    // One byte per pixel, the row order, and two spare rows.
    return w * h + h * sizeof(int) + 2 * w;
}

Bitmap ToBitmap(PixelRows& picture)
{
    Bitmap bitmap(picture.width(), picture.height());
    for (int y = 0; y < bitmap.height(); ++y) {
        // The bitmap's own row serves as the buffer, so a picture that fills it needs no copy; one
        // that returns its own memory is copied below.
        const std::uint8_t* row = picture.row(y, bitmap.row(y));
        if (row != bitmap.row(y))
            std::copy_n(row, bitmap.stride(), bitmap.row(y));
    }
    return bitmap;
}

} // namespace qv
