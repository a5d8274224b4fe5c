/*
 * Keeps a list of drives with their volume names and tells whether a path's drive carries a given
 * label. Refresh turns the system's drive mask into letters, queries each volume and rebuilds
 * Items. HasVolume refreshes first and then searches that list.
 */
#include "engine/TTWDriveList.h"

#include "platform/AsciiText.h"
#include "platform/Drives.h"
#include "platform/FileName.h"
#include "support/Gfilefun.h"

namespace {
constinit TTWDriveList theDriveList;
} // namespace

TTWDriveList* DriveList = &theDriveList;
bool IncludeFloppies = false;

TTWDriveList::~TTWDriveList()
{
    Clear();
}

void TTWDriveList::Clear()
{
    Items.clear();
}

void TTWDriveList::Refresh()
{
    Clear();
    for (const char letter : GetDriveLetters()) {
        const std::string drive{letter, ':'};
        // Tested before GetVolumeInfo, so A and B are not even queried unless IncludeFloppies is
        // set.
        if (!IncludeFloppies && (letter == 'A' || letter == 'B'))
            continue;
        std::string label;
        std::string fileSystem;
        std::uint32_t serial = 0;
        int type = 0;
        if (!GetVolumeInfo(drive, label, fileSystem, serial, type) || type == qv::DRIVE_UNKNOWN ||
            type == qv::DRIVE_NO_ROOT_DIR)
            continue;
        auto item = std::make_unique<tDrivetype>();
        item->Drive = drive;
        // An unlabelled volume takes its type's tag, so HasVolume matches a type 3 drive by
        // *FIXED*.
        item->VolumeName = label.empty() ? DriveTypeName(type) : label;
        item->DriveType = type;
        Items.push_back(std::move(item));
    }
}

bool TTWDriveList::HasVolume(const std::string& path, const std::string& volumeLabel)
{
    // Destroys the previous items, even when the label is empty, so pointers to them do not
    // survive this call.
    Refresh();
    if (volumeLabel.empty())
        return false;
    const std::string drive = qv::ExtractFileDrive(path);
    for (const auto& item : Items)
        if (qv::SameTextAscii(item->Drive, drive) && qv::SameTextAscii(item->VolumeName, volumeLabel))
            return true;
    return false;
}

std::string GetDriveLetters()
{
    const std::uint32_t mask = qv::GetLogicalDrives();
    std::string letters;
    for (int i = 0; i < 26; ++i)
        if (mask & (1u << i))
            letters += static_cast<char>('A' + i);
    return letters;
}

std::string DriveTypeName(int driveType)
{
    static const char* const tags[] = {"*UNKNOWN*", "*NO_ROOT_DIR*", "*REMOVABLE*", "*FIXED*",
                                       "*REMOTE*",  "*CDROM*",       "*RAMDISK*"};
    // Types outside 0 to 6 give an empty name.
    if (driveType < 0 || driveType >= static_cast<int>(std::size(tags)))
        return {};
    return tags[driveType];
}
