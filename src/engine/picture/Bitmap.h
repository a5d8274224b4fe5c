#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv {

// A picture in 24-bit form: three 8-bit channels per pixel, rows from the top, no row padding.
// Every reader delivers this form, so palette pictures arrive already expanded to their colours.
class Bitmap
{
  public:
    Bitmap() = default;
    Bitmap(int width, int height) { resize(width, height); }

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_width < 1 || m_height < 1; }
    std::size_t stride() const { return static_cast<std::size_t>(m_width) * 3; }

    // Gives the bitmap a new size; the content is not kept.
    void resize(int width, int height)
    {
        m_width = width > 0 ? width : 0;
        m_height = height > 0 ? height : 0;
        m_pixels.assign(stride() * static_cast<std::size_t>(m_height), 0);
    }

    std::uint8_t* row(int y) { return m_pixels.data() + stride() * static_cast<std::size_t>(y); }
    const std::uint8_t* row(int y) const { return m_pixels.data() + stride() * static_cast<std::size_t>(y); }
    std::uint8_t* pixel(int x, int y) { return row(y) + static_cast<std::size_t>(x) * 3; }
    const std::uint8_t* pixel(int x, int y) const { return row(y) + static_cast<std::size_t>(x) * 3; }

    // Keeps only the width x height pixels from (left, top), in the memory it already holds, so
    // that cutting a large picture never needs room for a second one.
    void crop(int left, int top, int width, int height)
    {
        const std::size_t from = stride();
        m_width = width > 0 ? width : 0;
        m_height = height > 0 ? height : 0;
        const std::size_t to = stride();
        // Each row moves to an address at or below where it was, so rows are moved top down.
        for (int y = 0; y < m_height; ++y)
            std::memmove(
                m_pixels.data() + to * static_cast<std::size_t>(y),
                m_pixels.data() + from * static_cast<std::size_t>(top + y) + static_cast<std::size_t>(left) * 3, to);
        m_pixels.resize(to * static_cast<std::size_t>(m_height));
    }

    void setPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        std::uint8_t* p = pixel(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }

  private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
};

// Pictures larger than this are refused before anything is allocated for them.
inline constexpr std::uint64_t kMaxBitmapPixels = std::uint64_t{1} << 28;

} // namespace qv
