#pragma once

#include <ctime>

// The date-time of the stored files and the engine: a double whose integer part counts days
// since 30 December 1899 and whose fraction is the time of day.
using TDateTime = double;

namespace qv {

// Days from 30 December 1899 to the given civil date (proleptic Gregorian).
long DaysSinceEpoch1899(int year, int month, int day) noexcept;

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0) noexcept;

// Host time in seconds since 1970 -> date-time in local time.
TDateTime DateTimeFromUnixLocal(std::time_t t) noexcept;

// The current local date-time.
TDateTime NowDateTime() noexcept;

} // namespace qv
