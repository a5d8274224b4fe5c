#include "engine/picture/AnalysisPipeline.h"
#include "engine/picture/GreyPalette.h"
#include "engine/picture/ImageMask.h"
#include "engine/picture/PictureSignature.h"
#include "engine/scan/PresenceCheck.h"
#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "support/Gfilefun.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

// An analysis is a run at every level above the file: while it is active nothing may free
// what it walks, and each level returns to stIdle on every way out. Errors of one file go to
// its OnAnalyzeFileError and the run goes on; only a forced run's location error leaves it.
//
// Threads read and decode the files that the walk reaches next (see AnalysisPipeline.h); the
// walk itself stays on the calling thread and does everything a handler or the user can see,
// in the same order as without them.

namespace {

void Report(TTWFileNode* file, const qv::EventHandlers& handlers, bool addfileinfo, bool addImageInfo,
            const std::exception& error)
{
    if (handlers.OnAnalyzeFileError)
        handlers.OnAnalyzeFileError(file, addfileinfo, addImageInfo, error);
}

qv::AnalysisNeeds NeedsOf(const TTWFileNode& file, const std::string& path, bool addfileinfo, bool addImageInfo)
{
    return {addfileinfo && file.CRC == 0, addImageInfo && !file.Signature.Assigned() && qv::HasPictureExtension(path)};
}

unsigned WorkersOf(const TTWCatalogManager* manager)
{
    const int workers = manager ? manager->AnalysisWorkers() : -1;
    return workers < 0 ? qv::AnalysisPipeline::DefaultWorkers() : static_cast<unsigned>(workers);
}

const TTWCatalogManager* ManagerOf(const TTWFolderNode& folder)
{
    return folder.Root && folder.Root->Catalog ? folder.Root->Catalog->Manager : nullptr;
}

// The look-ahead of one analysis: a pipeline fed with the files of the walk a little ahead of
// it, given up as soon as a handler starts a run of its own (a refresh or an analysis may change
// what the walk meets), and whenever it fails to start or to take a file: the walk then goes on
// file by file, with the same results.
class Lookahead
{
  public:
    // Nothing is prepared for a run nested in a handler of another run: it works file by file.
    Lookahead(qv::RunCounter* runs, const TTWCatalogManager* manager) : m_runs(runs)
    {
        const unsigned workers = WorkersOf(manager);
        m_workers = workers >= 2 && !(runs && runs->Running()) ? workers : 0;
        if (manager && m_workers != 0)
            m_whileWaiting = manager->OnAnalysisWait;
        OwnRunStarted();
    }

    // After each run that the walk starts itself.
    void OwnRunStarted() noexcept
    {
        if (m_runs)
            m_started = m_runs->Started();
    }

    // The walk of a folder's tree begins (files first, then the subfolders depth first).
    void Begin(TTWFolderNode& folder, bool recursive, bool addfileinfo, bool addImageInfo)
    {
        if (m_workers == 0)
            return;
        m_folders.assign({&folder});
        m_next = nullptr;
        m_recursive = recursive;
        m_addfileinfo = addfileinfo;
        m_addImageInfo = addImageInfo;
        Feed();
    }

    qv::AnalysisPipeline* Active()
    {
        if (m_pipeline && m_runs && m_runs->Started() != m_started)
            GiveUp();
        // A part of the look-ahead at a time: the walk stays well within what it handed over.
        if (m_pipeline && ++m_reached >= qv::AnalysisPipeline::AheadFiles(m_workers) / 2) {
            m_reached = 0;
            Feed();
        }
        return m_pipeline ? &*m_pipeline : nullptr;
    }

    // What was prepared for the file; none leaves it to the walk. The window's messages run
    // meanwhile through the manager's wait handler.
    std::optional<qv::PreparedAnalysis> Take(qv::AnalysisPipeline& pipeline, const TTWFileNode& file,
                                             const std::string& path)
    {
        return pipeline.Take(&file, path, m_whileWaiting);
    }

  private:
    void GiveUp() noexcept
    {
        m_pipeline.reset();
        m_workers = 0;
    }

    // Appends the files the walk meets next that have something left to compute; on any
    // failure the walk goes on without the pipeline.
    void Feed()
    {
        try {
            FeedFiles();
        } catch (...) {
            GiveUp();
        }
    }

    void FeedFiles()
    {
        while (m_workers != 0) {
            const std::size_t room = m_pipeline ? m_pipeline->Room() : 2 * qv::AnalysisPipeline::AheadFiles(m_workers);
            if (room == 0)
                return;
            m_batch.clear();
            TTWFileNode* file = nullptr;
            while (m_batch.size() < room && (file = NextOfWalk()) != nullptr) {
                if (file->Missing)
                    continue;
                std::string path = file->GetFullPath();
                const qv::AnalysisNeeds needs = NeedsOf(*file, path, m_addfileinfo, m_addImageInfo);
                if (needs.CRC || needs.Signature)
                    m_batch.push_back({file, std::move(path), needs});
            }
            if (!m_batch.empty()) {
                if (!m_pipeline)
                    m_pipeline.emplace(m_workers, qv::AnalysisPipeline::kAheadBytes,
                                       qv::AnalysisPipeline::AheadFiles(m_workers));
                m_pipeline->Add(m_batch);
            }
            if (file == nullptr)
                return;
        }
    }

