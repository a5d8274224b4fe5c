#include "engine/search/SameFileIds.h"

#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "platform/AsciiText.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

#include <algorithm>
#include <map>
#include <utility>

namespace qv {

const std::string& SameFileIds::FolderPath(const TTWFolderNode* folder)
{
    auto it = m_folderPaths.find(folder);
    if (it == m_folderPaths.end())
        it = m_folderPaths.emplace(folder, folder ? AsciiUpperCase(folder->GetFullPath()) : std::string()).first;
    return it->second;
}

std::string SameFileIds::FoldedPath(const TTWFileNode* file)
{
    return FolderPath(file->Folder) + AsciiUpperCase(file->Name);
}

void SameFileIds::JoinLinkedFiles(const std::vector<TTWFileNode*>& first, const std::vector<TTWFileNode*>& second)
{
    // Entries by content (CRC and size), each entry once although both lists may hold it.
    std::vector<std::pair<std::uint64_t, const TTWFileNode*>> byContent;
    byContent.reserve(first.size() + second.size());
    for (const std::vector<TTWFileNode*>* list : {&first, &second})
        for (const TTWFileNode* file : *list)
            if (file && !file->Missing && file->CRC != 0)
                byContent.emplace_back(std::uint64_t{static_cast<std::uint32_t>(file->CRC)} << 32 |
                                           static_cast<std::uint32_t>(file->Size),
                                       file);
    std::sort(byContent.begin(), byContent.end());
    byContent.erase(std::unique(byContent.begin(), byContent.end()), byContent.end());

    for (std::size_t begin = 0; begin < byContent.size();) {
        std::size_t end = begin + 1;
        while (end < byContent.size() && byContent[end].first == byContent[begin].first)
            ++end;
        if (end - begin > 1) {
            std::vector<const TTWFileNode*> files;
            for (std::size_t i = begin; i < end; ++i)
                files.push_back(byContent[i].second);
            JoinOneContent(files);
        }
        begin = end;
    }
}

void SameFileIds::JoinOneContent(const std::vector<const TTWFileNode*>& files)
{
    std::vector<std::pair<std::string, const TTWFileNode*>> paths;
    for (const TTWFileNode* file : files)
        paths.emplace_back(FoldedPath(file), file);
    std::sort(paths.begin(), paths.end());
    paths.erase(
        std::unique(paths.begin(), paths.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        paths.end());
    if (paths.size() < 2)
        return; // one path: numbered alike already

    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t> byIdentity;
    for (const auto& [path, file] : paths) {
        FileId identity;
        if (!IdentityOf(file, identity))
            continue; // gone or out of reach: known by its path alone
        const auto seen = byIdentity.find({identity.device, identity.inode});
        const auto known = m_byPath.find(path);
        if (seen == byIdentity.end()) {
            const std::uint32_t id =
                known != m_byPath.end()
                    ? known->second
                    : m_byPath.emplace(path, static_cast<std::uint32_t>(m_byPath.size())).first->second;
            byIdentity.emplace(std::pair{identity.device, identity.inode}, id);
        } else if (known == m_byPath.end()) {
            m_byPath.emplace(path, seen->second);
        }
    }
}

bool SameFileIds::IdentityOf(const TTWFileNode* file, FileId& id)
{
    // Each folder is resolved to its host folder once: exact copies tend to share folders.
    auto it = m_hostFolders.find(file->Folder);
    if (it == m_hostFolders.end()) {
        const std::string folder = file->Folder ? file->Folder->GetFullPath() : std::string();
        FileId folderId;
        std::optional<std::string> host;
        if (!folder.empty() && DirectoryIdentity(folder, folderId))
            host = ToHostPath(folder);
        it = m_hostFolders.emplace(file->Folder, std::move(host)).first;
    }
    if (!it->second)
        return false;
    // A name that differs from the disk's in letter case only is resolved the long way.
    return HostFileIdentity(*it->second + "/" + file->Name, id) || FileIdentity(file->GetFullPath(), id);
}

std::uint32_t SameFileIds::Of(const TTWFileNode* file)
{
    if (const auto it = m_byEntry.find(file); it != m_byEntry.end())
        return it->second;
    const auto next = static_cast<std::uint32_t>(m_byPath.size());
    const std::uint32_t id = m_byPath.emplace(FoldedPath(file), next).first->second;
    m_byEntry.emplace(file, id);
    return id;
}

} // namespace qv
