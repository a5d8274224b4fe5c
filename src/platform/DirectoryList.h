#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/FileSystem.h"

struct stat;

// Directory enumeration for the folder scan.
namespace qv {

// File attribute bits, as Windows reports them.
enum : std::uint32_t {
    faReadOnly = 0x01, // the owner may not write
    faHidden = 0x02,   // the name starts with a full stop
    faSysFile = 0x04,  // never set
    faVolumeID = 0x08, // never set
    faDirectory = 0x10,
    faArchive = 0x20, // set on every regular file
};

struct DirEntry
{
    std::string name; // without path
    std::uint32_t attributes = 0;
    std::int32_t size = 0; // low 32 bits of the size, as a signed value; 0 for directories
    TDateTime date = 0;    // modification time in local time, seconds rounded down to even
    FileId id;             // of the file or directory itself (links followed)
    bool link = false;     // the name is a symbolic link
};

// The entries of the directory a drive path names, or nullopt when it cannot be opened.
// - Regular files and directories only (links followed; broken links, FIFOs, sockets and
//   devices are passed over), and no name that Windows could not hold (a backslash or a
//   control character in it).
// - No mount point of another lettered drive or of a pseudo file system (DriveTable.h,
//   PassedOverMount): C:\ never shows D:'s files, /proc or /sys. Such an entry is passed over
//   without being looked at, so listing a folder never reaches another medium. Anything else on
//   a pseudo file system (reached through a link) is passed over too.
// - Stable order: names compared with ASCII case folding, then byte for byte.
// - Like Windows, a folder that is not a drive's root lists "." and ".." first; a drive's root
//   lists neither, so an empty root yields no entry at all.
// A caller that descends into directories must itself pass over a directory whose id is already
// on its descent path (a link loop), and bound how often links lead it into one directory.
std::optional<std::vector<DirEntry>> ListDirectory(std::string_view drivePath);

// What stands at a drive path resolved exactly (ToExactHostPath), the last name looked at
// without following a link: what a deletion checks before it touches the name.
enum class ExactEntryKind {
    Absent,      // nothing of that name (its folder may be gone too)
    RegularFile, // entry holds its size, date and identity as a listing gives them
    Other,       // a link, folder, FIFO, socket or device, or a path that cannot be resolved or read
};
ExactEntryKind LookUpEntryExactly(std::string_view drivePath, DirEntry& entry);

// The entry a listing gives for a file or folder of this name and status.
DirEntry EntryFromStat(std::string name, const struct stat& st);

// The date of a directory entry for a host modification time.
TDateTime FileDateFromUnix(std::int64_t seconds) noexcept;

} // namespace qv
