#pragma once

#include <QRect>

// Where a picture of pictureWidth x pictureHeight is drawn in a control of controlWidth x
// controlHeight. Stretching fits the picture into the control keeping its aspect ratio (ties
// of the two ratios take the height's; drawn sides rounded half to even); centring applies with
// or without stretching, with offsets divided toward zero. A stretched picture or control with a
// side of 0 gives an empty rectangle: nothing is drawn.
QRect FitPictureRect(int pictureWidth, int pictureHeight, int controlWidth, int controlHeight, bool stretch,
                     bool center);
