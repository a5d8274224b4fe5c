#include "platform/FileDeletion.h"

#include "platform/HostPath.h"
#include "platform/Trash.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

bool DeleteOne(const std::string& drivePath, bool toTrash)
{
    // Exactly the name given: a twin that differs in case is another file, and a link stands
    // for a file elsewhere that nobody chose here.
    const auto host = ToExactHostPath(drivePath);
    if (!host || host->back() == '/')
        return false;
    struct stat st
    {
    };
    if (lstat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (toTrash)
        return MoveToTrash(*host);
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
