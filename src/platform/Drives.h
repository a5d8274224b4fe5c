#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DriveTable.h"

// The Windows drive services over the drive table in force.
namespace qv {

// Bit n set for each letter 'A' + n in the table, present or not.
std::uint32_t GetLogicalDrives();

// The drive-type code of the drive a root names ("C:\", "\\server\share\"): the table's type for
// a known letter (also without a medium), DRIVE_REMOTE for a UNC share served by a present
// network drive, DRIVE_NO_ROOT_DIR otherwise.
int GetDriveType(std::string_view root);

struct VolumeInformation
{
    std::string label;
    std::string fileSystem;
    std::uint32_t serial = 0;
};

// Fills info for the drive a root names when it holds a readable volume now; else returns false
// and leaves info empty.
bool GetVolumeInformation(std::string_view root, VolumeInformation& info);

} // namespace qv
