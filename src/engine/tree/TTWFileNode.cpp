/*
 * Ties a file entry to its folder: it takes the folder's handlers when created, finds its root,
 * database and path through Folder, and leaves the chain when destroyed.
 */
#include "engine/tree/TTWFileNode.h"

#include "engine/tree/NodeChain.h"
#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"

TTWFileNode::TTWFileNode(TTWFolderNode* folder) : Folder(folder)
{
    if (folder)
        m_handlers = folder->Handlers();
}

TTWFileNode::~TTWFileNode()
{
    if (Folder)
        qv::UnlinkFromChain(this, Folder->FirstFile, Folder->LastFile);
    else
        qv::UnlinkFromChain(this);
}

TTWRootNode* TTWFileNode::GetRoot() const noexcept
{
    return Folder ? Folder->Root : nullptr;
}

TTWCatalog* TTWFileNode::GetCatalog() const noexcept
{
    TTWRootNode* root = GetRoot();
    return root ? root->Catalog : nullptr;
}

std::string TTWFileNode::GetFullPath() const
{
    if (!Folder)
        return Name;
    // Nothing is put between the two, so any separator must come from the folder's path.
    return Folder->GetFullPath() + Name;
}

// During a run this raises ETWException before the delete, so the entry survives; the destructor
// itself makes no such check.
void FreeFileNode(TTWFileNode* file)
{
    if (!file)
        return;
    if (file->Folder)
        if (qv::RunCounter* runs = file->Folder->Runs())
            runs->CheckNotRunning("free a file entry");
    delete file;
}
