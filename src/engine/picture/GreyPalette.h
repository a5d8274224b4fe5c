#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace qv {

struct PaletteEntry
{
    std::uint8_t peRed;
    std::uint8_t peGreen;
    std::uint8_t peBlue;
    std::uint8_t peFlags;
};

inline constexpr std::uint8_t PC_RESERVED = 0x01;

// A logical palette in the layout the signature was defined with.
struct LogPalette
{
    std::uint16_t palVersion = 0x300;
    std::uint16_t palNumEntries = 0;
    std::array<PaletteEntry, 256> palPalEntry{};

    // Index of the entry nearest to the colour (red, green, blue), by squared distance; the
    // first of several equally near entries wins.
    int NearestIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;
};

} // namespace qv

// 256 greys from white (entry 0) to black (entry 255), so the entry nearest to a grey g is
// 255 - g: its darkness. The caller owns the palette.
std::unique_ptr<qv::LogPalette> CreateGreyPalette();

// The one palette of the program, made when the engine starts and never changed.
extern const qv::LogPalette* const GreyPalette;
