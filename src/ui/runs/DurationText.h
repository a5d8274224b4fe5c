#pragma once

#include "platform/DateTime.h"

#include <string>

// A duration in days shown as a time of day: the hour without a leading zero, the minutes with
// ("h:nn:ss") or without ("h:n:ss") a leading zero, and two-digit seconds. Whole days are
// dropped, so 25 hours show as 1 hour; the time is rounded to the millisecond first.
std::string DurationText(TDateTime days, bool twoDigitMinutes);
