/*
 * Reads the kernel's version and the machine's memory size from the system, with zeros standing
 * for "not known". RunningKernelVersion passes the release text to ParseKernelRelease, which takes
 * two numbers off its front.
 */
#include "platform/SystemInfo.h"

#include <charconv>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace qv {

namespace {

// Reads the number at the front of text and drops it together with one following full stop.
int TakeNumber(std::string_view& text) noexcept
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) {
        text = {};
        return 0;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    // "6.8.0-45-generic" gives 6, then 8. Without a full stop the rest is dropped, so "6-rc1" has
    // minor 0.
    if (!text.empty() && text.front() == '.')
        text.remove_prefix(1);
    else
        text = {};
    return value;
}

} // namespace

KernelVersion ParseKernelRelease(std::string_view release) noexcept
{
    KernelVersion version;
    version.Major = TakeNumber(release);
    version.Minor = TakeNumber(release);
    return version;
}

KernelVersion RunningKernelVersion() noexcept
{
    utsname name{};
    if (uname(&name) != 0)
        return {};
    return ParseKernelRelease(name.release);
}

std::uint64_t TotalPhysicalMemory() noexcept
{
    struct sysinfo info
    {
    };
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes; widening it first keeps the product from
    // overflowing where long has 32 bits.
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

} // namespace qv
