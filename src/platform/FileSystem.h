#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct stat;

// Tests on drive paths (see HostPath.h). Symbolic links are followed.
namespace qv {

// A regular file that can be stat'ed; no date limits. Directories, FIFOs, sockets and devices
// are never files.
bool FileExists(std::string_view drivePath);

// The same with the drive path resolved exactly (ToExactHostPath): a file whose name differs
// only in case does not count. For names the user chose to write, and for what a deletion left.
bool FileExistsExactly(std::string_view drivePath);

// A directory whose attributes can be read.
bool DirectoryExists(std::string_view drivePath);

// Identity of a file or directory on the host, to recognise a folder met again through a link.
struct FileId
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

// The identity of the directory a drive path names; false when it is no readable directory.
bool DirectoryIdentity(std::string_view drivePath, FileId& id);
// The identity of the regular file a drive path names; false when it is no such file. Two paths
// with one identity are one file (a link, or a folder reached through a link).
bool FileIdentity(std::string_view drivePath, FileId& id);
// The same for a host path, for callers that resolved a folder's drive path once.
bool HostFileIdentity(const std::string& hostPath, FileId& id);

// What tells a file read earlier from one changed or replaced since: its identity, its size and
// the times of its last change of content and of status, to the nanosecond.
struct FileStamp
{
    FileId id;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the regular file a drive path names; false when it is no such file.
bool FileStampOf(std::string_view drivePath, FileStamp& stamp);
// The stamp of an open file.
bool FileStampOf(int fd, FileStamp& stamp);
// The stamp of what stat() told of a file; false when it is no regular file.
bool FileStampOf(const struct stat& st, FileStamp& stamp);

} // namespace qv
