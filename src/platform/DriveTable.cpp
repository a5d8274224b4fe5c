/*
 * Keeps the table of lettered drives, answers look-ups in it, and decides which table is in force.
 * One shared state holds an installed fake table, the cached host table and the open mount list.
 * CurrentDriveTable hands out the fake if there is one; otherwise it polls the mount list and
 * rebuilds the host table only after a change. A finished table is handed out as const and
 * replaced whole, so a caller's shared pointer stays a consistent snapshot.
 */
#include "platform/DriveTable.h"

#include "platform/AsciiText.h"
#include "platform/ProgramFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace qv {

namespace {

// "/mnt/usb//" becomes "/mnt/usb"; a lone "/" is kept, since the root has no shorter form.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The mutex guards every member but the access counts, which are atomic so that noting an access
// takes no lock.
struct TableState
{
    std::mutex mutex;
    std::shared_ptr<const DriveTable> fake;
    std::shared_ptr<const DriveTable> host;
    // Stays open between calls, because the kernel reports mount changes relative to what this
    // open descriptor has already been told.
    int mountInfoFd = -1;
    bool lettersFileSet = false;
    std::string lettersFile;
    LettersFileUse lettersUse = LettersFileUse::ReadWrite;
    std::array<std::atomic<int>, 26> accesses{};
};

TableState& State()
{
    static TableState state;
    return state;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buf[8192];
    // The same descriptor is read for each rebuild, so reading must start over at the beginning.
    if (lseek(fd, 0, SEEK_SET) != 0)
        return text;
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

// The caller holds the mutex. A path that was set wins even when empty; otherwise a program at
// "/opt/app/run" gives "/opt/app/drives.lst".
std::string LettersFileLocked(const TableState& s)
{
    if (s.lettersFileSet)
        return s.lettersFile;
    const std::string program = RunningProgramHostPath();
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1) + "drives.lst";
}

// True when the kernel reports a change of the mount table since the last poll.
bool MountsChanged(int fd)
{
    // The timeout of 0 makes this a mere question that does not wait. A reported change is used up
    // by asking, so the caller must act on it.
    pollfd p{fd, POLLPRI, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR)) != 0;
}

} // namespace

DriveTable::DriveTable(std::vector<DriveEntry> drives) : DriveTable(std::move(drives), {}, {})
{
    // Walks m_drives, not the parameter, which has been moved from. The parent mount id 0 makes
    // each root match whatever mount its folder was opened on.
    for (const DriveEntry& d : m_drives)
        if (d.present && d.hostRoot != "/")
            AddPassedOver({d.hostRoot, 0});
}

DriveTable::DriveTable(std::vector<DriveEntry> drives, const std::vector<PassedOverMount>& passedOver,
                       std::vector<std::uint64_t> pseudoDevices)
    : m_drives(std::move(drives)), m_pseudoDevices(std::move(pseudoDevices))
{
    for (DriveEntry& d : m_drives) {
        d.letter = AsciiUpper(d.letter);
        d.hostRoot = WithoutTrailingSlash(d.hostRoot);
    }
    // Being stable, the sort keeps drives given with the same letter in their given order, and
    // FindLetter returns the first.
    std::stable_sort(m_drives.begin(), m_drives.end(),
                     [](const DriveEntry& a, const DriveEntry& b) { return a.letter < b.letter; });
    for (const PassedOverMount& m : passedOver)
        AddPassedOver(m);
    std::sort(m_pseudoDevices.begin(), m_pseudoDevices.end());
}

void DriveTable::AddPassedOver(const PassedOverMount& mount)
{
    // Splits the mount point into folder and name: "/media/usb/" is filed as "usb" under "/media",
    // and "/mnt" as "mnt" under "/".
    const std::string point = WithoutTrailingSlash(mount.mountPoint);
    const std::size_t slash = point.rfind('/');
    if (point.empty() || point[0] != '/' || slash == std::string::npos || slash + 1 == point.size())
        return; // the root, or no absolute path
    const std::string folder = slash == 0 ? std::string("/") : point.substr(0, slash);
    m_passedOver[folder].push_back({point.substr(slash + 1), mount.parentMountId});
}

