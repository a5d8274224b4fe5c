#pragma once

#include <QIcon>

// The program's icon: two overlapping copies of one landscape photo, drawn at run time.
QIcon ApplicationIcon();
