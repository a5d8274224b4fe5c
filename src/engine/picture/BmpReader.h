#pragma once

#include "engine/picture/Bitmap.h"

#include <cstdint>
#include <span>

namespace qv {

class InputFile;

// Decodes a Windows bitmap file held in memory: core, info, V4 and V5 headers; 1, 4, 8, 16, 24
// and 32 bits per pixel; uncompressed, RLE4, RLE8 and bit fields. Every read is checked against
// the data. Width and Height receive the bitmap's size. Throws PictureError for anything else.
Bitmap DecodeBmp(std::span<const std::uint8_t> Data, int& Width, int& Height);

// The same, reading from the file only the headers, the palette and the pixel data, as they are
// needed, never the whole file at once.
Bitmap DecodeBmp(InputFile& File, int& Width, int& Height);

// The memory DecodeBmp takes for Data at most, read from its headers before anything is
// allocated; 0 when it refuses the picture before allocating.
std::uint64_t BmpDecodeMemory(std::span<const std::uint8_t> Data);

} // namespace qv