// The views point into this table and are valid only while it lives. A mount point is left out of
// the result only when both mount ids are known and differ.
std::vector<std::string_view> DriveTable::PassedOverNames(std::string_view folder, std::uint64_t mountId) const
{
    std::vector<std::string_view> names;
    const auto it = m_passedOver.find(folder);
    if (it == m_passedOver.end())
        return names;
    for (const MountName& m : it->second)
        if (m.parentMountId == 0 || mountId == 0 || m.parentMountId == mountId)
            names.push_back(m.name);
    return names;
}

bool DriveTable::OnPseudoFileSystem(std::uint64_t device) const
{
    return std::binary_search(m_pseudoDevices.begin(), m_pseudoDevices.end(), device);
}

// Also returns a drive that is not present, so callers that need its volume must check that
// themselves.
const DriveEntry* DriveTable::FindLetter(char letter) const
{
    letter = AsciiUpper(letter);
    for (const DriveEntry& d : m_drives)
        if (d.letter == letter)
            return &d;
    return nullptr;
}

const DriveEntry* DriveTable::FindUncShare(std::string_view serverAndShare) const
{
    for (const DriveEntry& d : m_drives)
        if (d.present && !d.uncShare.empty() && SameTextAscii(d.uncShare, serverAndShare))
            return &d;
    return nullptr;
}

const DriveEntry* DriveTable::FindHostPath(std::string_view hostPath) const
{
    const DriveEntry* best = nullptr;
    for (const DriveEntry& d : m_drives) {
        if (!d.present)
            continue;
        const std::string_view root = d.hostRoot;
        // The character after the root must be a slash: with a drive at "/media/usb", the path
        // "/media/usb2/x" has '2' there and falls to the drive at "/". Of several matching roots
        // the longest wins.
        const bool under =
            root == "/" || hostPath == root ||
            (hostPath.size() > root.size() && hostPath.substr(0, root.size()) == root && hostPath[root.size()] == '/');
        if (under && (!best || root.size() > best->hostRoot.size()))
            best = &d;
    }
    return best;
}

std::shared_ptr<const DriveTable> CurrentDriveTable()
{
    TableState& s = State();
    // Held through a rebuild too, so threads asking at the same time wait for one table instead of
    // each building their own.
    std::lock_guard lock(s.mutex);
    if (s.fake)
        return s.fake;
    if (s.mountInfoFd < 0)
        s.mountInfoFd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (s.mountInfoFd < 0) {
        // Without a mount table the host root is all there is.
        if (!s.host)
            s.host = std::make_shared<DriveTable>(DriveTableFromMountInfo({}, {}));
        return s.host;
    }
    if (!s.host || MountsChanged(s.mountInfoFd)) {
        // Dropped before building: should the build throw, the next call finds no table and tries
        // again, although the poll has already used up the change report.
        s.host.reset();
        s.host = std::make_shared<DriveTable>(
            DriveTableFromMountInfo(ReadAll(s.mountInfoFd), LettersFileLocked(s), s.lettersUse));
    }
    return s.host;
}

void InstallFakeDriveTable(std::vector<DriveEntry> drives)
{
    InstallFakeDriveTable(DriveTable(std::move(drives)));
}

void InstallFakeDriveTable(DriveTable drives)
{
    // Made before the lock is taken, so other threads do not wait for the allocation.
    auto table = std::make_shared<const DriveTable>(std::move(drives));
    std::lock_guard lock(State().mutex);
    State().fake = std::move(table);
    for (auto& count : State().accesses)
        count = 0;
}

void NoteDriveAccess(char letter) noexcept
{
    letter = AsciiUpper(letter);
    if (letter >= 'A' && letter <= 'Z')
        ++State().accesses[static_cast<std::size_t>(letter - 'A')];
}

int DriveAccessCount(char letter) noexcept
{
    letter = AsciiUpper(letter);
    return letter >= 'A' && letter <= 'Z' ? State().accesses[static_cast<std::size_t>(letter - 'A')].load() : 0;
}

void RemoveFakeDriveTable()
{
    // The cached host table was left alone while the fake was in force, and the access counts stay
    // readable after this.
    std::lock_guard lock(State().mutex);
    State().fake.reset();
}

std::string DriveLettersFile()
{
    std::lock_guard lock(State().mutex);
    return LettersFileLocked(State());
}

void SetDriveLettersFile(const std::string& hostPath, LettersFileUse use)
{
    TableState& s = State();
    std::lock_guard lock(s.mutex);
    s.lettersFileSet = true;
    s.lettersFile = hostPath;
    s.lettersUse = use;
    s.host.reset(); // letters may differ under the other file
}

} // namespace qv
