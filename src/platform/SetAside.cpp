/*
 * Moves a file out of sight under a private name and later puts it back, without replacing an
 * entry. MoveAsideUnderPrivateName renames in place; SetAsideFolder makes a locked folder for the
 * caller to move files into. PutBackSetAside undoes either: it recovers each file's own name,
 * moves it through PutBack, which tries numbered names when that one is taken, and records the
 * outcome for ReportPutBack. Private names come from one process-wide source behind a mutex, and
 * the folder's flock tells a running deletion from an abandoned one. Failures are passed on
 * through errno or Error().
 */
#include "platform/SetAside.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qv {

namespace {

constexpr std::string_view kPrefix = ".qv-deleting-";

// A token drawn anew in each process (a forked child included), so that processes whose ids
// repeat, as in containers, still pick names of their own; a name found taken is passed over.
struct NameSource
{
    std::mutex lock;
    pid_t pid = 0;
    std::string token;
    std::uint64_t next = 0;
};

NameSource& Source()
{
    static NameSource source;
    return source;
}

// Builds prefix, token and counter under the lock, so two threads that advance get different
// numbers. Without advance the counter stays, and the next advancing call returns the same name.
std::string NameAt(NameSource& s, bool advance)
{
    const std::lock_guard<std::mutex> hold(s.lock);
    // A forked child inherits the parent's token and counter; the changed process id makes it draw
    // its own before it names anything.
    if (s.pid != getpid()) {
        std::uint64_t random = 0;
        // GRND_NONBLOCK fails rather than waits when the system has no randomness ready yet; time,
        // process id and an address are then mixed instead.
        if (getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
            random = static_cast<std::uint64_t>(std::time(nullptr)) * 0x9E3779B97F4A7C15ull ^
                     static_cast<std::uint64_t>(getpid()) ^ reinterpret_cast<std::uintptr_t>(&s);
        // Sixteen digits and the closing null. The zero padding matters: OwnNameOf expects the
        // dash right after the sixteenth digit.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
        s.pid = getpid();
        s.token = hex;
        s.next = 0;
    }
    const std::uint64_t n = advance ? s.next++ : s.next;
    return std::string(kPrefix) + s.token + "-" + std::to_string(n);
}

std::atomic<bool>& PlainRenamesOnly()
{
    static std::atomic<bool> only{false};
    return only;
}

bool RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    // EINVAL is among the errors the callers take as "flag not supported", so their fallback paths
    // run.
    if (PlainRenamesOnly()) {
        errno = EINVAL;
        return false;
    }
    return renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0;
}

std::function<void(const std::string&)>& PutBackReport()
{
    static std::function<void(const std::string&)> report;
    return report;
}

} // namespace

void SetPlainRenamesOnly(bool only)
{
    PlainRenamesOnly() = only;
}

void SetPutBackReport(std::function<void(const std::string& hostPath)> report)
{
    PutBackReport() = std::move(report);
}

void ReportPutBack(const std::string& folder, const std::vector<PutBackPlace>& placed)
{
    // Files back under their own name are not reported. The root folder is turned into an empty
    // string so that the path does not start with two slashes.
    for (const PutBackPlace& place : placed)
        if (!place.own && PutBackReport())
            PutBackReport()((folder == "/" ? std::string() : folder) + "/" + place.name);
}

namespace {

bool IsHex(std::string_view text, bool dashes)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (dashes && c == '-')))
            return false;
    return !text.empty();
}

// The name a file set aside under a private name had: "<16 hex>-<digits>-<name>" behind the prefix.
std::optional<std::string> OwnNameOf(std::string_view privateName)
{
    if (privateName.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    const std::string_view rest = privateName.substr(kPrefix.size());
    // Twenty is the shortest possible rest: 16 hex digits, a dash, one digit, a dash and one byte
    // of name.
    if (rest.size() < 20 || rest[16] != '-' || !IsHex(rest.substr(0, 16), false))
        return std::nullopt;
    std::size_t at = 17;
    while (at < rest.size() && rest[at] >= '0' && rest[at] <= '9')
        ++at;
    // The first dash after the digits ends the counter, so the name may hold dashes itself:
    // "0123456789abcdef-7-a-b.jpg" gives "a-b.jpg". No digits, or nothing behind the dash, is no
    // match.
    if (at == 17 || at + 1 >= rest.size() || rest[at] != '-')
        return std::nullopt;
    const std::string_view own = rest.substr(at + 1);
    if (own == "." || own == "..")
        return std::nullopt;
    return std::string(own);
}

} // namespace

