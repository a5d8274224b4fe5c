#pragma once

#include "engine/picture/Bitmap.h"
#include "engine/picture/GreyPalette.h"
#include "engine/picture/PixelRows.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// 10 by 10 cells of four darkness levels; byte 10 * column + row, 0 lightest, 3 darkest.
using TSignature = std::array<std::uint8_t, 100>;

// Fills Signature and the picture's full Width and Height from a picture file (a drive path).
// Returns false, writing nothing, when the file does not exist; throws for any other failure.
bool MakeSignature(TSignature& Signature, int& Width, int& Height, const std::string& FileName,
                   const qv::LogPalette& Palette);

// The same from the file's content already in memory; FileName still picks the reader.
void MakeSignatureFromBytes(TSignature& Signature, int& Width, int& Height, const std::string& FileName,
                            std::span<const std::uint8_t> Content, const qv::LogPalette& Palette);

// The memory that MakeSignatureFromBytes takes at most besides the content, read from the
// picture's header before anything is allocated; 0 when the picture is refused before that.
std::uint64_t SignatureMemoryFromBytes(const std::string& FileName, std::span<const std::uint8_t> Content);

// Reads a picture file; nullptr when the file does not exist. Large JPEG pictures are decoded at
// 1/2, 1/4 or 1/8 when ReducedScale is set and both minimums are above 0.
std::unique_ptr<qv::Bitmap> LoadImageBitmap(const std::string& FileName, int& Width, int& Height, int MinWidth,
                                            int MinHeight, bool ReducedScale);

// Reads a picture file at full size for showing it (JPEG with libjpeg's defaults); nullptr when
// the file does not exist. Throws PictureError and the file's errors like LoadImageBitmap.
std::unique_ptr<qv::Bitmap> LoadFullSizeBitmap(const std::string& FileName, int& Width, int& Height);

// Cuts a uniform frame off the picture; true when it did.
bool TrimBorder(qv::Bitmap& Bitmap);

// (red + green + blue) div 3 of a pixel.
std::uint8_t GreyOf(const std::uint8_t* Pixel);

void SampleThumbnail(const qv::Bitmap& Thumbnail, TSignature& Signature, const qv::LogPalette& Palette, int& Sum,
                     int& Min, int& Max);

// Replaces Sum by Avg, Min by Lo and Max by Hi.
void ComputeThresholds(int& Sum, int& Min, int& Max);

void QuantizeSignature(int Avg, int Lo, int Hi, TSignature& Signature);

namespace qv {
// The frame that TrimBorder cuts, found without changing the picture: Kept receives the part
// that stays (the whole picture when no frame is cut); true when a frame was found.
bool FrameCut(PixelRows& Picture, PixelArea& Kept);
// The steps after loading: frame cut, reduction to 10 by 10, levels.
void SignatureOfPicture(TSignature& Signature, PixelRows& Picture, const LogPalette& Palette);
} // namespace qv
