#include "platform/Trash.h"

#include "platform/DescriptorWrite.h"
#include "platform/HostPath.h"
#include "platform/SetAside.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace qv {

namespace {

struct TrashDir
{
    std::string path;         // holds files/ and info/
    std::string topDir;       // empty for the home trash; else Path= is relative to it
    bool ownTopTrash = false; // $topdir/.Trash-$uid, which a shared trash made since takes over from
};

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A private folder of ours: created when missing; never a link, always our own.
bool EnsurePrivateDir(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {
    };
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

bool EnsureTrashDir(const std::string& path)
{
    return EnsurePrivateDir(path) && EnsurePrivateDir(path + "/files") && EnsurePrivateDir(path + "/info");
}

bool EnsureDirs(const std::string& path)
{
    std::size_t pos = 1;
    while (pos <= path.size()) {
        pos = path.find('/', pos);
        if (pos == std::string::npos)
            pos = path.size();
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        ++pos;
    }
    return true;
}

std::string HomeTrashPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return std::string(dataHome) + "/Trash";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + "/.local/share/Trash";
}

// The device of a path, or of its nearest existing ancestor.
std::optional<dev_t> DeviceOf(std::string path)
{
    for (;;) {
        struct stat st
        {
        };
        if (stat(path.c_str(), &st) == 0)
            return st.st_dev;
        if (path == "/" || path.empty())
            return std::nullopt;
        path = ParentOf(path);
    }
}

// The mount's top directory: the highest ancestor of folder on the same device.
std::string TopDirOf(std::string folder, dev_t device)
{
    while (folder != "/") {
        const std::string parent = ParentOf(folder);
        struct stat st
        {
        };
        if (stat(parent.c_str(), &st) != 0 || st.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

// An administrator's shared .Trash must be a real, sticky folder; otherwise it is not used.
bool SharedTrashUsable(const std::string& top)
{
    struct stat st
    {
    };
    const std::string shared = (top == "/" ? std::string() : top) + "/.Trash";
    return lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
}

std::optional<TrashDir> FindTrash(const std::string& folder, dev_t device)
{
    const std::string home = HomeTrashPath();
    if (!home.empty() && DeviceOf(home) == device) {
        if (!EnsureDirs(ParentOf(home)) || !EnsureTrashDir(home))
            return std::nullopt;
        return TrashDir{home, {}};
    }
    const std::string top = TopDirOf(folder, device);
    const std::string base = top == "/" ? std::string() : top;
    const std::string uid = std::to_string(getuid());
    const std::string shared = base + "/.Trash";
    if (SharedTrashUsable(top) && EnsureTrashDir(shared + "/" + uid))
        return TrashDir{shared + "/" + uid, top};
    const std::string own = base + "/.Trash-" + uid;
    if (EnsureTrashDir(own))
        return TrashDir{own, top, true};
    return std::nullopt;
}

// What the session learnt of the trashes: the trash of each file system, and for each name the
// suffix to try next, so that neither is looked for again file by file. Only paths are kept: an
// open folder would keep a removable medium from being unmounted.
struct TrashMemory
{
    std::mutex lock;
    std::map<std::pair<dev_t, std::string>, TrashDir> trashes; // by device and home trash
    std::unordered_map<std::string, std::uint64_t> nextSuffix; // by files/ path and name
    pid_t pid = 0;
    std::uint64_t randomBase = 0;
};

TrashMemory& Memory()
{
    static TrashMemory memory;
    return memory;
}

bool InsideTop(const std::string& folder, const std::string& top)
{
    return top.empty() || top == "/" ||
           (folder.size() >= top.size() && folder.compare(0, top.size(), top) == 0 &&
            (folder.size() == top.size() || folder[top.size()] == '/'));
}

// The trash for a file of the folder on the device: the one found earlier while its files/ is
// still a folder on that device, else found anew.
std::optional<TrashDir> TrashFor(const std::string& folder, dev_t device)
{
    TrashMemory& m = Memory();
    const auto key = std::make_pair(device, HomeTrashPath());
    {
        const std::lock_guard<std::mutex> hold(m.lock);
        const auto known = m.trashes.find(key);
        struct stat st
        {
        };
        if (known != m.trashes.end() && InsideTop(folder, known->second.topDir) &&
            lstat((known->second.path + "/files").c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == device &&
            !(known->second.ownTopTrash && SharedTrashUsable(known->second.topDir)))
            return known->second;
    }
    std::optional<TrashDir> found = FindTrash(folder, device);
    if (found) {
        const std::lock_guard<std::mutex> hold(m.lock);
        m.trashes[key] = *found;
    }
    return found;
}

std::string EncodePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string DeletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

// The suffix after the plain name: 2, 3, ... in a trash this session found free, else from a
// random number on, so that names earlier sessions left are passed over in a step or two.
std::uint64_t RandomSuffixBase(TrashMemory& m)
{
    if (m.pid != getpid()) {
        std::uint32_t random = 0;
        if (getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
            random = static_cast<std::uint32_t>(std::time(nullptr)) ^ static_cast<std::uint32_t>(getpid());
        m.pid = getpid();
        m.randomBase = 1000 + random % 1000000000u;
    }
    return m.randomBase;
}

} // namespace

TrashSlot::~TrashSlot()
{
    if (!m_kept)
        unlink(m_infoPath.c_str());
}

std::unique_ptr<TrashSlot> TrashSlot::Claim(const std::string& original, std::uint64_t device, int& error)
{
    error = 0;
    if (original.empty() || original[0] != '/' || original.back() == '/') {
        error = EINVAL;
        return nullptr;
    }
    const auto trash = TrashFor(ParentOf(original), static_cast<dev_t>(device));
    if (!trash) {
        error = errno != 0 ? errno : EACCES;
        return nullptr;
    }
    std::string pathKey = original;
    if (!trash->topDir.empty() && trash->topDir != "/")
        pathKey = original.substr(trash->topDir.size() + 1);
    else if (!trash->topDir.empty())
        pathKey = original.substr(1);
    const std::string info = "[Trash Info]\nPath=" + EncodePath(pathKey) + "\nDeletionDate=" + DeletionDate() + "\n";

    const std::string originalName = original.substr(original.rfind('/') + 1);
    constexpr std::size_t kMaxName = 255 - 10; // room for ".trashinfo"
    TrashMemory& m = Memory();
    const std::string key = trash->path + '/' + originalName;
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::uint64_t suffix = 0;
        {
            const std::lock_guard<std::mutex> hold(m.lock);
            suffix = m.nextSuffix[key];
        }
        const std::string candidate = suffix == 0
                                          ? NameWithInsert(originalName, std::string(), kMaxName)
                                          : NameWithInsert(originalName, "." + std::to_string(suffix), kMaxName);
        const std::string infoPath = trash->path + "/info/" + candidate + ".trashinfo";
        const std::string filesPath = trash->path + "/files/" + candidate;
        struct stat st
        {
        };
        bool taken = lstat(filesPath.c_str(), &st) == 0;
        int fd = -1;
        if (!taken) {
            // The .trashinfo claims the name first, atomically, as the trash's readers expect.
            fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0 && errno != EEXIST) {
                error = errno;
                return nullptr;
            }
            taken = fd < 0;
        }
        {
            const std::lock_guard<std::mutex> hold(m.lock);
            if (m.nextSuffix.size() > 100000) // forgetting costs a step or two per name
                m.nextSuffix.clear();
            std::uint64_t& next = m.nextSuffix[key];
            if (next == suffix) // else another thread moved it on meanwhile
                next = suffix == 0 ? 2 : !taken ? suffix + 1 : suffix < 1000 ? RandomSuffixBase(m) : suffix + 7919;
        }
        if (taken)
            continue;
        const bool written = WriteAll(fd, info);
        if (close(fd) != 0 || !written) {
            error = errno != 0 ? errno : EIO;
            unlink(infoPath.c_str());
            return nullptr;
        }
        std::unique_ptr<TrashSlot> slot(new TrashSlot());
        slot->m_path = filesPath;
        slot->m_infoPath = infoPath;
        return slot;
    }
    error = EEXIST;
    return nullptr;
}

bool MoveToTrash(const std::string& hostPath)
{
    if (hostPath.empty() || hostPath[0] != '/' || hostPath.back() == '/')
        return false;
    struct stat target
    {
    };
    if (stat(hostPath.c_str(), &target) != 0 || !S_ISREG(target.st_mode))
        return false;
    const auto folder = RealPath(ParentOf(hostPath));
    if (!folder)
        return false;
    const int folderFd = open(folder->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    const bool moved = MoveToTrashAt(folderFd, hostPath.substr(hostPath.rfind('/') + 1),
                                     (*folder == "/" ? std::string() : *folder) + hostPath.substr(hostPath.rfind('/')));
    close(folderFd);
    return moved;
}

bool MoveToTrashAt(int folderFd, const std::string& name, const std::string& original)
{
    struct stat entry
    {
    };
    if (original.empty() || original[0] != '/' || fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    int error = 0;
    std::unique_ptr<TrashSlot> slot = TrashSlot::Claim(original, static_cast<std::uint64_t>(entry.st_dev), error);
    if (!slot) {
        errno = error;
        return false;
    }
    if (!MoveWithoutReplacing(folderFd, name, AT_FDCWD, slot->Path()))
        return false;
    slot->Keep();
    return true;
}

} // namespace qv
