/*
 * Gathers a folder's device number, mount id and file system id from its open descriptor, and
 * compares such a set with one recorded earlier; the path overload opens the folder just for the
 * lookup.
 */
#include "platform/MediumIdentity.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x00004000U
#endif

namespace qv {

MediumIdentity MediumIdentityOf(int fd)
{
    MediumIdentity id;
    struct statx stx
    {
    };
    if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID_UNIQUE | STATX_MNT_ID, &stx) != 0)
        return id;
    id.device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    // The mask tells what the kernel really filled in; without either bit the mount id stays 0,
    // for not known.
    if ((stx.stx_mask & (STATX_MNT_ID_UNIQUE | STATX_MNT_ID)) != 0)
        id.mountId = stx.stx_mnt_id;
    struct statfs fs
    {
    };
    if (fstatfs(fd, &fs) == 0) {
        std::uint32_t halves[2] = {};
        static_assert(sizeof halves == sizeof fs.f_fsid);
        std::memcpy(halves, &fs.f_fsid, sizeof halves);
        // The halves 1 and 2 give 0x0000000100000002.
        id.fsid = (static_cast<std::uint64_t>(halves[0]) << 32) | halves[1];
    }
    return id;
}

MediumIdentity MediumIdentityOf(const std::string& hostPath)
{
    // O_PATH needs no read permission on the folder itself.
    const int fd = open(hostPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const MediumIdentity id = MediumIdentityOf(fd);
    close(fd);
    return id;
}

bool SameMedium(const MediumIdentity& recorded, const MediumIdentity& now)
{
    // One-sided: a recorded 0 accepts anything, but a recorded 7 does not accept a 0 seen now.
    const auto agree = [](std::uint64_t known, std::uint64_t seen) { return known == 0 || known == seen; };
    return recorded.device == now.device && agree(recorded.fsid, now.fsid) && agree(recorded.mountId, now.mountId);
}

} // namespace qv
