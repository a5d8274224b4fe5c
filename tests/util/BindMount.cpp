/*
 * Binds one folder over another for the object's lifetime and records in m_mounted whether the
 * mount worked.
 */
#include "util/BindMount.h"

#include <sys/mount.h>

namespace qvtest {

BindMount::BindMount(const std::filesystem::path& source, const std::filesystem::path& target) : m_target(target)
{
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    m_mounted = mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

BindMount::~BindMount()
{
    // A target still in use is detached lazily.
    if (m_mounted && umount(m_target.c_str()) != 0)
        umount2(m_target.c_str(), MNT_DETACH);
}

} // namespace qvtest
