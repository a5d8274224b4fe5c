#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// A picture signature: 10 x 10 grey cells, one byte each (levels 0 to 3 from the analysis,
// though a stored file may hold any byte value).
inline constexpr std::size_t kSignatureSize = 100;

// The cell distance: |a - b|, where a difference of exactly 3 counts 4.
constexpr int CellDistance(std::uint8_t a, std::uint8_t b) noexcept
{
    const int d = a > b ? a - b : b - a;
    return d == 3 ? 4 : d;
}

// The distance in the stored column order (offset i + 10 j for i, then j), returning the running
// sum as soon as it exceeds the limit. Below or at the limit the result is the full distance.
std::int32_t CompareSignaturesCutOff(const std::uint8_t* a, const std::uint8_t* b, std::int32_t limit) noexcept;

// The full distance of two signatures (no cut-off). Vectorised where the processor allows it;
// always equal to the plain sum of CellDistance over all cells.
std::int32_t SignatureDistance(const std::uint8_t* a, const std::uint8_t* b) noexcept;

// A signature copied into a zero-filled block of this size, for the distance below.
inline constexpr std::size_t kPaddedSignatureSize = 112;

// SignatureDistance of two padded blocks (bytes 100 to 111 zero in both); reads no tail copy.
std::int32_t PaddedSignatureDistance(const std::uint8_t* a, const std::uint8_t* b) noexcept;

} // namespace qv
