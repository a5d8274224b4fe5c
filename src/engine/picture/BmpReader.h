#pragma once

#include "engine/picture/Bitmap.h"
#include "engine/picture/PixelRows.h"

#include <cstdint>
#include <memory>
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

// The same picture without a 24-bit copy: uncompressed rows are converted from the file's own
// bytes as they are read (Data, or File, must stay open while the picture is used), run-length
// data is expanded to palette indices.
std::unique_ptr<PixelRows> OpenBmp(std::span<const std::uint8_t> Data, int& Width, int& Height);
std::unique_ptr<PixelRows> OpenBmp(InputFile& File, int& Width, int& Height);

// The memory OpenBmp takes for Data at most, read from its headers before anything is
// allocated; 0 when it refuses the picture before allocating or needs next to nothing.
// Width and Height receive the bitmap's size.
std::uint64_t BmpDecodeMemory(std::span<const std::uint8_t> Data, int& Width, int& Height);

} // namespace qv
