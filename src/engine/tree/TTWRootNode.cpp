#include "engine/tree/TTWRootNode.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWFolderNode.h"

TTWRootNode::TTWRootNode(TTWCatalog* catalog) : Catalog(catalog)
{
    if (catalog)
        m_handlers = catalog->Handlers();
    RootFolder = new TTWFolderNode(this);
}

TTWRootNode::~TTWRootNode()
{
    // The root folder's destruction sets RootFolder to none.
    delete RootFolder;
}

TTWCounts TTWRootNode::UpdateCounts()
{
    TTWCounts counts;
    if (RootFolder)
        counts = RootFolder->CountItems();
    // The root folder counts as one folder even when it is missing.
    ++counts.Folders;
    Counts = counts;
    return counts;
}

qv::RunCounter& TTWRootNode::Runs() noexcept
{
    return Catalog ? Catalog->Runs() : m_runs;
}

const qv::RunCounter& TTWRootNode::Runs() const noexcept
{
    return Catalog ? Catalog->Runs() : m_runs;
}
