#pragma once

#include <string>

// The freedesktop.org trash: a file on the home trash's file system goes to
// $XDG_DATA_HOME/Trash (default ~/.local/share/Trash); a file on another mount goes to that
// mount's top-directory trash ($topdir/.Trash/$uid when an administrator made a sticky .Trash,
// else $topdir/.Trash-$uid). Each trashed file gets a .trashinfo with its original path and the
// deletion date, so that file managers can restore it.
namespace qv {

// Moves the file at an absolute host path to the trash. Only a regular file (or a link to one,
// which is moved itself) is trashed. Nothing is ever copied across file systems and nothing is
// deleted: on failure the file stays where it was and the answer is false.
bool MoveToTrash(const std::string& hostPath);

} // namespace qv
