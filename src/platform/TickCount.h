#pragma once

#include <cstdint>

namespace qv {

// Milliseconds of a monotonic clock, wrapping at 2^32 like the Windows tick count.
std::uint32_t GetTickCount() noexcept;

// Milliseconds from an earlier tick to a later one, correct across one wrap.
constexpr std::uint32_t TicksBetween(std::uint32_t earlier, std::uint32_t later) noexcept
{
    return later - earlier;
}

} // namespace qv
