#pragma once

#include <string>
#include <vector>

// Deletion of the engine's files by drive path, for the shell-deletion utilities.
namespace qv {

// Deletes each file, in order, to the trash (see Trash.h) or for good. Only regular files (or
// links to them, which are removed themselves) are ever deleted: a directory, a device or a
// missing name fails. A file that fails is left untouched and the others are still handled;
// a failed move to the trash never falls back to deleting for good. True when every file went.
bool DeleteFiles(const std::vector<std::string>& drivePaths, bool toTrash);

} // namespace qv
