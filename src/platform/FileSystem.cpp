#include "platform/FileSystem.h"

#include "platform/HostPath.h"

#include <sys/stat.h>

namespace qv {

namespace {

bool StatDrivePath(std::string_view drivePath, struct stat& st)
{
    const auto host = ToHostPath(drivePath);
    return host && stat(host->c_str(), &st) == 0;
}

} // namespace

bool FileExists(std::string_view drivePath)
{
    struct stat st
    {
    };
    return StatDrivePath(drivePath, st) && S_ISREG(st.st_mode);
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

} // namespace qv
