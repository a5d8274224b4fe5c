/*
 * Clears the missing flag of marked file entries whose files are still on disk. The given paths
 * are first reduced to those that exist, then the folder trees of the manager's catalogs are
 * walked and each candidate's full path is looked up in that set.
 */
#include "ui/review/MarkedFilesOnDisk.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/FileSystem.h"

#include <unordered_set>

namespace {

// Recurses depth first and does not enter a missing subfolder, so entries below one keep their
// flag.
void Restore(TTWFolderNode* folder, const std::unordered_set<std::string>& present)
{
    for (TTWFileNode* file = folder->FirstFile; file; file = file->Next)
        if (file->Missing && file->Marked && present.count(file->GetFullPath()))
            file->SetMissing(false);
    for (TTWFolderNode* child = folder->FirstChild; child; child = child->Next)
        if (!child->Missing)
            Restore(child, present);
}

} // namespace

void KeepPresentFilesListed(TTWCatalogManager& manager, const std::vector<std::string>& paths)
{
    // The disk is asked per given path, not per catalog entry.
    std::unordered_set<std::string> present;
    for (const std::string& path : paths)
        if (qv::FileExistsExactly(path))
            present.insert(path);
    if (present.empty())
        return;
    for (TTWCatalog* catalog : manager.Catalogs)
        for (TTWRootNode* root : catalog->Roots)
            if (root->RootFolder)
                Restore(root->RootFolder, present);
}
