#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <string>

// The four lines shown and logged after a duplicate search: the heading, the numbers of groups
// and of their members, the time taken and the number of markings.
std::string SearchSummaryText(std::int32_t groupCount, std::int32_t dupeCount, TDateTime elapsed,
                              std::int32_t markedCount);
