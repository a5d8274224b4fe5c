#pragma once

#include "engine/picture/Bitmap.h"
#include "engine/picture/PixelRows.h"

// A filter maps a distance to a weight; both are single floats, so that the weights and hence
// the stored signatures come out the same on every build.
using TFilterProc = float (*)(float x);

float FilterTriangle(float x);
inline constexpr float TriangleSupport = 1.0f;

// Scales Src to the size of Dst with a separable filter: a horizontal pass into a work bitmap of
// Dst's width and Src's height, then a vertical pass into Dst. Throws std::runtime_error
// "Source bitmap too small" when Src has no pixels.
void ResampleBitmap(qv::Bitmap& Src, qv::Bitmap& Dst, TFilterProc Filter, float Support);

// The same from the part Area of a picture, read row by row from the top: only one source row
// and the work bitmap are held, never a 24-bit copy of the source.
void ResampleRows(qv::PixelRows& Src, const qv::PixelArea& Area, qv::Bitmap& Dst, TFilterProc Filter, float Support);
