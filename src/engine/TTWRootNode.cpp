#include "engine/TTWRootNode.h"

#include "engine/TTWCatalog.h"
#include "engine/TTWFolderNode.h"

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

void TTWRootNode::SetState(TTWState state)
{
    if (state == State)
        return;
    // Holds the set, so a handler that rebinds itself cannot free what is running.
    const qv::EventHandlersRef handlers = m_handlers;
    if (handlers->OnStateChange)
        handlers->OnStateChange(this, state);
    State = state;
}

void TTWRootNode::SetOnAnalyzeFile(TAnalyzeFileEvent handler)
{
    m_handlers = m_handlers.With(&qv::EventHandlers::OnAnalyzeFile, std::move(handler));
}

void TTWRootNode::SetOnAnalyzeFileError(TAnalyzeFileErrorEvent handler)
{
    m_handlers = m_handlers.With(&qv::EventHandlers::OnAnalyzeFileError, std::move(handler));
}

void TTWRootNode::SetOnStateChange(TStateChangeEvent handler)
{
    m_handlers = m_handlers.With(&qv::EventHandlers::OnStateChange, std::move(handler));
}

qv::RunCounter& TTWRootNode::Runs() noexcept
{
    return Catalog ? Catalog->Runs() : m_runs;
}
