#pragma once

#include <cstdint>

namespace qv {

// Which file on disk an entry denotes. Two entries are one file when both were found on disk with
// one device and inode; when either was not looked up or is out of reach, when their full paths
// are equal with ASCII letters folded. So `photo.jpg` and `Photo.jpg` of a case-sensitive folder
// are two files, and a file gone from disk is still known by its path.
struct SameFileKey
{
    std::uint32_t Identity = 0; // numbers a device and inode; 0: not looked up, or out of reach
    std::uint32_t Path = 0;     // numbers the full path with ASCII letters folded
};

inline bool IsSameFile(SameFileKey a, SameFileKey b) noexcept
{
    return a.Identity != 0 && b.Identity != 0 ? a.Identity == b.Identity : a.Path == b.Path;
}

} // namespace qv
