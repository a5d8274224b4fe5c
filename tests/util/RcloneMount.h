#pragma once

#include <filesystem>
#include <string>

namespace qvtest {

// A local folder served through FUSE by `rclone mount` on a fresh folder while the object lives,
// as cloud and NAS folders are: no no-replace rename, no hard links. Mounted() is false where
// FUSE or rclone is missing or mounting is not permitted, and Why() says which.
class RcloneMount
{
  public:
    RcloneMount(const std::filesystem::path& source, const std::filesystem::path& mountPoint);
    ~RcloneMount();
    RcloneMount(const RcloneMount&) = delete;
    RcloneMount& operator=(const RcloneMount&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }

  private:
    std::filesystem::path m_mountPoint;
    bool m_mounted = false;
    std::string m_why;
};

} // namespace qvtest
