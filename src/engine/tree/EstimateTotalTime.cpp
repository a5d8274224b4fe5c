/*
 * Scales the elapsed time linearly: 25 of 100 done in 0.5 days gives 2 days.
 */
#include "engine/tree/EstimateTotalTime.h"

double EstimateTotalTime(std::uint32_t done, std::uint32_t total, double elapsed) noexcept
{
    if (done == 0)
        return 0;
    const long double product = static_cast<long double>(total) * elapsed;
    return static_cast<double>(product / done);
}
