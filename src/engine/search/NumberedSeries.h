#pragma once

#include <string_view>

namespace qv {

// True when two file names look like neighbours of a numbered series (IMG_0001, IMG_0002):
// their base names share at least two leading bytes and, from the first difference on, both
// consist only of digits and blanks.
bool IsNumberedSeries(std::string_view nameA, std::string_view nameB);

} // namespace qv
