#pragma once

#include <cstddef>
#include <cstdint>

// A cheap lower bound of the signature distance. Every cell distance is at least |a - b|, so the
// distance is at least the L1 distance of the cells, which in turn is at least the L1 distance of
// the ten row sums and of the ten column sums. Sums are kept as bytes saturated at 255; since
// saturation never widens a gap, the bound stays a lower bound for any byte values.
namespace qv {

inline constexpr std::size_t kProjectionDims = 20;

// The ten sums over offsets i + 10 j for fixed i, then the ten for fixed j, each capped at 255.
void SignatureProjection(const std::uint8_t* signature, std::uint8_t* out) noexcept;

// Projections of many signatures stored dimension by dimension: dimension d of entry k at
// proj[d * stride + k]. The stride is a multiple of kProjectionBlock.
inline constexpr std::size_t kProjectionBlock = 64;

// Writes to `out` (in increasing order) every index k in [begin, end) for which both capped
// sums of the row gaps and of the column gaps are at most `threshold`; returns how many.
// `begin` must be a multiple of kProjectionBlock and `end` at most the stride.
std::size_t FilterByProjection(const std::uint8_t* proj, std::size_t stride, std::size_t begin, std::size_t end,
                               const std::uint8_t* target, std::uint8_t threshold, std::uint32_t* out) noexcept;

// The same with a chosen instruction set, so that each kernel can be checked against the others.
enum class ProjectionIsa { Scalar, Sse2, Avx2, Avx512 };
bool ProjectionIsaSupported(ProjectionIsa isa) noexcept;
std::size_t FilterByProjectionWith(ProjectionIsa isa, const std::uint8_t* proj, std::size_t stride, std::size_t begin,
                                   std::size_t end, const std::uint8_t* target, std::uint8_t threshold,
                                   std::uint32_t* out) noexcept;

} // namespace qv
