#include "engine/scan/PresenceCheck.h"
#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/HostPath.h"
#include "platform/MediumIdentity.h"

// A refresh is a run: while it is active nothing may free what it walks. Its state returns to
// stIdle on every way out, also when a location error passes; after an error nothing is
// recounted.

void TTWRootNode::Refresh(bool raiseErrors)
{
    if (!RootFolder)
        return;
    qv::RunGuard run(Runs(), qv::RunKind::Refresh);
    qv::StateRun<TTWRootNode> state(*this, stRefreshing);
    if (qv::CheckRootPresence(*this, raiseErrors) && RootFolder) {
        ScannedRealPath = qv::RealFolderPath(RootFolder->GetFullPath()).value_or(std::string());
        ScannedMedium = ScannedRealPath.empty() ? qv::MediumIdentity{} : qv::MediumIdentityOf(ScannedRealPath);
        RootFolder->Rescan(IncludeSubfolders, true, true);
    }
    state.Finish();
}

void TTWCatalog::Refresh(bool raiseErrors)
{
    qv::RunGuard run(Runs(), qv::RunKind::Refresh);
    qv::StateRun<TTWCatalog> state(*this, stRefreshing);
    for (int i = 0; i < Roots.Count(); ++i)
        Roots.Get(i)->Refresh(raiseErrors);
    UpdateCounts();
    state.Finish();
}

void TTWCatalogManager::RefreshAll()
{
    qv::RunGuard run(Runs(), qv::RunKind::Refresh);
    qv::StateRun<TTWCatalogManager> state(*this, stRefreshing);
    for (int i = 0; i < Catalogs.Count(); ++i)
        Catalogs.Get(i)->Refresh(false);
    UpdateCounts();
    state.Finish();
}
