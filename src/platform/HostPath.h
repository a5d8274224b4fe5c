#pragma once

#include <optional>
#include <string>
#include <string_view>

struct stat;

// Conversion between the engine's drive paths ("C:\Photos\a.jpg", "\\server\share\a.jpg") and
// host paths, through the drive table in force.
namespace qv {

// The host path of a drive path. The drive must be present (a letter with a medium, or a UNC
// share served by a network drive). Backslashes and slashes both separate; "." and ".." are
// applied as text and never climb above the drive's root. Each component is matched on disk:
// the exact name first, else the first name in the folder (in listing order) equal to it with
// ASCII case folding; from the first component that matches nothing on, the rest is taken as
// written. Empty when the drive is absent or unknown, or the path holds a NUL byte.
//
// Mounts inside a drive: a listing passes over the mount points of other lettered drives and of
// pseudo file systems (see DirectoryList.h), and paths through them follow one rule each:
// - A pseudo file system (proc, sysfs, devtmpfs, cgroup, ...) holds no file or folder of ours: a
//   path whose deepest existing part (links followed) lies on one is empty too, whichever drive
//   it is written on ("C:\proc\1", "C:\sys", "C:\home\u\link-to-proc\kmsg"). So the scan, the
//   presence check and the analysis treat it as a folder or file that is not there.
// - Another drive's medium reached through C: resolves like any path ("C:\media\stick\a.jpg" is
//   the file that "D:\a.jpg" names): a path written out is taken as meant, only the listing of
//   "C:\media" does not show "stick", so a scan of C: never walks onto D:.
std::optional<std::string> ToHostPath(std::string_view drivePath);
// The same, with what stat() tells of the host path (links followed) in st; empty as well when
// stat() fails. A path written as it stands on disk takes a single system call.
std::optional<std::string> ToHostPath(std::string_view drivePath, struct stat& st);

// The same with every component taken as written: no name that differs only in case stands in
// for a missing one. Deletions resolve this way, since on a case-sensitive disk "Photo.jpg"
// beside a removed "photo.jpg" is another file.
std::optional<std::string> ToExactHostPath(std::string_view drivePath);

// The host path a file is written at: its folders resolved as ToHostPath does (the lower-cased
// program folder is still found), its own name taken as written, so that writing "LOG.TXT"
// never replaces a "log.txt" beside it.
std::optional<std::string> ToHostPathForWriting(std::string_view drivePath);

// Where a deletion under a folder finds a file now. Inside when the drive path lies strictly
// inside the folder's, both resolved as ToExactHostPath does ("." and ".." applied as text), and
// the folder holding the file, with every link followed as the disk stands now, is the folder or
// lies below it, resolved the same way: a subfolder replaced by a link to elsewhere leads out.
struct PlaceInFolder
{
    enum Kind {
        Outside, // not inside the folder, or not resolvable
        Missing, // the folder holding the file, or the folder itself, does not exist
        Inside,
    } kind = Outside;
    std::string holder; // Inside: the folder holding the file, every link followed
    std::string top;    // Inside: the folder, every link followed; holder is it or lies below it
    std::string name;   // Inside: the file's own name
};
PlaceInFolder FindPlaceInFolder(std::string_view drivePath, std::string_view folderDrivePath);

// The host path of the folder a drive path names, resolved as ToExactHostPath does and then with
// every link followed; empty when there is no such folder.
std::optional<std::string> RealFolderPath(std::string_view folderDrivePath);

// A host path with every symbolic link followed; nothing when it does not resolve.
std::optional<std::string> RealPath(const std::string& hostPath);

// True when a drive path names its drive's root: "C:\", "C:", "\\server\share\", "C:\a\.." are roots.
bool IsDriveRoot(std::string_view drivePath);

// The drive path of an absolute host path: the present drive with the longest root that
// contains it ("/media/stick/a" -> "D:\a", "/home/u" -> "C:\home\u"). The path is normalised as
// text ("//", ".", ".."). Empty for a relative path or one with a backslash in a name.
std::optional<std::string> ToDrivePath(std::string_view hostPath);

} // namespace qv
