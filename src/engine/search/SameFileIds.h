#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TTWFileNode;
class TTWFolderNode;

namespace qv {

// Numbers file entries so that entries denoting one file on disk get the same number: entries
// with the same full path (ASCII letters folded), since cataloged folders can overlap, and
// entries whose paths lead to one file through a link. One file must never pair with itself.
class SameFileIds
{
  public:
    // Learns which entries of equal content are one file on disk, before any number is given.
    // Only entries with the same CRC and size can be one file, so only those are looked up.
    void JoinLinkedFiles(const std::vector<TTWFileNode*>& first, const std::vector<TTWFileNode*>& second);

    std::uint32_t Of(const TTWFileNode* file);

  private:
    const std::string& FolderPath(const TTWFolderNode* folder);
    std::string FoldedPath(const TTWFileNode* file);
    // Gives the paths of one content that lead to one file on disk one number.
    void JoinOneContent(const std::vector<const TTWFileNode*>& files);
    // The file's identity on disk; false when it is gone or out of reach.
    bool IdentityOf(const TTWFileNode* file, FileId& id);

    std::unordered_map<const TTWFileNode*, std::uint32_t> m_byEntry;
    std::unordered_map<const TTWFolderNode*, std::string> m_folderPaths;
    std::unordered_map<std::string, std::uint32_t> m_byPath;
    std::unordered_map<const TTWFolderNode*, std::optional<std::string>> m_hostFolders; // none: out of reach
};

} // namespace qv
