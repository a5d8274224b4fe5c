/*
 * Gives each file entry a key of two numbers, one for its identity on disk and one for its path
 * without regard to ASCII case, so that entries of the same file can be recognised cheaply while
 * pairs are compared. Learn prepares the keys for both lists and asks the disk only about entries
 * that might be one file under several paths; Of then returns them. Both numbers count from 1, and
 * an identity of 0 means that none was looked up or found.
 */
#include "engine/search/SameFileIds.h"

#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "platform/AsciiText.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace qv {

// Caches the paths of a folder; a null folder gets empty ones. Learn keeps pointers to the results
// while more folders are added, so the map must not move its elements.
const SameFileIds::FolderPaths& SameFileIds::PathsOf(const TTWFolderNode* folder)
{
    auto it = m_folderPaths.find(folder);
    if (it == m_folderPaths.end()) {
        FolderPaths paths;
        if (folder) {
            paths.exact = folder->GetFullPath();
            paths.folded = AsciiUpperCase(paths.exact);
        }
        it = m_folderPaths.emplace(folder, std::move(paths)).first;
    }
    return it->second;
}

std::uint32_t SameFileIds::PathNumber(std::string folded)
{
    // An already known path keeps its number, as emplace does not overwrite: paths a, b, a get 1,
    // 2, 1.
    const auto next = static_cast<std::uint32_t>(m_byPath.size() + 1);
    return m_byPath.emplace(std::move(folded), next).first->second;
}

void SameFileIds::Learn(const std::vector<TTWFileNode*>& first, const std::vector<TTWFileNode*>& second)
{
    std::vector<const TTWFileNode*> files;
    files.reserve(first.size() + second.size());
    for (const std::vector<TTWFileNode*>* list : {&first, &second})
        for (const TTWFileNode* file : *list)
            if (file)
                files.push_back(file);
    // An entry that stands in both lists, or twice in one, is handled once.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    struct Entry
    {
        const TTWFileNode* file;
        const FolderPaths* folder;
        std::uint32_t path;
        std::uint64_t content;
    };
    std::vector<Entry> entries;
    entries.reserve(files.size());
    for (const TTWFileNode* file : files) {
        const FolderPaths& folder = PathsOf(file->Folder);
        // CRC fills the upper 32 bits and the low 32 bits of the size the lower ones. A chance
        // match here costs only an extra lookup, since the disk identity decides.
        entries.push_back(
            {file, &folder, PathNumber(folder.folded + AsciiUpperCase(file->Name)),
             std::uint64_t{static_cast<std::uint32_t>(file->CRC)} << 32 | static_cast<std::uint32_t>(file->Size)});
    }
    const auto sameExactPath = [](const Entry& a, const Entry& b) {
        return a.file->Name == b.file->Name && (a.folder == b.folder || a.folder->exact == b.folder->exact);
    };

    // Entries that share a folded path, or a content, under more than one exact path are looked up.
    std::vector<bool> lookUp(entries.size());
    constexpr std::size_t kNone = ~std::size_t{0};
    // Sized after all paths have their numbers; the extra element is there because numbers start
    // at 1.
    std::vector<std::size_t> firstOfPath(m_byPath.size() + 1, kNone);
    std::vector<bool> pathWanted(m_byPath.size() + 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t& seen = firstOfPath[entries[i].path];
        if (seen == kNone)
            seen = i;
        else if (!sameExactPath(entries[seen], entries[i]))
            pathWanted[entries[i].path] = true;
    }
    std::vector<std::size_t> byContent(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        byContent[i] = i;
        lookUp[i] = pathWanted[entries[i].path];
    }
    // Brings entries of equal content together, so each group is one run in the order.
    std::sort(byContent.begin(), byContent.end(),
              [&](std::size_t x, std::size_t y) { return entries[x].content < entries[y].content; });
    for (std::size_t begin = 0; begin < byContent.size();) {
        const Entry& head = entries[byContent[begin]];
        bool severalPaths = false;
        std::size_t end = begin + 1;
        // Comparing with the head is enough: if no entry differs from it, all share one exact
        // path.
        for (; end < byContent.size() && entries[byContent[end]].content == head.content; ++end)
            severalPaths = severalPaths || !sameExactPath(head, entries[byContent[end]]);
        if (severalPaths)
            for (std::size_t i = begin; i < end; ++i)
                lookUp[byContent[i]] = true;
        begin = end;
    }

    // Entries that need no lookup get identity 0 without touching the disk. A file that already
    // has a key keeps it.
    for (std::size_t i = 0; i < entries.size(); ++i)
        m_keys.emplace(entries[i].file, SameFileKey{lookUp[i] ? IdentityNumber(entries[i].file) : 0, entries[i].path});
}

std::uint32_t SameFileIds::IdentityNumber(const TTWFileNode* file)
{
    if (file->Missing)
        return 0;
    // Each folder is resolved to its host folder once: exact copies tend to share folders.
    auto it = m_hostFolders.find(file->Folder);
    if (it == m_hostFolders.end()) {
        const std::string& folder = PathsOf(file->Folder).exact;
        FileId folderId;
        std::optional<std::string> host;
        if (!folder.empty() && DirectoryIdentity(folder, folderId))
            host = ToHostPath(folder);
        // A folder that could not be resolved is stored as well, so it is not tried again for each
        // of its files.
        it = m_hostFolders.emplace(file->Folder, std::move(host)).first;
    }
    if (!it->second)
        return 0;
    // The exact name first: in a case-sensitive folder `photo.jpg` and `Photo.jpg` are two files.
    // A name that differs from the disk's in letter case only is resolved the long way.
    FileId id;
    if (!HostFileIdentity(*it->second + "/" + file->Name, id) && !FileIdentity(file->GetFullPath(), id))
        return 0;
    // Device and inode go together, because an inode number is unique only within its device.
    const auto next = static_cast<std::uint32_t>(m_byIdentity.size() + 1);
    return m_byIdentity.emplace(std::pair{id.device, id.inode}, next).first->second;
}

// The file must not be null. One that Learn has not seen gets a key from its path alone, without a
// disk lookup, and keeps it for later calls.
SameFileKey SameFileIds::Of(const TTWFileNode* file)
{
    if (const auto it = m_keys.find(file); it != m_keys.end())
        return it->second;
    const FolderPaths& folder = PathsOf(file->Folder);
    const SameFileKey key{0, PathNumber(folder.folded + AsciiUpperCase(file->Name))};
    m_keys.emplace(file, key);
    return key;
}

} // namespace qv
