/*
 * Computes the distance between two picture signatures in two ways: a scalar walk that stops once
 * a limit is passed, and full sums that take 16 cells at a time under SSE2 and fall back to a
 * plain loop elsewhere. DistanceChunk repeats the rule of CellDistance in vector form, so the two
 * must change together or the results will differ between the paths.
 */
#include "engine/search/SignatureDistance.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>

namespace qv {

std::int32_t CompareSignaturesCutOff(const std::uint8_t* a, const std::uint8_t* b, std::int32_t limit) noexcept
{
    std::int32_t sum = 0;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            // Steps ten bytes at a time: offsets 0, 10, up to 90, then 1, 11 and so on. The order
            // does not alter a full sum, but it decides which partial sum an early return gives.
            const int k = i + 10 * j;
            sum += CellDistance(a[k], b[k]);
            if (sum > limit)
                return sum;
        }
    }
    return sum;
}

#if defined(__SSE2__)
namespace {

// Sum of the cell distances of 16 byte pairs, as two 64-bit halves.
inline __m128i DistanceChunk(__m128i a, __m128i b) noexcept
{
    // Larger minus smaller gives the absolute difference of unsigned bytes without wrapping: 1 and
    // 4 give 3, which the mask below then raises to 4.
    const __m128i d = _mm_sub_epi8(_mm_max_epu8(a, b), _mm_min_epu8(a, b));
    // A difference of 3 counts one more: subtracting the all-ones mask adds 1 there.
    const __m128i three = _mm_cmpeq_epi8(d, _mm_set1_epi8(3));
    return _mm_sad_epu8(_mm_sub_epi8(d, three), _mm_setzero_si128());
}

} // namespace

std::int32_t SignatureDistance(const std::uint8_t* a, const std::uint8_t* b) noexcept
{
    // Six full chunks cover 96 bytes; the last four are copied into a zeroed chunk so that
    // nothing past the signature is read.
    __m128i acc = _mm_setzero_si128();
    for (std::size_t off = 0; off < 96; off += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + off));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + off));
        acc = _mm_add_epi64(acc, DistanceChunk(va, vb));
    }
    alignas(16) std::uint8_t ta[16] = {};
    alignas(16) std::uint8_t tb[16] = {};
    std::memcpy(ta, a + 96, 4);
    std::memcpy(tb, b + 96, 4);
    acc = _mm_add_epi64(acc, DistanceChunk(_mm_load_si128(reinterpret_cast<const __m128i*>(ta)),
                                           _mm_load_si128(reinterpret_cast<const __m128i*>(tb))));
    // The low 32 bits of each half are enough: 100 cells of at most 255 add up to 25,500.
    return _mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(acc, acc));
}
std::int32_t PaddedSignatureDistance(const std::uint8_t* a, const std::uint8_t* b) noexcept
{
    __m128i acc = _mm_setzero_si128();
    // 112 bytes are seven whole chunks, and zero padding on both sides adds 0.
    for (std::size_t off = 0; off < kPaddedSignatureSize; off += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + off));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + off));
        acc = _mm_add_epi64(acc, DistanceChunk(va, vb));
    }
    return _mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(acc, acc));
}
#else
std::int32_t PaddedSignatureDistance(const std::uint8_t* a, const std::uint8_t* b) noexcept
{
    // Reads the first 100 bytes only; the zero padding would add nothing.
    return SignatureDistance(a, b);
}

std::int32_t SignatureDistance(const std::uint8_t* a, const std::uint8_t* b) noexcept
{
    std::int32_t sum = 0;
    for (std::size_t k = 0; k < kSignatureSize; ++k)
        sum += CellDistance(a[k], b[k]);
    return sum;
}
#endif

} // namespace qv
