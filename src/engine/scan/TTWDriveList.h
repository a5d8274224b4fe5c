#pragma once

#include "engine/tree/TPersistent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One drive that holds a readable volume.
struct tDrivetype
{
    std::string Drive;      // letter and colon, "C:"
    std::string VolumeName; // the whole label, or the drive-type tag when the volume has none
    std::int32_t DriveType = 0;
};

// The drives that hold a readable volume now, with their volume names, in letter order. It
// answers whether a drive holds the volume a cataloged folder remembers.
class TTWDriveList : public TPersistent
{
  public:
    TTWDriveList() = default;
    ~TTWDriveList() override;

    // Rebuilds the list from the drives present now; A: and B: only with IncludeFloppies.
    void Refresh();

    // True when the drive of path (letter and colon) holds a volume named volumeLabel now,
    // both compared with ASCII case folding. The record of that drive is read again first, so
    // a medium taken out or exchanged since the last check is never taken for present; no
    // other drive is touched, so checking a folder on a fixed disk never wakes an empty card
    // reader, an optical drive or a network share. A UNC path never matches.
    bool HasVolume(const std::string& path, const std::string& volumeLabel);

    // Reads the record of one drive ("E:") again: updated, added or dropped.
    void RefreshDrive(const std::string& drive);

    void Clear();

    std::vector<std::unique_ptr<tDrivetype>> Items;
};

// The program's one drive list.
extern TTWDriveList* DriveList;

// Off: drives A: and B: never enter the list.
extern bool IncludeFloppies;

// The letters of all logical drives, in alphabetical order ("CDE").
std::string GetDriveLetters();

// The tag of a drive-type code: "*UNKNOWN*", "*NO_ROOT_DIR*", "*REMOVABLE*", "*FIXED*",
// "*REMOTE*", "*CDROM*", "*RAMDISK*" for 0 to 6; empty for any other code.
std::string DriveTypeName(int driveType);
