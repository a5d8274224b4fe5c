#pragma once

#include <QRect>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A screen: its whole area and the part windows may take (without panels and docks).
struct ScreenArea
{
    QRect geometry;
    QRect available;
};
std::vector<ScreenArea> CurrentScreens();

// The frame rectangle a stored one (right and bottom excluded) opens at: on the screen it meets
// most, no larger than that screen's available area, no smaller than the minimum size as far as
// that area allows, and moved inside it. Nothing when it lies
// wholly off every screen or its left edge is not left of its right. Any four integers are taken
// (the arithmetic is 64-bit).
std::optional<QRect> FitStoredRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                                   const std::vector<ScreenArea>& screens, QSize minimum = {});

// Puts the window's normal frame at the rectangle, as far as the window system has told the
// frame's size.
void ApplyNormalRect(QWidget& window, const QRect& frame);

// True once the window system has told the size of the window's frame (a window without
// decorations never does).
bool FrameKnown(const QWidget& window);

} // namespace qv
