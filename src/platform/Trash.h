#pragma once

#include <cstdint>
#include <memory>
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

// A place claimed in the trash of the file system a file is on, for the file at original (an
// absolute host path): its .trashinfo is written, and its name in files/ was free. A name met
// before in the session is not looked for again from the start: choosing costs a step or two
// whatever the trash holds. The info file goes with the object unless the file was put in.
class TrashSlot
{
  public:
    // Nothing, with the errno in error, when the file system has no usable trash.
    static std::unique_ptr<TrashSlot> Claim(const std::string& original, std::uint64_t device, int& error);
    ~TrashSlot();
    TrashSlot(const TrashSlot&) = delete;
    TrashSlot& operator=(const TrashSlot&) = delete;

    // The absolute path the file is to have in files/.
    const std::string& Path() const { return m_path; }
    // The file is in: its info file stays.
    void Keep() { m_kept = true; }

  private:
    TrashSlot() = default;
    std::string m_path;
    std::string m_infoPath;
    bool m_kept = false;
};

} // namespace qv
