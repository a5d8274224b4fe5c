#pragma once

#include "engine/tree/EventHandlers.h"
#include "engine/tree/TBaseCompareOption.h"
#include "engine/tree/TPersistent.h"
#include "engine/tree/TTWCounts.h"

#include <string>
#include <string_view>
#include <vector>

class TTWFileNode;
class TTWRootNode;
namespace qv {
class RunCounter;
class ValueReader;
class ValueWriter;
} // namespace qv

// A folder of a cataloged folder's tree. It owns every node of its child chain and its file
// chain; both are doubly linked and held by their two ends.
class TTWFolderNode : public TPersistent, public qv::AnalysisHandlerHolder
{
  public:
    // Sets Root and copies the cataloged folder's analysis handlers; links nothing.
    explicit TTWFolderNode(TTWRootNode* root);
    // Releases the subtree and unlinks the folder.
    ~TTWFolderNode() override;

    // Appends a child folder or a file of that name; none when this folder is missing.
    TTWFolderNode* AddFolder(std::string_view name);
    TTWFileNode* AddFile(std::string_view name);

    // Release child folders and files (Clear also empties Name). Refused during a run
    // unless the run itself frees (see RunGuard.h).
    void Clear();
    void ClearFiles();

    // The first child or file, in chain order, whose name equals the given one with ASCII
    // letters folded.
    TTWFolderNode* FindFolder(std::string_view name) const noexcept;
    TTWFileNode* FindFile(std::string_view name) const noexcept;

    // The folder's path, ending in a backslash unless it is empty.
    std::string GetFullPath() const;
    // Counts the subtree (not the folder itself) and stores the result in Counts.
    TTWCounts CountItems();

    // The run counter that guards this tree; none for a folder outside a cataloged folder.
    qv::RunCounter* Runs() const noexcept;

    // Operations of other concerns are declared here and implemented in their own files.
    // -- scanning (FolderScan.cpp) --
    // Reads this folder's directory into the tree; with `recursive` also the directories of the
    // child folders it finds. With `merge` existing entries are looked up and kept (unchanged
    // files keep their analysis results); without it every entry is appended as new. Without
    // `includeFiles` no file entry is added or changed. A directory that cannot be listed
    // changes nothing.
    virtual void Scan(bool recursive, bool includeFiles, bool merge);
    // Prepares the subtree (a root folder re-pointed to its cataloged path starts empty; with
    // `merge` everything is flagged missing, else freed), then scans with the same flags.
    void Rescan(bool recursive, bool includeFiles, bool merge);
    // Flags this folder, its files and all its descendants missing.
    void MarkMissing() noexcept;
    // -- analysis (FileAnalysis.cpp) --
    // Analyses the files, then (when recursive) the child folders, until cancelled.
    void AnalyzeFiles(bool recursive, bool addfileinfo, bool addImageInfo);
    // The manager's cancel request, reached through the cataloged folder; false without one.
    bool Cancelled() const noexcept;
    // -- duplicate search --
    // Routes its present files with analysis data into the base or check list by the option and
    // the cataloged folder's type, then its child folders; clears Marked and sets Compared.
    void CollectCompareFiles(std::vector<TTWFileNode*>& baseList, std::vector<TTWFileNode*>& checkList,
                             TBaseCompareOption option);
    // Appends its present marked files, then those of its present child folders.
    void CollectMarkedFiles(std::vector<TTWFileNode*>& list);
    // -- database file --
    // Appends the folder's record with its present files and child folders; nothing for a
    // missing folder, except the root folder of a cataloged folder, which is always written.
    virtual void WriteData(qv::ValueWriter& writer) const;
    // Reads a folder record into this folder, appending its files and child folders.
    virtual void ReadData(qv::ValueReader& reader);

    TTWRootNode* Root = nullptr;
    bool Missing = false;
    std::string Name;
    TTWFolderNode* Parent = nullptr;
    TTWFolderNode* Next = nullptr;
    TTWFolderNode* Prev = nullptr;
    TTWFolderNode* FirstChild = nullptr; // owned, with the whole chain
    TTWFolderNode* LastChild = nullptr;
    TTWFileNode* FirstFile = nullptr; // owned, with the whole chain
    TTWFileNode* LastFile = nullptr;
    TTWCounts Counts;

  private:
    void ReleaseChildren() noexcept;
    void ReleaseFiles() noexcept;
};

// Clears one folder, then destroys it (which unlinks it).
void FreeFolderNode(TTWFolderNode* folder);
