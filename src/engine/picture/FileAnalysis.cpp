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

#include <exception>
#include <vector>

// An analysis is a run at every level above the file: while it is active nothing may free
// what it walks, and each level returns to stIdle on every way out. Errors of one file go to
// its OnAnalyzeFileError and the run goes on; only a forced run's location error leaves it.

namespace {

// Pictures up to this size are read once, for the CRC, and decoded from memory; larger files are
// read again by the decoder, which never holds them whole.
constexpr std::size_t kKeptContentLimit = std::size_t{64} << 20;

void Report(TTWFileNode* file, const qv::EventHandlers& handlers, bool addfileinfo, bool addImageInfo,
            const std::exception& error)
{
    if (handlers.OnAnalyzeFileError)
        handlers.OnAnalyzeFileError(file, addfileinfo, addImageInfo, error);
}

} // namespace

void TTWFileNode::Analyze(bool addfileinfo, bool addImageInfo)
{
    if (Missing)
        return;
    // Held for the whole analysis: a handler may rebind this entry's handlers meanwhile.
    const qv::EventHandlersRef handlers = Handlers();
    const std::string path = GetFullPath();
    if (!qv::FileExists(path)) {
        SetMissing(true);
        qv::ShowMessage("file missing");
    }

    bool doInherit = true;
    if (handlers->OnAnalyzeFile) {
        try {
            handlers->OnAnalyzeFile(this, addfileinfo, addImageInfo, doInherit);
        } catch (const std::exception& e) {
            Report(this, *handlers, addfileinfo, addImageInfo, e);
        }
    }
    if (!doInherit)
        return;

    // A picture that needs both is read once when it is not too large: its bytes give the CRC
    // and are then decoded.
    std::vector<std::uint8_t> content;
    if (addfileinfo && CRC == 0) {
        try {
            const bool keep = addImageInfo && !Signature.Assigned() && qv::HasPictureExtension(path);
            CRC = static_cast<std::int32_t>(keep ? FileCRC32(path, content, kKeptContentLimit) : FileCRC32(path));
        } catch (const std::exception& e) {
            content.clear();
            Report(this, *handlers, addfileinfo, addImageInfo, e);
        }
    }

    if (addImageInfo && !Signature.Assigned() && qv::HasPictureExtension(path)) {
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
                Width = width;
                Height = height;
                Ratio = static_cast<double>(width) / static_cast<double>(height);
                Signature.Assign(block.data());
            }
        } catch (const std::exception& e) {
            Report(this, *handlers, addfileinfo, addImageInfo, e);
        }
    }
}

bool TTWFolderNode::Cancelled() const noexcept
{
    return Root != nullptr && Root->Cancelled();
}

void TTWFolderNode::AnalyzeFiles(bool recursive, bool addfileinfo, bool addImageInfo)
{
    if (Missing)
        return;
    for (TTWFileNode* file = FirstFile; file != nullptr; file = file->Next) {
        if (Cancelled())
            return;
        file->Analyze(addfileinfo, addImageInfo);
    }
    if (!recursive)
        return;
    for (TTWFolderNode* child = FirstChild; child != nullptr; child = child->Next) {
        if (Cancelled())
            return;
        child->AnalyzeFiles(recursive, addfileinfo, addImageInfo);
    }
}

bool TTWRootNode::Cancelled() const noexcept
{
    return Catalog != nullptr && Catalog->Cancelled();
}

void TTWRootNode::Analyze(bool addfileinfo, bool addImageInfo, bool raiseErrors)
{
    if (RootFolder == nullptr || Cancelled())
        return;
    qv::RunGuard run(Runs(), qv::RunKind::Analysis);
    qv::StateRun<TTWRootNode> state(*this, stAnalyzing);
    // The tree holds what the scans put there, so it is walked whole, whatever IncludeSubfolders says.
    if (qv::CheckRootPresence(*this, raiseErrors) && RootFolder != nullptr)
        RootFolder->AnalyzeFiles(true, addfileinfo, addImageInfo);
    state.Finish();
}

bool TTWCatalog::Cancelled() const noexcept
{
    return Manager != nullptr && Manager->GetCancelled();
}

void TTWCatalog::Analyze(bool addfileinfo, bool addImageInfo, bool raiseErrors)
{
    qv::RunGuard run(Runs(), qv::RunKind::Analysis);
    qv::StateRun<TTWCatalog> state(*this, stAnalyzing);
    for (int i = 0; i < Roots.Count(); ++i) {
        if (Cancelled())
            break;
        Roots.Get(i)->Analyze(addfileinfo, addImageInfo, raiseErrors);
    }
    UpdateCounts();
    state.Finish();
}

void TTWCatalogManager::AnalyzeAll(bool addfileinfo, bool addImageInfo)
{
    qv::RunGuard run(Runs(), qv::RunKind::Analysis);
    qv::StateRun<TTWCatalogManager> state(*this, stAnalyzing);
    Cancelled = false;
    for (int i = 0; i < Catalogs.Count(); ++i) {
        if (Cancelled)
            break;
        Catalogs.Get(i)->Analyze(addfileinfo, addImageInfo, false);
    }
    UpdateCounts();
    state.Finish();
}
