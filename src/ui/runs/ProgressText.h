#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <string>

// The texts and arithmetic of the status bar's progress panels.
namespace qv {

// "<pos> / <max>".
std::string ProgressCountText(std::int32_t pos, std::int32_t max);

enum class TimeForm {
    TwoDigitMinutes, // h:nn:ss (analysis)
    OneDigitMinutes, // h:n:ss (search)
};

// A duration (days) as a time of day: only the part below one day shows.
std::string FormatDuration(TDateTime duration, TimeForm form);

// "<elapsed> / <estimated total>".
std::string ProgressTimeText(TDateTime elapsed, TDateTime total, TimeForm form);

// The x where the filled part of the bar ends: Left + (Right - Left) x pos / max, computed in 64
// bits and held within the panel; Left when max is 0.
int ProgressSplit(int Left, int Right, std::int32_t pos, std::int32_t max) noexcept;

} // namespace qv
