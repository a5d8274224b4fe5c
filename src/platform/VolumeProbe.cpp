/*
 * Gathers label, UUID and kind of block devices from udev's links, libblkid and sysfs, and turns
 * texts into 32-bit serials. ProbeBlockDevice searches udev's link folders first and opens the
 * device itself only when they yield neither value. The removable and optical checks resolve the
 * sysfs entry of a major:minor pair and judge by the resolved path. Nothing is cached, and a
 * failed lookup gives empty text or false.
 */
#include "platform/VolumeProbe.h"

#include <blkid/blkid.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace qv {

namespace {

// udev writes unsafe bytes of a label as \xHH.
std::string DecodeUdevName(std::string_view name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A whole escape needs four characters, hence i + 3. "My\x20Disk" becomes "My Disk"; an
        // incomplete escape is copied as it stands.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const std::string hex(name.substr(i + 2, 2));
            char* end = nullptr;
            const long v = std::strtol(hex.c_str(), &end, 16);
            // Holds only if strtol consumed both characters, so "\x4g" is not taken for 0x04.
            if (end == hex.c_str() + 2) {
                out += static_cast<char>(v);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

// The name of the link in folder that points at the same device as st, or empty.
std::string LinkNameFor(const char* folder, const struct stat& device)
{
    DIR* dir = opendir(folder);
    if (!dir)
        return {};
    std::string found;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        struct stat st
        {
        };
        // Flags of 0 make fstatat follow the link to the device node. st_rdev is the device that
        // node stands for; st_dev would be the file system holding the node.
        if (fstatat(dirfd(dir), e->d_name, &st, 0) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == device.st_rdev) {
            found = DecodeUdevName(e->d_name);
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string ProbeValue(blkid_probe probe, const char* name)
{
    const char* value = nullptr;
    std::size_t length = 0;
    if (blkid_probe_lookup_value(probe, name, &value, &length) != 0 || !value)
        return {};
    std::string out(value, length);
    // The reported length can include the terminating NUL, which would otherwise stay in the
    // string.
    while (!out.empty() && out.back() == '\0')
        out.pop_back();
    return out;
}

std::string ReadFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string SysBlockPath(unsigned major, unsigned minor)
{
    return "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
}

} // namespace

VolumeFacts ProbeBlockDevice(const std::string& device)
{
    VolumeFacts facts;
    struct stat st
    {
    };
    if (stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
        return facts;
    struct stat byLabel
    {
    };
    const bool haveUdev = stat("/dev/disk/by-uuid", &byLabel) == 0;
    if (haveUdev) {
        facts.label = LinkNameFor("/dev/disk/by-label", st);
        facts.uuid = LinkNameFor("/dev/disk/by-uuid", st);
        // One value is enough: a volume with a UUID but no label returns here with the label
        // empty.
        if (!facts.label.empty() || !facts.uuid.empty())
            return facts;
    }
    blkid_probe probe = blkid_new_probe_from_filename(device.c_str());
    if (!probe)
        return facts;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID);
    // Any result but 0, be it nothing found, conflicting signatures or an error, leaves both
    // fields empty.
    if (blkid_do_safeprobe(probe) == 0) {
        facts.label = ProbeValue(probe, "LABEL");
        facts.uuid = ProbeValue(probe, "UUID");
    }
    blkid_free_probe(probe);
    return facts;
}

bool IsRemovableBlockDevice(unsigned major, unsigned minor)
{
    const std::string sys = SysBlockPath(major, minor);
    // The sysfs entry is a link; resolved, its path spells out the buses and parent devices, which
    // the tests below rely on. realpath allocates the result, so it must be freed.
    char* real = realpath(sys.c_str(), nullptr);
    if (!real)
        return false;
    const std::string device(real);
    std::free(real);
    if (device.find("/usb") != std::string::npos)
        return true;
    // A partition carries no flag of its own; its disk is the parent folder.
    if (ReadFirstLine(device + "/removable") == "1")
        return true;
    // For a path ending in "/sda/sda1" this reads "/sda/removable".
    const std::size_t slash = device.rfind('/');
    return slash != std::string::npos && ReadFirstLine(device.substr(0, slash) + "/removable") == "1";
}

bool IsOpticalBlockDevice(unsigned major, unsigned minor)
{
    if (major == 11) // SCSI CD-ROM
        return true;
    const std::string sys = SysBlockPath(major, minor);
    char* real = realpath(sys.c_str(), nullptr);
    if (!real)
        return false;
    const std::string device(real);
    std::free(real);
    // The last path component is the kernel's device name, such as "sr0"; rfind with position 0 is
    // a prefix test.
    const std::size_t slash = device.rfind('/');
    const std::string name = slash == std::string::npos ? device : device.substr(slash + 1);
    return name.rfind("sr", 0) == 0;
}

std::uint32_t SerialFromUuid(const std::string& uuid)
{
    std::string hex;
    for (char c : uuid)
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
            hex += c;
    if (hex.empty())
        return 0;
    // "01D2345689ABCDEF" gives 0x89ABCDEF, while a 32-digit UUID keeps its first eight digits.
    // Shorter input is used whole, so at most eight digits reach strtoul and the value fits 32
    // bits.
    if (hex.size() == 16)
        hex = hex.substr(8);
    else if (hex.size() > 8)
        hex = hex.substr(0, 8);
    return static_cast<std::uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
}

std::uint32_t SerialFromText(const std::string& text)
{
    std::uint32_t h = 2166136261u; // FNV-1a
    // The bytes must be unsigned, or those above 127 would be sign-extended and alter the high
    // bits. The multiplication wraps at 2^32 as FNV requires; empty text yields the starting
    // value.
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

} // namespace qv
