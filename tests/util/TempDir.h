#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qvtest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir
{
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }

    // Writes a file below the folder (creating its parent folders) and returns its path.
    std::filesystem::path write(std::string_view relative, std::string_view content) const;
    std::filesystem::path mkdir(std::string_view relative) const;

  private:
    std::filesystem::path m_path;
};

} // namespace qvtest
