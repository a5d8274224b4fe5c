#pragma once

#include <cstddef>
#include <cstdint>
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
