#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

struct KernelVersion
{
    int Major = 0;
    int Minor = 0;
};

// Major and minor number of a kernel release text such as "6.1.0-18-amd64"; a part that is
// missing or not a number counts as 0.
KernelVersion ParseKernelRelease(std::string_view release) noexcept;

// The running kernel's version.
KernelVersion RunningKernelVersion() noexcept;

// Total physical memory in bytes, 0 when the system does not tell it.
std::uint64_t TotalPhysicalMemory() noexcept;

} // namespace qv
