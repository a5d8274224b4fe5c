// Builds the host's drive table from the kernel's mount table and the letters file.
#include "platform/AsciiText.h"
#include "platform/DescriptorWrite.h"
#include "platform/DriveTable.h"
#include "platform/VolumeProbe.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qv {

namespace {

// One line of the mount table, with its octal escapes decoded.
struct MountRecord
{
    std::uint64_t id = 0;
    // The mount that holds the mount point; ParseMountInfo redirects it past mounts that are
    // hidden.
    std::uint64_t parentId = 0;
    unsigned major = 0;
    unsigned minor = 0;
    // The folder of the file system that is mounted: "/" for the whole of it, something longer for
    // a bind mount of a sub-folder.
    std::string root;
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

// mountinfo and the letters file write space, tab, newline and backslash as \ooo.
std::string DecodeOctal(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The first digit stops at 3 so that the value fits a byte. "\040" gives 0 * 64 + 4 * 8 +
        // 0 = 32, a space. A backslash without three such digits after it is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
            s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Leaves no white space in the result, so a mount point stays one field for SplitFields, and
// DecodeOctal restores it exactly.
std::string EncodeOctal(std::string_view s)
{
    std::string out;
    for (char c : s) {
        // Unsigned, or else the bytes of UTF-8 names would be negative and count as control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || c == '\\' || u == 0x7F) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\%03o", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// Runs of white space separate, so no field is empty. Lines must be split before decoding, since a
// decoded path may contain spaces.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string f;
    while (in >> f)
        fields.push_back(f);
    return fields;
}

// Skips lines it cannot read and returns the rest in table order, with each mount point at most
// once; DriveTableFromMountInfo relies on that when it uses mount points as keys.
std::vector<MountRecord> ParseMountInfo(std::string_view text)
{
    std::vector<MountRecord> mounts;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        const auto f = SplitFields(line);
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const auto dash = std::find(f.begin(), f.end(), "-");
        // Six fixed fields must come before the dash, with any number of optional ones between,
        // and the type and source after it.
        if (f.size() < 6 || dash == f.end() || f.end() - dash < 3 || dash - f.begin() < 6)
            continue;
        MountRecord m;
        if (std::sscanf(f[2].c_str(), "%u:%u", &m.major, &m.minor) != 2)
            continue;
        m.id = std::strtoull(f[0].c_str(), nullptr, 10);
        m.parentId = std::strtoull(f[1].c_str(), nullptr, 10);
        m.root = DecodeOctal(f[3]);
        m.mountPoint = DecodeOctal(f[4]);
        m.fsType = DecodeOctal(dash[1]);
        m.source = DecodeOctal(dash[2]);
        // A later mount on the same point hides the earlier one. Stacked on it, it is seen in the
        // folder holding the point where the earlier one was.
        std::erase_if(mounts, [&](const MountRecord& o) {
            if (o.mountPoint != m.mountPoint)
                return false;
            // If mount 50 with parent 30 is covered by mount 60 with parent 50, then 60 takes over
            // parent 30 and 50 is dropped.
            if (m.parentId == o.id)
                m.parentId = o.parentId;
            return true;
        });
        mounts.push_back(std::move(m));
    }
    return mounts;
}

// Compares whole components: "/mnt" holds "/mnt" and "/mnt/a" but not "/mnt2". The folder must
// come without a trailing slash.
bool StartsWithFolder(std::string_view path, std::string_view folder)
{
    return path == folder ||
           (path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/');
}

bool UnderAny(std::string_view path, std::initializer_list<std::string_view> folders)
{
    return std::any_of(folders.begin(), folders.end(), [&](std::string_view f) { return StartsWithFolder(path, f); });
}

bool IsNetworkFs(const std::string& type)
{
    static const std::set<std::string> types = {
        "nfs",         "nfs4",        "cifs",      "smb3",           "smbfs",      "ncpfs", "9p",
        "afs",         "ceph",        "glusterfs", "fuse.glusterfs", "fuse.sshfs", "sshfs", "davfs",
        "fuse.davfs2", "fuse.rclone", "fuse.s3fs", "lustre",         "gfs2",       "ocfs2",
    };
    return types.count(type) != 0;
}

// Mounts of these types get no letter and are passed over in listings. The list includes overlay
// and squashfs, which can also serve as the host root, so callers test for "/" themselves.
bool IsPseudoFs(const std::string& type)
{
    static const std::set<std::string> types = {
        "proc",       "sysfs",  "cgroup",  "cgroup2",  "devpts",    "devtmpfs",  "mqueue", "debugfs",     "tracefs",
        "securityfs", "pstore", "bpf",     "configfs", "fusectl",   "hugetlbfs", "autofs", "binfmt_misc", "efivarfs",
        "rpc_pipefs", "nsfs",   "overlay", "squashfs", "selinuxfs", "nfsd",      "usbfs",  "aufs",        "shiftfs",
    };
    return types.count(type) != 0;
}

// The drive type a mount gets, or DRIVE_UNKNOWN when it gets no letter.
int LetteredType(const MountRecord& m)
{
    // The root is C:, which DriveTableFromMountInfo adds on its own.
    if (m.mountPoint == "/" || IsPseudoFs(m.fsType))
        return DRIVE_UNKNOWN;
    // Worked out first because "/run/media" lies below "/run", which is otherwise shut out.
    const bool mediaFolder = UnderAny(m.mountPoint, {"/media", "/run/media", "/mnt"});
    if (!mediaFolder &&
        UnderAny(m.mountPoint, {"/proc", "/sys", "/dev", "/run", "/boot", "/efi", "/snap", "/var/lib", "/var/snap"}))
        return DRIVE_UNKNOWN;
    // Comes before the test of the root, so that a network mount of a sub-folder still gets a
    // letter.
    if (IsNetworkFs(m.fsType))
        return DRIVE_REMOTE;
    // A bind mount of a sub-folder is no disk of its own.
    if (m.root != "/")
        return DRIVE_UNKNOWN;
    if (m.fsType == "iso9660" || m.fsType == "udf")
        return DRIVE_CDROM;
    // A tmpfs on "/mnt/ram" is a RAM disk with a letter; one on "/tmp" is part of the running
    // system and gets none.
    if (m.fsType == "tmpfs" || m.fsType == "ramfs")
        return mediaFolder ? DRIVE_RAMDISK : DRIVE_UNKNOWN;
    // From here on the device numbers are looked up, which makes sense only for a mount whose
    // source is a device.
    if (m.source.rfind("/dev/", 0) != 0)
        return DRIVE_UNKNOWN;
    if (IsOpticalBlockDevice(m.major, m.minor))
        return DRIVE_CDROM;
    return IsRemovableBlockDevice(m.major, m.minor) ? DRIVE_REMOVABLE : DRIVE_FIXED;
}

// "\\server\share" for a network mount's source, or empty.
std::string UncShareOf(const MountRecord& m)
{
    std::string server;
    std::string share;
    if (m.source.rfind("//", 0) == 0) { // CIFS: //server/share[/sub]
        // "//nas/photos/2020/" splits into "nas" and "photos/2020/", and ends as
        // "\\nas\photos\2020". The sub-folder stays part of the share.
        const std::size_t slash = m.source.find('/', 2);
        if (slash == std::string::npos)
            return {};
        server = m.source.substr(2, slash - 2);
        share = m.source.substr(slash + 1);
    } else { // NFS, sshfs: [user@]server:/share[/sub]
        const std::size_t colon = m.source.find(":/");
        if (colon == std::string::npos || colon == 0)
            return {};
        server = m.source.substr(0, colon);
        // Drops a user name: "u@host:/data" gives the server "host". Without an "@" the text is
        // kept from position 0.
        server = server.substr(server.find('@') == std::string::npos ? 0 : server.find('@') + 1);
        share = m.source.substr(colon + 2);
    }
    while (!share.empty() && share.back() == '/')
        share.pop_back();
    // A source such as "host:/" names no share once its slashes are gone.
    if (server.empty() || share.empty())
        return {};
    std::replace(share.begin(), share.end(), '/', '\\');
    return "\\\\" + server + "\\" + share;
}

// The entry's type must be set before the call, as it decides whether a UNC share is filled in.
void FillVolume(DriveEntry& d, const MountRecord& m)
{
    d.fileSystem = m.fsType;
    if (m.source.rfind("/dev/", 0) == 0) {
        const VolumeFacts facts = ProbeBlockDevice(m.source);
        d.label = facts.label;
        d.serial = SerialFromUuid(facts.uuid);
    }
    // A serial of 0 counts as none. The substitute is made from source and mount point, so it
    // stays the same while the disk is mounted in the same place; the newline keeps the two parts
    // apart.
    if (d.serial == 0)
        d.serial = SerialFromText(m.source + "\n" + m.mountPoint);
    if (d.type == DRIVE_REMOTE)
        d.uncShare = UncShareOf(m);
}

// A letter once given to a mount point, kept while the disk is away so that it gets the same
// letter on its return.
struct RememberedLetter
{
    char letter;
    int type;
    std::string mountPoint;
};

// Each line holds a letter, a one-digit drive type and the encoded mount point. Lines that do not
// fit are skipped, and of two lines with the same letter or the same mount point the first wins. A
// missing file gives an empty list.
std::vector<RememberedLetter> ReadLettersFile(const std::string& path)
{
    std::vector<RememberedLetter> out;
    if (path.empty())
        return out;
    std::ifstream in(path);
    std::string line;
    std::set<char> seenLetters;
    std::set<std::string> seenPoints;
    // The line limit bounds the work on a file that is not a letters file.
    for (int lines = 0; lines < 1000 && std::getline(in, line); ++lines) {
        const auto f = SplitFields(line);
        if (f.size() != 3 || f[0].size() != 1 || f[1].size() != 1)
            continue;
        const char letter = AsciiUpper(f[0][0]);
        const int type = f[1][0] - '0';
        const std::string point = DecodeOctal(f[2]);
        // A type character that is no digit falls outside the range as well. Keeping letters
        // within D to Z also keeps the index into the table of taken letters in bounds.
        if (letter < 'D' || letter > 'Z' || type < DRIVE_REMOVABLE || type > DRIVE_RAMDISK || point.empty() ||
            point[0] != '/' || seenLetters.count(letter) || seenPoints.count(point))
            continue;
        seenLetters.insert(letter);
        seenPoints.insert(point);
        out.push_back({letter, type, point});
    }
    return out;
}

// The letters file whose last writing failed, with the text it was to hold: written again at
// the close, which names it when that fails too.
struct UnwrittenLetters
{
    // Guards file and text, which belong together: text is kept only while file is set.
    std::mutex mutex;
    std::optional<UnwrittenLettersFile> file;
    std::string text;
};

UnwrittenLetters& Unwritten()
{
    static UnwrittenLetters unwritten;
    return unwritten;
}

// Written beside and renamed over the old file, so a crash never leaves half a file. Nothing
// when it worked, else how far it got.
std::optional<UnwrittenLettersFile> WriteLettersText(const std::string& path, const std::string& text)
{
    // In the same folder, since a rename cannot cross file systems, and with the process id, so
    // that two running processes do not write into one temporary file.
    const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return UnwrittenLettersFile{path, false};
    // The data must be on disk before the rename, or a crash could leave the new name on an empty
    // file.
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Close stands first in the condition so that it runs even after a failed write; it can also
    // report a late write error. The flag returned is true for failures in this step, false when
    // creating or renaming failed.
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return UnwrittenLettersFile{path, true};
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return UnwrittenLettersFile{path, false};
    }
    return std::nullopt;
}

void WriteLettersFile(const std::string& path, const std::vector<RememberedLetter>& letters)
{
    if (path.empty())
        return;
    std::string text;
    // A line reads like D, tab, 2, tab, "/media/my\040stick".
    for (const auto& l : letters)
        text += std::string(1, l.letter) + '\t' + std::to_string(l.type) + '\t' + EncodeOctal(l.mountPoint) + '\n';
    UnwrittenLetters& unwritten = Unwritten();
    const std::lock_guard lock(unwritten.mutex);
    // The latest attempt replaces what was noted before: success clears an earlier failure, and
    // failure keeps the newer text for the next try.
    unwritten.file = WriteLettersText(path, text);
    unwritten.text = unwritten.file ? text : std::string();
}

} // namespace

// Tries the noted file once more and returns what is still unwritten. With nothing noted it
// touches no file and returns nothing, so it may be called repeatedly.
std::optional<UnwrittenLettersFile> WriteUnwrittenLettersFile()
{
    UnwrittenLetters& unwritten = Unwritten();
    const std::lock_guard lock(unwritten.mutex);
    if (unwritten.file)
        unwritten.file = WriteLettersText(unwritten.file->hostPath, unwritten.text);
    if (!unwritten.file)
        unwritten.text.clear();
    return unwritten.file;
}

// Remembered letters are honoured first, then new mounts get letters, then the drive entries are
// built, and last come the mounts that listings pass over. The letters file is written only when
// an assignment changed and the caller allows it.
DriveTable DriveTableFromMountInfo(std::string_view mountInfo, const std::string& lettersPath, LettersFileUse use)
{
    const std::vector<MountRecord> mounts = ParseMountInfo(mountInfo);
    std::vector<RememberedLetter> letters = ReadLettersFile(lettersPath);
    bool changed = false;

    std::vector<DriveEntry> drives;
    DriveEntry c;
    c.letter = 'C';
    c.hostRoot = "/";
    c.type = DRIVE_FIXED;
    const auto root =
        std::find_if(mounts.begin(), mounts.end(), [](const MountRecord& m) { return m.mountPoint == "/"; });
    // Without a root line in the table C: is still there, just with no volume details.
    if (root != mounts.end())
        FillVolume(c, *root);
    drives.push_back(c);

    std::array<bool, 26> taken{};
    taken[0] = taken[1] = taken[2] = true;
    // Letters of disks that are away count as taken too, so a new disk does not get one of them
    // while another is free.
    for (const auto& l : letters)
        taken[static_cast<std::size_t>(l.letter - 'A')] = true;

    struct Lettered
    {
        const MountRecord* mount;
        int type;
    };
    // The pointers lead into mounts, which is constant and outlives the map.
    std::map<std::string, Lettered> lettered;
    for (const MountRecord& m : mounts)
        if (const int type = LetteredType(m); type != DRIVE_UNKNOWN)
            lettered[m.mountPoint] = {&m, type};
    const auto isMounted = [&](const RememberedLetter& l) { return lettered.count(l.mountPoint) != 0; };

    // Walks the mounts rather than the map, so new letters follow the order of the mount table and
    // not that of the paths.
    for (const MountRecord& m : mounts) {
        const auto it = lettered.find(m.mountPoint);
        if (it == lettered.end())
            continue;
        const bool known = std::any_of(letters.begin(), letters.end(),
                                       [&](const RememberedLetter& l) { return l.mountPoint == m.mountPoint; });
        if (known)
            continue;
        // Starts at D. A hit at offset 3 gives 'A' + 3 = 'D'.
        const auto free = std::find(taken.begin() + 3, taken.end(), false);
        if (free != taken.end()) {
            *free = true;
            letters.push_back({static_cast<char>('A' + (free - taken.begin())), it->second.type, m.mountPoint});
        } else {
            // Every letter is taken: the first one whose disk is not mounted now goes to this disk, or
            // else every disk ever seen would keep its letter and no new disk would get one again.
            const auto gone = std::find_if_not(letters.begin(), letters.end(), isMounted);
            if (gone == letters.end())
                continue; // reachable through C: only
            *gone = {gone->letter, it->second.type, m.mountPoint};
        }
        changed = true;
    }

    for (RememberedLetter& l : letters) {
        DriveEntry d;
        d.letter = l.letter;
        d.hostRoot = l.mountPoint;
        const auto it = lettered.find(l.mountPoint);
        // A remembered disk that is not mounted stays in the table as an absent drive, with the
        // type it had last.
        if (it == lettered.end()) {
            d.type = l.type;
            d.present = false;
        } else {
            d.type = it->second.type;
            // Another kind of disk may now sit on the same mount point; the letter stays and the
            // remembered type follows.
            if (d.type != l.type) {
                l.type = d.type;
                changed = true;
            }
            FillVolume(d, *it->second.mount);
        }
        drives.push_back(std::move(d));
    }
    if (changed && use == LettersFileUse::ReadWrite) {
        // Sorts for the file only: the drive entries are already built, in the order in which the
        // letters were read or given.
        std::sort(letters.begin(), letters.end(),
                  [](const RememberedLetter& a, const RememberedLetter& b) { return a.letter < b.letter; });
        WriteLettersFile(lettersPath, letters);
    }

    std::vector<PassedOverMount> passedOver;
    std::set<std::uint64_t> pseudoDevices;
    std::set<std::uint64_t> otherDevices;
    for (const MountRecord& m : mounts) {
        const bool pseudo = m.mountPoint != "/" && IsPseudoFs(m.fsType);
        // A mount that found no letter is not passed over, so it still shows in listings of C:.
        const bool ownLetter = std::any_of(letters.begin(), letters.end(), [&](const RememberedLetter& l) {
            return l.mountPoint == m.mountPoint && lettered.count(m.mountPoint) != 0;
        });
        if (pseudo || ownLetter)
            passedOver.push_back({m.mountPoint, m.parentId});
        (pseudo ? pseudoDevices : otherDevices).insert(makedev(m.major, m.minor));
    }
    // A device number that also serves an ordinary mount (the host root above all) names no
    // pseudo file system alone.
    std::vector<std::uint64_t> pseudoOnly;
    // Needs both inputs sorted, which std::set ensures. With pseudo devices 5 and 7 and ordinary
    // device 7, only 5 remains.
    std::set_difference(pseudoDevices.begin(), pseudoDevices.end(), otherDevices.begin(), otherDevices.end(),
                        std::back_inserter(pseudoOnly));
    return DriveTable(std::move(drives), passedOver, std::move(pseudoOnly));
}

} // namespace qv
