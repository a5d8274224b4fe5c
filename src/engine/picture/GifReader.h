#pragma once

#include "engine/picture/Bitmap.h"
#include "engine/picture/PixelRows.h"
#include "platform/ByteStreams.h"

#include <cstdint>

namespace qv {

// Decodes the first image of a GIF file at its own size, each pixel in the colour of its colour
// table entry (the image's own table, else the file's). Reads no further than that image.
// Width and Height receive the first image's size. Throws PictureError with giflib's message.
// An error of the source passes unchanged.
Bitmap DecodeGif(ByteSource& Source, int& Width, int& Height);
// The same image as its palette indices and colour table, a third of the bitmap's size.
IndexedPicture DecodeGifIndexed(ByteSource& Source, int& Width, int& Height);

// The memory DecodeGifIndexed takes at most for the picture in Source, read from its headers before
// anything is allocated; 0 when it refuses the picture before allocating. Width and Height
// receive the first image's size.
std::uint64_t GifDecodeMemory(ByteSource& Source, int& Width, int& Height);

} // namespace qv
