/*
 * Tells whether two file names differ only in a closing run of digits and blanks, ignoring ASCII
 * letter case.
 */
#include "engine/search/NumberedSeries.h"

#include "platform/AsciiText.h"
#include "support/Gfilefun.h"

#include <algorithm>
#include <string>

namespace qv {

namespace {

// Also true for empty text, which is why the caller tests for empty tails itself.
bool DigitsAndBlanks(std::string_view s) noexcept
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
}

} // namespace

bool IsNumberedSeries(std::string_view nameA, std::string_view nameB)
{
    const std::string a = AsciiUpperCase(ExtractFileBaseName(std::string(nameA)));
    const std::string b = AsciiUpperCase(ExtractFileBaseName(std::string(nameB)));
    if (a == b || a.empty() || b.empty())
        return false;
    const std::size_t shorter = std::min(a.size(), b.size());
    // Allows two more digits: IMG_9 and IMG_100 can pass, IMG_9 and IMG_1000 cannot.
    if (std::max(a.size(), b.size()) - shorter > 2)
        return false;
    // 0-based index of the first difference; the rule's 1-based positions 1 and 2 are 0 and 1.
    const std::size_t i = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(shorter), b.begin()).first - a.begin());
    if (i < 2)
        return false;
    const std::string_view tailA = std::string_view(a).substr(i);
    const std::string_view tailB = std::string_view(b).substr(i);
    // A tail is empty when one name begins with the whole other one, so IMG_1 and IMG_12 are no
    // series.
    return !tailA.empty() && !tailB.empty() && DigitsAndBlanks(tailA) && DigitsAndBlanks(tailB);
}

} // namespace qv
