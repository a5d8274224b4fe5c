#include "platform/FileDeletion.h"

#include "platform/DirectoryList.h"
#include "platform/HostPath.h"
#include "platform/SetAside.h"
#include "platform/Trash.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <utility>

namespace qv {

namespace {

using Hook = std::function<void(const std::string&, const std::string&)>;

Hook& CheckHook()
{
    static Hook hook;
    return hook;
}

Hook& MovedHook()
{
    static Hook hook;
    return hook;
}

void Moved(const FileToDelete& file)
{
    if (MovedHook())
        MovedHook()(file.holder, file.name);
}

class Descriptor
{
  public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Reset(int fd)
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }
    int Get() const { return m_fd; }

  private:
    int m_fd;
};

DeletionResult WalkError(int error)
{
    switch (error) {
    case ENOENT:
        return DeletionOutcome::Gone;
    case ENOTDIR: // a file or a link where a folder was
    case ELOOP:
        return DeletionOutcome::NotRegular;
    default:
        return {DeletionOutcome::Failed, error};
    }
}

// Opens the folder that holds the file, component by component from the root, never through a
// link; checks on the way that the folder it must lie in is on its device.
DeletionResult OpenHolder(const FileToDelete& file, Descriptor& folder)
{
    folder.Reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        return {DeletionOutcome::Failed, errno};
    const auto onItsDevice = [&] {
        return file.topMedium.device == 0 || SameMedium(file.topMedium, MediumIdentityOf(folder.Get()));
    };
    std::size_t pos = 1;
    if (file.topLength <= 1 && !onItsDevice())
        return DeletionOutcome::OtherMedium;
    while (pos < file.holder.size()) {
        std::size_t end = file.holder.find('/', pos);
        if (end == std::string::npos)
            end = file.holder.size();
        const std::string part = file.holder.substr(pos, end - pos);
        if (!part.empty()) {
            const int next = openat(folder.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0)
                return WalkError(errno);
            folder.Reset(next);
            if (end == file.topLength && !onItsDevice())
                return DeletionOutcome::OtherMedium;
        }
        pos = end + 1;
    }
    return DeletionOutcome::Deleted;
}

// File systems that may give a file another inode number when it is renamed: FUSE (many cloud
// and NAS folders), network file systems, and overlays that copy a file up.
bool InodesMayChange(int folder)
{
    struct statfs fs
    {
    };
    if (fstatfs(folder, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case FUSE_SUPER_MAGIC:
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42ul: // CIFS
    case 0xFE534D42ul: // SMB2
    case V9FS_MAGIC:
    case CEPH_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether what moved is what was checked. Where inode numbers do not survive a rename, the
// device, size, modification time and change time must do: a new version saved by another
// program has times of its own. A file system that changes either time in a rename refuses
// rather than take a file that may be another.
bool SameFile(const struct stat& checked, const struct stat& moved, int folder)
{
    if (!S_ISREG(moved.st_mode) || moved.st_dev != checked.st_dev || moved.st_size != checked.st_size ||
        !SameTime(moved.st_mtim, checked.st_mtim))
        return false;
    return moved.st_ino == checked.st_ino || (SameTime(moved.st_ctim, checked.st_ctim) && InodesMayChange(folder));
}

std::string PathIn(const std::string& folder, const std::string& name)
{
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

// Puts back what moved from the name and does not go. Where it stands then is noted when that is
// not its own name: beside it, or, when the system let it move nowhere, still where it went.
// False in that last case.
bool PutBackInto(DeletionResult& result, int fromFolder, const std::string& from, const std::string& fromPath,
                 int folder, const FileToDelete& file)
{
    const std::string now = PutBack(fromFolder, from, folder, file.name);
    if (now != file.name)
        result.keptAs = now.empty() ? fromPath : PathIn(file.holder, now);
    return !now.empty();
}

DeletionResult DeleteForGood(int folder, const FileToDelete& file, const struct stat& checked)
{
    // Beside itself under a private name; a name too long for one goes into a private folder.
    std::optional<SetAsideFolder> asideFolder;
    int asideIn = folder;
    std::string aside = MoveAsideUnderPrivateName(folder, file.name);
    std::string asidePath = PathIn(file.holder, aside);
    if (aside.empty() && errno == ENAMETOOLONG) {
        asideFolder.emplace(folder);
        if (asideFolder->Fd() < 0)
            return {DeletionOutcome::Failed, asideFolder->Error()};
        asideIn = asideFolder->Fd();
        aside = file.name;
        asidePath = PathIn(PathIn(file.holder, asideFolder->Name()), aside);
        if (renameat(folder, file.name.c_str(), asideIn, aside.c_str()) != 0)
            aside.clear();
    }
    if (aside.empty()) {
        const int error = errno;
        return error == ENOENT ? DeletionResult(DeletionOutcome::Gone) : DeletionResult(DeletionOutcome::Failed, error);
    }
    Moved(file);
    struct stat moved
    {
    };
    if (fstatat(asideIn, aside.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(checked, moved, folder)) {
        if (unlinkat(asideIn, aside.c_str(), 0) == 0)
            return {};
        DeletionResult refused(DeletionOutcome::Failed, errno);
        PutBackInto(refused, asideIn, aside, asidePath, folder, file);
        return refused;
    }
    DeletionResult changed(DeletionOutcome::Changed);
    PutBackInto(changed, asideIn, aside, asidePath, folder, file);
    return changed;
}

// The trash move is itself the step that takes the name: nothing waits in the user's folder.
DeletionResult DeleteToTrash(int folder, const FileToDelete& file, const struct stat& checked)
{
    const std::string original = PathIn(file.holder, file.name);
    int error = 0;
    const std::unique_ptr<TrashSlot> slot =
        TrashSlot::Claim(original, static_cast<std::uint64_t>(checked.st_dev), error);
    if (!slot)
        return {DeletionOutcome::Failed, error};
    if (!MoveWithoutReplacing(folder, file.name, AT_FDCWD, slot->Path())) {
        error = errno;
        return error == ENOENT ? DeletionResult(DeletionOutcome::Gone) : DeletionResult(DeletionOutcome::Failed, error);
    }
    Moved(file);
    struct stat moved
    {
    };
    if (fstatat(AT_FDCWD, slot->Path().c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(checked, moved, folder)) {
        slot->Keep();
        return {};
    }
    DeletionResult changed(DeletionOutcome::Changed);
    if (!PutBackInto(changed, AT_FDCWD, slot->Path(), slot->Path(), folder, file))
        slot->Keep(); // in the trash with its info, restorable
    return changed;
}

DeletionOutcome DeleteOne(const std::string& drivePath, bool toTrash)
{
    // Exactly the name given: a twin that differs in case is another file, and a link stands
    // for a file elsewhere that nobody chose here.
    const auto host = ToExactHostPath(drivePath);
    if (!host || host->back() == '/')
        return DeletionOutcome::NotRegular;
    const std::size_t slash = host->rfind('/');
    const auto holder = RealPath(slash == 0 ? std::string("/") : host->substr(0, slash));
    if (!holder)
        return DeletionOutcome::Gone;
    FileToDelete file;
    file.holder = *holder;
    file.name = host->substr(slash + 1);
    return DeleteCheckedFile(file, toTrash);
}

} // namespace

DeletionResult DeleteCheckedFile(const FileToDelete& file, bool toTrash)
{
    if (file.holder.empty() || file.holder[0] != '/' || file.name.empty() || file.name == "." || file.name == ".." ||
        file.name.find('/') != std::string::npos)
        return DeletionOutcome::NotRegular;
    Descriptor folder;
    if (DeletionResult walked = OpenHolder(file, folder); walked.outcome != DeletionOutcome::Deleted)
        return walked;

    struct stat checked
    {
    };
    if (fstatat(folder.Get(), file.name.c_str(), &checked, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? DeletionResult(DeletionOutcome::Gone) : DeletionResult(DeletionOutcome::Failed, errno);
    if (!S_ISREG(checked.st_mode))
        return DeletionOutcome::NotRegular;
    const DirEntry entry = EntryFromStat(file.name, checked);
    if ((file.size && entry.size != *file.size) || (file.date && entry.date != *file.date))
        return DeletionOutcome::Changed;
    if (CheckHook())
        CheckHook()(file.holder, file.name);

    // From here on only what was checked may go: whatever has the name is taken in one step to
    // where nobody else writes, and looked at there.
    return toTrash ? DeleteToTrash(folder.Get(), file, checked) : DeleteForGood(folder.Get(), file, checked);
}

bool DeleteFiles(const std::vector<std::string>& drivePaths, bool toTrash)
{
    bool all = true;
    for (const std::string& path : drivePaths)
        all = DeleteOne(path, toTrash) == DeletionOutcome::Deleted && all;
    return all;
}

void SetDeletionCheckHook(std::function<void(const std::string& holder, const std::string& name)> hook)
{
    CheckHook() = std::move(hook);
}

void SetDeletionMovedHook(std::function<void(const std::string& holder, const std::string& name)> hook)
{
    MovedHook() = std::move(hook);
}

} // namespace qv
