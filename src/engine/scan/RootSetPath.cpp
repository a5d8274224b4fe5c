/*
 * Moves a cataloged folder to another path, remembering the drive type and volume name found there
 * and discarding the old tree and scan identity.
 */
#include "engine/scan/TTWDriveList.h"
#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/FileName.h"
#include "platform/MessageBox.h"
#include "support/Gfilefun.h"

#include <cstdint>

void TTWRootNode::SetPath(const std::string& path)
{
    if (path == Path || !RootFolder)
        return;
    Runs().CheckNotRunning("change the path of a cataloged folder");
    const std::string drive = qv::ExtractFileDrive(path);
    std::string label;
    std::string fileSystem;
    std::uint32_t serial = 0;
    int driveType = 0;
    if (GetVolumeInfo(drive, label, fileSystem, serial, driveType)) {
        // An unlabelled volume is remembered by its type tag, "*FIXED*" for type 3. The drive list
        // stores the same substitute, so HasVolume can still match it.
        VolumeLabel = label.empty() ? DriveTypeName(driveType) : label;
    } else {
        VolumeLabel = DriveTypeName(driveType);
        qv::ShowMessage("Error!  Unable to get drive volume information.");
    }
    DriveType = driveType;
    Path = path;
    Drive = drive;
    RootFolder->Clear();
    RootFolder->Name = path;
    ScannedRealPath.clear();
    ScannedMedium = {};
}
