#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

// The value forms of the settings file and the window placement they describe.
namespace qv {

enum class StoredKind { Integer, Boolean, Float };

// "True" or "False" in any letter case; anything else is no value.
std::optional<bool> ParseStoredBoolean(std::string_view text);
// The shortest text that reads back as the same number, with a full stop in any locale.
std::string FormatStoredFloat(double value);
// Every full stop becomes the locale's decimal separator, then the locale reads the number.
std::optional<double> ParseStoredFloat(std::string_view text);
// An option's value in its file form as read from the file: what an unbound option keeps. An
// integer that does not read is 0; a Boolean or float that does not read leaves `current`.
std::string HeldValue(StoredKind kind, std::string_view text, const std::string& current);

// "%d,%d,%d,%d".
std::string FormatFourIntegers(int a, int b, int c, int d);
// The first four words of the text split at blanks and commas; a missing word or one that is no
// integer takes the default of its place.
std::array<int, 4> ParseFourIntegers(std::string_view text, const int (&defaults)[4]);

std::string Trimmed(std::string_view text);

enum class ShowState { Normal, Minimized, Maximized };
// The stored show command: 1, 5, 9 normal; 2, 6, 7 minimised; 3 maximised; others normal.
ShowState ShowStateOf(int showCmd) noexcept;

// The window's normal frame rectangle (right and bottom excluded) and its show command.
struct NormalPlacement
{
    int showCmd = 1;
    int left = 0, top = 0, right = 0, bottom = 0;
};
NormalPlacement PlacementOf(const QWidget& window);

// Puts the window's normal frame at the rectangle, unless the rectangle lies wholly off every
// screen; true when applied.
bool ApplyNormalRect(QWidget& window, int left, int top, int right, int bottom);

} // namespace qv
