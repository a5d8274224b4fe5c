/*
 * Sorts the analysed files of all catalogs into a base list and a check list for the duplicate
 * search. BuildCompareLists hands the same two vectors down through catalogs, roots and folders,
 * and each folder appends its files as RouteFile directs. The Compared flag carries over from one
 * build to the next, so under bcNormal the same file can be routed differently the second time.
 */
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"

#include <algorithm>
#include <new>

namespace {

enum class Route { Base, Check, Neither };

Route RouteFile(TBaseCompareOption option, std::int32_t folderType, bool compared) noexcept
{
    switch (option) {
    case bcNormal:
        switch (folderType) {
        case ftCollection:
            return Route::Base;
        case ftStandard:
            // A standard folder's file is checked the first time it is collected and serves as
            // base in later builds.
            return compared ? Route::Base : Route::Check;
        case ftInput:
            return Route::Check;
        default:
            return Route::Neither;
        }
    case bcIgnoreOld:
        return folderType == ftCollection ? Route::Base : Route::Check;
    case bcCompareAll:
        return Route::Check;
    }
    return Route::Neither;
}

} // namespace

void TTWFolderNode::CollectCompareFiles(std::vector<TTWFileNode*>& baseList, std::vector<TTWFileNode*>& checkList,
                                        TBaseCompareOption option)
{
    // Returning here also leaves out the subfolders, whatever their own flags say.
    if (Missing)
        return;
    // A folder outside a cataloged folder has no type, which routes like an unknown one.
    const std::int32_t folderType = Root ? Root->FolderType : -1;
    for (TTWFileNode* file = FirstFile; file; file = file->Next) {
        // A picture whose CRC happens to be 0 still takes part, because its signature is enough.
        if (file->Missing || (file->CRC == 0 && !file->Signature))
            continue;
        switch (RouteFile(option, folderType, file->Compared)) {
        case Route::Base:
            baseList.push_back(file);
            break;
        case Route::Check:
            checkList.push_back(file);
            break;
        case Route::Neither:
            break;
        }
        file->Marked = false;
        // Set only after RouteFile has read the old value, and also for files that went to neither
        // list.
        file->Compared = true;
    }
    for (TTWFolderNode* child = FirstChild; child; child = child->Next)
        child->CollectCompareFiles(baseList, checkList, option);
}

void TTWRootNode::CollectCompareFiles(std::vector<TTWFileNode*>& baseList, std::vector<TTWFileNode*>& checkList,
                                      TBaseCompareOption option)
{
    if (RootFolder)
        RootFolder->CollectCompareFiles(baseList, checkList, option);
}

void TTWCatalog::CollectCompareFiles(std::vector<TTWFileNode*>& baseList, std::vector<TTWFileNode*>& checkList,
                                     TBaseCompareOption option)
{
    for (TTWRootNode* root : Roots)
        root->CollectCompareFiles(baseList, checkList, option);
}

bool TTWCatalogManager::BuildCompareLists()
{
    ClearCompareLists();
    // Only a size hint: a stale or odd count must not stop the search.
    const auto hint = static_cast<std::size_t>(std::max<std::int32_t>(Counts.Analyzed, 0)) + 1;
    // If reserving fails, the lists simply grow as files are added.
    try {
        CompareListA.reserve(hint);
        CompareListB.reserve(hint);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    for (TTWCatalog* catalog : Catalogs)
        catalog->CollectCompareFiles(CompareListA, CompareListB, BCListOption);
    // With no base files, as always under bcCompareAll, the check list is compared with itself;
    // the result tells the caller that both lists are equal.
    const bool sameLists = CompareListA.empty();
    if (sameLists)
        CompareListA = CompareListB;
    // Up to here list A holds the base files; this setting decides whether they stay there.
    if (!CompareIsParent)
        CompareListA.swap(CompareListB);
    return sameLists;
}
