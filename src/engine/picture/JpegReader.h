#pragma once

#include "engine/picture/Bitmap.h"
#include "platform/ByteStreams.h"

#include <cstdint>
#include <span>

namespace qv {

// The denominator (1, 2, 4 or 8) at which a Width by Height JPEG picture is decoded so that both
// decoded sides stay above the minimums.
int ChooseJpegScale(int Width, int Height, int MinWidth, int MinHeight);

// Decodes a JPEG picture held in memory. Width and Height receive the size in its header as soon
// as the header is read; the bitmap holds the picture at the chosen scale (full size unless
// ReducedScale is set and both minimums are above 0). Throws PictureError "JPEG 错误 #n" with
// libjpeg's message number.
Bitmap DecodeJpeg(std::span<const std::uint8_t> Data, int& Width, int& Height, int MinWidth, int MinHeight,
                  bool ReducedScale);

// The same, reading the picture from Source as libjpeg asks for it; the result is the same as
// from the whole content in memory. An error of the source passes unchanged.
Bitmap DecodeJpeg(ByteSource& Source, int& Width, int& Height, int MinWidth, int MinHeight, bool ReducedScale);

// Decodes a JPEG picture at full size with libjpeg's defaults, for showing it: greyscale
// pictures keep their grey levels instead of being quantised. Limits and errors as above.
Bitmap DecodeJpegForDisplay(ByteSource& Source, int& Width, int& Height);

// The memory DecodeJpeg takes at most for Data with these arguments (the bitmap and libjpeg's
// buffers for the whole picture), read from its header before anything is allocated; 0 when it
// refuses the picture before allocating. DecodedWidth and DecodedHeight receive the bitmap's size.
std::uint64_t JpegDecodeMemory(std::span<const std::uint8_t> Data, int MinWidth, int MinHeight, bool ReducedScale,
                               int& DecodedWidth, int& DecodedHeight);

} // namespace qv
