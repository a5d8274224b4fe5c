/*
 * Holds a database's cataloged folders, counts, state and event handlers. The handlers start as
 * the manager's, and each setter swaps in a set with one of them replaced. Removing folders first
 * checks the run counter.
 */
#include "engine/TTWCatalog.h"

#include "engine/TTWCatalogManager.h"
#include "engine/TTWRootNode.h"

#include <memory>

TTWCatalog::TTWCatalog(TTWCatalogManager* manager) : Manager(manager)
{
    if (manager)
        m_handlers =
            qv::EventHandlersRef::Make({manager->OnAnalyzeFile, manager->OnAnalyzeFileError, manager->OnStateChange});
}

TTWCatalog::~TTWCatalog() = default;

TTWRootNode* TTWCatalog::AddRoot()
{
    auto root = std::make_unique<TTWRootNode>(this);
    // The unique_ptr lets go only after Add has returned, so a throwing Add does not leak the
    // root.
    Roots.Add(root.get());
    return root.release();
}

void TTWCatalog::DeleteRoot(int index)
{
    Runs().CheckNotRunning("remove a cataloged folder");
    if (index < Roots.Count())
        Roots.Delete(index);
}

void TTWCatalog::Clear()
{
    Runs().CheckNotRunning("clear a database");
    while (Roots.Count() > 0)
        DeleteRoot(0);
    Name.clear();
}

TTWCounts TTWCatalog::CountItems()
{
    TTWCounts counts;
    for (TTWRootNode* root : Roots)
        counts += root->UpdateCounts();
    // The total is kept in Counts as well as returned.
    Counts = counts;
    return counts;
}

void TTWCatalog::SetState(TTWState state)
{
    if (state == State)
        return;
    // Holds the set, so a handler that rebinds itself cannot free what is running.
    const qv::EventHandlersRef handlers = m_handlers;
    // Runs before State changes, so the handler finds the old state in the object and the new one
    // in its argument.
    if (handlers->OnStateChange)
        handlers->OnStateChange(this, state);
    State = state;
}

void TTWCatalog::SetOnAnalyzeFile(TAnalyzeFileEvent handler)
{
    m_handlers = m_handlers.With(&qv::EventHandlers::OnAnalyzeFile, std::move(handler));
}

void TTWCatalog::SetOnAnalyzeFileError(TAnalyzeFileErrorEvent handler)
{
    m_handlers = m_handlers.With(&qv::EventHandlers::OnAnalyzeFileError, std::move(handler));
}

void TTWCatalog::SetOnStateChange(TStateChangeEvent handler)
{
    m_handlers = m_handlers.With(&qv::EventHandlers::OnStateChange, std::move(handler));
}

qv::RunCounter& TTWCatalog::Runs() noexcept
{
    // Catalogs of one manager share its counter, so a run counted there applies to all of them.
    return Manager ? Manager->Runs() : m_runs;
}
