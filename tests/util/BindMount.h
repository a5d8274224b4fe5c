#pragma once

#include <filesystem>

namespace qvtest {

// A folder bind-mounted on another (created when missing) while the object lives. Mounting needs
// root; Mounted() tells whether it worked, so that a test can skip where it is not permitted.
class BindMount
{
  public:
    BindMount(const std::filesystem::path& source, const std::filesystem::path& target);
    ~BindMount();
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool Mounted() const { return m_mounted; }

  private:
    std::filesystem::path m_target;
    bool m_mounted = false;
};

} // namespace qvtest
