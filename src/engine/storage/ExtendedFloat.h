#pragma once

#include <array>
#include <cstdint>

namespace qv {

// The x87 80-bit extended format of the stored files: bytes 0-7 the significand with its explicit
// integer bit, bytes 8-9 the sign (bit 15) and the exponent biased by 16383, all little-endian.
using Extended80 = std::array<std::uint8_t, 10>;

// Exact: every double has an extended twin.
Extended80 DoubleToExtended(double value) noexcept;

// Rounds to the nearest double, ties to even, as the x87 store does.
double ExtendedToDouble(const Extended80& bytes) noexcept;

} // namespace qv
