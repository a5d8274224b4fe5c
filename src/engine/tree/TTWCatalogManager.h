#pragma once

#include "engine/tree/RunGuard.h"
#include "engine/tree/SearchOptionDefaults.h"
#include "engine/tree/TBaseCompareOption.h"
#include "engine/tree/TComponent.h"
#include "engine/tree/TTWCatalogList.h"
#include "engine/tree/TTWCounts.h"
#include "engine/tree/TTWState.h"
#include "engine/tree/TWEvents.h"
#include "platform/DateTime.h"
#include "platform/FileDeletion.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TTWCatalog;
class TTWDupeParent;

// A file of the manager that could not be read or written, and why.
struct TTWFileFailure
{
    std::string FileName; // drive path
    std::string Message;
};
class TTWFileNode;

// The engine's facade: owns the open databases, the result groups of the last duplicate
// search and the ignore list; keeps the state, the cancel request and the search settings.
//
// Threading: a run (refresh, analysis, search, loading or saving a database) executes on the
// caller's thread, and its event handlers run there too, between the run's steps; a handler may
// let window messages run. A command given from a handler must not pull the tree from under the
// run: a second search, freeing databases or cataloged folders during a run, and discarding the
// groups during a search are refused with ETWException (see RunGuard.h). Bind the handlers before creating databases:
// each database copies the manager's handlers when it is created. Cancel() is the one call another thread may make
// while a run goes on. Worker threads the engine starts itself (the search's matcher, the analysis's readers and
// decoders) work on copies and call no handler.
class TTWCatalogManager : public TComponent
{
  public:
    explicit TTWCatalogManager(TComponent* owner = nullptr);
    ~TTWCatalogManager() override;

    // Creates a database that copies this manager's analysis and state handlers, and appends it.
    TTWCatalog* AddCatalog();
    // Frees the database at the index; nothing for an index at or past the count, the list's
    // index error for a negative one. Refused during a run.
    void DeleteCatalog(int index);
    // Frees every database, from the first on. Refused during a run.
    void ClearCatalogs();

    // Sums the counts of all databases (recounting every level) and stores them in Counts.
    TTWCounts CountItems();
    void UpdateCounts() { CountItems(); }

    // Only sets Cancelled; the analysis and the search poll it. Safe from any thread.
    void Cancel() noexcept { Cancelled = true; }
    bool GetCancelled() const noexcept { return Cancelled; }

    // Reports a change of state through OnStateChange, then stores it (see RunGuard.h).
    void SetState(TTWState state);
    std::string StateName(TTWState state) const { return ::StateName(state); }

    // Empties both compare lists; frees nothing.
    void ClearCompareLists() noexcept;
    // Frees every group with its members and empties DupeGroups. Refused during a search; the
    // search calls it before entering its RunGuard, or inside a RunFreeScope.
    void ClearDupeGroups();

    // The counter that runs of this manager and of its databases and folders enter.
    qv::RunCounter& Runs() noexcept { return m_runs; }
    const qv::RunCounter& Runs() const noexcept { return m_runs; }

