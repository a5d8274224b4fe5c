/*
 * Creates, frees and counts one database's cataloged folders. Clear frees them through DeleteRoot,
 * and both ask the counter that Runs picks. CountItems recounts each folder and keeps the sum.
 */
#include "engine/tree/TTWCatalog.h"

#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWRootNode.h"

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
    // Checked here too: with no folders DeleteRoot never runs, and Name would be emptied during a
    // run.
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
    Counts = counts;
    return counts;
}

qv::RunCounter& TTWCatalog::Runs() noexcept
{
    // Sharing the manager's counter lets a run in one database block freeing in another.
    return Manager ? Manager->Runs() : m_runs;
}

const qv::RunCounter& TTWCatalog::Runs() const noexcept
{
    return Manager ? Manager->Runs() : m_runs;
}
