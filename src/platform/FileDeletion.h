#pragma once

#include "platform/DateTime.h"
#include "platform/MediumIdentity.h"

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

// What became of one file, with what the log is to say of it.
struct DeletionResult
{
    DeletionOutcome outcome = DeletionOutcome::Deleted;
    int error = 0; // the system's reason (an errno) when Failed
    // Where the file stands when a deletion moved it and could not put it back under its own name:
    // beside it (its name was taken meanwhile), or where the system left it.
    std::string keptAs;
    DeletionResult() = default;
    DeletionResult(DeletionOutcome o, int e = 0) : outcome(o), error(e) {} // NOLINT(google-explicit-constructor)
    operator DeletionOutcome() const noexcept { return outcome; }          // NOLINT(google-explicit-constructor)
};

// A file to delete, found where it is now (see FindPlaceInFolder).
struct FileToDelete
{
    std::string holder;        // the folder holding it, absolute, with no link in it
    std::string name;          // its name in that folder
    std::size_t topLength = 1; // holder's first topLength bytes name the folder it must lie in
    MediumIdentity topMedium;  // the medium that folder must be on; device 0: any
    // What the file must still be, compared as the rescan compares entries; none: any regular file.
    std::optional<std::int32_t> size;
    std::optional<TDateTime> date;
};

// Deletes one file, to the trash (see Trash.h) or for good, only when it is still the file
// described. The folders are opened one by one from the host's root without following links,
// so that a folder swapped for a link on the way leads nowhere; the file is then checked and
// moved in one step to where nobody else writes: straight into the trash's files/ on its file
// system, or into a private folder beside it (SetAside.h). What moved is compared there with
// what was checked (device, size, modification time to the nanosecond, and the inode number
// where the file system keeps it across a rename). Only the checked file is deleted or stays
// in the trash; anything else that moved goes back under its name, never replacing what has
// the name meanwhile (then it stands beside it under a visible name, in keptAs), and counts as
// Changed. A file that cannot go to the trash is put back too, never deleted for good.
DeletionResult DeleteCheckedFile(const FileToDelete& file, bool toTrash);

// Deletes each file by drive path, in order, to the trash or for good. Each drive path is
// resolved exactly (ToExactHostPath), and only a regular file is ever deleted: a missing name
// (even with a name differing in case beside it), a link, a directory, a FIFO or a device fails.
// A file that fails is left untouched and the others are still handled; a failed move to the
// trash never falls back to deleting for good. True when every file went.
bool DeleteFiles(const std::vector<std::string>& drivePaths, bool toTrash);

// Tests only: called with the folder and name of each file between its check and its move aside.
void SetDeletionCheckHook(std::function<void(const std::string& holder, const std::string& name)> hook);
// Tests only: the same, once the file has moved and before what moved is compared.
void SetDeletionMovedHook(std::function<void(const std::string& holder, const std::string& name)> hook);

} // namespace qv
