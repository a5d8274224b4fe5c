#pragma once

// Timing and scratch folders shared by the benchmark programs.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace qvbench {

using Clock = std::chrono::steady_clock;

// Wall-clock seconds since a point in time.
inline double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The shortest of several runs, each returning its own time in seconds.
inline double Best(int runs, const std::function<double()>& run)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, run());
    return best;
}

// A new folder under the system's temporary folder, its name the prefix and a unique suffix.
inline std::filesystem::path MakeTempFolder(const std::string& prefix)
{
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    return templ;
}

// Runs make in a child process, so that the memory it takes never counts in this one.
inline void InChild(const std::function<void()>& make)
{
    const pid_t child = fork();
    if (child == 0) {
        make();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace qvbench
