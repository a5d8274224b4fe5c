#pragma once

#include "engine/tree/EventHandlers.h"
#include "engine/tree/RunGuard.h"
#include "engine/tree/TBaseCompareOption.h"
#include "engine/tree/TPersistent.h"
#include "engine/tree/TTWCounts.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWState.h"
#include "platform/MediumIdentity.h"

#include <cstdint>
#include <string>
#include <vector>

class TTWCatalog;
class TTWFileNode;
class TTWFolderNode;
namespace qv {
class ValueReader;
class ValueWriter;
} // namespace qv

// One cataloged folder of a database. It owns its root folder with the whole tree.
class TTWRootNode : public TPersistent, public qv::StateHandlerHolder
{
  public:
    // Sets Catalog, copies the database's three handlers and creates the root folder with an
    // empty name; does not add itself to the database.
    explicit TTWRootNode(TTWCatalog* catalog);
    ~TTWRootNode() override;

    // Counts the tree, with the root folder itself as one folder, and stores it in Counts.
    TTWCounts UpdateCounts();

    // Reports a change of state through OnStateChange, then stores it (see RunGuard.h).
    void SetState(TTWState state) { ReportState(this, State, state); }

    // The run counter of the manager or database above, or this folder's own without one.
    qv::RunCounter& Runs() noexcept;
    const qv::RunCounter& Runs() const noexcept;

    // Operations of other concerns are declared here and implemented in their own files.
    // -- presence and refresh --
    // Points the cataloged folder at another path (RootSetPath.cpp): records the drive, its type
    // and volume label, and empties the tree for the next refresh. Nothing for the identical
    // path. Refused during a run, since it frees the tree.
    virtual void SetPath(const std::string& path);
    // Merge-rescans the tree when the presence check lets it (Refresh.cpp, PresenceCheck.h).
    // With raiseErrors an absent folder raises its location error. Reports stRefreshing, and
    // stIdle again on every way out.
    void Refresh(bool raiseErrors);
    // -- analysis (FileAnalysis.cpp) --
    // Analyses the whole tree when the presence check lets it; raiseErrors makes the run forced.
    void Analyze(bool addfileinfo, bool addImageInfo, bool raiseErrors);
    bool Cancelled() const noexcept;
    // -- duplicate search --
    void CollectCompareFiles(std::vector<TTWFileNode*>& baseList, std::vector<TTWFileNode*>& checkList,
                             TBaseCompareOption option);
    void CollectMarkedFiles(std::vector<TTWFileNode*>& list);
    // -- database file --
    // Appends the cataloged folder's record with its root folder.
    virtual void WriteData(qv::ValueWriter& writer) const;
    // Reads the record into the fields as they are (no drive is queried) and the root folder.
    virtual void ReadData(qv::ValueReader& reader);

    TTWCatalog* Catalog = nullptr;
    bool IncludeSubfolders = false;
    std::int32_t FolderType = 0; // a TTWFolderType value
    std::int32_t DriveType = 0;
    std::string VolumeLabel;
    std::string Drive;
    std::string Path;
    TTWFolderNode* RootFolder = nullptr; // owned
    // The cataloged folder's host path with links followed when a refresh last scanned it, empty
    // before: a folder swapped since for a link to elsewhere holds files nobody looked at. Not
    // stored.
    std::string ScannedRealPath;
    // The medium that folder was on then, device 0 before: another medium mounted there since
    // holds other files, however alike, even one the system gave the same device number. Not
    // stored.
    qv::MediumIdentity ScannedMedium;
    TTWCounts Counts;
    TTWState State = stIdle;

  private:
    qv::RunCounter m_runs;
};