    TTWFileNode* NextOfWalk()
    {
        while (m_next == nullptr) {
            if (m_folders.empty())
                return nullptr;
            TTWFolderNode* folder = m_folders.back();
            m_folders.pop_back();
            if (folder->Missing)
                continue;
            if (m_recursive) {
                const std::size_t end = m_folders.size();
                for (TTWFolderNode* child = folder->FirstChild; child != nullptr; child = child->Next)
                    m_folders.push_back(child);
                std::reverse(m_folders.begin() + static_cast<std::ptrdiff_t>(end), m_folders.end());
            }
            m_next = folder->FirstFile;
        }
        TTWFileNode* file = m_next;
        m_next = file->Next;
        return file;
    }

    qv::RunCounter* m_runs;
    unsigned m_workers = 0;
    TAnalysisWaitEvent m_whileWaiting;
    std::uint64_t m_started = 0;
    std::optional<qv::AnalysisPipeline> m_pipeline;
    std::vector<qv::AnalysisPipeline::FileToPrepare> m_batch;
    std::size_t m_reached = 0; // files the walk reached since it last handed files over
    // Where the walk is ahead: the folders still to enter, the next one on top, and the next file.
    std::vector<TTWFolderNode*> m_folders;
    TTWFileNode* m_next = nullptr;
    bool m_recursive = true;
    bool m_addfileinfo = false;
    bool m_addImageInfo = false;
};

// Takes what was prepared for the file, when it covers what is left to compute and the file is
// still the one that was read; false leaves the file to be analysed in place.
bool Commit(TTWFileNode& file, const std::string& path, qv::AnalysisNeeds needs, const qv::PreparedAnalysis& prepared,
            const qv::EventHandlers& handlers, bool addfileinfo, bool addImageInfo)
{
    if ((needs.CRC && !prepared.Done.CRC) || (needs.Signature && !prepared.Done.Signature))
        return false;
    qv::FileStamp now;
    if (!qv::FileStampOf(path, now) || !(now == prepared.Stamp))
        return false;
    qv::AnalysisPipeline::NoteUsed();
    if (needs.CRC)
        file.CRC = static_cast<std::int32_t>(prepared.CRC);
    if (!needs.Signature)
        return true;
    if (prepared.SignatureError) {
        try {
            std::rethrow_exception(prepared.SignatureError);
        } catch (const std::exception& e) {
            Report(&file, handlers, addfileinfo, addImageInfo, e);
        }
        return true;
    }
    file.Width = prepared.Width;
    file.Height = prepared.Height;
    file.Ratio = static_cast<double>(prepared.Width) / static_cast<double>(prepared.Height);
    file.Signature.Assign(prepared.Signature.data());
    return true;
}

void AnalyzeFile(TTWFileNode& file, bool addfileinfo, bool addImageInfo, Lookahead* ahead)
{
    if (file.Missing)
        return;
    // Held for the whole analysis: a handler may rebind this entry's handlers meanwhile.
    const qv::EventHandlersRef handlers = file.Handlers();
    const std::string path = file.GetFullPath();
    if (!qv::FileExists(path)) {
        file.SetMissing(true);
        qv::ShowMessage("file missing");
    }

    bool doInherit = true;
    if (handlers->OnAnalyzeFile) {
        try {
            handlers->OnAnalyzeFile(&file, addfileinfo, addImageInfo, doInherit);
        } catch (const std::exception& e) {
            Report(&file, *handlers, addfileinfo, addImageInfo, e);
        }
    }
    if (!doInherit)
        return;

    const qv::AnalysisNeeds needs = NeedsOf(file, path, addfileinfo, addImageInfo);
    if (qv::AnalysisPipeline* pipeline = ahead ? ahead->Active() : nullptr)
        if (const auto prepared = ahead->Take(*pipeline, file, path);
            prepared && Commit(file, path, needs, *prepared, *handlers, addfileinfo, addImageInfo))
            return;

    // A picture that needs both is read once when it is not too large: its bytes give the CRC
    // and are then decoded.
    std::vector<std::uint8_t> content;
    if (needs.CRC) {
        try {
            file.CRC = static_cast<std::int32_t>(needs.Signature ? FileCRC32(path, content, qv::kKeptContentLimit)
                                                                 : FileCRC32(path));
        } catch (const std::exception& e) {
            content.clear();
            Report(&file, *handlers, addfileinfo, addImageInfo, e);
        }
    }

    if (needs.Signature) {
        TSignature block{};
        int width = 0;
        int height = 0;
        try {
            // Without content (a missing, empty or large file) the decoder reads the file itself.
            bool made = true;
            if (!content.empty())
                MakeSignatureFromBytes(block, width, height, path, content, *GreyPalette);
            else
                made = MakeSignature(block, width, height, path, *GreyPalette);
            if (made) {
                file.Width = width;
                file.Height = height;
                file.Ratio = static_cast<double>(width) / static_cast<double>(height);
                file.Signature.Assign(block.data());
            }
        } catch (const std::exception& e) {
            Report(&file, *handlers, addfileinfo, addImageInfo, e);
        }
    }
}

void AnalyzeFolder(TTWFolderNode& folder, bool recursive, bool addfileinfo, bool addImageInfo, Lookahead& ahead)
{
    if (folder.Missing)
        return;
    for (TTWFileNode* file = folder.FirstFile; file != nullptr; file = file->Next) {
        if (folder.Cancelled())
            return;
        AnalyzeFile(*file, addfileinfo, addImageInfo, &ahead);
    }
    if (!recursive)
        return;
    for (TTWFolderNode* child = folder.FirstChild; child != nullptr; child = child->Next) {
        if (folder.Cancelled())
            return;
        AnalyzeFolder(*child, recursive, addfileinfo, addImageInfo, ahead);
    }
}

void AnalyzeRoot(TTWRootNode& root, bool addfileinfo, bool addImageInfo, bool raiseErrors, Lookahead& ahead)
{
    if (root.RootFolder == nullptr || root.Cancelled())
        return;
    qv::RunGuard run(root.Runs(), qv::RunKind::Analysis);
    ahead.OwnRunStarted();
    qv::StateRun<TTWRootNode> state(root, stAnalyzing);
    // The tree holds what the scans put there, so it is walked whole, whatever IncludeSubfolders says.
    if (qv::CheckRootPresence(root, raiseErrors) && root.RootFolder != nullptr) {
        ahead.Begin(*root.RootFolder, true, addfileinfo, addImageInfo);
        AnalyzeFolder(*root.RootFolder, true, addfileinfo, addImageInfo, ahead);
    }
    state.Finish();
}

void AnalyzeCatalog(TTWCatalog& catalog, bool addfileinfo, bool addImageInfo, bool raiseErrors, Lookahead& ahead)
{
    qv::RunGuard run(catalog.Runs(), qv::RunKind::Analysis);
    ahead.OwnRunStarted();
    qv::StateRun<TTWCatalog> state(catalog, stAnalyzing);
    for (int i = 0; i < catalog.Roots.Count(); ++i) {
        if (catalog.Cancelled())
            break;
        AnalyzeRoot(*catalog.Roots.Get(i), addfileinfo, addImageInfo, raiseErrors, ahead);
    }
    catalog.UpdateCounts();
    state.Finish();
}

} // namespace

