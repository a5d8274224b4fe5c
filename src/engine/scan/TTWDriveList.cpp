/*
 * Keeps one record for each drive with a readable volume and answers whether a given volume is in
 * its drive. Refresh and RefreshDrive both obtain records through ReadDrive, the first for all
 * letters, the second for one. HasVolume rereads the drive in question before searching, so its
 * answer does not depend on an earlier Refresh.
 */
#include "engine/scan/TTWDriveList.h"

#include "platform/AsciiText.h"
#include "platform/Drives.h"
#include "platform/FileName.h"
#include "support/Gfilefun.h"

#include <algorithm>

namespace {
// constinit makes this a constant-initialised object, so DriveList is usable even from the static
// initialisers of other files.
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

namespace {

// The record of a logical drive that holds a readable volume now, or none.
std::unique_ptr<tDrivetype> ReadDrive(char letter)
{
    const std::string drive{letter, ':'};
    // Tested before GetVolumeInfo, so an excluded floppy drive is not accessed.
    if (!IncludeFloppies && (letter == 'A' || letter == 'B'))
        return nullptr;
    std::string label;
    std::string fileSystem;
    std::uint32_t serial = 0;
    int type = 0;
    if (!GetVolumeInfo(drive, label, fileSystem, serial, type) || type == qv::DRIVE_UNKNOWN ||
        type == qv::DRIVE_NO_ROOT_DIR)
        return nullptr;
    auto item = std::make_unique<tDrivetype>();
    item->Drive = drive;
    item->VolumeName = label.empty() ? DriveTypeName(type) : label;
    item->DriveType = type;
    return item;
}

} // namespace

void TTWDriveList::Refresh()
{
    Clear();
    for (const char letter : GetDriveLetters())
        if (auto item = ReadDrive(letter))
            Items.push_back(std::move(item));
}

void TTWDriveList::RefreshDrive(const std::string& drive)
{
    // Anything but a letter and a colon, such as the drive part of a UNC path, leaves the list as
    // it is.
    if (drive.size() != 2 || drive[1] != ':')
        return;
    const char letter = qv::AsciiUpper(drive[0]);
    // The old record goes first, so a vanished letter or an unreadable volume ends up with no
    // record at all.
    std::erase_if(Items, [&](const std::unique_ptr<tDrivetype>& item) { return item->Drive[0] == letter; });
    if (GetDriveLetters().find(letter) == std::string::npos)
        return;
    if (auto item = ReadDrive(letter)) {
        // Inserting before the first later letter keeps letter order: E goes between D and G.
        const auto at = std::find_if(Items.begin(), Items.end(), [&](const std::unique_ptr<tDrivetype>& other) {
            return other->Drive[0] > letter;
        });
        Items.insert(at, std::move(item));
    }
}

bool TTWDriveList::HasVolume(const std::string& path, const std::string& volumeLabel)
{
    if (volumeLabel.empty())
        return false;
    const std::string drive = qv::ExtractFileDrive(path);
    RefreshDrive(drive);
    for (const auto& item : Items)
        if (qv::SameTextAscii(item->Drive, drive) && qv::SameTextAscii(item->VolumeName, volumeLabel))
            return true;
    return false;
}

std::string GetDriveLetters()
{
    const std::uint32_t mask = qv::GetLogicalDrives();
    std::string letters;
    // Bit 0 stands for A, so a mask of 0x1C (bits 2, 3 and 4) gives "CDE".
    for (int i = 0; i < 26; ++i)
        if (mask & (1u << i))
            letters += static_cast<char>('A' + i);
    return letters;
}

std::string DriveTypeName(int driveType)
{
    static const char* const tags[] = {"*UNKNOWN*", "*NO_ROOT_DIR*", "*REMOVABLE*", "*FIXED*",
                                       "*REMOTE*",  "*CDROM*",       "*RAMDISK*"};
    if (driveType < 0 || driveType >= static_cast<int>(std::size(tags)))
        return {};
    return tags[driveType];
}
