#pragma once

#include <cstdint>
#include <string>

// What the drive table learns about a mounted block device or file system. Used by the table
// builder only.
namespace qv {

struct VolumeFacts
{
    std::string label;
    std::string uuid;
};

// Label and UUID of a block device: udev's /dev/disk/by-label and by-uuid where they exist,
// else read from the device through libblkid. Empty fields when neither knows.
VolumeFacts ProbeBlockDevice(const std::string& device);

// True when the block device major:minor sits on a removable medium or a USB bus.
bool IsRemovableBlockDevice(unsigned major, unsigned minor);

// True when the block device major:minor is an optical drive.
bool IsOpticalBlockDevice(unsigned major, unsigned minor);

// The Windows-style 32-bit serial of a file-system UUID ("1234-ABCD" -> 0x1234ABCD; a 64-bit
// NTFS serial keeps its low half; other UUIDs their first 32 bits); 0 when it holds no digits.
std::uint32_t SerialFromUuid(const std::string& uuid);

// A stable 32-bit value for a volume without a UUID.
std::uint32_t SerialFromText(const std::string& text);

} // namespace qv
