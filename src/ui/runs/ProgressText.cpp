/*
 * Turns progress values into what a progress display shows: a count, an elapsed and total time,
 * and the x position where the bar's filled part ends.
 */
#include "ui/runs/ProgressText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

std::string ProgressCountText(std::int32_t pos, std::int32_t max)
{
    return std::to_string(pos) + " / " + std::to_string(max);
}

std::string FormatDuration(TDateTime duration, TimeForm form)
{
    // Time of day of the value, to the millisecond, as a date-time's time part is decoded.
    double fraction = duration - std::floor(duration);
    long long ms = std::llround(fraction * 86400000.0);
    // Rounding can reach a full day: 0.999999999 gives 86399999.91 ms, which rounds to 86400000
    // and shows as 0:00:00.
    if (ms >= 86400000LL)
        ms = 0;
    const long long seconds = ms / 1000;
    const int h = static_cast<int>(seconds / 3600);
    const int n = static_cast<int>(seconds / 60 % 60);
    const int s = static_cast<int>(seconds % 60);
    char text[32];
    std::snprintf(text, sizeof text, form == TimeForm::TwoDigitMinutes ? "%d:%02d:%02d" : "%d:%d:%02d", h, n, s);
    return text;
}

std::string ProgressTimeText(TDateTime elapsed, TDateTime total, TimeForm form)
{
    return FormatDuration(elapsed, form) + " / " + FormatDuration(total, form);
}

int ProgressSplit(int Left, int Right, std::int32_t pos, std::int32_t max) noexcept
{
    // An unknown or empty total draws no progress and avoids the division by zero.
    if (max == 0)
        return Left;
    // The product is formed in 64 bits, since 1000 pixels times 5000000 already exceeds 32.
    const double split = static_cast<double>(static_cast<std::int64_t>(Right - Left) * pos) / max;
    // From 10 to 110 at 1 of 3, 33.33 is cut to 33, giving 43. Right must not be less than Left,
    // or the clamp's bounds are reversed.
    const double held = std::clamp(std::trunc(split), 0.0, static_cast<double>(Right - Left));
    return Left + static_cast<int>(held);
}

} // namespace qv
