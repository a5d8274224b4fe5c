#pragma once

#include <QIcon>
#include <QList>

// The pictures of the tree lists (16 x 16), by their index in the list.
enum TreeImage : int {
    tiNone = -1,
    tiHardDisk = 0,
    tiCD = 1,
    tiFloppy = 2,
    tiNetwork = 3,
    tiDatabase = 4,
};

// The five pictures in index order, drawn anew on each call (keep the list, e.g. in the tree;
// pictures must not outlive the application object).
QList<QIcon> MakeTreeImages();

// The picture of a cataloged folder's row by the Windows drive-type code of its drive: none
// when the drive could not be determined or has no root directory.
int DriveTypeImage(int driveType);
