#include "engine/storage/ExtendedFloat.h"

#include <bit>

namespace qv {

namespace {

constexpr int kDoubleBias = 1023;
constexpr int kExtendedBias = 16383;

} // namespace

Extended80 DoubleToExtended(double value) noexcept
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);

    std::uint64_t significand = 0;
    int biased = 0;
    if (exponent == 0x7FF) { // infinity or NaN
        significand = (std::uint64_t{1} << 63) | (fraction << 11);
        biased = 0x7FFF;
    } else if (exponent != 0) {
        significand = (std::uint64_t{1} << 63) | (fraction << 11);
        biased = exponent - kDoubleBias + kExtendedBias;
    } else if (fraction != 0) { // subnormal double: normal in the wider exponent range
        const int shift = std::countl_zero(fraction);
        significand = fraction << shift;
        biased = 1 - kDoubleBias + kExtendedBias - (shift - 11);
    }

    Extended80 out{};
    for (int i = 0; i < 8; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(significand >> (8 * i));
    const unsigned top = (negative ? 0x8000u : 0u) | static_cast<unsigned>(biased);
    out[8] = static_cast<std::uint8_t>(top);
    out[9] = static_cast<std::uint8_t>(top >> 8);
    return out;
}

double ExtendedToDouble(const Extended80& bytes) noexcept
{
    std::uint64_t significand = 0;
    for (int i = 7; i >= 0; --i)
        significand = (significand << 8) | bytes[static_cast<std::size_t>(i)];
    const unsigned top = bytes[8] | (static_cast<unsigned>(bytes[9]) << 8);
    const std::uint64_t sign = static_cast<std::uint64_t>(top >> 15) << 63;
    const int biased = static_cast<int>(top & 0x7FFF);

    if (biased == 0x7FFF) {
        const std::uint64_t fraction = (significand << 1) >> 12; // below the integer bit
        if ((significand << 1) == 0)
            return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52));
        // NaN: keep its payload bits that fit, and keep it a NaN.
        return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52) | (std::uint64_t{1} << 51) | fraction);
    }
    if (significand == 0)
        return std::bit_cast<double>(sign);

    // value = significand * 2^(e - 63), with e the unbiased exponent of the top bit once normalised.
    int e = (biased == 0 ? 1 : biased) - kExtendedBias;
    const int lead = std::countl_zero(significand);
    significand <<= lead;
    e -= lead;

    if (e > kDoubleBias)
        return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52));

    // Bits to drop below the double's 53-bit (or fewer, when subnormal) significand.
    int drop = 11;
    if (e < 1 - kDoubleBias)
        drop += (1 - kDoubleBias) - e;
    std::uint64_t kept;
    bool roundUp;
    if (drop >= 64) {
        kept = 0;
        // Only a value above half the smallest subnormal rounds up to it.
        roundUp = drop == 64 && significand > (std::uint64_t{1} << 63);
    } else {
        kept = significand >> drop;
        const std::uint64_t rest = significand & ((std::uint64_t{1} << drop) - 1);
        const std::uint64_t half = std::uint64_t{1} << (drop - 1);
        roundUp = rest > half || (rest == half && (kept & 1) != 0);
    }
    if (roundUp)
        ++kept;

    if (e < 1 - kDoubleBias) // subnormal result; a carry into bit 52 makes it the smallest normal
        return std::bit_cast<double>(sign | kept);
    if (kept >> 53) { // rounding carried out of the significand
        kept >>= 1;
        ++e;
        if (e > kDoubleBias)
            return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52));
    }
    const auto exponentBits = static_cast<std::uint64_t>(e + kDoubleBias);
    return std::bit_cast<double>(sign | (exponentBits << 52) | (kept & ((std::uint64_t{1} << 52) - 1)));
}

} // namespace qv