bool IsSetAsideName(std::string_view name)
{
    if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix)
        return false;
    // The first test takes set-aside folders and old-style files, which are hex digits and dashes
    // throughout; the second takes files that carry their own name.
    return IsHex(name.substr(kPrefix.size()), true) || OwnNameOf(name).has_value();
}

std::string UpcomingSetAsideName(const std::string& name)
{
    return NameAt(Source(), false) + "-" + name;
}

std::string MoveAsideUnderPrivateName(int folder, const std::string& name)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string aside = NameAt(Source(), true) + "-" + name;
        // Linux limits a name to 255 bytes. Prefix, token, dashes and a one-digit counter take 32,
        // which leaves 223 for the file's own name, and less as the counter grows.
        if (aside.size() > 255) {
            errno = ENAMETOOLONG;
            return {};
        }
        if (RenameNoReplace(folder, name, folder, aside))
            return aside;
        if (errno == EEXIST)
            continue;
        // Other errors concern the file or folder itself, and another private name would not help;
        // errno stays set for the caller.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return {};
        // A file system without no-replace renames: no other program knows the private name, so
        // one that is not there yet is free.
        struct stat st
        {
        };
        // Links are not followed, so a dangling symbolic link counts as taken too.
        if (fstatat(folder, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        if (errno != ENOENT)
            return {};
        return renameat(folder, name.c_str(), folder, aside.c_str()) == 0 ? aside : std::string();
    }
    errno = EEXIST;
    return {};
}

// Keeps the caller's descriptor without duplicating it, so it must stay open until the destructor
// has removed the folder. m_fd is set only once the folder is open, locked and known to exist; on
// other ways out it stays -1.
SetAsideFolder::SetAsideFolder(int folder) : m_folder(folder)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        m_name = NameAt(Source(), true);
        if (mkdirat(folder, m_name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            m_error = errno;
            return;
        }
        const int fd = openat(folder, m_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // A listing can remove the new, still unlocked folder before it is opened; the next
            // attempt uses a new name.
            if (errno == ENOENT)
                continue;
            m_error = errno;
            unlinkat(folder, m_name.c_str(), AT_REMOVEDIR);
            return;
        }
        flock(fd, LOCK_EX);
        // A listing that met the folder before the lock was taken has removed it.
        struct stat st
        {
        };
        // An open descriptor outlives its folder's removal; a link count of zero shows that the
        // folder is gone and nothing could be stored in it.
        if (fstat(fd, &st) != 0 || st.st_nlink == 0) {
            close(fd);
            continue;
        }
        m_fd = fd;
        return;
    }
    m_error = EEXIST;
}

SetAsideFolder::~SetAsideFolder()
{
    if (m_fd < 0)
        return;
    // Fails while it still holds a file that could not be moved out: the next listing of the
    // folder puts that back.
    unlinkat(m_folder, m_name.c_str(), AT_REMOVEDIR);
    close(m_fd);
}

