#include "platform/FileDeletion.h"

#include "platform/DirectoryList.h"
#include "platform/HostPath.h"
#include "platform/Trash.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qv {

namespace {

std::function<void(const std::string&, const std::string&)>& CheckHook()
{
    static std::function<void(const std::string&, const std::string&)> hook;
    return hook;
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

DeletionOutcome WalkError(int error)
{
    switch (error) {
    case ENOENT:
        return DeletionOutcome::Gone;
    case ENOTDIR: // a file or a link where a folder was
    case ELOOP:
        return DeletionOutcome::NotRegular;
    default:
        return DeletionOutcome::Failed;
    }
}

// Opens the folder that holds the file, component by component from the root, never through a
// link; checks on the way that the folder it must lie in is on its device.
DeletionOutcome OpenHolder(const FileToDelete& file, Descriptor& folder)
{
    folder.Reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        return DeletionOutcome::Failed;
    const auto onItsDevice = [&] {
        struct stat st
        {
        };
        return file.topDevice == 0 ||
               (fstat(folder.Get(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == file.topDevice);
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

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string PrivateName()
{
    static std::atomic<unsigned> counter{0};
    return ".qv-deleting-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

// Moves the entry aside under a private name; a file system without RENAME_NOREPLACE takes a
// plain rename, which can only replace a private name nobody else uses.
bool MoveAside(int folder, const std::string& name, const std::string& aside)
{
    if (renameat2(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return renameat(folder, name.c_str(), folder, aside.c_str()) == 0;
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

DeletionOutcome DeleteCheckedFile(const FileToDelete& file, bool toTrash)
{
    if (file.holder.empty() || file.holder[0] != '/' || file.name.empty() || file.name == "." || file.name == ".." ||
        file.name.find('/') != std::string::npos)
        return DeletionOutcome::NotRegular;
    Descriptor folder;
    if (const DeletionOutcome walked = OpenHolder(file, folder); walked != DeletionOutcome::Deleted)
        return walked;

    struct stat checked
    {
    };
    if (fstatat(folder.Get(), file.name.c_str(), &checked, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? DeletionOutcome::Gone : DeletionOutcome::Failed;
    if (!S_ISREG(checked.st_mode))
        return DeletionOutcome::NotRegular;
    const DirEntry entry = EntryFromStat(file.name, checked);
    if ((file.size && entry.size != *file.size) || (file.date && entry.date != *file.date))
        return DeletionOutcome::Changed;
    if (CheckHook())
        CheckHook()(file.holder, file.name);

    // From here on only what was checked may go: whatever has the name is taken aside in one
    // step and looked at there, where nobody else writes.
    const std::string aside = PrivateName();
    if (!MoveAside(folder.Get(), file.name, aside))
        return errno == ENOENT ? DeletionOutcome::Gone : DeletionOutcome::Failed;
    struct stat moved
    {
    };
    const bool same =
        fstatat(folder.Get(), aside.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(moved, checked);
    const auto putBack = [&] { MoveWithoutReplacing(folder.Get(), aside, folder.Get(), file.name); };
    if (!same) {
        putBack();
        return DeletionOutcome::Changed;
    }
    const std::string original = (file.holder == "/" ? std::string() : file.holder) + "/" + file.name;
    const bool gone =
        toTrash ? MoveToTrashAt(folder.Get(), aside, original) : unlinkat(folder.Get(), aside.c_str(), 0) == 0;
    if (!gone) {
        putBack();
        return DeletionOutcome::Failed;
    }
    return DeletionOutcome::Deleted;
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

} // namespace qv
