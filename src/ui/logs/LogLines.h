#pragma once

#include "platform/DateTime.h"

#include <string>

// The forms of the log's lines.
namespace qv {

// The date-time in the locale's "c" form: short date, a blank, long time; the time is left out
// at midnight exactly.
std::string FormatDateTimeC(TDateTime value);

// "<date and time><text>": event texts begin with " - ".
std::string EventLine(TDateTime now, const std::string& text);
// "<date and time> ERROR: <message> <path>".
std::string ErrorLine(TDateTime now, const std::string& message, const std::string& path);
// The line of 51 equals signs that frames a search summary.
std::string SummaryRule();

} // namespace qv
