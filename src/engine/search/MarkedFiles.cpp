#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

bool TTWFileNode::LiesInsideCatalogedFolder() const
{
    const TTWRootNode* root = GetRoot();
    return root && root->RootFolder && qv::LiesInsideFolder(GetFullPath(), root->RootFolder->GetFullPath());
}

void TTWFolderNode::CollectMarkedFiles(std::vector<std::string>& list)
{
    for (TTWFileNode* file = FirstFile; file; file = file->Next) {
        // A file that lies outside the cataloged folder is no entry of it: left alone.
        if (file->Missing || !file->Marked || !file->LiesInsideCatalogedFolder())
            continue;
        std::string path = file->GetFullPath();
        file->SetMissing(true);
        if (qv::FileExists(path))
            list.push_back(std::move(path));
    }
    for (TTWFolderNode* child = FirstChild; child; child = child->Next)
        if (!child->Missing)
            child->CollectMarkedFiles(list);
}

void TTWRootNode::CollectMarkedFiles(std::vector<std::string>& list)
{
    if (RootFolder)
        RootFolder->CollectMarkedFiles(list);
}

void TTWCatalog::CollectMarkedFiles(std::vector<std::string>& list)
{
    for (TTWRootNode* root : Roots)
        root->CollectMarkedFiles(list);
}

void TTWCatalogManager::CollectMarkedFiles(std::vector<std::string>* list)
{
    if (!list)
        return;
    for (TTWCatalog* catalog : Catalogs)
        catalog->CollectMarkedFiles(*list);
}
