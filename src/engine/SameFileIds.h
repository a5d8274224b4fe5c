#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class TTWFileNode;
class TTWFolderNode;

namespace qv {

// Numbers file entries so that entries with the same full path (ASCII letters folded) get the
// same number: cataloged folders can overlap, and one file on disk must never pair with itself.
class SameFileIds
{
  public:
    std::uint32_t Of(const TTWFileNode* file);

  private:
    const std::string& FolderPath(const TTWFolderNode* folder);

    std::unordered_map<const TTWFileNode*, std::uint32_t> m_byEntry;
    std::unordered_map<const TTWFolderNode*, std::string> m_folderPaths;
    std::unordered_map<std::string, std::uint32_t> m_byPath;
};

} // namespace qv