bool MoveWithoutReplacing(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    if (RenameNoReplace(fromFolder, from, toFolder, to))
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // A hard link fails with EEXIST when the name is taken, which gives the no-replace guarantee
    // the rename lacks here.
    if (!PlainRenamesOnly() && linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0) {
        if (unlinkat(fromFolder, from.c_str(), 0) == 0)
            return true;
        // The old name could not be dropped, so the new link is taken back to leave one name;
        // errno is saved because that unlink may change it.
        const int error = errno;
        unlinkat(toFolder, to.c_str(), 0);
        errno = error;
        return false;
    }
    if (PlainRenamesOnly())
        errno = EPERM;
    // These errors would defeat a plain rename as well, or mean that the name is taken. Others,
    // such as EPERM where hard links are not supported, lead on to the lookup.
    switch (errno) {
    case EEXIST:
    case ENOENT:
    case ENOTDIR:
    case EXDEV:
    case EROFS:
    case EACCES:
    case ENOSPC:
    case EDQUOT:
        return false;
    default:
        break;
    }
    // Neither: no system call of such a file system can refuse to replace, so the name is looked
    // up right before the rename.
    struct stat st
    {
    };
    if (fstatat(toFolder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    return renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0;
}

std::string NameWithInsert(const std::string& name, const std::string& insert, std::size_t maxBytes)
{
    const std::size_t dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension: ".profile" with " (x)" becomes
    // ".profile (x)".
    const bool hasExt = dot != std::string::npos && dot != 0;
    std::string stem = hasExt ? name.substr(0, dot) : name;
    const std::string ext = hasExt ? name.substr(dot) : std::string();
    // With 255 bytes allowed, ".jpg" and " (x)" leave 247 for the stem.
    const std::size_t room = maxBytes > ext.size() + insert.size() ? maxBytes - ext.size() - insert.size() : 1;
    while (stem.size() > room) {
        // Drops a UTF-8 character whole: for a three-byte one, this takes the last byte, the loop
        // the middle one and the final test the lead byte.
        stem.pop_back();
        while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80)
            stem.pop_back();
        if (!stem.empty() && static_cast<unsigned char>(stem.back()) >= 0xC0)
            stem.pop_back();
    }
    return stem + insert + ext;
}

std::string PutBack(int fromFolder, const std::string& from, int folder, const std::string& name)
{
    if (MoveWithoutReplacing(fromFolder, from, folder, name))
        return name;
    if (errno != EEXIST)
        return {};
    // Only a taken name leads to another try. The first insert has no number, the second says 2,
    // and so on up to 999.
    for (int n = 1; n < 1000; ++n) {
        const std::string visible =
            NameWithInsert(name, n == 1 ? std::string(" (未删除)") : " (未删除 " + std::to_string(n) + ")");
        if (MoveWithoutReplacing(fromFolder, from, folder, visible))
            return visible;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

void PutBackSetAside(int folder, const std::string& setAside, std::vector<PutBackPlace>& placed)
{
    struct stat st
    {
    };
    if (fstatat(folder, setAside.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        // An old-style private name does not tell the file's own: it becomes visible as it is.
        const std::optional<std::string> own = OwnNameOf(setAside);
        // Dropping the leading dot makes an old-style file visible: ".qv-deleting-123-4" becomes
        // "qv-deleting-123-4". It is recorded as not its own name, so ReportPutBack tells of it.
        const std::string name = own ? *own : setAside.substr(1);
        const std::string now = PutBack(folder, setAside, folder, name);
        if (!now.empty())
            placed.push_back({now, own && now == name});
        return;
    }
    const int fd = openat(folder, setAside.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    // Does not wait: a live SetAsideFolder holds this lock, and its files must stay where they
    // are.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd); // a deletion that goes on
        return;
    }
    std::vector<std::string> names;
    // closedir closes the descriptor it reads from, while fd is still needed for the moves and the
    // lock. The names are collected first, so that moving files out does not disturb the reading.
    const int listFd = dup(fd);
    if (DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr) {
        while (const dirent* d = readdir(dir)) {
            const std::string_view name = d->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
        closedir(dir);
    } else if (listFd >= 0) {
        close(listFd);
    }
    for (const std::string& name : names) {
        const std::string now = PutBack(fd, name, folder, name);
        if (!now.empty())
            placed.push_back({now, now == name});
    }
    // Fails while a file is left inside, which keeps it for a later call. The lock is still held
    // here, so a constructor waiting for it finds the folder already removed.
    unlinkat(folder, setAside.c_str(), AT_REMOVEDIR);
    close(fd);
}

} // namespace qv
