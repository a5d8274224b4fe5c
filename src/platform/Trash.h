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

// The same for the entry of a name in a folder opened by descriptor (a link is moved itself),
// recorded in the trash as original, the absolute host path it is restored to, and moved in one
// rename: whatever has the name then is what goes.
bool MoveToTrashAt(int folderFd, const std::string& name, const std::string& original);

// renameat2() that never replaces what is at the target; on a file system without the flag, a
// hard link then the old name dropped, which is atomic only for a name nobody else uses.
bool MoveWithoutReplacing(int fromFolder, const std::string& from, int toFolder, const std::string& to);

} // namespace qv
