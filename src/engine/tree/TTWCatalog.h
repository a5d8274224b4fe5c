#pragma once

#include "engine/tree/EventHandlers.h"
#include "engine/tree/RunGuard.h"
#include "engine/tree/TBaseCompareOption.h"
#include "engine/tree/TPersistent.h"
#include "engine/tree/TTWCounts.h"
#include "engine/tree/TTWRootNodeList.h"
#include "engine/tree/TTWState.h"

#include <string>
#include <vector>

class TTWCatalogManager;
class TTWFileNode;
class TTWRootNode;

// One database: a name, its file and the cataloged folders it owns.
class TTWCatalog : public TPersistent, public qv::StateHandlerHolder
{
  public:
    // Sets Manager and copies the manager's three handlers.
    explicit TTWCatalog(TTWCatalogManager* manager);
    ~TTWCatalog() override;

    // Creates a cataloged folder of this database and appends it to Roots.
    TTWRootNode* AddRoot();
    // Frees the cataloged folder at the index; nothing for an index at or past the count,
    // the list's index error for a negative one. Refused during a run.
    void DeleteRoot(int index);
    // Frees every cataloged folder, then empties Name. Refused during a run.
    void Clear();

    // Sums the counts of all cataloged folders (recounting each) and stores them in Counts.
    TTWCounts CountItems();
    void UpdateCounts() { CountItems(); }

    // Reports a change of state through OnStateChange, then stores it (see RunGuard.h).
    void SetState(TTWState state) { ReportState(this, State, state); }

    // The manager's run counter, or this database's own when it has no manager.
    qv::RunCounter& Runs() noexcept;
    const qv::RunCounter& Runs() const noexcept;

    // Operations of other concerns are declared here and implemented in their own files.
    // -- refresh (Refresh.cpp) --
    // Refreshes every cataloged folder in list order, then recounts. The first error ends the
    // refresh (no recount) and passes on; the state is back at stIdle on every way out.
    void Refresh(bool raiseErrors);
    // -- analysis (FileAnalysis.cpp) --
    void Analyze(bool addfileinfo, bool addImageInfo, bool raiseErrors);
    bool Cancelled() const noexcept;
    // -- duplicate search --
    void CollectCompareFiles(std::vector<TTWFileNode*>& baseList, std::vector<TTWFileNode*>& checkList,
                             TBaseCompareOption option);
    void CollectMarkedFiles(std::vector<TTWFileNode*>& list);
    // -- database file --
    // Writes the database into its file (atomically: a failure keeps the previous file).
    void SaveToFile(std::string fileName);
    // Replaces the content with the file's. FileName becomes the path on success and stays
    // "*ERROR*" after a failure; a file that fails the header checks leaves the content as it
    // was. Refused during a run.
    void LoadFromFile(std::string fileName);

    std::string Name;
    std::string FileName;
    TTWRootNodeList Roots;
    TTWCounts Counts;
    TTWState State = stIdle;
    TTWCatalogManager* Manager = nullptr;

  private:
    qv::RunCounter m_runs;
};
