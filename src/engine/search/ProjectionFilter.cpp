/*
 * Sorts out signatures that cannot be close to a target by comparing only their row and column
 * sums. SignatureProjection reduces a signature to 20 capped bytes, and the filters run over many
 * such projections and write out the indices that stay within the threshold. One scalar and three
 * x86 kernels follow the same rule and return the same indices; they differ in how many entries
 * they handle at a time. FilterByProjection uses the best kernel the processor supports, while
 * FilterByProjectionWith takes the caller's choice.
 */
#include "engine/search/ProjectionFilter.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_X86 1
#endif

namespace qv {

void SignatureProjection(const std::uint8_t* signature, std::uint8_t* out) noexcept
{
    for (int i = 0; i < 10; ++i) {
        // Summed in a wider type and capped only at the end: ten cells of 30 make 300, which is
        // stored as 255 and not wrapped to 44.
        unsigned row = 0;
        unsigned col = 0;
        for (int j = 0; j < 10; ++j) {
            row += signature[i + 10 * j];
            col += signature[10 * i + j];
        }
        out[i] = static_cast<std::uint8_t>(std::min(row, 255u));
        out[10 + i] = static_cast<std::uint8_t>(std::min(col, 255u));
    }
}

namespace {

using FilterFn = std::size_t (*)(const std::uint8_t*, std::size_t, std::size_t, std::size_t, const std::uint8_t*,
                                 std::uint8_t, std::uint32_t*);

// Appends the set bits of a lane mask as indices, dropping lanes at or past `end`.
inline std::size_t EmitLanes(std::uint64_t bits, std::size_t base, std::size_t end, std::uint32_t* out) noexcept
{
    // The kernels work on whole blocks of 64, so the last one can hold lanes past the end. With
    // base 64 and end 70 the mask keeps the lowest 6 bits. A full block skips this, as shifting a
    // 64-bit value by 64 is undefined.
    if (end - base < 64)
        bits &= (std::uint64_t{1} << (end - base)) - 1;
    std::size_t n = 0;
    while (bits) {
        // Takes the lowest set bit, which the next line clears, so indices come out in increasing
        // order: bits 1010 give base + 1, then base + 3.
        out[n++] = static_cast<std::uint32_t>(base + static_cast<std::size_t>(__builtin_ctzll(bits)));
        bits &= bits - 1;
    }
    return n;
}

// Handles one entry at a time and reads nothing past the end, so it needs neither whole blocks nor
// an aligned begin.
std::size_t FilterScalar(const std::uint8_t* proj, std::size_t stride, std::size_t begin, std::size_t end,
                         const std::uint8_t* target, std::uint8_t threshold, std::uint32_t* out) noexcept
{
    std::size_t n = 0;
    for (std::size_t k = begin; k < end; ++k) {
        unsigned rows = 0;
        unsigned cols = 0;
        for (std::size_t d = 0; d < kProjectionDims; ++d) {
            const int x = proj[d * stride + k];
            const auto gap = static_cast<unsigned>(x > target[d] ? x - target[d] : target[d] - x);
            (d < 10 ? rows : cols) += gap;
        }
        // The cap mirrors the saturating sums of the vector kernels: at threshold 255 every entry
        // passes in all of them.
        if (std::min(std::max(rows, cols), 255u) <= threshold)
            out[n++] = static_cast<std::uint32_t>(k);
    }
    return n;
}

#if defined(QV_X86)
// Takes blocks of 64 entries in four steps of 16. It reads whole blocks even past the end, which
// stays within each dimension only because begin and stride are multiples of 64.
std::size_t FilterSse2(const std::uint8_t* proj, std::size_t stride, std::size_t begin, std::size_t end,
                       const std::uint8_t* target, std::uint8_t threshold, std::uint32_t* out) noexcept
{
    __m128i t[kProjectionDims];
    for (std::size_t d = 0; d < kProjectionDims; ++d)
        t[d] = _mm_set1_epi8(static_cast<char>(target[d]));
    const __m128i thr = _mm_set1_epi8(static_cast<char>(threshold));
    const __m128i zero = _mm_setzero_si128();
    std::size_t n = 0;
    for (std::size_t base = begin; base < end; base += 64) {
        std::uint64_t bits = 0;
        for (std::size_t lane = 0; lane < 64; lane += 16) {
            const std::uint8_t* p = proj + base + lane;
            __m128i rows = zero;
            __m128i cols = zero;
            for (std::size_t d = 0; d < 10; ++d) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + d * stride));
                // Gives the absolute gap of unsigned bytes: one of the two saturating differences
                // is 0, so their OR is the other. For 5 and 9 that is 0 | 4 = 4.
                rows = _mm_adds_epu8(rows, _mm_or_si128(_mm_subs_epu8(x, t[d]), _mm_subs_epu8(t[d], x)));
            }
            // Columns are summed apart from rows, because each sum is a lower bound by itself
            // while their total is not.
            for (std::size_t d = 10; d < kProjectionDims; ++d) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + d * stride));
                cols = _mm_adds_epu8(cols, _mm_or_si128(_mm_subs_epu8(x, t[d]), _mm_subs_epu8(t[d], x)));
            }
            // SSE2 has no unsigned byte comparison, so the threshold is subtracted with saturation
            // and the result is 0 exactly when the sum is within it: 9 against 10 leaves 0, 12
            // leaves 2.
            const __m128i over = _mm_subs_epu8(_mm_max_epu8(rows, cols), thr);
            const auto pass = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(over, zero)));
            // Each step fills its own 16 bits of the block mask; the third one starts at bit 32.
            bits |= std::uint64_t{pass} << lane;
        }
        // Only indices that pass are written, so the output needs room for at most end - begin of
        // them.
        n += EmitLanes(bits, base, end, out + n);
    }
    return n;
}

