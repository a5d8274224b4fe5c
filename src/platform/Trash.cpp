#include "platform/Trash.h"

#include "platform/HostPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

struct TrashDir
{
    std::string path;   // holds files/ and info/
    std::string topDir; // empty for the home trash; else Path= is relative to it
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

std::optional<TrashDir> TrashFor(const std::string& folder, dev_t device)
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
    // An administrator's shared .Trash must be a real, sticky folder; otherwise it is not used.
    struct stat st
    {
    };
    const std::string shared = base + "/.Trash";
    if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0 &&
        EnsureTrashDir(shared + "/" + uid))
        return TrashDir{shared + "/" + uid, top};
    const std::string own = base + "/.Trash-" + uid;
    if (EnsureTrashDir(own))
        return TrashDir{own, top};
    return std::nullopt;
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

// "photo.jpg" -> "photo.2.jpg", "photo.3.jpg", ...; the stem shrinks (at a character boundary)
// when the name would be too long for the .trashinfo beside it.
std::string CandidateName(const std::string& name, int attempt, std::size_t maxBytes)
{
    const std::size_t dot = name.rfind('.');
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    const std::string number = attempt == 1 ? std::string() : "." + std::to_string(attempt);
    const std::size_t room = maxBytes > ext.size() + number.size() ? maxBytes - ext.size() - number.size() : 1;
    while (stem.size() > room) {
        stem.pop_back();
        while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80)
            stem.pop_back();
        if (!stem.empty() && static_cast<unsigned char>(stem.back()) >= 0xC0)
            stem.pop_back();
    }
    return stem + number + ext;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool MoveWithoutReplacing(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    if (renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: hard-link, then drop the old name.
    if (linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0)
        return false;
    if (unlinkat(fromFolder, from.c_str(), 0) != 0) {
        const int error = errno;
        unlinkat(toFolder, to.c_str(), 0);
        errno = error;
        return false;
    }
    return true;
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
    const auto trash = TrashFor(ParentOf(original), entry.st_dev);
    if (!trash)
        return false;

    std::string pathKey = original;
    if (!trash->topDir.empty() && trash->topDir != "/")
        pathKey = original.substr(trash->topDir.size() + 1);
    else if (!trash->topDir.empty())
        pathKey = original.substr(1);
    const std::string info = "[Trash Info]\nPath=" + EncodePath(pathKey) + "\nDeletionDate=" + DeletionDate() + "\n";

    const std::string originalName = original.substr(original.rfind('/') + 1);
    constexpr std::size_t kMaxName = 255 - 10; // room for ".trashinfo"
    for (int attempt = 1; attempt < 100000; ++attempt) {
        const std::string candidate = CandidateName(originalName, attempt, kMaxName);
        const std::string infoPath = trash->path + "/info/" + candidate + ".trashinfo";
        const std::string filesPath = trash->path + "/files/" + candidate;
        struct stat st
        {
        };
        if (lstat(filesPath.c_str(), &st) == 0)
            continue;
        // The .trashinfo claims the name first, atomically, as the trash's readers expect.
        const int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = WriteAll(fd, info);
        if (close(fd) != 0 || !written) {
            unlink(infoPath.c_str());
            return false;
        }
        if (MoveWithoutReplacing(folderFd, name, AT_FDCWD, filesPath))
            return true;
        const int error = errno;
        unlink(infoPath.c_str());
        if (error != EEXIST)
            return false;
    }
    return false;
}

} // namespace qv
