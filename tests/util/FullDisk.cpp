/*
 * Mounts a 256 KiB tmpfs and fills it with one file, so that further writes find no space until
 * MakeRoom deletes that file.
 */
#include "util/FullDisk.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace qvtest {

namespace {

const char kFiller[] = "filler";

} // namespace

FullDisk::FullDisk(const std::filesystem::path& mountPoint) : m_mountPoint(mountPoint)
{
    std::error_code ec;
    std::filesystem::create_directories(mountPoint, ec);
    m_mounted = mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0777") == 0;
    if (!m_mounted)
        return;
    const int fd = open((mountPoint / kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Blocks of 4096 bytes fill it quickly; a write returning 0 or -1 ends the loop.
    const std::string block(4096, 'x');
    while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
    }
    // The last block may have gone in part: byte by byte up to the very end.
    while (fd >= 0 && write(fd, "x", 1) > 0) {
    }
    if (fd >= 0)
        close(fd);
}

FullDisk::~FullDisk()
{
    // A mount still in use is detached at once and released when its last user is done.
    if (m_mounted && umount(m_mountPoint.c_str()) != 0)
        umount2(m_mountPoint.c_str(), MNT_DETACH);
}

void FullDisk::MakeRoom()
{
    std::error_code ec;
    std::filesystem::remove(m_mountPoint / kFiller, ec);
}

} // namespace qvtest
