#pragma once

#include "engine/picture/Bitmap.h"
#include "platform/ByteStreams.h"

namespace qv {

// Decodes the first image of a GIF file at its own size, each pixel in the colour of its colour
// table entry (the image's own table, else the file's). Reads no further than that image.
// Width and Height receive the first image's size. Throws PictureError with giflib's message.
// An error of the source passes unchanged.
Bitmap DecodeGif(ByteSource& Source, int& Width, int& Height);

} // namespace qv
