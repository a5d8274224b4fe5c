/*
 * Reads a host folder behind a drive path and turns what stands in it into Windows-style directory
 * entries. ListDirectory opens the folder once and asks everything through that descriptor: which
 * mounts to leave out, the names, and the status of each name. A pass over the names also collects
 * set-aside ones; they are put back after the pass, and the folder is then read again until a pass
 * puts nothing back. EntryFromStat builds the entry for listings and for LookUpEntryExactly alike,
 * so both give the same size, date and identity for a file.
 */
#include "platform/DirectoryList.h"

#include "platform/AsciiText.h"
#include "platform/DriveTable.h"
#include "platform/HostPath.h"
#include "platform/SetAside.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qv {

namespace {

bool WindowsCanHold(std::string_view name)
{
    // The cast matters where char is signed: bytes of UTF-8 names from 0x80 up would be negative
    // there, and so count as control characters.
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '\\' || (static_cast<unsigned char>(c) < 0x20); });
}

bool IsLink(int dirFd, const dirent& d)
{
    // Some file systems leave d_type unknown; only then is a further status call spent on the
    // name.
    if (d.d_type != DT_UNKNOWN)
        return d.d_type == DT_LNK;
    struct stat st
    {
    };
    return fstatat(dirFd, d.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The folder's own path as the kernel resolved it (links gone), as the mount table writes paths.
std::string ResolvedPath(int fd, const std::string& host)
{
    char buf[PATH_MAX + 1];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(self.c_str(), buf, PATH_MAX);
    // readlink writes no terminating zero, so the length must come from n. Without a usable answer
    // the path is resolved by name, and failing that taken as given.
    if (n > 0 && buf[0] == '/')
        return std::string(buf, static_cast<std::size_t>(n));
    char* resolved = realpath(host.c_str(), nullptr);
    if (!resolved)
        return host;
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// What a listing must know of the mounts in the folder it lists.
struct FolderMounts
{
    // Keeps the table alive while passedOver views its strings, even if the table in force is
    // replaced meanwhile.
    std::shared_ptr<const DriveTable> table;
    std::uint64_t device = 0;
    std::vector<std::string_view> passedOver; // names of mount points, viewed in the table
};

FolderMounts MountsIn(int fd, const std::string& host)
{
    FolderMounts m;
    m.table = CurrentDriveTable();
    // Stays 0 when the kernel does not tell the mount; PassedOverNames then matches by folder and
    // name alone.
    std::uint64_t mountId = 0;
    struct statx stx
    {
    };
    // The empty path with AT_EMPTY_PATH asks about the descriptor itself. A kernel may succeed
    // without knowing the mount id, hence the look at stx_mask.
    if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &stx) == 0) {
        m.device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
        if ((stx.stx_mask & STATX_MNT_ID) != 0)
            mountId = stx.stx_mnt_id;
    } else {
        struct stat st
        {
        };
        if (fstat(fd, &st) == 0)
            m.device = static_cast<std::uint64_t>(st.st_dev);
    }
    // Resolving the folder's path costs system calls, so it is done only when the table has mount
    // points to compare with.
    if (m.table->PassesOverMounts())
        m.passedOver = m.table->PassedOverNames(ResolvedPath(fd, host), mountId);
    return m;
}

} // namespace

DirEntry EntryFromStat(std::string name, const struct stat& st)
{
    DirEntry e;
    e.id = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    e.date = FileDateFromUnix(static_cast<std::int64_t>(st.st_mtim.tv_sec));
    if (S_ISDIR(st.st_mode)) {
        e.attributes = faDirectory;
    } else {
        e.attributes = faArchive;
        // Keeps the low 32 bits: a file of 3 GiB (3221225472 bytes) gets -1073741824, one of 4 GiB
        // gets 0.
        e.size = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size)));
    }
    if ((st.st_mode & S_IWUSR) == 0)
        e.attributes |= faReadOnly;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        e.attributes |= faHidden;
    e.name = std::move(name);
    return e;
}

