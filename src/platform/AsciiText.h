#pragma once

#include <string>
#include <string_view>

// Names and paths are byte strings compared with folding of the ASCII letters only:
// no locale, and no byte of a multi-byte character is ever folded.
namespace qv {

constexpr char AsciiUpper(char c) noexcept
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiUpperCase(std::string_view s);
std::string AsciiLowerCase(std::string_view s);

// Equal length and equal bytes after folding a-z to A-Z.
bool SameTextAscii(std::string_view a, std::string_view b) noexcept;

// Three-way comparison after folding a-z to A-Z, then by length.
int CompareTextAscii(std::string_view a, std::string_view b) noexcept;

} // namespace qv
