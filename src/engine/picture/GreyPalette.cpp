/*
 * Builds the 256-entry grey palette, keeps one shared instance for the program and finds the entry
 * nearest to a colour by linear search.
 */
#include "engine/picture/GreyPalette.h"

int qv::LogPalette::NearestIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const
{
    int best = 0;
    // Negative means no entry has been looked at yet; an empty palette therefore yields index 0.
    long bestDistance = -1;
    for (int i = 0; i < palNumEntries && i < static_cast<int>(palPalEntry.size()); ++i) {
        const PaletteEntry& e = palPalEntry[static_cast<std::size_t>(i)];
        const long dr = long{e.peRed} - red;
        const long dg = long{e.peGreen} - green;
        const long db = long{e.peBlue} - blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

std::unique_ptr<qv::LogPalette> CreateGreyPalette()
{
    auto palette = std::make_unique<qv::LogPalette>();
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        // Grey 200 sits at entry 55, since 255 - 55 = 200.
        const auto level = static_cast<std::uint8_t>(255 - i);
        palette->palPalEntry[static_cast<std::size_t>(i)] = {level, level, level, qv::PC_RESERVED};
    }
    return palette;
}

namespace {
// Must stay above GreyPalette: objects in one source file are initialised in order of definition,
// and that pointer is taken from this one.
const std::unique_ptr<qv::LogPalette> g_greyPalette = CreateGreyPalette();
}

const qv::LogPalette* const GreyPalette = g_greyPalette.get();
