/*
 * Numbers file entries by their folded full path. Results are cached by node address, so an object
 * is valid only while the nodes stay alive and keep their names and places.
 */
#include "engine/SameFileIds.h"

#include "engine/TTWFileNode.h"
#include "engine/TTWFolderNode.h"
#include "platform/AsciiText.h"

namespace qv {

const std::string& SameFileIds::FolderPath(const TTWFolderNode* folder)
{
    auto it = m_folderPaths.find(folder);
    if (it == m_folderPaths.end())
        it = m_folderPaths.emplace(folder, folder ? AsciiUpperCase(folder->GetFullPath()) : std::string()).first;
    return it->second;
}

std::uint32_t SameFileIds::Of(const TTWFileNode* file)
{
    if (const auto it = m_byEntry.find(file); it != m_byEntry.end())
        return it->second;
    const std::string path = FolderPath(file->Folder) + AsciiUpperCase(file->Name);
    // The map's size before insertion is the next free number; emplace keeps the old one for a
    // known path.
    const auto next = static_cast<std::uint32_t>(m_byPath.size());
    const std::uint32_t id = m_byPath.emplace(path, next).first->second;
    m_byEntry.emplace(file, id);
    return id;
}

} // namespace qv
