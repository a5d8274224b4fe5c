#include "engine/tree/TTWCatalogManager.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TWExceptions.h"
#include "platform/StreamErrors.h"

#include <cstdio>
#include <exception>
#include <memory>

TTWCatalogManager::TTWCatalogManager(TComponent* owner) : TComponent(owner)
{
    // The construction fails, but the destruction steps still run: a damaged file is written
    // anew with the entries read so far. A file that merely could not be opened or read may be
    // sound, so it is left as it is.
    const auto replaceDamaged = [this]() noexcept {
        try {
            SaveSpamList();
        } catch (...) {
        }
    };
    try {
        LoadSpamList();
    } catch (const qv::EFileReadError&) {
        throw;
    } catch (const ETWDBLoadSpamListError&) {
        replaceDamaged();
        throw;
    } catch (const qv::EReadError&) {
        replaceDamaged();
        throw;
    } catch (const qv::EDecompressionError&) {
        replaceDamaged();
        throw;
    }
}

TTWCatalogManager::~TTWCatalogManager()
{
    ClearCompareLists();
    DupeGroups.clear();
    try {
        SaveSpamList();
    } catch (const std::exception& e) {
        // A destructor cannot pass the failure on; the list is empty in any case.
        const TTWFileFailure failure{SpamListFileName(), e.what()};
        bool told = false;
        if (OnSpamListWriteError) {
            try {
                OnSpamListWriteError(failure);
                told = true;
            } catch (...) {
            }
        }
        if (!told)
            std::fprintf(stderr, "Quorvane: the ignore list %s was not written: %s\n", failure.FileName.c_str(),
                         e.what());
    }
    ClearSpamList();
    Catalogs.Clear();
}

TTWCatalog* TTWCatalogManager::AddCatalog()
{
    auto catalog = std::make_unique<TTWCatalog>(this);
    Catalogs.Add(catalog.get());
    return catalog.release();
}

void TTWCatalogManager::DeleteCatalog(int index)
{
    m_runs.CheckNotRunning("remove a database");
    if (index < Catalogs.Count())
        Catalogs.Delete(index);
}

void TTWCatalogManager::ClearCatalogs()
{
    m_runs.CheckNotRunning("remove the databases");
    while (Catalogs.Count() > 0)
        DeleteCatalog(0);
}

TTWCounts TTWCatalogManager::CountItems()
{
    TTWCounts counts;
    for (TTWCatalog* catalog : Catalogs)
        counts += catalog->CountItems();
    Counts = counts;
    return counts;
}

void TTWCatalogManager::SetState(TTWState state)
{
    if (state == State)
        return;
    if (OnStateChange) {
        // A copy, so a handler that rebinds the event does not destroy itself while it runs.
        const TStateChangeEvent handler = OnStateChange;
        handler(this, state);
    }
    State = state;
}

void TTWCatalogManager::ClearCompareLists() noexcept
{
    CompareListA.clear();
    CompareListB.clear();
}

void TTWCatalogManager::ClearDupeGroups()
{
    m_runs.CheckNoSearch("discard the duplicate groups");
    DupeGroups.clear();
}
