#pragma once

#include <QPixmap>

// The light bulb beside the assistant page, 32 x 32 pixels on a transparent ground.
QPixmap BulbPicture();
