#pragma once

#include <string>
#include <vector>

// Deletion of the engine's files by drive path, for the shell-deletion utilities.
namespace qv {

// Deletes each file, in order, to the trash (see Trash.h) or for good. Each drive path is
// resolved exactly (ToExactHostPath), and only a regular file is ever deleted: a missing name
// (even with a name differing in case beside it), a link, a directory, a FIFO or a device fails.
// A file that fails is left untouched and the others are still handled; a failed move to the
// trash never falls back to deleting for good. True when every file went.
bool DeleteFiles(const std::vector<std::string>& drivePaths, bool toTrash);

} // namespace qv
