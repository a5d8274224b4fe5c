#pragma once

#include "engine/tree/EventHandlers.h"
#include "engine/tree/SignatureBlock.h"
#include "platform/DateTime.h"
#include "platform/FileDeletion.h"

#include <cstdint>
#include <string>

class TTWFolderNode;
class TTWRootNode;
class TTWCatalog;
namespace qv {
class ValueReader;
class ValueWriter;
} // namespace qv

// One file of a folder's file chain. A catalog holds millions of these, so the entry has no
// virtual functions (nothing derives from it), keeps its signature inline and shares its
// handlers with the other entries created from the same folder.
class TTWFileNode final : public qv::AnalysisHandlerHolder
{
  public:
    // Sets Folder and copies the folder's analysis handlers; links nothing.
    explicit TTWFileNode(TTWFolderNode* folder);
    // Unlinks the entry from its folder's chain.
    ~TTWFileNode();
    TTWFileNode(const TTWFileNode&) = delete;
    TTWFileNode& operator=(const TTWFileNode&) = delete;

    TTWRootNode* GetRoot() const noexcept;
    TTWCatalog* GetCatalog() const noexcept;
    std::string GetFullPath() const;
    void SetMissing(bool missing) noexcept { Missing = missing; }

    // Operations of other concerns are declared here and implemented in their own files.
    // -- deletion (MarkedFiles.cpp) --
    // Deletes the entry's file, to the trash or for good, only when it is still the file the
    // user marked and looked at, checked at the moment it goes: its cataloged folder's drive
    // holds the medium the folder remembers (qv::HoldsCatalogedMedium) and that folder is still
    // where, and on the medium, the last refresh found it; the file's exact name (never a twin
    // differing in case), with the folder holding it followed through links, lies inside that
    // folder; it is a regular file with the entry's size and date. See qv::DeleteCheckedFile for
    // how the file deleted is the file checked. Flags nothing.
    qv::DeletionResult DeleteFromDisk(bool toTrash) const;
    // -- analysis (FileAnalysis.cpp) --
    // Computes what is still missing of the CRC-32 and, for a picture, the signature with the
    // picture's size; failures go to OnAnalyzeFileError, a vanished file is flagged missing.
    void Analyze(bool addfileinfo, bool addImageInfo);
    // -- database file (WriteData / ReadData, not virtual) --
    // Appends the file's record; nothing for a missing file.
    void WriteData(qv::ValueWriter& writer) const;
    // Reads a file record into this entry; the entry is present afterwards.
    void ReadData(qv::ValueReader& reader);

    TTWFolderNode* Folder = nullptr;
    TTWFileNode* Next = nullptr;
    TTWFileNode* Prev = nullptr;
    std::string Name;
    TDateTime Date = 0;    // modification time as the enumeration reports it
    double Ratio = 0;      // Width / Height; 0 when not computed
    std::int32_t Size = 0; // file size in bytes
    std::int32_t CRC = 0;  // CRC-32 of the content; 0 when not computed
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    qv::SignatureBlock Signature;
    bool Missing = false;
    bool Marked = false;   // marked for deletion
    bool Compared = false; // put into a compare list by an earlier search
};

// Destroys one file entry (which unlinks it). Refused during a run, like the other freeing
// operations (see RunGuard.h).
void FreeFileNode(TTWFileNode* file);
