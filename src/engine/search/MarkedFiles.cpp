#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DirectoryList.h"
#include "platform/HostPath.h"

#include <unordered_set>

bool TTWFileNode::LiesInsideCatalogedFolder() const
{
    const TTWRootNode* root = GetRoot();
    if (!root || !root->RootFolder)
        return false;
    const std::string folder = root->RootFolder->GetFullPath();
    if (!qv::LiesInsideFolder(GetFullPath(), folder))
        return false;
    return root->ScannedRealPath.empty() || qv::RealFolderPath(folder) == root->ScannedRealPath;
}

TTWFileNode::DiskState TTWFileNode::StateBeforeDeletion() const
{
    qv::DirEntry entry;
    switch (qv::LookUpEntryExactly(GetFullPath(), entry)) {
    case qv::ExactEntryKind::Absent:
        return DiskState::Gone;
    case qv::ExactEntryKind::Other:
        return DiskState::Changed;
    case qv::ExactEntryKind::RegularFile:
        break;
    }
    // The same test by which a rescan keeps an entry's analysis: anything else is another file.
    if (entry.size != Size || entry.date != Date)
        return DiskState::Changed;
    return LiesInsideCatalogedFolder() ? DiskState::Unchanged : DiskState::Changed;
}

std::size_t TTWFolderNode::CollectMarkedFiles(std::vector<std::string>& list)
{
    std::size_t refused = 0;
    for (TTWFileNode* file = FirstFile; file; file = file->Next) {
        if (file->Missing || !file->Marked)
            continue;
        switch (file->StateBeforeDeletion()) {
        case TTWFileNode::DiskState::Unchanged:
            list.push_back(file->GetFullPath());
            file->SetMissing(true);
            break;
        case TTWFileNode::DiskState::Gone:
            file->SetMissing(true);
            break;
        case TTWFileNode::DiskState::Changed:
            ++refused;
            break;
        }
    }
    for (TTWFolderNode* child = FirstChild; child; child = child->Next)
        if (!child->Missing)
            refused += child->CollectMarkedFiles(list);
    return refused;
}

std::size_t TTWRootNode::CollectMarkedFiles(std::vector<std::string>& list)
{
    return RootFolder ? RootFolder->CollectMarkedFiles(list) : 0;
}

std::size_t TTWCatalog::CollectMarkedFiles(std::vector<std::string>& list)
{
    std::size_t refused = 0;
    for (TTWRootNode* root : Roots)
        refused += root->CollectMarkedFiles(list);
    return refused;
}

std::size_t TTWCatalogManager::CollectMarkedFiles(std::vector<std::string>* list)
{
    if (!list)
        return 0;
    std::vector<std::string> collected;
    std::size_t refused = 0;
    for (TTWCatalog* catalog : Catalogs)
        refused += catalog->CollectMarkedFiles(collected);
    // Overlapping cataloged folders list one file twice; deleting it twice would fail the second
    // time and report a batch that went well as failed.
    std::unordered_set<std::string> seen;
    for (std::string& path : collected)
        if (seen.insert(qv::ToExactHostPath(path).value_or(path)).second)
            list->push_back(std::move(path));
    return refused;
}
