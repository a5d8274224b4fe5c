#pragma once

#include <filesystem>

namespace qvtest {

// A small RAM file system mounted on a fresh folder and filled up while the object lives: it
// still takes new empty files, but not a byte more. Mounting needs root; Mounted() tells whether
// it worked, so that a test can skip where it is not permitted.
class FullDisk
{
  public:
    explicit FullDisk(const std::filesystem::path& mountPoint);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    // Frees the room the filling took.
    void MakeRoom();

  private:
    std::filesystem::path m_mountPoint;
    bool m_mounted = false;
};

} // namespace qvtest
