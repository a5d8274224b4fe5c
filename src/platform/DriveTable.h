#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The host's mounts presented as Windows drive letters. C: is the host root "/"; further disks
// (removable, optical, network, RAM disks under /media, /run/media or /mnt, other block devices)
// get letters from D: on, remembered per mount point in a small letters file so that a medium
// comes back under its old letter. Once D: to Z: are all taken, a new disk gets the letter of one
// that is not mounted now. Tests install a fake table of their own folders instead.
namespace qv {

// Windows drive-type codes.
enum : int {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

// One lettered drive.
struct DriveEntry
{
    char letter = 'C';      // 'A'..'Z', upper case
    std::string hostRoot;   // the host folder that is the drive's root ("/" or without trailing slash)
    int type = DRIVE_FIXED; // DRIVE_* code
    bool present = true;    // false: the letter is known but holds no readable volume
    std::string label;      // volume label, empty when the volume has none
    std::string fileSystem; // file-system name
    std::uint32_t serial = 0;
    std::string uncShare; // "\\server\share" that this (network) drive serves, or empty
};

// A mount point that listings of the folder holding it pass over, as they pass over names Windows
// could not hold: the root of a drive with a letter of its own (on Windows, C:\ never holds D:'s
// files), or a pseudo file system such as proc or sysfs (never a letter, nothing on it is a file).
// Other mounts without a letter (bind mounts, disks beyond Z:) stay reachable through their folder.
struct PassedOverMount
{
    std::string mountPoint;          // absolute host path without links
    std::uint64_t parentMountId = 0; // the kernel's id of the mount it sits on; 0: not known
};

class DriveTable
{
  public:
    DriveTable() = default;
    // A table of fake drives: the roots of its present drives (other than "/") are passed over.
    explicit DriveTable(std::vector<DriveEntry> drives);
    // The host's table: its passed-over mounts, and the device numbers of its pseudo file systems.
    DriveTable(std::vector<DriveEntry> drives, const std::vector<PassedOverMount>& passedOver,
               std::vector<std::uint64_t> pseudoDevices);

    // Drives in letter order.
    const std::vector<DriveEntry>& Drives() const { return m_drives; }

    // The drive of a letter (either case), or nullptr.
    const DriveEntry* FindLetter(char letter) const;

    // The present drive serving "\\server\share" (compared with ASCII folding), or nullptr.
    const DriveEntry* FindUncShare(std::string_view serverAndShare) const;

    // The present drive whose host root is the longest prefix of an absolute, normalised host
    // path (always found while C: is in the table).
    const DriveEntry* FindHostPath(std::string_view hostPath) const;

    // The names in a host folder (absolute, without links) that are passed-over mount points.
    // mountId is the kernel's id of the mount the folder was opened on (0: not known): a mount
    // point recorded on another mount is hidden under a later mount over the folder, and the
    // entry of that name is the folder's own.
    std::vector<std::string_view> PassedOverNames(std::string_view folder, std::uint64_t mountId) const;
    bool PassesOverMounts() const { return !m_passedOver.empty(); }

    // Whether a file or folder with this device number lies on a pseudo file system. The host
    // root is never one of them, whatever holds it (overlay in a container).
    bool OnPseudoFileSystem(std::uint64_t device) const;
    bool HasPseudoFileSystems() const { return !m_pseudoDevices.empty(); }

  private:
    struct MountName
    {
        std::string name;
        std::uint64_t parentMountId;
    };

    void AddPassedOver(const PassedOverMount& mount);

    std::vector<DriveEntry> m_drives;
    std::map<std::string, std::vector<MountName>, std::less<>> m_passedOver; // by the folder holding them
    std::vector<std::uint64_t> m_pseudoDevices;                              // sorted
};

// The table in force: the fake one while installed, else the host's, rebuilt whenever the
// host's mounts change.
std::shared_ptr<const DriveTable> CurrentDriveTable();

// Replaces the host's table by the given drives until RemoveFakeDriveTable. Each present drive
// needs an existing host folder as its root.
void InstallFakeDriveTable(std::vector<DriveEntry> drives);
// Installs a whole table, e.g. one built by DriveTableFromMountInfo from a mount table of a test's own.
void InstallFakeDriveTable(DriveTable table);
void RemoveFakeDriveTable();

// Installs a fake table for the lifetime of the object.
class FakeDriveTableScope
{
  public:
    explicit FakeDriveTableScope(std::vector<DriveEntry> drives) { InstallFakeDriveTable(std::move(drives)); }
    explicit FakeDriveTableScope(DriveTable table) { InstallFakeDriveTable(std::move(table)); }
    ~FakeDriveTableScope() { RemoveFakeDriveTable(); }
    FakeDriveTableScope(const FakeDriveTableScope&) = delete;
    FakeDriveTableScope& operator=(const FakeDriveTableScope&) = delete;
};

// Calls that reach a drive's medium (reading its volume information, or resolving any path on
// it) are counted per letter, so tests can prove a drive was left alone. Installing a fake table
// sets every count back to 0.
void NoteDriveAccess(char letter) noexcept;
int DriveAccessCount(char letter) noexcept;

// The letters file: by default "drives.lst" in the running program's folder; the program points
// it into its home folder, tests elsewhere. An empty path keeps letters in memory only. A file
// set for reading only gives the letters it remembers but is never written (before the user has
// agreed to the program's start-up notice); setting the same file for writing then writes it
// when the letters it would hold have changed.
enum class LettersFileUse {
    ReadOnly,
    ReadWrite,
};
std::string DriveLettersFile();
void SetDriveLettersFile(const std::string& hostPath, LettersFileUse use = LettersFileUse::ReadWrite);

// The letters file when its last writing failed (a full disk): Created tells that the file was
// made but its bytes could not all be written.
struct UnwrittenLettersFile
{
    std::string hostPath;
    bool created = false;
};
// Writes the letters file again when its last writing failed; what is still unwritten then.
std::optional<UnwrittenLettersFile> WriteUnwrittenLettersFile();

// Builds the host's table from the text of /proc/self/mountinfo, reading and (unless it is for
// reading only) updating the given letters file (empty: none). Exposed so that tests can feed
// mount tables of their own.
DriveTable DriveTableFromMountInfo(std::string_view mountInfo, const std::string& lettersFile,
                                   LettersFileUse use = LettersFileUse::ReadWrite);

} // namespace qv
