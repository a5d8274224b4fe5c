/*
 * Judges by the remembered drive type whether a folder's medium is there, and turns an absence
 * into a plain false or an ETWDBException. CheckRootPresence holds the policy: which types may be
 * probed in which kind of run, and which message an absent folder raises. The probing itself is
 * left to HoldsCatalogedMedium, which asks the shared drive list for the volume, the file system
 * for the directory, or both. A volume check rereads that drive's record, so the shared list can
 * change although the root is const.
 */
#include "engine/scan/PresenceCheck.h"

#include "engine/scan/TTWDriveList.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"

#include <string>

namespace qv {

namespace {

[[noreturn]] void DriveUnknown(const TTWRootNode& root)
{
    throw ETWDBException("Unable to locate drive  -  " + root.Drive);
}

[[noreturn]] void FolderNotFound(const TTWRootNode& root)
{
    throw ETWDBException("Unable to locate \r\n" + root.Path);
}

[[noreturn]] void RemoteFolderNotFound(const TTWRootNode& root)
{
    throw ETWDBException("Unable to locate remote folder \r\n" + root.Path);
}

[[noreturn]] void RemovableDiskAbsent(const TTWRootNode& root)
{
    throw ETWDBException("Please insert disk containing \r\n" + root.Path + "\r\n" + "to your " + root.Drive +
                         " drive and try again.");
}

bool HoldsVolume(const TTWRootNode& root)
{
    return DriveList->HasVolume(root.Path, root.VolumeLabel);
}

} // namespace

bool HoldsCatalogedMedium(const TTWRootNode& root)
{
    switch (root.DriveType) {
    case DRIVE_FIXED:
        return HoldsVolume(root);
    case DRIVE_REMOVABLE:
    case DRIVE_CDROM:
    case DRIVE_RAMDISK:
        // Another medium with the same label is not this folder's medium when the folder is
        // not on it; rescanning it would flag the whole tree missing.
        return HoldsVolume(root) && DirectoryExists(root.Path);
    case DRIVE_REMOTE:
        return DirectoryExists(root.Path);
    default:
        return true;
    }
}

bool CheckRootPresence(const TTWRootNode& root, bool raiseErrors)
{
    switch (root.DriveType) {
    case DRIVE_FIXED:
        if (HoldsCatalogedMedium(root))
            return true;
        if (raiseErrors)
            FolderNotFound(root);
        return false;
    case DRIVE_REMOVABLE:
    case DRIVE_CDROM:
    case DRIVE_RAMDISK:
        // Must stay ahead of HoldsCatalogedMedium, whose volume lookup would touch the drive.
        if (!raiseErrors)
            return false;
        if (HoldsCatalogedMedium(root))
            return true;
        if (root.DriveType == DRIVE_REMOVABLE)
            RemovableDiskAbsent(root);
        // FolderNotFound is noreturn, so control cannot run on into the remote case.
        FolderNotFound(root);
    case DRIVE_REMOTE:
        if (!raiseErrors)
            return false;
        if (HoldsCatalogedMedium(root))
            return true;
        RemoteFolderNotFound(root);
    // HoldsCatalogedMedium answers true for these types, so they are turned away here without
    // asking it.
    case DRIVE_UNKNOWN:
    case DRIVE_NO_ROOT_DIR:
        if (raiseErrors)
            DriveUnknown(root);
        return false;
    default:
        return false;
    }
}

} // namespace qv
