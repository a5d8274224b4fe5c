#include "platform/DateTime.h"

namespace qv {

long DaysSinceEpoch1899(int year, int month, int day) noexcept
{
    // Days from civil (H. Hinnant), shifted so that 1899-12-30 is day 0.
    const long y = month <= 2 ? year - 1 : year;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long mp = (month + 9) % 12;
    const long doy = (153 * mp + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long daysSince1970 = era * 146097 + doe - 719468;
    return daysSince1970 + 25569;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) noexcept
{
    const double days = static_cast<double>(DaysSinceEpoch1899(year, month, day));
    const double time = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
    // Before the epoch the fraction still counts forward from midnight of that day.
    return days >= 0 ? days + time : days - time;
}

TDateTime DateTimeFromUnixLocal(std::time_t t) noexcept
{
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return 0;
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

TDateTime NowDateTime() noexcept
{
    return DateTimeFromUnixLocal(std::time(nullptr));
}

} // namespace qv
