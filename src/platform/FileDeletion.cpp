#include "platform/FileDeletion.h"

#include "platform/HostPath.h"
#include "platform/Trash.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

bool DeleteOne(const std::string& drivePath, bool toTrash)
{
    const auto host = ToHostPath(drivePath);
    if (!host || host->back() == '/')
        return false;
    if (toTrash)
        return MoveToTrash(*host);
    struct stat st
    {
    };
    if (stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return unlink(host->c_str()) == 0;
}

} // namespace

bool DeleteFiles(const std::vector<std::string>& drivePaths, bool toTrash)
{
    bool all = true;
    for (const std::string& path : drivePaths)
        all = DeleteOne(path, toTrash) && all;
    return all;
}

} // namespace qv
