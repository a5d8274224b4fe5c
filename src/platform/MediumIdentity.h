#pragma once

#include <cstdint>
#include <string>

// Which medium a folder is on, by more than its device number: the system gives a new file
// system mounted where another was the same device number again (two tmpfs one after the
// other, a second card in the same reader).
namespace qv {

struct MediumIdentity
{
    std::uint64_t device = 0;  // 0: not known
    std::uint64_t fsid = 0;    // the file system's own identity (statfs f_fsid); 0 where it gives none
    std::uint64_t mountId = 0; // the mount's (unique where the kernel gives such ids); 0: not known
};

// The medium of an open folder (any descriptor, O_PATH included), or of the folder at a host
// path (links followed); all zero when it cannot be looked at.
MediumIdentity MediumIdentityOf(int fd);
MediumIdentity MediumIdentityOf(const std::string& hostPath);

// True when now is the recorded medium: the same device, and the same file system identity and
// mount wherever the record knows them.
bool SameMedium(const MediumIdentity& recorded, const MediumIdentity& now);

} // namespace qv
