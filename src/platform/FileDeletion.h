#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Deletion of files, each checked at the moment it goes.
namespace qv {

// What became of one file a deletion was asked for.
enum class DeletionOutcome {
    Deleted,
    Gone,        // nothing of its name is there (its folder may be gone too)
    Changed,     // another file than the one described: other size or date, or replaced meanwhile
    NotRegular,  // a link, folder, FIFO or device; or a folder on its way is a link now
    Outside,     // its folder does not lie inside the folder it must lie in
    OtherMedium, // the folder it must lie in is on another medium now
    Failed,      // the system refused (no permission, no usable trash)
};

// A file to delete, found where it is now (see FindPlaceInFolder).
struct FileToDelete
{
    std::string holder;          // the folder holding it, absolute, with no link in it
    std::string name;            // its name in that folder
    std::size_t topLength = 1;   // holder's first topLength bytes name the folder it must lie in
    std::uint64_t topDevice = 0; // the device that folder must be on; 0: any
    // What the file must still be, compared as the rescan compares entries; none: any regular file.
    std::optional<std::int32_t> size;
    std::optional<TDateTime> date;
};

// Deletes one file, to the trash (see Trash.h) or for good, only when it is still the file
// described. The folders are opened one by one from the host's root without following links,
// so that a folder swapped for a link on the way leads nowhere; the file is then checked, moved
// aside to a private name in its folder in one step, and what moved is compared with what was
// checked (device, inode, size, modification time). Only the checked file is deleted or trashed;
// anything else that moved is put back under its name unless something has taken the name
// meanwhile (then it stays beside it under the private name), and counts as Changed. A file that
// cannot go to the trash is put back too, never deleted for good.
DeletionOutcome DeleteCheckedFile(const FileToDelete& file, bool toTrash);

// Deletes each file by drive path, in order, to the trash or for good. Each drive path is
// resolved exactly (ToExactHostPath), and only a regular file is ever deleted: a missing name
// (even with a name differing in case beside it), a link, a directory, a FIFO or a device fails.
// A file that fails is left untouched and the others are still handled; a failed move to the
// trash never falls back to deleting for good. True when every file went.
bool DeleteFiles(const std::vector<std::string>& drivePaths, bool toTrash);

// Tests only: called with the folder and name of each file between its check and its move aside.
void SetDeletionCheckHook(std::function<void(const std::string& holder, const std::string& name)> hook);

} // namespace qv
