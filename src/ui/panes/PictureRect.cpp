#include "ui/panes/PictureRect.h"

#include <cmath>

namespace {

// Half to even, as the default rounding mode of the floating-point unit does.
int RoundHalfEven(long double value)
{
    return static_cast<int>(std::nearbyintl(value));
}

} // namespace

QRect FitPictureRect(int pictureWidth, int pictureHeight, int controlWidth, int controlHeight, bool stretch,
                     bool center)
{
    int w = pictureWidth;
    int h = pictureHeight;
    if (stretch) {
        if (pictureWidth <= 0 || pictureHeight <= 0 || controlWidth <= 0 || controlHeight <= 0)
            return {};
        // The ratios are compared in extended precision; the scale itself is kept as a double.
        const long double byWidth = static_cast<long double>(pictureWidth) / controlWidth;
        const long double byHeight = static_cast<long double>(pictureHeight) / controlHeight;
        const double scale = static_cast<double>(byWidth > byHeight ? byWidth : byHeight);
        w = RoundHalfEven(static_cast<long double>(pictureWidth) / scale);
        h = RoundHalfEven(static_cast<long double>(pictureHeight) / scale);
    }
    if (!center)
        return {0, 0, w, h};
    return {(controlWidth - w) / 2, (controlHeight - h) / 2, w, h};
}