// The attribute allows AVX2 code in this one function without enabling it for the rest, so it may
// be called only after the processor was checked. The method is that of the SSE2 kernel with two
// steps of 32 entries.
__attribute__((target("avx2"))) std::size_t FilterAvx2(const std::uint8_t* proj, std::size_t stride, std::size_t begin,
                                                       std::size_t end, const std::uint8_t* target,
                                                       std::uint8_t threshold, std::uint32_t* out) noexcept
{
    __m256i t[kProjectionDims];
    for (std::size_t d = 0; d < kProjectionDims; ++d)
        t[d] = _mm256_set1_epi8(static_cast<char>(target[d]));
    const __m256i thr = _mm256_set1_epi8(static_cast<char>(threshold));
    const __m256i zero = _mm256_setzero_si256();
    std::size_t n = 0;
    for (std::size_t base = begin; base < end; base += 64) {
        std::uint64_t bits = 0;
        for (std::size_t lane = 0; lane < 64; lane += 32) {
            const std::uint8_t* p = proj + base + lane;
            __m256i rows = zero;
            __m256i cols = zero;
            for (std::size_t d = 0; d < 10; ++d) {
                const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + d * stride));
                rows = _mm256_adds_epu8(rows, _mm256_or_si256(_mm256_subs_epu8(x, t[d]), _mm256_subs_epu8(t[d], x)));
            }
            for (std::size_t d = 10; d < kProjectionDims; ++d) {
                const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + d * stride));
                cols = _mm256_adds_epu8(cols, _mm256_or_si256(_mm256_subs_epu8(x, t[d]), _mm256_subs_epu8(t[d], x)));
            }
            const __m256i over = _mm256_subs_epu8(_mm256_max_epu8(rows, cols), thr);
            // The mask arrives as a signed int and is negative when lane 31 passes; the cast keeps
            // the sign from spreading into the upper half of the 64 bits.
            const auto pass = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(over, zero)));
            bits |= std::uint64_t{pass} << lane;
        }
        n += EmitLanes(bits, base, end, out + n);
    }
    return n;
}

