#pragma once

#include <QFont>
#include <QImage>

#include <string>

// Pictures for the two panes.

// Decodes a picture file (a drive path) at full size, by its extension, through the engine's
// readers. Throws the reader's error for a file that cannot be read or decoded, and for a
// picture beyond the readers' size limits.
QImage LoadPanePicture(const std::string& fileName);

// The notice shown in place of a file that no longer exists: the notice text and, below it,
// the file's path, 10 pixels in from the edges, on the window colour.
QImage MissingFileNotice(const std::string& fileName, const QFont& font);

// The notice text, with the blanks that belong to it.
extern const char* const kMissingFileText;