    // Operations of other concerns are declared here and implemented in their own files.
    // -- refresh (Refresh.cpp) --
    // Refreshes every database, not forced, then recounts. Not cancellable.
    void RefreshAll();
    // -- analysis (AnalyzeAll) --
    // -- analysis (FileAnalysis.cpp) --
    // Clears the cancel request, then analyses every database, not forced.
    void AnalyzeAll(bool addfileinfo, bool addImageInfo);
    // -- duplicate search --
    // Runs the whole search and leaves its groups in DupeGroups; Elapsed is in days.
    void FindDupes(std::int32_t& GroupCount, std::int32_t& DupeCount, std::int32_t& MarkedCount, TDateTime& Elapsed);
    // Fills both compare lists; true when the base list was made a copy of the check list.
    bool BuildCompareLists();
    // The signature distance, cut short once it exceeds the limit.
    static std::int32_t CompareSignatures(const std::uint8_t* a, const std::uint8_t* b, std::int32_t limit) noexcept;
    // True when the two file names form a numbered series.
    static bool IsSameSeries(const std::string& nameA, const std::string& nameB);
    // Deletes the present marked files one by one, each checked as it goes
    // (TTWFileNode::DeleteFromDisk); entries naming one file delete it once and share its
    // outcome. A file deleted or found gone is flagged missing; any other is left as it is and
    // counted in the result. report, when given, hears each file's outcome right after it (a
    // handler that takes only the DeletionOutcome is served too).
    std::size_t DeleteMarkedFiles(bool toTrash,
                                  const std::function<void(TTWFileNode&, const qv::DeletionResult&)>& report = {});
    // Threads that compute matches ahead of the search: -1 (the default) picks a number by the
    // size of the search, 0 computes everything on the calling thread.
    void SetSearchWorkers(int workers) noexcept { m_searchWorkers = workers; }
    // Threads that read and decode files ahead of the analysis: -1 (the default) as many as the
    // machine has cores; 0 or 1 analyses file by file on the calling thread.
    void SetAnalysisWorkers(int workers) noexcept { m_analysisWorkers = workers; }
    int AnalysisWorkers() const noexcept { return m_analysisWorkers; }
    // -- catalog list file (LoadFromFile, SaveToFile) --
    // Opens every listed database file that exists, appending each. One that fails to load is
    // dropped and the rest are still opened; the first error passes on after the loop.
    // Refused during a run.
    void LoadFromFile(std::string fileName);
    // Rewrites the list from Catalogs and saves every database to its FileName. A database file
    // that cannot be created is skipped; the first other error passes on after the loop.
    void SaveToFile(std::string fileName);
    // Each file that failed in the last LoadFromFile or SaveToFile, in the order met: the list
    // itself and the databases, skipped ones included.
    std::vector<TTWFileFailure> FileFailures;
    // Called by the destruction when the ignore list cannot be written (it cannot pass the error
    // on); without it the failure goes to the standard error stream.
    std::function<void(const TTWFileFailure&)> OnSpamListWriteError;
    // -- ignore list file (LoadSpamList, SaveSpamList, ClearSpamList) --
    // The file in the program's home folder: gWorldGlobal::HomeDir + AppName + ".qvs"; empty while
    // that folder is unknown, and then there is no file to read or write.
    static std::string SpamListFileName();
    // Empties the list, then fills it from the file when the file exists.
    void LoadSpamList();
    // Writes the list to the file, replacing it.
    void SaveSpamList() const;
    void ClearSpamList() noexcept { SpamList.clear(); }

    TTWCatalogList Catalogs;
    TTWCounts Counts;

    TAnalyzeFileEvent OnAnalyzeFile;
    TAnalyzeFileErrorEvent OnAnalyzeFileError;
    TStateChangeEvent OnStateChange;
    TFileCompareEvent OnFileCompare;
    TDupeFoundEvent OnDupeFound;
    TDupeProgressEvent OnDupeProgress;
    TAnalysisWaitEvent OnAnalysisWait; // the manager's own, read when an analysis starts

    TTWState State = stIdle;
    std::atomic<bool> Cancelled = false;

    std::vector<TTWFileNode*> CompareListA;                 // base files, the search's inner loop; not owned
    std::vector<TTWFileNode*> CompareListB;                 // checked files, the outer loop; entries may be none
    std::vector<std::unique_ptr<TTWDupeParent>> DupeGroups; // entries may be none

    bool ScanForImages = false;
    bool ScanForFiles = false;
    TBaseCompareOption BCListOption = bcNormal;
    bool CompareIsParent = true;
    std::vector<std::int32_t> SpamList; // the ignore list
    std::int32_t MaxErrors = static_cast<std::int32_t>(kFuzzFactorDefault.initial);
    bool CheckImgRatio = false;
    double ImgRatioDiff = 0.03;
    bool CheckSet = false;
    bool MarkIfCRC = false;

  private:
    // The comparisons of FindDupes, once both lists are built and not empty.
    void SearchCompareLists(bool sameLists, std::int32_t& GroupCount, std::int32_t& DupeCount,
                            std::int32_t& MarkedCount);

    qv::RunCounter m_runs;
    int m_searchWorkers = -1;
    int m_analysisWorkers = -1;
};