TDateTime FileDateFromUnix(std::int64_t seconds) noexcept
{
    // A time that cannot be converted gives 0. Seconds 37 become 36; a leap second 60 is first
    // held at 59 and becomes 58.
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return 0;
    // The 2-second resolution of the packed date and time; a leap second stays in its minute.
    const int second = std::min(tm.tm_sec, 59) & ~1;
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, second);
}

ExactEntryKind LookUpEntryExactly(std::string_view drivePath, DirEntry& entry)
{
    const auto host = ToExactHostPath(drivePath);
    // A trailing slash leaves no last name to look at, and would make lstat follow a link.
    if (!host || host->back() == '/')
        return ExactEntryKind::Other;
    struct stat st
    {
    };
    // Only these two errors prove that nothing is there. Others, such as a refused permission,
    // give Other, so that a caller does not take an unreadable name for a missing one. The entry
    // is filled for a regular file alone.
    if (lstat(host->c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ExactEntryKind::Absent : ExactEntryKind::Other;
    if (!S_ISREG(st.st_mode))
        return ExactEntryKind::Other;
    entry = EntryFromStat(host->substr(host->rfind('/') + 1), st);
    return ExactEntryKind::RegularFile;
}

std::optional<std::vector<DirEntry>> ListDirectory(std::string_view drivePath)
{
    const auto host = ToHostPath(drivePath);
    if (!host)
        return std::nullopt;
    const int fd = open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Closed on every way out, also when an allocation below fails.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd), closedir);
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close.
    if (!dir) {
        close(fd);
        return std::nullopt;
    }
    const FolderMounts mounts = MountsIn(fd, *host);
    std::vector<DirEntry> entries;
    std::vector<DirEntry> dots;
    std::vector<std::string> setAside;
    const bool root = IsDriveRoot(drivePath);
    for (bool again = true; again;) {
        again = false;
        while (const dirent* d = readdir(dir.get())) {
            const std::string_view name = d->d_name;
            const bool dot = name == "." || name == "..";
            if ((dot && root) || !WindowsCanHold(name))
                continue;
            // The name is copied because it views the stream's buffer, which the next readdir may
            // overwrite. Putting back waits until the pass is over, so the folder is not changed
            // while it is being read.
            if (IsSetAsideName(name)) {
                setAside.emplace_back(name);
                continue;
            }
            // Passed over before it is looked at, so that listing a folder never reaches another medium.
            if (!dot && std::find(mounts.passedOver.begin(), mounts.passedOver.end(), name) != mounts.passedOver.end())
                continue;
            // Flags of 0 follow links: a link to a folder is listed as a folder, and a broken link
            // fails here and is left out.
            struct stat st
            {
            };
            if (fstatat(dirfd(dir.get()), d->d_name, &st, 0) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
                continue;
            // Nothing on a pseudo file system (reached through a link) is a file or folder.
            if (static_cast<std::uint64_t>(st.st_dev) != mounts.device &&
                mounts.table->OnPseudoFileSystem(static_cast<std::uint64_t>(st.st_dev)))
                continue;
            DirEntry e = EntryFromStat(std::string(name), st);
            // The status above is the target's, so whether the name itself is a link must be asked
            // separately.
            e.link = IsLink(dirfd(dir.get()), *d);
            (dot ? dots : entries).push_back(std::move(e));
        }
        // What a deletion that was stopped set aside goes back under its name and is listed with the
        // rest; a set-aside name itself never is.
        std::vector<PutBackPlace> placed;
        for (const std::string& name : setAside)
            PutBackSetAside(dirfd(dir.get()), name, placed);
        setAside.clear();
        // The folder has changed, so all that was gathered is dropped and read anew; keeping it
        // would list names twice. The loop ends with the first pass that places nothing, even if
        // some set-aside names could not be put back.
        if (!placed.empty()) {
            ReportPutBack(*host, placed);
            entries.clear();
            dots.clear();
            rewinddir(dir.get());
            again = true;
        }
    }
    // Names that differ only in case, such as "README" and "readme", tie in the first comparison.
    // The byte order settles them, which keeps the result independent of the order readdir gave.
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        const int c = CompareTextAscii(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    std::sort(dots.begin(), dots.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    entries.insert(entries.begin(), dots.begin(), dots.end());
    return entries;
}

} // namespace qv
