/*
 * Answers the Windows drive queries from the drive table in force. A root is reduced to its drive
 * part and looked up by letter or by UNC share. Only GetVolumeInformation touches the medium, and
 * it notes that access.
 */
#include "platform/Drives.h"

#include "platform/FileName.h"

#include <sys/statvfs.h>

namespace qv {

namespace {

// The table's drive for the drive part of root, or nullptr.
const DriveEntry* DriveOfRoot(const DriveTable& table, std::string_view root)
{
    const std::string drive = ExtractFileDrive(root);
    if (drive.size() == 2 && drive[1] == ':')
        return table.FindLetter(drive[0]);
    if (IsUncPath(drive))
        return table.FindUncShare(drive);
    return nullptr;
}

} // namespace

std::uint32_t GetLogicalDrives()
{
    // Drives A:, C: and D: give 1 + 4 + 8 = 13.
    std::uint32_t mask = 0;
    for (const DriveEntry& d : CurrentDriveTable()->Drives())
        if (d.letter >= 'A' && d.letter <= 'Z')
            mask |= 1u << (d.letter - 'A');
    return mask;
}

int GetDriveType(std::string_view root)
{
    const auto table = CurrentDriveTable();
    const DriveEntry* d = DriveOfRoot(*table, root);
    if (!d)
        return DRIVE_NO_ROOT_DIR;
    // The way the root is written decides: a share is remote whatever type its drive has in the
    // table.
    return IsUncPath(root) ? DRIVE_REMOTE : d->type;
}

bool GetVolumeInformation(std::string_view root, VolumeInformation& info)
{
    info = VolumeInformation{};
    const auto table = CurrentDriveTable();
    const DriveEntry* d = DriveOfRoot(*table, root);
    struct statvfs vfs
    {
    };
    // Noted before the volume is tried, so failed attempts count too.
    if (d)
        NoteDriveAccess(d->letter);
    // statvfs serves only to prove that the volume answers; its figures are not used.
    if (!d || !d->present || statvfs(d->hostRoot.c_str(), &vfs) != 0)
        return false;
    info.label = d->label;
    info.fileSystem = d->fileSystem;
    info.serial = d->serial;
    return true;
}

} // namespace qv
