#include "ui/runs/DurationText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

std::string DurationText(TDateTime days, bool twoDigitMinutes)
{
    constexpr double kMsPerDay = 86400000.0;
    if (!std::isfinite(days))
        days = 0;
    const double fraction = std::fabs(days - std::trunc(days));
    // A fraction that rounds up to a whole day is midnight of the next one.
    const auto ms = static_cast<std::int64_t>(std::nearbyint(fraction * kMsPerDay)) % 86400000;
    const auto seconds = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, twoDigitMinutes ? "%d:%02d:%02d" : "%d:%d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}
