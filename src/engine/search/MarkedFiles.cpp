#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/FileSystem.h"

void TTWFolderNode::CollectMarkedFiles(std::vector<std::string>& list)
{
    for (TTWFileNode* file = FirstFile; file; file = file->Next) {
        if (file->Missing || !file->Marked)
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
