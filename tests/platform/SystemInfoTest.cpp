/*
 * Checks the parsing of kernel release strings against a table, and the values for the running
 * system against what /proc reports.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace qv;

TEST(SystemInfo, KernelReleaseGivesMajorAndMinor)
{
    struct Case
    {
        const char* release;
        int major;
        int minor;
    };
    // A missing minor number counts as 0, and a release without a leading number gives 0.0.
    // 99999999999 does not fit an int, so that row gives 0.0 too.
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1},
        {"5.15.90.1-microsoft-standard-WSL2", 5, 15},
        {"4.19", 4, 19},
        {"6", 6, 0},
        {"6-rc1", 6, 0},
        {"", 0, 0},
        {"x.1", 0, 0},
        {"99999999999.1", 0, 0},
    };
    for (const Case& c : cases) {
        const KernelVersion version = ParseKernelRelease(c.release);
        EXPECT_EQ(version.Major, c.major) << c.release;
        EXPECT_EQ(version.Minor, c.minor) << c.release;
    }
}

TEST(SystemInfo, RunningSystemValuesMatchProc)
{
    std::ifstream osrelease("/proc/sys/kernel/osrelease");
    std::string release;
    std::getline(osrelease, release);
    const KernelVersion expected = ParseKernelRelease(release);
    // Unreadable text parses to 0, so two failures would compare equal below; this rules that out.
    EXPECT_GT(RunningKernelVersion().Major, 0);
    EXPECT_EQ(RunningKernelVersion().Major, expected.Major);
    EXPECT_EQ(RunningKernelVersion().Minor, expected.Minor);

    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    meminfo >> key >> kilobytes;
    ASSERT_EQ(key, "MemTotal:");
    // /proc/meminfo counts in units of 1024 bytes.
    EXPECT_EQ(TotalPhysicalMemory() / 1024, kilobytes);
}
