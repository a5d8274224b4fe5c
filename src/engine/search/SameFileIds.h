#pragma once

#include "engine/search/SameFileKey.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TTWFileNode;
class TTWFolderNode;

namespace qv {

// Gives file entries the keys that tell whether two of them denote one file on disk: cataloged
// folders can overlap, and links give one file several paths. One file must never pair with
// itself, while two files whose names differ in letter case only are two files.
class SameFileIds
{
  public:
    // Gives the entries of both lists their keys. Only entries that could be one file under
    // another path are looked up on disk: those of equal content (CRC and size), and those whose
    // paths differ in letter case only. Any other entry is one file with the entries of exactly
    // its path and with no other, which its path alone tells.
    void Learn(const std::vector<TTWFileNode*>& first, const std::vector<TTWFileNode*>& second);

    // The key of an entry; one not met by Learn is known by its path.
    SameFileKey Of(const TTWFileNode* file);

  private:
    struct FolderPaths
    {
        std::string exact;
        std::string folded;
    };

    const FolderPaths& PathsOf(const TTWFolderNode* folder);
    std::uint32_t PathNumber(std::string folded);
    // The number of the file's identity on disk; 0 when it is gone or out of reach.
    std::uint32_t IdentityNumber(const TTWFileNode* file);

    std::unordered_map<const TTWFileNode*, SameFileKey> m_keys;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t> m_byIdentity;
    std::unordered_map<std::string, std::uint32_t> m_byPath;
    std::unordered_map<const TTWFolderNode*, FolderPaths> m_folderPaths;
    std::unordered_map<const TTWFolderNode*, std::optional<std::string>> m_hostFolders; // none: out of reach
};

} // namespace qv
