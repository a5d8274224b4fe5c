#pragma once

#include <QIcon>
#include <QImage>

// The program's icon: two overlapping copies of one landscape photo, drawn at run time.
QIcon ApplicationIcon();

// The icon's picture at one size (square, transparent around the photos); needs no display, so
// the build exports it for the desktop's menus too.
QImage ApplicationIconPicture(int size);