// One register holds a whole block of 64 entries, so the inner loop over lanes falls away.
__attribute__((target("avx512f,avx512bw"))) std::size_t FilterAvx512(const std::uint8_t* proj, std::size_t stride,
                                                                     std::size_t begin, std::size_t end,
                                                                     const std::uint8_t* target, std::uint8_t threshold,
                                                                     std::uint32_t* out) noexcept
{
    __m512i t[kProjectionDims];
    for (std::size_t d = 0; d < kProjectionDims; ++d)
        t[d] = _mm512_set1_epi8(static_cast<char>(target[d]));
    const __m512i thr = _mm512_set1_epi8(static_cast<char>(threshold));
    std::size_t n = 0;
    for (std::size_t base = begin; base < end; base += 64) {
        const std::uint8_t* p = proj + base;
        __m512i rows = _mm512_setzero_si512();
        __m512i cols = _mm512_setzero_si512();
        for (std::size_t d = 0; d < 10; ++d) {
            const __m512i x = _mm512_loadu_si512(p + d * stride);
            rows = _mm512_adds_epu8(rows, _mm512_or_si512(_mm512_subs_epu8(x, t[d]), _mm512_subs_epu8(t[d], x)));
        }
        for (std::size_t d = 10; d < kProjectionDims; ++d) {
            const __m512i x = _mm512_loadu_si512(p + d * stride);
            cols = _mm512_adds_epu8(cols, _mm512_or_si512(_mm512_subs_epu8(x, t[d]), _mm512_subs_epu8(t[d], x)));
        }
        // AVX-512BW compares unsigned bytes directly and returns the 64-bit mask, with no
        // subtraction needed.
        const std::uint64_t bits = _mm512_cmple_epu8_mask(_mm512_max_epu8(rows, cols), thr);
        n += EmitLanes(bits, base, end, out + n);
    }
    return n;
}
#endif

FilterFn FilterFor(ProjectionIsa isa) noexcept
{
    switch (isa) {
#if defined(QV_X86)
    case ProjectionIsa::Sse2:
        return FilterSse2;
    case ProjectionIsa::Avx2:
        return FilterAvx2;
    case ProjectionIsa::Avx512:
        return FilterAvx512;
#endif
    // Covers Scalar, and without the x86 kernels any other value as well.
    default:
        return FilterScalar;
    }
}

ProjectionIsa BestIsa() noexcept
{
    // Tried from the widest to the narrowest, so the first supported set wins.
    for (ProjectionIsa isa : {ProjectionIsa::Avx512, ProjectionIsa::Avx2, ProjectionIsa::Sse2})
        if (ProjectionIsaSupported(isa))
            return isa;
    return ProjectionIsa::Scalar;
}

} // namespace

bool ProjectionIsaSupported(ProjectionIsa isa) noexcept
{
    switch (isa) {
    case ProjectionIsa::Scalar:
        return true;
#if defined(QV_X86)
    case ProjectionIsa::Sse2:
        return true;
    case ProjectionIsa::Avx2:
        // Needed before the feature query in case this runs ahead of the program's constructors;
        // repeating it does no harm.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    case ProjectionIsa::Avx512:
        __builtin_cpu_init();
        // Both are required: the kernel uses 512-bit registers from the first and byte arithmetic
        // from the second.
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
    default:
        return false;
    }
}

std::size_t FilterByProjection(const std::uint8_t* proj, std::size_t stride, std::size_t begin, std::size_t end,
                               const std::uint8_t* target, std::uint8_t threshold, std::uint32_t* out) noexcept
{
    // Chosen at the first call and then kept; the language makes this initialisation safe when
    // several threads arrive together.
    static const FilterFn filter = FilterFor(BestIsa());
    return filter(proj, stride, begin, end, target, threshold, out);
}

std::size_t FilterByProjectionWith(ProjectionIsa isa, const std::uint8_t* proj, std::size_t stride, std::size_t begin,
                                   std::size_t end, const std::uint8_t* target, std::uint8_t threshold,
                                   std::uint32_t* out) noexcept
{
    // An unsupported choice runs the scalar kernel, which gives the same indices instead of an
    // illegal instruction.
    return FilterFor(ProjectionIsaSupported(isa) ? isa : ProjectionIsa::Scalar)(proj, stride, begin, end, target,
                                                                                threshold, out);
}

} // namespace qv
