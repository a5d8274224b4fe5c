/*
 * Converts between settings text and values, and between a stored window rectangle and a place on
 * the present screens. On the way in, ParseFourIntegers reads the edges, FitStoredRect moves them
 * onto a screen and ApplyNormalRect puts the window there; on the way out, PlacementOf reads a
 * window and FormatFourIntegers writes four numbers. Stored right and bottom edges lie one past
 * the last pixel, unlike QRect's own right() and bottom(). The functions keep no state between
 * calls.
 */
#include "ui/settings/SettingsValues.h"

#include "platform/IniFile.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qv {

namespace {

// Folds only A to Z, so the result does not depend on the locale.
bool EqualsFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The frame's extra size around the client area, once the window system has told it.
QMargins FrameMargins(const QWidget& window)
{
    // All four margins are zero as long as the frame and client rectangles are equal, that is,
    // before the frame is known.
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

} // namespace

std::optional<bool> ParseStoredBoolean(std::string_view text)
{
    if (EqualsFolded(text, "true"))
        return true;
    if (EqualsFolded(text, "false"))
        return false;
    return std::nullopt;
}

std::string FormatStoredFloat(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end comes from result.ptr.
    return std::string(buffer, result.ptr);
}

std::optional<double> ParseStoredFloat(std::string_view text)
{
    const QLocale locale;
    QString local = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    // With a decimal comma in force, "2.5" is read as "2,5".
    local.replace('.', locale.decimalPoint());
    bool ok = false;
    const double value = locale.toDouble(local, &ok);
    // An infinity or NaN counts as unreadable even if the locale accepts its text.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string HeldValue(StoredKind kind, std::string_view text, const std::string& current)
{
    switch (kind) {
    case StoredKind::Integer: {
        int value = 0;
        IniFile::ParseInteger(text, value);
        return std::to_string(value);
    }
    case StoredKind::Boolean:
        if (const std::optional<bool> value = ParseStoredBoolean(text))
            return *value ? "True" : "False";
        return current;
    case StoredKind::Float:
        if (const std::optional<double> value = ParseStoredFloat(text))
            return FormatStoredFloat(*value);
        return current;
    }
    return current;
}

std::string FormatFourIntegers(int a, int b, int c, int d)
{
    return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
}

std::array<int, 4> ParseFourIntegers(std::string_view text, const int (&defaults)[4])
{
    std::array<int, 4> values{defaults[0], defaults[1], defaults[2], defaults[3]};
    std::size_t word = 0;
    std::size_t i = 0;
    while (word < 4 && i < text.size()) {
        // A run of blanks and commas is one separator: "10,,30" gives 10 and 30 as the first two
        // words, so an empty field does not hold its place.
        while (i < text.size() && (text[i] == ' ' || text[i] == ','))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != ',')
            ++i;
        if (i == start)
            break;
        int value = 0;
        // A word that does not read still uses up its place: in "5,x,7" the second value keeps its
        // default and 7 becomes the third.
        if (IniFile::ParseInteger(text.substr(start, i - start), value))
            values[word] = value;
        ++word;
    }
    return values;
}

std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

ShowState ShowStateOf(int showCmd) noexcept
{
    switch (showCmd) {
    case 2:
    case 6:
    case 7:
        return ShowState::Minimized;
    case 3:
        return ShowState::Maximized;
    default:
        return ShowState::Normal;
    }
}

NormalPlacement PlacementOf(const QWidget& window)
{
    NormalPlacement p;
    const Qt::WindowStates state = window.windowState();
    // Minimised is tested first, so a window carrying both flags is recorded as 2.
    p.showCmd = state.testFlag(Qt::WindowMinimized) ? 2 : state.testFlag(Qt::WindowMaximized) ? 3 : 1;
    QRect normal = window.frameGeometry();
    // normalGeometry leaves out the frame, so the margins are added to get the same kind of
    // rectangle as frameGeometry.
    if (p.showCmd != 1 && window.normalGeometry().isValid())
        normal = window.normalGeometry().marginsAdded(FrameMargins(window));
    p.left = normal.left();
    p.top = normal.top();
    // QRect::right() would be one less: left 100 and width 800 give 900 here, not 899.
    p.right = normal.left() + normal.width();
    p.bottom = normal.top() + normal.height();
    return p;
}

std::vector<ScreenArea> CurrentScreens()
{
    std::vector<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    return screens;
}

std::optional<QRect> FitStoredRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                                   const std::vector<ScreenArea>& screens, QSize minimum)
{
    if (left >= right || top >= bottom)
        return std::nullopt;
    // Length shared by two ranges whose ends are excluded; 0 when they lie apart.
    const auto overlap = [](std::int64_t a1, std::int64_t a2, std::int64_t b1, std::int64_t b2) {
        return std::max<std::int64_t>(0, std::min(a2, b2) - std::max(a1, b1));
    };
    const ScreenArea* met = nullptr;
    std::int64_t most = 0;
    for (const ScreenArea& screen : screens) {
        const QRect& g = screen.geometry;
        const std::int64_t area = overlap(left, right, g.left(), std::int64_t(g.left()) + g.width()) *
                                  overlap(top, bottom, g.top(), std::int64_t(g.top()) + g.height());
        // The strict comparison keeps the first screen on a tie and leaves met null when no screen
        // shares any area.
        if (area > most) {
            most = area;
            met = &screen;
        }
    }
    if (!met)
        return std::nullopt;
    const QRect& a = met->available.isValid() ? met->available : met->geometry;
    // The minimum is applied before the cap, so the available area wins when the two conflict.
    const std::int64_t width = std::min<std::int64_t>(std::max<std::int64_t>(right - left, minimum.width()), a.width());
    const std::int64_t height =
        std::min<std::int64_t>(std::max<std::int64_t>(bottom - top, minimum.height()), a.height());
    // The width is already capped, so the upper bound cannot fall below the lower one, as clamp
    // requires. On an area from 0 to 1920, a rectangle from 1800 to 2600 is 800 wide and moves to
    // x = 1120.
    const std::int64_t x = std::clamp<std::int64_t>(left, a.left(), a.left() + a.width() - width);
    const std::int64_t y = std::clamp<std::int64_t>(top, a.top(), a.top() + a.height() - height);
    return QRect(int(x), int(y), int(width), int(height));
}

void ApplyNormalRect(QWidget& window, const QRect& frame)
{
    // move() takes the frame's corner but resize() the client size, hence the subtraction. While
    // the margins are still zero, the client area gets the whole frame size, so the call has to be
    // repeated once the frame is known.
    const QMargins margins = FrameMargins(window);
    window.move(frame.topLeft());
    window.resize(frame.width() - margins.left() - margins.right(), frame.height() - margins.top() - margins.bottom());
}

bool FrameKnown(const QWidget& window)
{
    return window.frameGeometry() != window.geometry();
}

} // namespace qv