void TTWFileNode::Analyze(bool addfileinfo, bool addImageInfo)
{
    AnalyzeFile(*this, addfileinfo, addImageInfo, nullptr);
}

bool TTWFolderNode::Cancelled() const noexcept
{
    return Root != nullptr && Root->Cancelled();
}

void TTWFolderNode::AnalyzeFiles(bool recursive, bool addfileinfo, bool addImageInfo)
{
    Lookahead ahead(Runs(), ManagerOf(*this));
    ahead.Begin(*this, recursive, addfileinfo, addImageInfo);
    AnalyzeFolder(*this, recursive, addfileinfo, addImageInfo, ahead);
}

bool TTWRootNode::Cancelled() const noexcept
{
    return Catalog != nullptr && Catalog->Cancelled();
}

void TTWRootNode::Analyze(bool addfileinfo, bool addImageInfo, bool raiseErrors)
{
    Lookahead ahead(&Runs(), Catalog ? Catalog->Manager : nullptr);
    AnalyzeRoot(*this, addfileinfo, addImageInfo, raiseErrors, ahead);
}

bool TTWCatalog::Cancelled() const noexcept
{
    return Manager != nullptr && Manager->GetCancelled();
}

void TTWCatalog::Analyze(bool addfileinfo, bool addImageInfo, bool raiseErrors)
{
    Lookahead ahead(&Runs(), Manager);
    AnalyzeCatalog(*this, addfileinfo, addImageInfo, raiseErrors, ahead);
}

void TTWCatalogManager::AnalyzeAll(bool addfileinfo, bool addImageInfo)
{
    Lookahead ahead(&Runs(), this);
    qv::RunGuard run(Runs(), qv::RunKind::Analysis);
    ahead.OwnRunStarted();
    qv::StateRun<TTWCatalogManager> state(*this, stAnalyzing);
    Cancelled = false;
    for (int i = 0; i < Catalogs.Count(); ++i) {
        if (Cancelled)
            break;
        AnalyzeCatalog(*Catalogs.Get(i), addfileinfo, addImageInfo, false, ahead);
    }
    UpdateCounts();
    state.Finish();
}
