#pragma once

#include <filesystem>
#include <string>

namespace qvtest {

// A small ext2 image with a volume label, loop-mounted on a fresh folder while the object
// lives. Mounting needs root and loop devices; Mounted() tells whether it worked, so that a
// test can skip where it is not permitted.
class LoopMount
{
  public:
    explicit LoopMount(const std::string& label);
    ~LoopMount();
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::filesystem::path& MountPoint() const { return m_mountPoint; }

  private:
    std::filesystem::path m_folder;
    std::filesystem::path m_mountPoint;
    bool m_mounted = false;
};

} // namespace qvtest
