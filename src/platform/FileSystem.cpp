/*
 * Answers what a drive path names from the mode, device, inode, size and times that stat() gives.
 * Most tests resolve the path through StatDrivePath; the FileStampOf overloads for a path and a
 * descriptor both end in the one that takes a stat result.
 */
#include "platform/FileSystem.h"

#include "platform/HostPath.h"

#include <sys/stat.h>

namespace qv {

namespace {

bool StatDrivePath(std::string_view drivePath, struct stat& st)
{
    // The resolution fills st itself, links followed, so no second stat() is needed; it yields no
    // path when that fails.
    return ToHostPath(drivePath, st).has_value();
}

} // namespace

bool FileExists(std::string_view drivePath)
{
    struct stat st
    {
    };
    return StatDrivePath(drivePath, st) && S_ISREG(st.st_mode);
}

bool FileExistsExactly(std::string_view drivePath)
{
    const auto host = ToExactHostPath(drivePath);
    struct stat st
    {
    };
    // An exact host path comes back even when nothing stands there, so stat() must still confirm
    // the file.
    return host && stat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view drivePath)
{
    struct stat st
    {
    };
    return StatDrivePath(drivePath, st) && S_ISDIR(st.st_mode);
}

bool DirectoryIdentity(std::string_view drivePath, FileId& id)
{
    struct stat st
    {
    };
    if (!StatDrivePath(drivePath, st) || !S_ISDIR(st.st_mode))
        return false;
    id = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool FileIdentity(std::string_view drivePath, FileId& id)
{
    const auto host = ToHostPath(drivePath);
    return host && HostFileIdentity(*host, id);
}

bool HostFileIdentity(const std::string& hostPath, FileId& id)
{
    struct stat st
    {
    };
    if (stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    id = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool FileStampOf(std::string_view drivePath, FileStamp& stamp)
{
    struct stat st
    {
    };
    return StatDrivePath(drivePath, st) && FileStampOf(st, stamp);
}

bool FileStampOf(int fd, FileStamp& stamp)
{
    struct stat st
    {
    };
    // Asks the descriptor, not a name, so the stamp is that of the open file even if its name now
    // leads to another.
    return fstat(fd, &st) == 0 && FileStampOf(st, stamp);
}

bool FileStampOf(const struct stat& st, FileStamp& stamp)
{
    // On false the caller's stamp stays as it was.
    if (!S_ISREG(st.st_mode))
        return false;
    constexpr std::int64_t kNs = 1000000000;
    stamp.id = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    stamp.size = static_cast<std::int64_t>(st.st_size);
    // Seconds are widened before multiplying: 5 s and 20 ns give 5000000020.
    stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec;
    return true;
}

} // namespace qv
