/*
 * Collects the marked files of all catalogs and deletes them from disk. The walk goes from catalog
 * to root to folder and skips missing files and folders; each distinct path then goes through
 * DeleteFromDisk, which checks medium and location before it asks for the deletion. Entries stay
 * in the tree and are only flagged missing once their file is deleted or found gone.
 */
#include "engine/scan/PresenceCheck.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/HostPath.h"

#include <unordered_map>

qv::DeletionResult TTWFileNode::DeleteFromDisk(bool toTrash) const
{
    const TTWRootNode* root = GetRoot();
    if (!root || !root->RootFolder)
        return qv::DeletionOutcome::Outside;
    // Checked before the path is looked up: on another medium an absent file would count as Gone,
    // and its entry would be flagged missing.
    if (!qv::HoldsCatalogedMedium(*root))
        return qv::DeletionOutcome::OtherMedium;
    const qv::PlaceInFolder place = qv::FindPlaceInFolder(GetFullPath(), root->RootFolder->GetFullPath());
    if (place.kind == qv::PlaceInFolder::Missing)
        return qv::DeletionOutcome::Gone;
    // The real path of the root must still be the scanned one; an empty ScannedRealPath skips only
    // that comparison.
    if (place.kind != qv::PlaceInFolder::Inside ||
        (!root->ScannedRealPath.empty() && place.top != root->ScannedRealPath))
        return qv::DeletionOutcome::Outside;
    qv::FileToDelete file;
    file.holder = place.holder;
    file.name = place.name;
    file.topLength = place.top.size();
    file.topMedium = root->ScannedMedium;
    // The same test by which a rescan keeps an entry's analysis: anything else is another file.
    file.size = Size;
    file.date = Date;
    return qv::DeleteCheckedFile(file, toTrash);
}

void TTWFolderNode::CollectMarkedFiles(std::vector<TTWFileNode*>& list)
{
    for (TTWFileNode* file = FirstFile; file; file = file->Next)
        if (!file->Missing && file->Marked)
            list.push_back(file);
    // A missing folder hides its whole subtree, even where files below it are marked.
    for (TTWFolderNode* child = FirstChild; child; child = child->Next)
        if (!child->Missing)
            child->CollectMarkedFiles(list);
}

void TTWRootNode::CollectMarkedFiles(std::vector<TTWFileNode*>& list)
{
    if (RootFolder)
        RootFolder->CollectMarkedFiles(list);
}

void TTWCatalog::CollectMarkedFiles(std::vector<TTWFileNode*>& list)
{
    for (TTWRootNode* root : Roots)
        root->CollectMarkedFiles(list);
}

std::size_t
TTWCatalogManager::DeleteMarkedFiles(bool toTrash,
                                     const std::function<void(TTWFileNode&, const qv::DeletionResult&)>& report)
{
    // Gathered in full before the first deletion, because SetMissing changes what the walk would
    // return.
    std::vector<TTWFileNode*> marked;
    for (TTWCatalog* catalog : Catalogs)
        catalog->CollectMarkedFiles(marked);
    // Overlapping cataloged folders list one file twice: it is deleted once, and the second
    // entry shares the outcome rather than reporting the file as gone.
    std::unordered_map<std::string, qv::DeletionResult> done;
    std::size_t refused = 0;
    for (TTWFileNode* file : marked) {
        const std::string path = file->GetFullPath();
        // Falls back to the catalog path when no exact host path is found.
        const std::string key = qv::ToExactHostPath(path).value_or(path);
        const auto known = done.find(key);
        const bool first = known == done.end();
        // For two entries of one file, the first deletes it and the second reuses the result: both
        // are flagged missing, but only the first is counted and reported.
        const qv::DeletionResult outcome = first ? file->DeleteFromDisk(toTrash) : known->second;
        if (first)
            done.emplace(key, outcome);
        const bool went =
            outcome.outcome == qv::DeletionOutcome::Deleted || outcome.outcome == qv::DeletionOutcome::Gone;
        if (went)
            file->SetMissing(true);
        if (!first)
            continue;
        if (!went)
            ++refused;
        if (report)
            report(*file, outcome);
    }
    return refused;
}
