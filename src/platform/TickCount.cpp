/*
 * Turns the steady clock into a 32-bit millisecond count that wall-clock changes don't disturb.
 */
#include "platform/TickCount.h"

#include <chrono>

namespace qv {

std::uint32_t GetTickCount() noexcept
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

} // namespace qv
